// The stand-in body and the host's lookups of the open dialog's body and width.

#include "folium/ui/shared/dialog_registry.hpp"

#include <utility>

#include "dialogs/parts.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::dialogs {

namespace {

// Returns the height used, measured as how far the column's cursor moved down from the top of the
// rect: a top of 40 and a final y of 130 give 90.
float stand_in_column(Ui& ui, DialogOutcome& outcome) {
  const theme::Tokens tokens = theme::Tokens::get(ui.ctx());
  Column col{ui, ui.rect().y0};
  col.text(outcome.dialog.text(), theme::semibold(18), tokens.text);
  col.space(16);
  if (col.buttons({{i18n::t("Close"), true}})) outcome.close = true;
  return col.y - ui.rect().y0;
}

}  // namespace

float stand_in(Ui& ui, Host&, DialogOutcome& outcome) { return stand_in_column(ui, outcome); }

float draw_body(Ui& ui, Host& host, Dialog dialog, DialogOutcome& outcome) {
  if (const DialogBinding* own = host.bound ? host.bound->find(dialog.kind) : nullptr;
      own != nullptr && own->body)
    return own->body(ui, outcome);
  const DialogEntry* entry = dialog_registry().find(dialog.kind);
  if (entry != nullptr && entry->host_body != nullptr) return entry->host_body(ui, host, outcome);
  return stand_in_column(ui, outcome);
}

// A kind with no registry entry gets kDialogWidth.
float content_width(Dialog dialog) {
  const DialogEntry* entry = dialog_registry().find(dialog.kind);
  return entry != nullptr ? entry->width : kDialogWidth;
}

}  // namespace folium_ui::dialogs
