// The application's side of preparing a form: arming a field tool from its command,
// entering the mode, Ctrl+A over the current page and asking for a field's properties.

#include "folium/ui/app.hpp"
#include "folium/ui/canvas/quick_tool.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/forms/prepare.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui {

bool FoliumApp::start_field_tool(std::string_view command) {
  const auto tool = prepare::FieldTool::from_command(command);
  if (!tool) return false;
  canvas::QuickTool armed;
  armed.kind = canvas::QuickTool::Kind::Field;
  armed.sub = std::string(tool->command());
  quick_tool = std::move(armed);
  comment_tool.reset();
  active_page_tool = PageTool::None;
  pointer_tool = PointerTool::Other;
  select_tool("form");
  if (const auto tab = active_document()) doc_views[*tab].drop_form_focus();
  notify_fmt("Click on the page to add a {tool}, or drag to set its size",
             {{"tool", i18n::in_sentence(i18n::t(tool->notice_name()))}});
  return true;
}

void FoliumApp::start_preparing() {
  select_tool("form");
  choose_right_panel(RightPanel::Fields);
}

void FoliumApp::open_field_props(const std::string&, std::size_t) {
  // The field properties dialog is not built yet; the command that opens it says so.
  notify_fmt("`{id}` is not built yet", {{"id", "form.field.properties"}});
}

namespace prepare {

void select_all(FoliumApp& app, folium_engine::DocId doc) {
  for (auto& view : app.doc_views) {
    if (view.doc != doc) continue;
    const folium_engine::Document* d = app.session.get(doc);
    static const Fields kNone;
    select_all(view.prepare, d != nullptr && d->fields ? *d->fields : kNone, view.page);
    return;
  }
}

}  // namespace prepare

}  // namespace folium_ui
