// The script commands: the console and the document's scripts.

#include "folium/ui/scripts/script_console.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/app/command_registry.hpp"

namespace folium_ui {

void register_script_commands(CommandRegistry& r) {
  r.add("tools.js_console",
        [](FoliumApp& a, canvas::DocView*) { a.dialog = Dialog{Dialog::JsConsole}; });
  // The scripts draft starts empty until the script editor keeps one.
  r.add("tools.document_js", [](FoliumApp& a, canvas::DocView*) {
    a.scripts->doc_draft = {};
    a.dialog = Dialog{Dialog::DocumentJs};
  });
}

}  // namespace folium_ui
