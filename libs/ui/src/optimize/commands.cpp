// The optimizing commands: "Reduce file size…" makes a smaller copy with the fixed preset,
// "Optimize PDF…" opens the optimizer's dialog on the options left last time, and "Audit
// space usage…" measures what takes the file's space and shows the table.

#include "folium/ui/command_registry.hpp"
#include "folium/ui/command_table.hpp"
#include "folium/ui/optimize/optimize_ui.hpp"

namespace folium_ui {

namespace {

constexpr commands::Declaration kOptimizeCommands[] = {
    {"optimize.reduce", when::Document, "Reduce file size…", "file-down", "File"},
    {"optimize.advanced", when::Document, "Optimize PDF…", "settings-2", "File"},
    {"optimize.audit", when::Document, "Audit space usage…", "gauge"},
};

}  // namespace

void OptimizeRuns::register_commands(CommandRegistry& r) {
  r.add("optimize.reduce", [this](canvas::DocView*) { reduce_file_size(); });
  r.add("optimize.advanced", [this](canvas::DocView*) {
    if (documents_.active()) dialogs_.open("Optimize");
  });
  r.add("optimize.audit", [this](canvas::DocView*) {
    if (!documents_.active()) return;
    audit();
    dialogs_.open("AuditSpace");
  });
}

void declare_optimize_commands(commands::Declarations& out) {
  commands::declare(out, kOptimizeCommands);
}

}  // namespace folium_ui
