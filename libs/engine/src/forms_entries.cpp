// The form edits carried out by the forms library. Field scripts run through the edit's
// JavaScript runner when it has one (JavaScript on and an edit that can run scripts);
// otherwise through the interface that runs none, and standard formats, checks and
// calculations still apply natively.

#include "forms_entries.hpp"

#include "edit_variant.hpp"
#include "folium/forms/values.hpp"

namespace folium_engine {
namespace {

template <class T, class Run>
void entry(EditFeatures& features, Run run) {
  features.ops[variant_number<T>()] =
      [run](Store& store, const Edit& edit, EditCtx& ctx,
            const std::optional<folium_annot::Meta>&) -> std::expected<void, std::string> {
    folium_forms::scripting::NoScripts none;
    folium_forms::Scripts& scripts = ctx.js ? static_cast<folium_forms::Scripts&>(*ctx.js) : none;
    auto done = run(store, *edit.get_if<T>(), scripts);
    if (!done) return std::unexpected(done.error().message());
    return {};
  };
}

}  // namespace

void install_forms(EditFeatures& f) {
  entry<Edit::SetFieldValue>(f, [](Store& s, const Edit::SetFieldValue& e, folium_forms::Scripts& js) {
    return folium_forms::set_value_with(s, e.name, e.value, js);
  });
  entry<Edit::ResetForm>(f, [](Store& s, const Edit::ResetForm& e, folium_forms::Scripts&)
                                -> std::expected<void, folium_forms::FormError> {
    auto written = folium_forms::reset(s, e.names);
    if (!written) return std::unexpected(written.error());
    return {};
  });
  entry<Edit::RunScript>(f, [](Store& s, const Edit::RunScript& e, folium_forms::Scripts& js) {
    return folium_forms::scripting::apply_script_changes(s, e.changes, js);
  });
}

}  // namespace folium_engine
