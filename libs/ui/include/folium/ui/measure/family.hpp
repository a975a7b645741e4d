#pragma once
// The measuring family: the measuring tool's choice, its commands beside their actions, the
// measuring panel, the CSV export and what the tools keep for each tab. The tables made
// once for every application (commands) reach the family's object through the application
// they are handed, by the function below; nothing else here sees the application.

#include <optional>
#include <span>
#include <string_view>

#include "folium/ui/app/services.hpp"
#include "folium/ui/measure/measure_ui.hpp"
#include "folium/ui/command_table.hpp"

namespace folium_ui {

class Measuring : services::Uses<services::Documents, services::Notices, services::Dialogs, services::Prefs, services::Workspace>, public commands::FamilyTable<Measuring, canvas::DocView*> {
 public:
  explicit Measuring(services::Services& services)
      : Uses(services) {}

  // Runs the family's command `id` with the active tab's view (none on the home tab);
  // false for an id this family has no action for.
  bool run(std::string_view id, canvas::DocView* view);

  // The family's commands with an action, in the table's order.
  static std::span<const Entry> entries();
  // Adds the family's commands to `registry`, each run on this object.
  void register_commands(CommandRegistry& registry);

  // The measuring tool chosen for the pages, none when another tool is active.
  std::optional<measure_ui::Tool> active_tool() const;
  // Chooses the measuring tool `tool` for the pages.
  void choose(measure_ui::Tool tool);
  // Shows the measuring tools and, with a document open, starts `tool` (when given) afresh
  // on it, as the tool's command does.
  void start(std::optional<measure_ui::Tool> tool);
  // The active document's measurements to a CSV file the user picks.
  void export_csv();

  // The measuring panel in a scrolled region of `ui`, and its body from the top of `ui`
  // (which gives the y below it).
  void panel(loom_ui::gui::Ui& ui);
  float panel_body(loom_ui::gui::Ui& ui, float top);

  // What the measuring tools keep for each tab, which the page's routing reads too.
  services::PerTab<measure_ui::MeasureView>& tools() { return tools_; }

 private:
  void distance(canvas::DocView* view);
  void perimeter(canvas::DocView* view);
  void area(canvas::DocView* view);
  void show_tools(canvas::DocView* view);
  void export_command(canvas::DocView* view);
  services::PerTab<measure_ui::MeasureView> tools_;
};

}  // namespace folium_ui
