// The dialog registry by id, the application's bindings, the store of drafts and the
// dialog's text, which reads the pages its family registered.

#include "folium/ui/shared/dialog_registry.hpp"

#include <algorithm>
#include <utility>

#include "folium/ui/dialog.hpp"
#include "folium/ui/dialog_drafts.hpp"

namespace folium_ui {

// Keeps what is known about dialogs in slots keyed by DialogId: an entry or just a name, and at
// most one draft kind. Bindings and drafts are checked against this registry, so a dialog must be
// added before its draft kind is added or a binding is made, and before a DraftStore is built that
// should hold its draft. Rejected repeats are recorded in lists and do not replace what is there.
// Dialog itself stores a page as an index into the registered page names.
Dialog Dialog::on_page(DialogId kind, std::string_view page) {
  const std::span<const std::string_view> pages = dialogs::dialog_registry().pages(kind);
  const auto it = std::ranges::find(pages, page);
  return {kind, static_cast<std::uint8_t>(it == pages.end() ? 0 : it - pages.begin())};
}

std::string Dialog::text() const {
  std::string name(kind.name());
  const std::span<const std::string_view> pages = dialogs::dialog_registry().pages(kind);
  if (pages.empty()) return name;
  // An index beyond the registered pages gives empty parentheses, so the text still shows that the
  // dialog has pages.
  return name + "(" + std::string(page < pages.size() ? pages[page] : std::string_view{}) + ")";
}

}  // namespace folium_ui

namespace folium_ui::dialogs {

DialogRegistry::Slot* DialogRegistry::slot(DialogId kind) {
  const auto it = slots_.find(kind);
  return it == slots_.end() ? nullptr : &it->second;
}

const DialogRegistry::Slot* DialogRegistry::slot(DialogId kind) const {
  const auto it = slots_.find(kind);
  return it == slots_.end() ? nullptr : &it->second;
}

void DialogRegistry::add(DialogId kind, DialogEntry entry) {
  // Exactly one source of the body is accepted: the two sides are equal when there is neither a
  // host body nor `bound`, and also when there are both.
  if (kind.empty() || (entry.host_body == nullptr) == !entry.bound) return;
  if (slot(kind) != nullptr) {
    duplicates_.push_back(kind);
    return;
  }
  slots_.emplace(kind, Slot{.entry = entry, .draft = {}});
  ids_.push_back(kind);
}

void DialogRegistry::add_name(DialogId kind) {
  if (kind.empty()) return;
  if (slot(kind) != nullptr) {
    duplicates_.push_back(kind);
    return;
  }
  // A slot with a default entry: has() is true for it, but find() returns null because there is no
  // body to draw. A later add() for the same id counts as a duplicate.
  slots_.emplace(kind, Slot{});
  ids_.push_back(kind);
}

bool DialogRegistry::has(DialogId kind) const { return slot(kind) != nullptr; }

const DialogEntry* DialogRegistry::find(DialogId kind) const {
  const Slot* held = slot(kind);
  if (held == nullptr || (held->entry.host_body == nullptr && !held->entry.bound)) return nullptr;
  return &held->entry;
}

std::span<const std::string_view> DialogRegistry::pages(DialogId kind) const {
  const Slot* held = slot(kind);
  return held != nullptr ? held->entry.pages : std::span<const std::string_view>{};
}

void DialogRegistry::add_draft(DialogId kind, DraftKind draft) {
  if (draft.type == nullptr || draft.renew == nullptr) return;
  Slot* held = slot(kind);
  // The list also receives drafts for ids that have no slot yet, not only second drafts.
  if (held == nullptr || held->draft.type != nullptr) {
    duplicates_.push_back(kind);
    return;
  }
  held->draft = draft;
}

const DraftKind* DialogRegistry::draft(DialogId kind) const {
  const Slot* held = slot(kind);
  return held != nullptr && held->draft.type != nullptr ? &held->draft : nullptr;
}

void DialogBindings::bind(DialogId kind, DialogBinding binding) {
  const bool empty = !binding.body && !binding.footer && !binding.confirm;
  // Refused when there is nothing to call, when the id has no drawable entry, or when it is
  // already bound; the first binding stays.
  if (empty || dialog_registry().find(kind) == nullptr || bound_.contains(kind)) {
    refused_.push_back(kind);
    return;
  }
  bound_.emplace(kind, std::move(binding));
}

const DialogBinding* DialogBindings::find(DialogId kind) const {
  const auto it = bound_.find(kind);
  return it == bound_.end() ? nullptr : &it->second;
}

DraftStore::DraftStore() {
  const DialogRegistry& registry = dialog_registry();
  // Only drafts marked `with_app` are made up front; others appear when renew() is called for
  // them.
  for (DialogId kind : registry.ids())
    if (const DraftKind* made = registry.draft(kind); made != nullptr && made->with_app)
      made->renew(slots_[kind]);
}

bool DraftStore::renew(DialogId kind, const std::type_info& type) {
  const DraftKind* made = dialog_registry().draft(kind);
  // The caller's type must be the registered one, so a slot is not filled for code that expects
  // another type.
  if (made == nullptr || *made->type != type) return false;
  made->renew(slots_[kind]);
  return true;
}

void DraftStore::drop(DialogId kind) {
  // Empties the value but leaves the slot in the map, which is why held() tests has_value() as
  // well as the lookup.
  if (const auto it = slots_.find(kind); it != slots_.end()) it->second.reset();
}

const std::type_info* DraftStore::held(DialogId kind) const {
  const auto it = slots_.find(kind);
  if (it == slots_.end() || !it->second.has_value()) return nullptr;
  return &it->second.type();
}

}  // namespace folium_ui::dialogs
