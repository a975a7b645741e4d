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
#include "loom/ui/gui/context.hpp"

namespace folium_ui::docking {

namespace model = loom_ui::docking::model;
namespace surface = loom_ui::docking::surface;

enum class Panel : std::uint8_t { Canvas, Tools, Inspector };

inline constexpr std::array<std::string_view, 3> kPanelNames{"canvas", "tools", "inspector"};

using Layout = model::Layout<Panel>;
using Location = model::Location<Panel>;

struct Workspace {
  Layout layout;
  std::vector<std::pair<Panel, Location>> hidden;

  /// Tools 272 points wide at the left, the document view, the inspector 330 points
  /// wide at the right.
  static Workspace defaults();
  /// Nothing when the workspace is usable: its layout is valid and holds the document
  /// view in the docked tree; else why not.
  std::optional<std::string> validate() const;
  friend bool operator==(const Workspace&, const Workspace&) = default;
};

/// The settings' form: members "layout" and "hidden" (a list of [panel, location] pairs).
nlohmann::json to_json(const Workspace& workspace);
/// Reads the settings' form; a missing member takes the default workspace's value. A
/// value that is not a workspace, or one `validate` refuses, gives the refusal text.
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

/// Applies one frame's dock actions to the workspace's layout in order; each one the
/// layout refuses changes nothing and is reported through `notice` as
/// "Panel move was not applied: {error}".
void apply(Workspace& workspace, std::span<const model::Action<Panel>> actions,
           const std::function<void(std::string)>& notice);

/// Draws the workspace's dock for one frame into `ui` and applies what the user did to
/// the workspace's layout; an action that the layout refuses is reported through
/// `notice` as "Panel move was not applied: {error}" and changes nothing.
surface::DockOutput<Panel> show(loom_ui::gui::Ui& ui, Workspace& workspace, const Bodies& bodies,
                                const std::function<void(std::string)>& notice);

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
