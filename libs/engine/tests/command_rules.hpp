#pragma once
// The rules of the commands the screens declare (each family gives its commands theirs),
// for the tests of the enablement rules: realistic ids, each with its rule.

#include <folium/engine/commands.hpp>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace folium_engine::command_test {

// A command's id and the rule of `is_enabled` for it.
struct CommandRule {
  std::string_view id;
  commands::Enablement enablement;
};

inline constexpr std::size_t kCommandCount = 188;

// Every command's rule.
extern const std::array<CommandRule, kCommandCount> COMMAND_RULES;

// The rule whose id is exactly `id` (byte for byte: no trimming, case-sensitive).
const CommandRule* rule(std::string_view id);

inline bool is_enabled(const CommandRule& rule, const commands::DocumentFacts* active) {
  return commands::is_enabled(rule.enablement, active);
}
inline bool is_enabled(const CommandRule& rule, const Session& session,
                       std::optional<DocId> active) {
  return commands::is_enabled(rule.enablement, session, active);
}

}  // namespace folium_engine::command_test
