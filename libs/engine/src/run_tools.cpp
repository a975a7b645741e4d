// The document tools that call their libraries directly: flattening is in the content
// family's source; redaction and clearing its marks go to the redaction library, and the
// tools whose library does not do them yet refuse as not built, named by their label.

#include "folium/redact/redact.hpp"
#include "run_families.hpp"

namespace folium_engine {

namespace {

template <class V>
EditDone redacted(std::expected<V, folium_redact::RedactError> done) {
  if (!done) return std::unexpected(EditError::Redact{std::move(done.error())});
  return {};
}

std::string label_of(const Edit& edit) { return edit.label().text(); }

}  // namespace

EditDone run(Store& store, const Edit::ApplyRedactions& e, EditCtx&) {
  return redacted(folium_redact::apply(store, e.pages));
}

EditDone run(Store& store, const Edit::RemoveHidden& e, EditCtx&) {
  return redacted(folium_redact::sanitize::remove_hidden(store, e.kinds));
}

// Every mark goes: the session's edit names no pages.
EditDone run(Store& store, const Edit::ClearRedactionMarks&, EditCtx&) {
  return redacted(folium_redact::clear_marks(store, std::nullopt));
}

EditDone run(Store&, const Edit::Sanitize& e, EditCtx&) {
  return std::unexpected(EditError::Redact{folium_redact::RedactError::not_built(label_of(e))});
}

EditDone run(Store&, const Edit::SetTagProperty& e, EditCtx&) {
  return std::unexpected(
      EditError::Accessibility{folium_a11y::A11yError::not_built(label_of(e))});
}

EditDone run(Store&, const Edit::MoveTag& e, EditCtx&) {
  return std::unexpected(
      EditError::Accessibility{folium_a11y::A11yError::not_built(label_of(e))});
}

EditDone run(Store&, const Edit::ConvertPdfA& e, EditCtx&) {
  return std::unexpected(EditError::failed(Reason::not_built(Edit(e).label())));
}

}  // namespace folium_engine
