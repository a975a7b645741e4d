// The panels' commands: resetting the docked layout and adding bookmarks.

#include "folium/ui/panels/dock.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/panels/panels.hpp"

namespace folium_ui::panels {

void register_commands(CommandRegistry& r, docking::Dock& dock, services::Notices& notices,
                       std::function<void(const BmAction&)> bookmark) {
  r.add("ui.dock.reset", [&dock, &notices](canvas::DocView*) {
    if (auto done = dock.command(true, {}); !done)
      notices.notify("Panel layout could not be restored: {error}", {{"error", done.error()}});
  });
  r.add("bookmark.add", [bookmark](canvas::DocView*) {
    bookmark(BmAction{BmAction::Kind::Add, {}, {}});
  });
  r.add("bookmark.from_structure", [bookmark = std::move(bookmark)](canvas::DocView*) {
    bookmark(BmAction{BmAction::Kind::FromStructure, {}, {}});
  });
}

}  // namespace folium_ui::panels
