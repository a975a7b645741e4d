#pragma once
// Script runs as the application keeps them: the console's input and output and the
// document script being edited, with the runs of the console, of push buttons and what a
// run asks for afterwards (scripts/script_runs.cpp). The application owns one.

#include <string>

#include "folium/engine/doc_id.hpp"
#include "folium/engine/js_output.hpp"
#include "folium/ui/scripts/js_ui.hpp"

namespace folium_ui {

class FoliumApp;

class ScriptConsole {
 public:
  explicit ScriptConsole(FoliumApp& app) : app(app) {}
  ScriptConsole(const ScriptConsole&) = delete;
  ScriptConsole& operator=(const ScriptConsole&) = delete;

  // Runs the console's input against the active document; its lines go to the console.
  void run_console();
  // Runs a push button's script on the document, the button's field as its target.
  void run_button(folium_engine::DocId doc, const std::string& field, const std::string& script);
  // Carries out what a run of the document's scripts showed, printed and asked for;
  // printing and saving only for runs the user started.
  void handle(folium_engine::DocId doc, folium_engine::js::JsOutput output, js_ui::RunBy by);

  // The console's input and output, and the document script being edited.
  js_ui::JsConsole console;
  js_ui::DocJsDraft doc_draft;

 private:
  FoliumApp& app;
};

}  // namespace folium_ui
