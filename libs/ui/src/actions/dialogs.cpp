// The Action Wizard's dialog.

#include "folium/ui/actions/action_wizard.hpp"
#include "folium/ui/actions/actions_ui.hpp"
#include "folium/ui/shared/dialog_registry.hpp"

namespace folium_ui::dialogs {

// Ties the "ActionWizard" id to its bound here and to the wizard's drawing method below; every
// place that uses the id must spell it alike.
void register_action_dialogs(DialogRegistry& r) { r.add("ActionWizard", bound(620)); }

}  // namespace folium_ui::dialogs

namespace folium_ui {

void ActionWizard::bind_dialogs(dialogs::DialogBindings& bindings) {
  bindings.bind("ActionWizard", dialogs::drawn_by(*this, &ActionWizard::body));
}

}  // namespace folium_ui
