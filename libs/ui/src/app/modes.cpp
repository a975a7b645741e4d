// The workspace mode, the tools panel's group and the page grid that goes with "organize".

#include "folium/ui/app.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/panels/docking.hpp"

namespace folium_ui {

namespace {

// The tool group a mode shows; none means all groups.
std::optional<std::string_view> group_of(Mode mode) {
  switch (mode) {
    case Mode::Edit:
      return "edit";
    case Mode::Convert:
      return "export";
    case Mode::Sign:
      return "fill_sign";
    default:
      return std::nullopt;
  }
}

constexpr docking::Panel kShowTools = docking::Panel::Tools;
constexpr docking::Panel kShowInspector = docking::Panel::Inspector;

}  // namespace

void FoliumApp::select_mode(Mode next) {
  mode = next;
  tools_panel_visible = true;
  pending_reveals.push_back(kShowTools);
  if (active_tab && *active_tab < doc_views.size()) doc_views[*active_tab].organize_grid = false;
  if (const auto group = group_of(next))
    left_panel.value = LeftPanel::Tool{std::string(*group)};
  else
    left_panel.value = LeftPanel::AllTools{};
}

void FoliumApp::switch_mode(Mode next, bool select_group) {
  const Mode before = mode;
  if (select_group)
    select_mode(next);
  else
    mode = next;
  if (next == Mode::Read && before != Mode::Read) {
    read_right_panel = docking_right;
    docking_right.reset();
  } else if (before == Mode::Read && next != Mode::Read) {
    const auto remembered = std::exchange(read_right_panel, std::nullopt);
    if (docking_right) {
      pending_reveals.push_back(kShowInspector);
    } else if (remembered) {
      docking_right = remembered;
      pending_reveals.push_back(kShowInspector);
    }
  }
}

void FoliumApp::select_tool(std::string_view group) {
  left_panel.value = LeftPanel::Tool{std::string(group)};
  tools_panel_visible = true;
  pending_reveals.push_back(kShowTools);
  if (active_tab && *active_tab < doc_views.size())
    doc_views[*active_tab].organize_grid = group == "organize";
}

}  // namespace folium_ui
