// The script dialogs: the console and the document's scripts.

#include "folium/ui/dialogs/registry.hpp"
#include "folium/ui/scripts/js_ui.hpp"

namespace folium_ui::dialogs {

void register_script_dialogs(DialogRegistry& r) {
  r.add(Dialog::JsConsole, "JsConsole", {js_ui::draw_console, 640});
  r.add(Dialog::DocumentJs, "DocumentJs", {js_ui::draw_document_js, 640});
}

}  // namespace folium_ui::dialogs
