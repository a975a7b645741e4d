// The Action Wizard's commands, each id beside its action. The wizard keeps its choice; the
// opening commands drop an unfinished edit.

#include <array>

#include "folium/ui/actions/action_wizard.hpp"
#include "folium/ui/command_registry.hpp"

namespace folium_ui {

std::span<const ActionWizard::Entry> ActionWizard::entries() {
  static constexpr std::array<Entry, 3> kTable{{
      {"actions.wizard", &ActionWizard::open},
      {"actions.distribution", &ActionWizard::distribution},
      {"actions.optimize_scans", &ActionWizard::optimize_scans},
  }};
  return kTable;
}

bool ActionWizard::run_command(std::string_view id) {
  for (const Entry& entry : entries()) {
    if (entry.id != id) continue;
    (this->*entry.action)();
    return true;
  }
  return false;
}

void ActionWizard::open_on(std::optional<std::string> action) {
  wizard_.editing.reset();
  if (action) wizard_.selected = std::move(action);
  dialogs_.open(Dialog::ActionWizard);
}

void ActionWizard::register_commands(CommandRegistry& r) {
  for (const Entry& entry : entries())
    r.add(entry.id, [this, action = entry.action](canvas::DocView*) { (this->*action)(); });
}

}  // namespace folium_ui
