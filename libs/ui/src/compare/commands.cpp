// The comparing command, not built yet.

#include "folium/ui/command_registry.hpp"
#include "folium/ui/command_table.hpp"

namespace folium_ui {

namespace {

constexpr commands::Declaration kCompareCommands[] = {
    {"doc.compare", "Compare files…", "git-compare"},
};

}  // namespace

void register_compare_commands(CommandRegistry& r) {
  for (const commands::Declaration& command : kCompareCommands) r.not_built(command.id);
}

void declare_compare_commands(commands::Declarations& out) {
  commands::declare(out, kCompareCommands);
}

}  // namespace folium_ui
