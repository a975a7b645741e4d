// The steps that hand a dialog's decision to the host's operations.

#include "folium/ui/shared/dialog_services.hpp"

#include <string>
#include <vector>

namespace folium_ui::dialogs {

// Builds steps that call the host's services only when they are run, with the context given at
// that moment; the recovery step therefore acts on the copies listed then, not when the button was
// drawn.
DialogStep recovery_step(RecoveryChoice choice) {
  return [choice](StepContext& c) {
    std::vector<std::string> keys;
    if (c.services.recovery_copies)
      for (const auto& copy : c.services.recovery_copies()) keys.push_back(copy.key);
    if (choice == RecoveryChoice::Recover)
      c.services.recover(keys);
    else
      c.services.discard_recovered(keys);
  };
}

DialogStep print_step() {
  return [](StepContext& c) {
    // A print that does not go ahead keeps the dialog open.
    if (!c.services.print_now()) c.outcome.close = false;
  };
}

DialogStep revert_step() {
  return [](StepContext& c) { c.services.revert_active(); };
}

}  // namespace folium_ui::dialogs
