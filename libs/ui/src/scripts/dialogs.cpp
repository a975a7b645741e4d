// The script dialogs: the console and the document's scripts.

#include "folium/ui/shared/dialog_registry.hpp"
#include "folium/ui/scripts/js_ui.hpp"
#include "folium/ui/scripts/script_console.hpp"

namespace folium_ui::dialogs {

void register_script_dialogs(DialogRegistry& r) {
  r.add("JsConsole", bound(640));
  r.add("DocumentJs", bound(640));
}

}  // namespace folium_ui::dialogs

namespace folium_ui {

void ScriptConsole::bind_dialogs(dialogs::DialogBindings& bindings) {
  bindings.bind("JsConsole", dialogs::drawn_by(*this, &ScriptConsole::draw_console));
  bindings.bind("DocumentJs", dialogs::drawn_by(*this, &ScriptConsole::draw_document_js));
}

}  // namespace folium_ui
