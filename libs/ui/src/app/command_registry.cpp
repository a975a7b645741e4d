// The command registry: each id registered once, with its action or as not built yet.

#include "folium/ui/command_registry.hpp"

#include <algorithm>
#include <utility>

namespace folium_ui {

// Keeps one entry per command id, with claim as the gate: the first registration wins and later
// ones are only noted in duplicates_. An entry with an empty action marks a command not built yet,
// while unfinished_ separately lists ids that does_work must refuse even when they have an action.
bool CommandRegistry::claim(std::string_view id) {
  if (entries_.contains(id)) {
    duplicates_.emplace_back(id);
    return false;
  }
  return true;
}

void CommandRegistry::add(std::string_view id, CommandAction action) {
  if (claim(id)) entries_.emplace(std::string(id), Entry{std::move(action)});
}

void CommandRegistry::not_built(std::string_view id) {
  if (claim(id)) entries_.emplace(std::string(id), Entry{});
}

// Null means either an unknown id or one not built; is_not_built tells them apart.
const CommandAction* CommandRegistry::action(std::string_view id) const {
  const auto found = entries_.find(id);
  if (found == entries_.end() || !found->second.action) return nullptr;
  return &found->second.action;
}

bool CommandRegistry::is_not_built(std::string_view id) const {
  const auto found = entries_.find(id);
  return found != entries_.end() && !found->second.action;
}

void CommandRegistry::unfinished(std::string_view id) { unfinished_.emplace_back(id); }

bool CommandRegistry::does_work(std::string_view id) const {
  return has_action(id) && std::find(unfinished_.begin(), unfinished_.end(), id) == unfinished_.end();
}

}  // namespace folium_ui
