#pragma once
// The comments family: its commands, beside their actions, and what it shares with the
// page's tools. The commands register themselves in the application's registry; the
// dialogs made once for every application reach this family's objects through the
// application they are handed, by the functions below and beside each object's class;
// nothing else here sees the application.

#include <span>
#include <string_view>

#include "folium/ui/app/services.hpp"
#include "folium/ui/command_table.hpp"

namespace folium_ui {

// The comment commands: the comments list, stamps, the summary, hiding and flattening.
// The commenting tools themselves start from the quick bar.
class CommentCommands : services::Uses<services::Documents, services::Dialogs, services::Workspace>,
                        public commands::FamilyTable<CommentCommands, canvas::DocView*> {
 public:
  explicit CommentCommands(services::Services& services)
      : Uses(services) {}

  // Runs the family's command `id` with the active tab's view (none on the home tab);
  // false for an id this family has no action for.
  bool run(std::string_view id, canvas::DocView* view);

  // The family's commands with an action, in the table's order.
  static std::span<const Entry> entries();
  // Adds the family's commands to `registry`, each run on this object.
  void register_commands(CommandRegistry& registry);

 private:
  void show_list(canvas::DocView* view);
  void stamp_tool(canvas::DocView* view);
  void summarize(canvas::DocView* view);
  void hide_all(canvas::DocView* view);
  void flatten(canvas::DocView* view);
};

}  // namespace folium_ui
