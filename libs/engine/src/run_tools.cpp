// The document tools that call their libraries directly: flattening is in the content
// family's source; redaction, clearing its marks, removing hidden information and
// sanitizing go to the redaction library, the tag edits to the tagging library, and PDF/A
// conversion to the PDF/A library.

#include "folium/a11y/tags.hpp"
#include "folium/preflight/preflight.hpp"
#include "folium/redact/redact.hpp"
#include "lift_error.hpp"
#include "run_families.hpp"

namespace folium_engine {

namespace {

template <class V>
EditDone redacted(std::expected<V, folium_redact::RedactError> done) {
  if (!done) return std::unexpected(EditError::Redact{std::move(done.error())});
  return {};
}

}  // namespace

EditDone run(Store& store, const Edit::ApplyRedactions& e, EditCtx& ctx) {
  auto done = folium_redact::apply(store, e.pages);
  if (done) ctx.redaction = *done;
  return redacted(std::move(done));
}

// Finding none of the chosen kinds is said in the words of hidden information, not in the
// redaction library's words for a document without marks.
EditDone run(Store& store, const Edit::RemoveHidden& e, EditCtx&) {
  auto done = folium_redact::sanitize::remove_hidden(store, e.kinds);
  if (!done && done.error().kind() == folium_redact::RedactErrorKind::NoMarks)
    return std::unexpected(EditError::failed(Reason::of(ReasonKind::NoHiddenInfo)));
  return redacted(std::move(done));
}

// Every mark goes: the session's edit names no pages.
EditDone run(Store& store, const Edit::ClearRedactionMarks&, EditCtx&) {
  return redacted(folium_redact::clear_marks(store, std::nullopt));
}

EditDone run(Store& store, const Edit::Sanitize&, EditCtx&) {
  return redacted(folium_redact::sanitize::sanitize(store));
}

// A property byte past the known ones is refused like a bad type: nothing names it.
EditDone run(Store& store, const Edit::SetTagProperty& e, EditCtx&) {
  using folium_a11y::tags::TagProperty;
  if (e.property > static_cast<std::uint8_t>(TagProperty::Lang))
    return std::unexpected(EditError::Accessibility{
        folium_a11y::A11yError(folium_a11y::TagError::of(folium_a11y::TagErrorKind::BadType))});
  auto done = folium_a11y::tags::set_tag_property(store, e.element,
                                                  static_cast<TagProperty>(e.property), e.value);
  if (!done)
    return std::unexpected(EditError::Accessibility{folium_a11y::A11yError(std::move(done.error()))});
  return {};
}

EditDone run(Store& store, const Edit::MoveTag& e, EditCtx&) {
  auto done = folium_a11y::tags::move_tag(store, e.element, e.sibling, e.after);
  if (!done)
    return std::unexpected(EditError::Accessibility{folium_a11y::A11yError(std::move(done.error()))});
  return {};
}

// A conversion that would leave problems is refused: the document must not declare a
// level it does not meet. The dialog asks the session for the problems themselves.
EditDone run(Store& store, const Edit::ConvertPdfA& e, EditCtx&) {
  using folium_preflight::Level;
  const Level level = e.pdfa3 ? Level::A3b : Level::A2b;
  auto done = folium_preflight::convert(store, level);
  if (!done) return std::unexpected(lift<ErrorFamily::Preflight>(std::move(done.error())));
  if (!done->converted())
    return std::unexpected(lift<ErrorFamily::Preflight>(folium_preflight::PreflightError::not_conformant(
        std::string(folium_preflight::level_name(level)), done->remaining.size())));
  return {};
}

}  // namespace folium_engine
