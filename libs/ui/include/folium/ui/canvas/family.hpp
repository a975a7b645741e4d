#pragma once
// The document view's commands, declared beside their actions: the page layout and fit,
// fitting the visible content, find, the page tools of selection, snapshot and marquee zoom,
// and choosing the quick bar's commenting tools. Built from the narrow services; the
// object registers its commands itself in its application's registry.

#include <span>
#include <string_view>

#include "folium/ui/app/services.hpp"
#include "folium/ui/command_table.hpp"

namespace folium_ui {

class ViewCommands
    : services::Uses<services::Documents, services::Notices, services::Workspace>,
      public commands::FamilyTable<ViewCommands, std::string_view, canvas::DocView*> {
 public:
  explicit ViewCommands(services::Services& services) : Uses(services) {}

  // The family's commands, in the order they are registered.
  static std::span<const Entry> entries();
  // Adds the family's commands to `registry`, each run on this object.
  void register_commands(CommandRegistry& registry);
  // Runs the family's command `id` with the active tab's view (none on the home tab);
  // false for an id this family has no action for.
  bool run(std::string_view id, canvas::DocView* view);

 private:
  void comment_tool(std::string_view id, canvas::DocView* view);
  void single(std::string_view id, canvas::DocView* view);
  void two_up(std::string_view id, canvas::DocView* view);
  void continuous(std::string_view id, canvas::DocView* view);
  void cover(std::string_view id, canvas::DocView* view);
  void fit_width_scrolling(std::string_view id, canvas::DocView* view);
  void fit_one_page(std::string_view id, canvas::DocView* view);
  void marquee_zoom(std::string_view id, canvas::DocView* view);
  void fit_visible(std::string_view id, canvas::DocView* view);
  void find(std::string_view id, canvas::DocView* view);
  void advanced_search(std::string_view id, canvas::DocView* view);
  void column_select(std::string_view id, canvas::DocView* view);
  void snapshot(std::string_view id, canvas::DocView* view);
};

}  // namespace folium_ui
