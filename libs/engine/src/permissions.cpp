// The permission check of edits on protected documents, and the passwords after an edit.

#include "folium/engine/permissions.hpp"

#include "folium/engine/run_edit.hpp"

namespace folium_engine {
namespace {

struct Requirement {
  std::uint32_t bits;  // any one of them passes (all of them for security changes)
  bool all = false;
  std::string_view action;
};

Requirement requirement(Need need) {
  switch (need) {
    case Need::Pages:
      return {PERMIT_ASSEMBLE | PERMIT_MODIFY, false, "page changes"};
    case Need::Comments:
      return {PERMIT_ANNOTATE, false, "comments"};
    case Need::Fill:
      return {PERMIT_FILL | PERMIT_ANNOTATE, false, "filling in form fields"};
    case Need::Security:
      return {PERMIT_ALL, true, "changing security"};
    case Need::Modify:
      break;
  }
  // Serves Need::Modify, and a value outside the enumeration would fall back to it too.
  return {PERMIT_MODIFY, false, "changes to the document"};
}

}  // namespace

// A batch passes only if each edit inside it does, nested batches included, and the first refusal
// is returned. An empty batch passes.
std::expected<void, EditError> check_permission(const Edit& edit, Access access) {
  if (access.full) return {};
  if (const auto* batch = edit.get_if<Edit::Batch>()) {
    for (const Edit& inner : batch->edits)
      if (auto checked = check_permission(inner, access); !checked) return checked;
    return {};
  }
  const Requirement need = requirement(traits_of(edit).need);
  const std::uint32_t held = access.permissions & need.bits;
  // Page changes need just one of assembling or modifying, while security changes need the whole
  // set, so holding part of it is refused.
  const bool passes = need.all ? held == need.bits : held != 0;
  if (!passes) return std::unexpected(EditError::not_permitted(need.action));
  return {};
}

// An empty result means the edit leaves the passwords alone; empty Keys mean that there are none
// any more.
std::optional<Keys> keys_after(const Edit& edit) {
  if (const auto* protect = edit.get_if<Edit::Protect>()) {
    const Protection& p = protect->protection;
    // With no permissions password the open password fills both places.
    return Keys{p.open_password, p.permissions_password ? p.permissions_password : p.open_password};
  }
  if (edit.get_if<Edit::RemoveSecurity>()) return Keys{};
  if (const auto* batch = edit.get_if<Edit::Batch>()) {
    // Searched from the end, because the last security change decides: protecting and then
    // removing security gives empty Keys.
    for (auto it = batch->edits.rbegin(); it != batch->edits.rend(); ++it)
      if (auto keys = keys_after(*it)) return keys;
  }
  return std::nullopt;
}

}  // namespace folium_engine
