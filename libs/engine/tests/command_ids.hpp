#pragma once
// The ids of the commands whose enablement is one of some kinds, for the command tests.

#include <set>
#include <string_view>

#include "command_rules.hpp"

namespace folium_engine::command_test {

inline std::set<std::string_view> ids_of_kinds(const std::set<commands::Enablement::Kind>& kinds) {
  std::set<std::string_view> out;
  for (const CommandRule& c : COMMAND_RULES)
    if (kinds.contains(c.enablement.kind)) out.insert(c.id);
  return out;
}

}  // namespace folium_engine::command_test
