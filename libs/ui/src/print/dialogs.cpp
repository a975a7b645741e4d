// The Print dialog: its body and its draft, kept for the whole run (each opening sets
// again what it names).

#include "folium/ui/shared/dialog_registry.hpp"
#include "folium/ui/print/dialog.hpp"
#include "folium/ui/print/draft.hpp"
#include "folium/ui/print/family.hpp"

namespace folium_ui::dialogs {

void register_print_dialogs(DialogRegistry& r) {
  r.add("Print", bound(820));
  r.add_draft("Print", draft_of<print_ui::PrintDraft>());
}

}  // namespace folium_ui::dialogs

namespace folium_ui {

void PrintFamily::bind_dialogs(dialogs::DialogBindings& bindings) {
  bindings.bind("Print", dialogs::drawn_by(*this, &PrintFamily::body));
}

}  // namespace folium_ui
