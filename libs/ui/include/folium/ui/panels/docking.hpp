#pragma once
// The program's panel workspace: its three dock panels (document view, tools,
// inspector), their permissions and size limits, the workspace kept in the settings
// (the layout and the hidden panels with their saved places), and the per-frame drawing
// of the dock in the program's look.

#include <cstdint>
#include <expected>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "loom/ui/docking/json.hpp"
#include "loom/ui/docking/layout.hpp"
#include "loom/ui/docking/surface.hpp"
#include "folium/ui/panels/layout_error.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui {
}

namespace folium_ui::docking {

namespace model = loom_ui::docking::model;
namespace surface = loom_ui::docking::surface;

enum class Panel : std::uint8_t { Canvas, Tools, Inspector };

inline constexpr std::array<std::string_view, 3> kPanelNames{"canvas", "tools", "inspector"};

/// Exactly "canvas", "tools" or "inspector"; else "Unknown panel: {text}".
std::expected<Panel, std::string> parse_panel(std::string_view text);

using Layout = model::Layout<Panel>;
using Location = model::Location<Panel>;
using Node = model::Node<Panel>;
using Action = model::Action<Panel>;
/// Success, or why not.
using Result = std::expected<void, LayoutError>;
/// The toolkit's refusal as the workspace's kind of it.
LayoutError layout_error(model::DockError error);

/// A horizontal split of the given size over the two children.
Node split(model::SplitSize size, Node first, Node second);

struct Workspace {
  Layout layout;
  std::vector<std::pair<Panel, Location>> hidden;

  /// Tools 272 points wide at the left, the document view, the inspector 330 points
  /// wide at the right.
  static Workspace defaults();
  /// Success when the workspace is usable, else the first reason it is not.
  Result validate() const;
  /// One docking change on a copy, validated before it replaces the workspace; a closed
  /// panel's place is saved so that it can come back there.
  Result apply(Action action);
  /// Hides a panel (saving its place) or shows it at its saved place, else beside the
  /// document view.
  Result set_visible(Panel panel, bool visible);
  /// Whether the tools panel sits (or will come back) right of its neighbour.
  bool tools_on_right() const;
  /// Puts the tools panel left of the document view or right of the inspector; a hidden
  /// tools panel stays hidden with its saved place on that side.
  Result set_tools_on_right(bool right);
  /// Whether the panel is in the tree or a floating window.
  bool shows(Panel panel) const;
  friend bool operator==(const Workspace&, const Workspace&) = default;
};

/// The settings' form: an object with "hidden" (a list of [panel, location] pairs) and
/// "layout", members in alphabetical order.
nlohmann::json to_json(const Workspace& workspace);
/// Reads the settings' form: an object, or an array of up to two elements (layout, then
/// hidden); a missing part takes the default. Nesting deeper than the layout's limit is
/// refused without descending into it. A value that is not a workspace, or one
/// `validate` refuses, gives the refusal text, which the settings only drop.
std::expected<Workspace, std::string> read_workspace_value(const nlohmann::json& value);
std::expected<Workspace, std::string> read_workspace(std::string_view text);

/// The document view allows nothing; the tools panel and the inspector everything.
model::Permissions permissions(const Panel& panel);
/// Minimum width and height, maximum width and height, in points.
surface::PanelLimits panel_limits(const Panel& panel);
/// "Document", "Tools" or "Inspector", translated.
std::string title(const Panel& panel);

/// What the panels show until the application's screens draw into them: the active
/// document's area (or the combine page, or the home screen), the tools panel's
/// contents and the inspector.
struct Bodies {
  std::function<void(loom_ui::gui::Ui&)> document;
  std::function<void(loom_ui::gui::Ui&)> tools;
  std::function<void(loom_ui::gui::Ui&)> inspector;
};

/// The id under which the inspector's body rectangle is kept for the frame.
loom_ui::gui::Id inspector_rect_key();

/// The dock style in the program's look: from the toolkit's style, then the theme's
/// colours, the "medium" face, a 96-point minimum body and the translated texts.
surface::DockStyle dock_style(loom_ui::gui::Ui& ui);

/// Draws the layout's dock for one frame into `ui` with the panel bodies and returns
/// the docking actions the user made; the caller decides what to do with them.
std::vector<Action> draw(loom_ui::gui::Ui& ui, const Layout& layout, const Bodies& bodies);

/// The split of the workspace's tree that matches the displayed split reached by `path`
/// once the inspector is taken out of it; its path, or none.
std::optional<std::vector<bool>> saved_split_path(const Layout& workspace, const Layout& displayed,
                                                  const std::vector<bool>& path);

// ---- The application's call on its dock (panels/dock.hpp; the composition root
// defines it) ----

}  // namespace folium_ui::docking

template <>
struct loom_ui::docking::json::PanelCodec<folium_ui::docking::Panel> {
  static nlohmann::json write(const folium_ui::docking::Panel& p) {
    return std::string(folium_ui::docking::kPanelNames.at(static_cast<std::size_t>(p)));
  }
  static Read<folium_ui::docking::Panel> read(const Value& v) {
    return read_named_panel<folium_ui::docking::Panel>(v, folium_ui::docking::kPanelNames);
  }
};
