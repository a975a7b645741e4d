// The Print dialog: its body is not built yet, the stand-in is drawn at the dialog's width.

#include "folium/ui/dialogs/registry.hpp"

namespace folium_ui::dialogs {

void register_print_dialogs(DialogRegistry& r) { r.add(Dialog::Print, {stand_in_body, 820}); }

}  // namespace folium_ui::dialogs
