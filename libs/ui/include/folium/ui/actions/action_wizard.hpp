#pragma once
// The Action Wizard as the application keeps it: the wizard's screen state, the saved
// actions, the batch under way and how its worker starts, with the operations that pick
// the files, start a run and take its progress (actions/wizard.cpp, actions/runs.cpp).
// The application owns one.

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "folium/engine/actions.hpp"
#include "folium/ui/actions/actions_ui.hpp"

namespace folium_ui {

class FoliumApp;

class ActionWizard {
 public:
  explicit ActionWizard(FoliumApp& app) : app(app) {}
  ActionWizard(const ActionWizard&) = delete;
  ActionWizard& operator=(const ActionWizard&) = delete;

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

  actions_ui::Wizard wizard;
  // The running batch's progress; present exactly while a run goes on.
  std::shared_ptr<actions_ui::SharedRun> run;
  // The user's saved actions.
  std::vector<folium_engine::actions::Action> actions;

 private:
  FoliumApp& app;
};

}  // namespace folium_ui
