// The form edits that call the forms library directly: authoring fields, the tab order and
// scripts. Field scripts run through the edit's JavaScript runner when it has one
// (JavaScript on and an edit that can run scripts); otherwise through the interface that
// runs none, and standard formats, checks and calculations still apply natively.

#include "folium/forms/author.hpp"
#include "folium/forms/values.hpp"
#include <utility>
#include "run_families.hpp"

namespace folium_engine {

namespace author = folium_forms::author;

namespace {

// The edit's script runner, or the one that runs none.
template <class Run>
auto with_scripts(EditCtx& ctx, Run run) {
  folium_forms::scripting::NoScripts none;
  return run(ctx.js ? static_cast<folium_forms::Scripts&>(*ctx.js) : none);
}

}  // namespace

EditDone run(Store& store, const Edit::SetFieldValue& e, EditCtx& ctx) {
  return with_scripts(ctx, [&](folium_forms::Scripts& js) {
    return lifted<Edit::SetFieldValue>(folium_forms::set_value_with(store, e.name, e.value, js));
  });
}

EditDone run(Store& store, const Edit::ResetForm& e, EditCtx& ctx) {
  return with_scripts(ctx, [&](folium_forms::Scripts& js) {
    return lifted<Edit::ResetForm>(folium_forms::reset_with(store, e.names, js));
  });
}

EditDone run(Store& store, const Edit::SetTabOrder& e, EditCtx&) {
  if (std::to_underlying(e.order) > std::to_underlying(folium_forms::TabOrder::Unset))
    return lifted<Edit::SetTabOrder>(
        std::expected<void, folium_forms::FormError>(std::unexpect, folium_forms::FormError::of(folium_forms::FormError::Kind::UnknownTabOrder)));
  return lifted<Edit::SetTabOrder>(folium_forms::set_tab_order(store, e.pages, e.order));
}

EditDone run(Store& store, const Edit::SetDocumentScript& e, EditCtx&) {
  return lifted<Edit::SetDocumentScript>(
      folium_forms::scripting::set_document_script(store, e.name, e.script));
}

EditDone run(Store& store, const Edit::RunScript& e, EditCtx& ctx) {
  return with_scripts(ctx, [&](folium_forms::Scripts& js) {
    return lifted<Edit::RunScript>(
        folium_forms::scripting::apply_script_changes(store, e.changes, js));
  });
}

EditDone run(Store& store, const Edit::AddField& e, EditCtx&) {
  return lifted<Edit::AddField>(author::add_field(store, e.page, e.rect, e.field, e.name));
}

EditDone run(Store& store, const Edit::SetFieldProps& e, EditCtx&) {
  return lifted<Edit::SetFieldProps>(author::set_props(store, e.name, e.props));
}

EditDone run(Store& store, const Edit::DeleteField& e, EditCtx&) {
  return lifted<Edit::DeleteField>(author::delete_field(store, e.name));
}

EditDone run(Store& store, const Edit::MoveInTabOrder& e, EditCtx&) {
  return lifted<Edit::MoveInTabOrder>(folium_forms::move_in_tab_order(store, e.name, e.earlier));
}

EditDone run(Store& store, const Edit::SetFieldScript& e, EditCtx& ctx) {
  using T = Edit::SetFieldScript;
  if (auto set = folium_forms::scripting::set_field_script(store, e.name, e.kind, e.script); !set)
    return lifted<T>(std::move(set));
  return with_scripts(ctx, [&](folium_forms::Scripts& js) {
    return lifted<T>(folium_forms::recalculate_with(store, js));
  });
}

}  // namespace folium_engine
