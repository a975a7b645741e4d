// The Action Wizard's commands. The wizard keeps its choice; the opening commands drop an
// unfinished edit.

#include "folium/ui/actions/action_wizard.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/app/command_registry.hpp"

namespace folium_ui {

void register_action_commands(CommandRegistry& r) {
  r.add("actions.wizard", [](FoliumApp& a, canvas::DocView*) {
    a.action_wizard->wizard.editing.reset();
    a.dialog = Dialog{Dialog::ActionWizard};
  });
  r.add("actions.distribution", [](FoliumApp& a, canvas::DocView*) {
    a.action_wizard->wizard.editing.reset();
    a.action_wizard->wizard.selected = "Prepare for Distribution";
    a.dialog = Dialog{Dialog::ActionWizard};
  });
  r.add("actions.optimize_scans", [](FoliumApp& a, canvas::DocView*) {
    a.action_wizard->wizard.editing.reset();
    a.action_wizard->wizard.selected = "Optimize Scanned Documents";
    a.dialog = Dialog{Dialog::ActionWizard};
  });
}

}  // namespace folium_ui
