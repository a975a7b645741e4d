// The script dialogs: the console and the document's scripts.

#include "folium/ui/dialogs/registry.hpp"
#include "folium/ui/scripts/js_ui.hpp"
#include "folium/ui/scripts/script_console.hpp"

namespace folium_ui::dialogs {

void register_script_dialogs(DialogRegistry& r) {
  r.add(Dialog::JsConsole, "JsConsole", bound(640));
  r.add(Dialog::DocumentJs, "DocumentJs", bound(640));
}

}  // namespace folium_ui::dialogs

namespace folium_ui {

void ScriptConsole::bind_dialogs(dialogs::DialogBindings& bindings) {
  bindings.bind(Dialog::JsConsole, dialogs::drawn_by(*this, &ScriptConsole::draw_console));
  bindings.bind(Dialog::DocumentJs, dialogs::drawn_by(*this, &ScriptConsole::draw_document_js));
}

}  // namespace folium_ui
