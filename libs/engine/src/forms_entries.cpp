// The form edits carried out by the forms library: filling and clearing, authoring
// fields, the tab order and scripts. Field scripts run through the edit's
// JavaScript runner when it has one (JavaScript on and an edit that can run scripts);
// otherwise through the interface that runs none, and standard formats, checks and
// calculations still apply natively.

#include "forms_entries.hpp"

#include "lift_error.hpp"
#include "folium/forms/author.hpp"
#include "folium/forms/values.hpp"

namespace folium_engine {
namespace {

using folium_forms::FormError;
using Done = std::expected<void, FormError>;

template <class T, class Run>
void entry(EditFeatures& features, Run run) {
  features.op<T>() =
      [run](Store& store, const Edit& edit, EditCtx& ctx,
            const std::optional<folium_annot::Meta>&) -> EditResult {
    folium_forms::scripting::NoScripts none;
    folium_forms::Scripts& scripts = ctx.js ? static_cast<folium_forms::Scripts&>(*ctx.js) : none;
    auto done = run(store, *edit.get_if<T>(), scripts);
    if (!done) return std::unexpected(lift(std::move(done.error()), T::traits.errors));
    return {};
  };
}

}  // namespace

void install_forms(EditFeatures& f) {
  entry<Edit::SetFieldValue>(f, [](Store& s, const Edit::SetFieldValue& e, folium_forms::Scripts& js) {
    return folium_forms::set_value_with(s, e.name, e.value, js);
  });
  entry<Edit::ResetForm>(f, [](Store& s, const Edit::ResetForm& e, folium_forms::Scripts& js)
                                -> std::expected<void, folium_forms::FormError> {
    auto written = folium_forms::reset_with(s, e.names, js);
    if (!written) return std::unexpected(written.error());
    return {};
  });
  namespace author = folium_forms::author;
  entry<Edit::SetTabOrder>(f, [](Store& s, const Edit::SetTabOrder& e, folium_forms::Scripts&) -> Done {
    if (std::to_underlying(e.order) > std::to_underlying(folium_forms::TabOrder::Unset))
      return std::unexpected(FormError::of(FormError::Kind::UnknownTabOrder));
    return folium_forms::set_tab_order(s, e.pages, e.order);
  });
  entry<Edit::SetDocumentScript>(f, [](Store& s, const Edit::SetDocumentScript& e, folium_forms::Scripts&) {
    return folium_forms::scripting::set_document_script(s, e.name, e.script);
  });
  f.duplicate_field = [](Store& s, const std::string& name, const Pages& pages) {
    return author::duplicate_field(s, name, pages);
  };
  f.set_button_icon = [](Store& s, const std::string& name,
                         const PlacedXObject& picture) -> Done {
    // The icon measures the image in pixels; a missing size counts as one pixel.
    const auto image = s.get(picture.ref.num);
    const auto pixels = [&](std::string_view key) -> std::uint32_t {
      const auto* stream = image->as_stream();
      const auto value = stream ? stream->dict.integer(key) : std::nullopt;
      return value && *value > 0 && *value <= 0xFFFFFFFF ? static_cast<std::uint32_t>(*value) : 1;
    };
    return author::set_button_icon(s, name, picture.ref, pixels("Width"), pixels("Height"));
  };
}

}  // namespace folium_engine
