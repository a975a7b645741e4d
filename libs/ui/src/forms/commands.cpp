// The form commands: clearing, flattening and the tab order, the form data files, the
// Fields panel, Prepare a form with its field tools, and field detection.

#include "folium/engine/edit.hpp"
#include "folium/ui/forms/field_drafts.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/forms/prepare_app.hpp"
#include "folium/ui/documents/form_data.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/app/command_registry.hpp"
#include "folium/ui/forms/prepare.hpp"

namespace folium_ui {

namespace {

// The tab order of every page of the active document; nothing when the document is gone,
// so that no undo step is added that changes nothing.
void set_form_tab_order(FoliumApp& app, const canvas::DocView* view, folium_forms::TabOrder order) {
  if (!view) return;
  const folium_engine::Document* doc = app.session.get(view->doc);
  if (doc == nullptr || doc->info.pages.empty()) return;
  folium_engine::Pages pages(doc->info.pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) pages[i] = i;
  (void)app.apply_edit(folium_engine::Edit::SetTabOrder{std::move(pages), order});
}

}  // namespace

void register_form_commands(CommandRegistry& r) {
  // The typing in a field is dropped first, so that it cannot be committed into the
  // cleared form afterwards.
  r.add("form.clear", [](FoliumApp& a, canvas::DocView* v) {
    if (!v) return;
    v->drop_form_focus();
    (void)a.apply_edit(folium_engine::Edit::ResetForm{});
  });
  r.add("form.flatten", [](FoliumApp& a, canvas::DocView*) {
    if (a.commit_form_typing()) (void)a.apply_edit(folium_engine::Edit::Flatten{false, true});
  });
  r.add("form.tab_order.row", [](FoliumApp& a, canvas::DocView* v) {
    set_form_tab_order(a, v, folium_forms::TabOrder::Rows);
  });
  r.add("form.tab_order.column", [](FoliumApp& a, canvas::DocView* v) {
    set_form_tab_order(a, v, folium_forms::TabOrder::Columns);
  });
  r.add("form.tab_order.structure", [](FoliumApp& a, canvas::DocView* v) {
    set_form_tab_order(a, v, folium_forms::TabOrder::Structure);
  });
  r.add("form.export_data",
        [](FoliumApp& a, canvas::DocView*) { form_data::export_data_dialog(a, false, true); });
  r.add("form.import_data",
        [](FoliumApp& a, canvas::DocView*) { form_data::import_data_dialog(a); });
  r.add("form.merge_data", [](FoliumApp& a, canvas::DocView*) { form_data::merge_data_dialog(a); });
  r.add("form.fields",
        [](FoliumApp& a, canvas::DocView*) { a.choose_right_panel(RightPanel::Fields); });
  r.add("form.prepare", [](FoliumApp& a, canvas::DocView*) { prepare::start_preparing(a); });
  // The properties of the field selected in Prepare a form.
  r.add("form.field.properties", [](FoliumApp& a, canvas::DocView* v) {
    if (!v || !v->prepare.primary) return;
    const prepare::WidgetKey key = *v->prepare.primary;
    a.field_drafts->open(key.name, key.widget);
  });
  r.add("form.detect", [](FoliumApp& a, canvas::DocView*) { a.detect_fields(); });
  // Each "form.add." command arms its field tool.
  for (std::string_view id :
       {"form.add.text", "form.add.checkbox", "form.add.radio", "form.add.combo", "form.add.list",
        "form.add.button", "form.add.image", "form.add.date", "form.add.signature"})
    r.add(id, [id](FoliumApp& a, canvas::DocView*) { (void)prepare::start_field_tool(a, id); });
}

}  // namespace folium_ui
