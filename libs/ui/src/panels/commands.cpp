// The panels' commands: resetting the docked layout and adding bookmarks.

#include "folium/ui/app.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/panels/docking.hpp"
#include "folium/ui/app/command_registry.hpp"
#include "folium/ui/panels/panels.hpp"

namespace folium_ui {

void register_panel_commands(CommandRegistry& r) {
  r.add("ui.dock.reset", [](FoliumApp& a, canvas::DocView*) {
    if (auto done = docking::command(a, true, {}); !done)
      a.notify("Panel layout could not be restored: {error}", {{"error", done.error()}});
  });
  r.add("bookmark.add", [](FoliumApp& a, canvas::DocView*) {
    panels::bookmark_action(a, panels::BmAction{panels::BmAction::Kind::Add, {}, {}});
  });
  r.add("bookmark.from_structure", [](FoliumApp& a, canvas::DocView*) {
    panels::bookmark_action(a, panels::BmAction{panels::BmAction::Kind::FromStructure, {}, {}});
  });
}

}  // namespace folium_ui
