// The dialog registry, the one list of the families' registrations, the stand-in body
// and the host's lookups by kind.

#include "folium/ui/dialogs/registry.hpp"

#include "dialogs/parts.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::dialogs {

void DialogRegistry::add(Dialog::Kind kind, DialogEntry entry) {
  if (kind >= Dialog::kKinds || entry.body == nullptr) return;
  DialogEntry& slot = entries_[kind];
  if (slot.body != nullptr) {
    duplicates_.push_back(kind);
    return;
  }
  slot = entry;
}

const DialogEntry* DialogRegistry::find(Dialog::Kind kind) const {
  if (kind >= Dialog::kKinds || entries_[kind].body == nullptr) return nullptr;
  return &entries_[kind];
}

const DialogRegistry& dialog_registry() {
  static const DialogRegistry registry = [] {
    DialogRegistry r;
    register_host_dialogs(r);
    register_page_dialogs(r);
    register_form_dialogs(r);
    register_comment_dialogs(r);
    register_script_dialogs(r);
    register_action_dialogs(r);
    register_print_dialogs(r);
    register_redaction_dialogs(r);
    return r;
  }();
  return registry;
}

float stand_in_body(Ui& ui, FoliumApp&, DialogOutcome& outcome) {
  const theme::Tokens tokens = theme::Tokens::get(ui.ctx());
  Column col{ui, ui.rect().y0};
  col.text(outcome.dialog.text(), theme::semibold(18), tokens.text);
  col.space(16);
  if (col.buttons({{i18n::t("Close"), true}})) outcome.close = true;
  return col.y - ui.rect().y0;
}

float draw_body(Ui& ui, FoliumApp& app, Dialog dialog, DialogOutcome& outcome) {
  const DialogEntry* entry = dialog_registry().find(dialog.kind);
  return (entry != nullptr ? entry->body : stand_in_body)(ui, app, outcome);
}

float content_width(Dialog dialog) {
  const DialogEntry* entry = dialog_registry().find(dialog.kind);
  return entry != nullptr ? entry->width : kDialogWidth;
}

}  // namespace folium_ui::dialogs
