// The workspace mode, the tools panel's group and the page grid that goes with "organize".

#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/app/modes.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/canvas/routing.hpp"
#include "folium/ui/panels/docking.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/canvas/tools.hpp"

namespace folium_ui {

namespace {

// The tool group a mode shows; none means all groups.
std::optional<std::string_view> group_of(Mode mode) {
  // The names returned here go straight into LeftPanel::Tool when a mode is selected, so they have
  // to be names the tools panel knows as groups.
  switch (mode) {
    case Mode::Edit:
      return "edit";
    case Mode::Convert:
      return "export";
    case Mode::Sign:
      return "fill_sign";
    default:
      // Modes without a group of their own land here, Read among them, and select_mode then shows
      // LeftPanel::AllTools.
      return std::nullopt;
  }
}

constexpr docking::Panel kShowTools = docking::Panel::Tools;
constexpr docking::Panel kShowInspector = docking::Panel::Inspector;

}  // namespace

// Sets the mode and brings the tools panel forward on the mode's group. The page grid belongs to
// the "organize" group, which no mode maps to, so it is closed here for the active tab.
void modes::select_mode(FoliumApp& app, Mode next) {
  app.mode = next;
  dock_of(app).state().tools_panel_visible = true;
  dock_of(app).state().pending_reveals.push_back(kShowTools);
  // The active tab is an index, so it is checked against the tab list before it is used.
  if (app.active_tab && *app.active_tab < app.tabs.size())
    app.tabs[*app.active_tab]->view.organize_grid = false;
  if (const auto group = group_of(next))
    dock_of(app).state().left_panel.value = LeftPanel::Tool{std::string(*group)};
  else
    dock_of(app).state().left_panel.value = LeftPanel::AllTools{};
}

// With select_group false the mode changes and the tools panel stays as it was; the right panel is
// handled the same way in both cases.
void modes::switch_mode(FoliumApp& app, Mode next, bool select_group) {
  const Mode before = app.mode;
  if (select_group)
    select_mode(app, next);
  else
    app.mode = next;
  // Entering Read puts the right panel aside in read_right and closes it. Going from Read to Read
  // skips this, or the closed panel would overwrite the remembered one.
  if (next == Mode::Read && before != Mode::Read) {
    dock_of(app).state().read_right = dock_of(app).state().right;
    dock_of(app).state().right.reset();
  } else if (before == Mode::Read && next != Mode::Read) {
    // The exchange empties read_right whichever branch follows, so an old panel cannot return on a
    // later change of mode.
    const auto remembered = std::exchange(dock_of(app).state().read_right, std::nullopt);
    // A panel opened during reading wins over the remembered one, which is then dropped.
    if (dock_of(app).state().right) {
      dock_of(app).state().pending_reveals.push_back(kShowInspector);
    } else if (remembered) {
      dock_of(app).state().right = remembered;
      dock_of(app).state().pending_reveals.push_back(kShowInspector);
    }
  }
}

// Unlike select_mode this leaves app.mode alone. The grid follows the group: "organize" opens it,
// any other group closes it.
void modes::select_tool(FoliumApp& app, std::string_view group) {
  dock_of(app).state().left_panel.value = LeftPanel::Tool{std::string(group)};
  dock_of(app).state().tools_panel_visible = true;
  dock_of(app).state().pending_reveals.push_back(kShowTools);
  if (app.active_tab && *app.active_tab < app.tabs.size())
    app.tabs[*app.active_tab]->view.organize_grid = group == "organize";
}

// The quick tool the pointer's, the quick bar's, the page's and the comment tool choices
// amount to.
canvas::QuickTool canvas::quick_tool_of(const FoliumApp& app) {
  using K = canvas::QuickTool::Kind;
  canvas::QuickTool out;
  // The Hand pointer outranks the page tool and the comment tool, so it is tested first.
  if (tools_of(app).pointer.tool == PointerTool::Hand) {
    out.kind = K::Hand;
    return out;
  }
  // The Fill & Sign tools are chosen on the quick bar alone (V or H take the pointer back),
  // the stamps in the stamp palette.
  if (tools_of(app).pointer.tool == PointerTool::Other &&
      (tools_of(app).quick_tool.is(K::FillSign) || tools_of(app).quick_tool.is(K::Field) ||
       tools_of(app).quick_tool.is(K::Stamp) || tools_of(app).quick_tool.is(K::CustomStamp) ||
       tools_of(app).quick_tool.is(K::Measure)))
    return tools_of(app).quick_tool;
  switch (tools_of(app).active_page_tool) {
    case PageTool::None:
      break;
    case PageTool::ColumnSelect:
      out.kind = K::ColumnSelect;
      return out;
    case PageTool::Snapshot:
      out.kind = K::Snapshot;
      return out;
    case PageTool::MarqueeZoom:
      out.kind = K::MarqueeZoom;
      return out;
    case PageTool::Select:
      // Select ends the search with the default tool, while None goes on to the comment tool
      // below.
      return out;
    case PageTool::Hand:
      out.kind = K::Hand;
      return out;
    case PageTool::Crop:
      out.kind = K::Crop;
      return out;
    case PageTool::Link:
      out.kind = K::Link;
      return out;
    case PageTool::Redact:
      out.kind = K::Redact;
      return out;
    case PageTool::AddText:
      out.kind = K::AddText;
      return out;
    case PageTool::EditText:
      out.kind = K::EditText;
      return out;
    case PageTool::EnhanceCamera:
      out.kind = K::EnhanceCamera;
      return out;
    case PageTool::Sign:
      out.kind = K::SignArea;
      return out;
    case PageTool::Certify:
      out.kind = K::SignArea;
      // Certifying draws the same area as signing; this flag alone tells the two apart.
      out.certify = true;
      return out;
  }
  if (tools_of(app).comment_tool)
    if (auto c = canvas::comment_tool_named(*tools_of(app).comment_tool)) {
      out.kind = K::Comment;
      out.comment = *c;
    }
  // Reached with no page tool and no comment tool, or with a comment tool whose name is not
  // recognised: the default tool stands.
  return out;
}

}  // namespace folium_ui
