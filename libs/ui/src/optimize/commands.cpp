// The optimizing commands, not built yet.

#include "folium/ui/command_registry.hpp"
#include "folium/ui/command_table.hpp"

namespace folium_ui {

namespace {

constexpr commands::Declaration kOptimizeCommands[] = {
    {"optimize.reduce", "Reduce file size…", "file-down", "File"},
    {"optimize.advanced", "Optimize PDF…", "settings-2", "File"},
};

}  // namespace

void register_optimize_commands(CommandRegistry& r) {
  for (const commands::Declaration& command : kOptimizeCommands) r.not_built(command.id);
}

void declare_optimize_commands(commands::Declarations& out) {
  commands::declare(out, kOptimizeCommands);
}

}  // namespace folium_ui
