// The script commands, each id beside its action: the console and the document's scripts.

#include <array>

#include "folium/ui/command_registry.hpp"
#include "folium/ui/scripts/script_console.hpp"

namespace folium_ui {

std::span<const ScriptConsole::Entry> ScriptConsole::entries() {
  static constexpr std::array<Entry, 2> kTable{{
      {{"tools.js_console", when::Document, "JavaScript console…", "square-terminal", std::nullopt,
        commands::Shortcut{"J", true}},
       &ScriptConsole::open_console},
      {{"tools.document_js", when::Modify, "Document JavaScripts…", "file-code"},
       &ScriptConsole::open_document_scripts},
  }};
  return kTable;
}

bool ScriptConsole::run(std::string_view id, canvas::DocView* view) {
  return run_family_command(*this, entries(), id, view);
}

void ScriptConsole::open_console(canvas::DocView*) { dialogs_.open("JsConsole"); }

// The scripts draft starts empty until the script editor keeps one.
void ScriptConsole::open_document_scripts(canvas::DocView*) {
  doc_draft = {};
  dialogs_.open("DocumentJs");
}

void ScriptConsole::register_commands(CommandRegistry& r) {
  add_family_commands(r, *this, entries());
}

}  // namespace folium_ui
