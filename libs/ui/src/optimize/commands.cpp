// The optimizing commands: "Reduce file size…" makes a smaller copy with the fixed preset;
// the optimizer's own dialog is not built yet.

#include "folium/ui/command_registry.hpp"
#include "folium/ui/command_table.hpp"
#include "folium/ui/optimize/optimize_ui.hpp"

namespace folium_ui {

namespace {

constexpr commands::Declaration kOptimizeCommands[] = {
    {"optimize.reduce", "Reduce file size…", "file-down", "File"},
    {"optimize.advanced", "Optimize PDF…", "settings-2", "File"},
};

}  // namespace

void OptimizeRuns::register_commands(CommandRegistry& r) {
  r.add("optimize.reduce", [this](canvas::DocView*) { reduce_file_size(); });
  r.not_built("optimize.advanced");
}

void declare_optimize_commands(commands::Declarations& out) {
  commands::declare(out, kOptimizeCommands);
}

}  // namespace folium_ui
