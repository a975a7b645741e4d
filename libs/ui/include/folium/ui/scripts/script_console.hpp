#pragma once
// The scripts family: the console's input and output and the document script being edited,
// the runs of the console and of push buttons, what a run asks for afterwards
// (scripts/script_runs.cpp), the two script dialogs' bodies (scripts/js_ui.cpp) and the
// commands that open them. Built from the documents, notice, dialog and workspace
// services; the application owns one, which registers its commands itself, and the
// dialogs made once for every application reach it through the function below.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "folium/engine/doc_id.hpp"
#include "folium/engine/js_output.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/scripts/js_ui.hpp"
#include "folium/ui/command_table.hpp"

namespace folium_ui {

class ScriptConsole : services::Uses<services::Documents, services::Notices, services::Dialogs, services::Workspace>,
                      public commands::FamilyTable<ScriptConsole, canvas::DocView*> {
 public:
  explicit ScriptConsole(services::Services& services)
      : Uses(services) {}

  // Runs the console's input against the active document; its lines go to the console.
  void run_console();
  // Runs a push button's script on the document, the button's field as its target.
  void run_button(folium_engine::DocId doc, const std::string& field, const std::string& script);
  // Carries out what a run of the document's scripts showed, printed and asked for;
  // printing and saving only for runs the user started.
  void handle(folium_engine::DocId doc, folium_engine::js::JsOutput output, js_ui::RunBy by);

  // Runs the family's command `id` with the active tab's view (none on the home tab);
  // false for an id this family has no action for.
  bool run(std::string_view id, canvas::DocView* view);
  // The family's commands, in the table's order.
  static std::span<const Entry> entries();
  // Adds the family's commands to `registry`, each run on this object.
  void register_commands(CommandRegistry& registry);

  // The dialog bodies; each gives the height it used.
  float draw_console(loom_ui::gui::Ui& ui, dialogs::DialogOutcome& outcome);
  float draw_document_js(loom_ui::gui::Ui& ui, dialogs::DialogOutcome& outcome);
  // Binds the two dialogs' bodies to this console.
  void bind_dialogs(dialogs::DialogBindings& bindings);

  // What the family keeps for each tab: whether its user was told that its scripts were
  // turned off.
  services::PerTab<js_ui::TabScripts>& tabs() { return tabs_; }

  // The console's input and output, and the document script being edited.
  js_ui::JsConsole console;
  js_ui::DocJsDraft doc_draft;

 private:
  void open_console(canvas::DocView* view);
  void open_document_scripts(canvas::DocView* view);
  services::PerTab<js_ui::TabScripts> tabs_;
};

}  // namespace folium_ui
