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

// Each of `rows` (entries or declarations, each naming its command's `id`) is a command of
// the table and `holds(id)` is true of it.
template <class Rows, class Holds>
void expect_table_ids(const Rows& rows, Holds holds) {
  for (const auto& row : rows) {
    const std::string_view id = row.id;
    EXPECT_NE(commands::command(id), nullptr) << id;
    EXPECT_TRUE(holds(id)) << id;
  }
}

// `entries`: a family's entries, each with its command's `id`.
template <class Entries>
void expect_table_actions(const CommandRegistry& registry, const Entries& entries) {
  expect_table_ids(entries, [&](std::string_view id) { return registry.has_action(id); });
}

// `declared`: the commands a family leaves unbuilt.
template <class Declarations>
void expect_table_not_built(const CommandRegistry& registry, const Declarations& declared) {
  expect_table_ids(declared, [&](std::string_view id) { return registry.is_not_built(id); });
}

}  // namespace folium_ui::testing
