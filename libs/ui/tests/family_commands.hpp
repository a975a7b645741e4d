#pragma once
// What a family's test checks of the commands it declares: each is a command of the table,
// and the registry the family registered them in runs it as an action or, for the ones
// the family leaves unbuilt, as the "not built" stand-in.

#include <gtest/gtest.h>

#include <string_view>

#include "folium/ui/command_registry.hpp"
#include "folium/ui/command_table.hpp"

namespace folium_ui::testing {

// A registry holding the commands `family` registers, given `extra` as well where its
// registration takes more.
template <class Family, class... Extra>
CommandRegistry registered(Family& family, Extra&... extra) {
  CommandRegistry registry;
  family.register_commands(registry, extra...);
  return registry;
}

// `entries`: a family's entries, each with its command's `id`.
template <class Entries>
void expect_table_actions(const CommandRegistry& registry, const Entries& entries) {
  for (const auto& entry : entries) {
    const std::string_view id = entry.id;
    EXPECT_NE(commands::command(id), nullptr) << id;
    EXPECT_TRUE(registry.has_action(id)) << id;
  }
}

// `declared`: the commands a family leaves unbuilt.
template <class Declarations>
void expect_table_not_built(const CommandRegistry& registry, const Declarations& declared) {
  for (const auto& command : declared) {
    const std::string_view id = command.id;
    EXPECT_NE(commands::command(id), nullptr) << id;
    EXPECT_TRUE(registry.is_not_built(id)) << id;
  }
}

}  // namespace folium_ui::testing
