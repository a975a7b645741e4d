// The panels' commands: resetting the docked layout and adding bookmarks.

#include "folium/ui/panels/dock.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/command_table.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/panels/panels.hpp"

namespace folium_ui::panels {

namespace {

// What the panels' commands act on.
struct Context {
  docking::Dock& dock;
  services::Notices& notices;
  std::function<void(const BmAction&)> bookmark;
};

// Adds a plain function pointer to the declaration. Captureless lambdas convert to it, which lets
// the table below be constexpr.
struct PanelCommand : commands::Declaration {
  void (*action)(Context& context);
};

// The one source for both functions below, so a command added here is declared and registered
// together.
constexpr PanelCommand kPanelCommands[] = {
    {{"ui.dock.reset", when::Always, "Reset panel layout", "settings", "View"},
     [](Context& c) {
       // A failed reset is reported as a notice; success is silent.
       if (auto done = c.dock.reset(); !done)
         c.notices.notify("Panel layout could not be restored: {error}",
                          {{"error", i18n::describe(done.error())}});
     }},
    {{"bookmark.add", when::Assemble, "New bookmark", "bookmark-plus", "Pages",
      commands::Shortcut{"B", true}},
     [](Context& c) {
       c.bookmark(BmAction{BmAction::Kind::Add, {}, {}});
     }},
    {{"bookmark.from_structure", when::Assemble, "New bookmarks from structure", "list", "Pages"},
     [](Context& c) {
       c.bookmark(BmAction{BmAction::Kind::FromStructure, {}, {}});
     }},
};

}  // namespace

void register_commands(CommandRegistry& r, docking::Dock& dock, services::Notices& notices,
                       std::function<void(const BmAction&)> bookmark) {
  // Each registered closure gets its own copy of this context, including the callback. The dock
  // and notices are held by reference, so both must outlive the registered commands.
  Context context{dock, notices, std::move(bookmark)};
  for (const PanelCommand& command : kPanelCommands)
    r.add(command.id,
          [context, action = command.action](canvas::DocView*) mutable { action(context); });
}

// Publishes the declarations alone; no dock or callback is needed.
void declare_commands(commands::Declarations& out) { commands::declare(out, kPanelCommands); }

}  // namespace folium_ui::panels
