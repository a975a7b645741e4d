// The dialog registry, the one list of the families' registrations, the stand-in body,
// the host's lookups by kind and its store of drafts.

#include "folium/ui/dialogs/registry.hpp"

#include <utility>

#include "dialogs/parts.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::dialogs {

void DialogRegistry::add(Dialog::Kind kind, std::string_view name, DialogEntry entry) {
  if (kind >= Dialog::kKinds || (entry.host_body == nullptr) == !entry.bound || name.empty())
    return;
  DialogEntry& slot = entries_[kind];
  if (slot.host_body != nullptr || slot.bound || !names_[kind].empty()) {
    duplicates_.push_back(kind);
    return;
  }
  slot = entry;
  names_[kind] = name;
}

void DialogRegistry::add_name(Dialog::Kind kind, std::string_view name) {
  if (kind >= Dialog::kKinds || name.empty()) return;
  if (!names_[kind].empty()) {
    duplicates_.push_back(kind);
    return;
  }
  names_[kind] = name;
}

std::string_view DialogRegistry::name(Dialog::Kind kind) const {
  return kind < Dialog::kKinds ? names_[kind] : std::string_view{};
}

const DialogEntry* DialogRegistry::find(Dialog::Kind kind) const {
  if (kind >= Dialog::kKinds || (entries_[kind].host_body == nullptr && !entries_[kind].bound))
    return nullptr;
  return &entries_[kind];
}

void DialogRegistry::add_draft(Dialog::Kind kind, DraftKind draft) {
  if (kind >= Dialog::kKinds || draft.type == nullptr || draft.renew == nullptr) return;
  DraftKind& slot = drafts_[kind];
  if (slot.type != nullptr) {
    duplicates_.push_back(kind);
    return;
  }
  slot = draft;
}

const DraftKind* DialogRegistry::draft(Dialog::Kind kind) const {
  if (kind >= Dialog::kKinds || drafts_[kind].type == nullptr) return nullptr;
  return &drafts_[kind];
}

void DialogBindings::bind(Dialog::Kind kind, DialogBinding binding) {
  if (kind >= Dialog::kKinds) return;
  DialogBinding& slot = bound_[kind];
  const bool empty = !binding.body && !binding.footer && !binding.confirm;
  if (empty || dialog_registry().find(kind) == nullptr || slot.body || slot.footer ||
      slot.confirm) {
    refused_.push_back(kind);
    return;
  }
  slot = std::move(binding);
}

const DialogBinding* DialogBindings::find(Dialog::Kind kind) const {
  if (kind >= Dialog::kKinds) return nullptr;
  const DialogBinding& slot = bound_[kind];
  return slot.body || slot.footer || slot.confirm ? &slot : nullptr;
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
    register_export_dialogs(r);
    register_fill_sign_dialogs(r);
    register_ocr_dialogs(r);
    register_signature_viewer_dialogs(r);
    register_digital_id_dialogs(r);
    return r;
  }();
  return registry;
}

DraftStore::DraftStore() {
  const DialogRegistry& registry = dialog_registry();
  for (std::uint8_t k = 0; k < Dialog::kKinds; ++k) {
    const auto kind = static_cast<Dialog::Kind>(k);
    if (const DraftKind* made = registry.draft(kind); made != nullptr && made->with_app)
      made->renew(slots_[kind]);
  }
}

bool DraftStore::renew(Dialog::Kind kind, const std::type_info& type) {
  const DraftKind* made = dialog_registry().draft(kind);
  if (made == nullptr || *made->type != type) return false;
  made->renew(slots_[kind]);
  return true;
}

void DraftStore::drop(Dialog::Kind kind) {
  if (kind < Dialog::kKinds) slots_[kind].reset();
}

const std::type_info* DraftStore::held(Dialog::Kind kind) const {
  if (kind >= Dialog::kKinds || !slots_[kind].has_value()) return nullptr;
  return &slots_[kind].type();
}

namespace {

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

float content_width(Dialog dialog) {
  const DialogEntry* entry = dialog_registry().find(dialog.kind);
  return entry != nullptr ? entry->width : kDialogWidth;
}

}  // namespace folium_ui::dialogs
