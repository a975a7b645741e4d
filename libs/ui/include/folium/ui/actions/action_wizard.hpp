#pragma once
// The Action Wizard family: its commands, the wizard's screen state, the saved actions, the
// batch under way and how its worker starts, with the operations that pick the files,
// start a run and take its progress (actions/wizard.cpp, actions/runs.cpp). Built from the
// narrow services; the application owns one.

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "folium/engine/actions.hpp"
#include "folium/ui/actions/actions_ui.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/command_table.hpp"

namespace folium_ui {

class ActionWizard : services::Uses<services::Documents, services::Notices, services::Jobs, services::Dialogs>, public commands::FamilyTable<ActionWizard> {
 public:
  explicit ActionWizard(services::Services& services)
      : Uses(services) {}

  // The family's commands, in the table's order.
  static std::span<const Entry> entries();
  // Adds the family's commands to `registry`, each run on this object.
  void register_commands(CommandRegistry& registry);
  // Binds the saved actions' setting (actions/settings.cpp) to this object's list.
  void register_settings(settings::Registry& registry);
  // Runs the family's command `id`; false for an id this family has no action for.
  bool run_command(std::string_view id);

  // The built-in actions followed by copies of the saved ones.
  std::vector<folium_engine::actions::Action> all() const;
  // Start in the Action Wizard: asks for the files of the selected action and reads them.
  void start_selected();
  // Asks for the folder of the results, then starts the run.
  void run_on(folium_engine::actions::Action action, std::vector<actions_ui::InputFile> files);
  // Starts the "folium-action" worker over the files.
  void run_into(folium_engine::actions::Action action, std::vector<actions_ui::InputFile> files,
                std::filesystem::path folder);
  // Once per frame (the frame's background-jobs stage): the run's progress or its report
  // as the notification.
  void poll();

  // The dialog's body: the editor while one is open, else the list. Start and Close set
  // `outcome.close`. Returns the height used.
  float body(loom_ui::gui::Ui& ui, dialogs::DialogOutcome& outcome);
  // Binds the wizard's dialog body to this family.
  void bind_dialogs(dialogs::DialogBindings& bindings);
  // The editor face; it never closes the dialog.
  float edit_body(loom_ui::gui::Ui& ui);

  // The wizard's screen state.
  actions_ui::Wizard& wizard() { return wizard_; }
  // The user's saved actions.
  std::vector<folium_engine::actions::Action>& actions() { return actions_; }
  const std::vector<folium_engine::actions::Action>& actions() const { return actions_; }
  // The running batch's progress; present exactly while a run goes on.
  std::shared_ptr<actions_ui::SharedRun>& running() { return run_; }

 private:
  // The commands: the wizard, or the wizard on one of the built-in actions. Each drops an
  // unfinished edit.
  void open() { open_on(std::nullopt); }
  void distribution() { open_on("Prepare for Distribution"); }
  void optimize_scans() { open_on("Optimize Scanned Documents"); }
  void open_on(std::optional<std::string> action);
  actions_ui::Wizard wizard_;
  std::shared_ptr<actions_ui::SharedRun> run_;
  std::vector<folium_engine::actions::Action> actions_;
};

}  // namespace folium_ui

namespace folium_ui::settings {
// The family's keys, which `ActionWizard::register_settings` binds.
std::span<const Key> action_keys();
}  // namespace folium_ui::settings
