// The comparing command: "doc.compare" opens Compare Files over a document.

#include "folium/ui/command_registry.hpp"
#include "folium/ui/command_table.hpp"
#include "folium/ui/compare/family.hpp"

namespace folium_ui {

namespace {

constexpr commands::Declaration kCompareCommands[] = {
    {"doc.compare", when::Document, "Compare files…", "git-compare"},
};

}  // namespace

void Comparing::register_commands(CommandRegistry& r) {
  r.add("doc.compare", [this](canvas::DocView*) {
    if (documents_.active()) dialogs_.open("CompareFiles");
  });
}

void declare_compare_commands(commands::Declarations& out) {
  commands::declare(out, kCompareCommands);
}

}  // namespace folium_ui
