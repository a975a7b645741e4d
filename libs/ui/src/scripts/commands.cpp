// The script commands, each id beside its action: the console and the document's scripts.

#include <array>

#include "folium/ui/command_registry.hpp"
#include "folium/ui/scripts/script_console.hpp"

namespace folium_ui {

std::span<const ScriptConsole::Entry> ScriptConsole::entries() {
  static constexpr std::array<Entry, 2> kTable{{
      {"tools.js_console", &ScriptConsole::open_console},
      {"tools.document_js", &ScriptConsole::open_document_scripts},
  }};
  return kTable;
}

bool ScriptConsole::run(std::string_view id, canvas::DocView* view) {
  for (const Entry& entry : entries()) {
    if (entry.id != id) continue;
    (this->*entry.action)(view);
    return true;
  }
  return false;
}

void ScriptConsole::open_console(canvas::DocView*) { dialogs_.open(Dialog::JsConsole); }

// The scripts draft starts empty until the script editor keeps one.
void ScriptConsole::open_document_scripts(canvas::DocView*) {
  doc_draft = {};
  dialogs_.open(Dialog::DocumentJs);
}

void ScriptConsole::register_commands(CommandRegistry& r) {
  for (const Entry& entry : entries())
    r.add(entry.id,
          [this, action = entry.action](canvas::DocView* view) { (this->*action)(view); });
}

}  // namespace folium_ui
