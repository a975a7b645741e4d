// The script commands, each id beside its action: the console and the document's scripts.

#include <array>

#include "folium/ui/app/command_registry.hpp"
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

void register_script_commands(CommandRegistry& r) {
  for (const ScriptConsole::Entry& entry : ScriptConsole::entries()) {
    r.add(entry.id, [action = entry.action](FoliumApp& app, canvas::DocView* view) {
      (script_console_of(app).*action)(view);
    });
  }
}

}  // namespace folium_ui
