// The Action Wizard's commands, each id beside its action. The wizard keeps its choice; the
// opening commands drop an unfinished edit.

#include <array>

#include "folium/ui/actions/action_wizard.hpp"
#include "folium/ui/command_registry.hpp"

namespace folium_ui {

std::span<const ActionWizard::Entry> ActionWizard::entries() {
  static constexpr std::array<Entry, 3> kTable{{
      {{"actions.wizard", when::Always, "Action Wizard…", "list-checks"}, &ActionWizard::open},
      {{"actions.distribution", when::Always, "Prepare for distribution…", "send"},
       &ActionWizard::distribution},
      {{"actions.optimize_scans", when::Always, "Optimize scanned documents…", "scan-text"},
       &ActionWizard::optimize_scans},
  }};
  return kTable;
}

bool ActionWizard::run_command(std::string_view id) {
  return run_family_command(*this, entries(), id);
}

void ActionWizard::open_on(std::optional<std::string> action) {
  wizard_.editing.reset();
  if (action) wizard_.selected = std::move(action);
  dialogs_.open("ActionWizard");
}

void ActionWizard::register_commands(CommandRegistry& r) {
  add_family_commands(r, *this, entries());
}

}  // namespace folium_ui
