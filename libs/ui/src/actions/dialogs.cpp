// The Action Wizard's dialog.

#include "folium/ui/actions/actions_ui.hpp"
#include "folium/ui/dialogs/registry.hpp"

namespace folium_ui::dialogs {

void register_action_dialogs(DialogRegistry& r) {
  r.add(Dialog::ActionWizard, "ActionWizard", {actions_ui::body, 620});
}

}  // namespace folium_ui::dialogs
