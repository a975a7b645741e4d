// The panels' commands: resetting the docked layout and adding bookmarks.

#include "folium/ui/panels/docking.hpp"
#include "folium/ui/app/command_registry.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/panels/panels.hpp"

namespace folium_ui {

void register_panel_commands(CommandRegistry& r) {
  r.add("ui.dock.reset", [](FoliumApp& a, canvas::DocView*) {
    if (auto done = docking::command(a, true, {}); !done)
      services_of(a).notices.notify("Panel layout could not be restored: {error}",
                                    {{"error", done.error()}});
  });
  r.add("bookmark.add", [](FoliumApp& a, canvas::DocView*) {
    panels::bookmark_action(a, panels::BmAction{panels::BmAction::Kind::Add, {}, {}});
  });
  r.add("bookmark.from_structure", [](FoliumApp& a, canvas::DocView*) {
    panels::bookmark_action(a, panels::BmAction{panels::BmAction::Kind::FromStructure, {}, {}});
  });
}

}  // namespace folium_ui
