#pragma once
// The central area of the window for the active document tab: fit zoom, Ctrl+wheel zoom,
// page placement and scroll offsets, the wheel, the page scroll area and the pages painted
// on it, and the render requests of the frame. What the other families add to a frame
// (their bands, their tools' records, their menus and editors over the pages) are steps the
// composition root installs at the area's stages; the area itself names none of them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "folium/render/inspect/page_info.hpp"
#include "folium/ui/canvas/context_menu.hpp"
#include "folium/ui/canvas/routing.hpp"
#include "folium/ui/canvas/tools.hpp"
#include "folium/ui/canvas/wheel.hpp"
#include "folium/ui/look/display_prefs.hpp"
#include "folium/ui/view_defaults.hpp"
#include "folium/render/reading/reading_colors.hpp"
#include "folium/ui/canvas/tips.hpp"
#include "folium/ui/page_view.hpp"
#include "folium/ui/look/line_edit.hpp"
#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"
#include "folium/ui/forward.hpp"

namespace folium_ui {
}

namespace folium_ui::canvas {

struct DocView;

// One wheel event as the window reports it: its movement and unit.
struct WheelEvent {
  enum class Unit : std::uint8_t { Point, Line, Page };
  Vec2 delta;
  Unit unit = Unit::Line;
  unsigned mods = 0;  // loom_ui::gui::Modifier bits
};

// The plain wheel of one frame: the sums in points the page surface applies, and whether
// the toolkit's own wheel scrolling is held off.
struct WheelOutcome {
  Vec2 sum;
  bool toolkit_held = false;
};
WheelOutcome plain_wheel(const std::vector<WheelEvent>& events, double now, double& hold_until,
                         bool paging);

// The zoom factor of this frame's Ctrl+wheel; 1 when none.
float zoom_delta(const std::vector<WheelEvent>& events);

// Whether Ctrl+wheel or a pinch may zoom this frame.
struct ZoomGate {
  bool dialog_open = false;
  bool close_pending = false;
  bool palette_open = false;
  bool region_enabled = true;
  bool window_focused = true;
  bool pointer_known = true;
  Vec2 pointer;
  Rect area;
};
// Applies the factor about the pointer when the gate allows; true when the zoom changed.
bool gesture_zoom(DocView& view, float factor, const ZoomGate& gate);

// The scroll offsets the one-shot requests ask for this frame (first layout, zoom anchor,
// page scroll); each axis is none when nothing asks.
struct ScrollOffsets {
  std::optional<float> x;
  std::optional<float> y;
};
ScrollOffsets take_scroll_requests(DocView& view, const Placement& placement);

// The fit zoom of this frame, with the anchor that keeps the reading position.
void apply_fit(DocView& view, const LayoutInput& in);

// What the page surface takes from the document area.
struct SurfaceInput {
  Vec2 origin;   // screen position of content (0, layout top)
  Rect visible;  // the visible part of the surface on screen
  const Placement* placement = nullptr;
  const std::vector<folium_render::inspect::PageInfo>* pages = nullptr;
  float pixels_per_point = 1;
  float raster_scale = 1;
  std::uint64_t scale_key = 0;
  std::uint32_t max_texture_side = 8192;
  double now = 0;
  theme::Color muted{107, 107, 115, 255};
  bool page_box_focused = false;
  theme::Color border{218, 218, 222, 255};
  theme::Color shadow{0, 0, 0, 34};
  // The content's size (the surface response covers it) and the layout's vertical origin.
  Vec2 content_size;
  float layout_top = 0;
  // The routing of the page tools; `route.input_blocked` disables the surface's input.
  RouteInput route;
  // A picture that stands in for a page's own image (the page as an open editor shows it
  // behind the text being typed), or null; left empty, every page shows its own.
  std::function<void*(std::size_t page)> underlay;
};
struct SurfaceOutput {
  std::vector<RasterWant> wanted;
  // Pages beyond the painted ones in the direction of travel, asked for ahead of paging.
  std::vector<RasterWant> ahead;
  std::vector<std::size_t> on_screen;
  std::vector<std::size_t> painted;
  loom_ui::gui::Response response;
  // The tip beside the pointer and the link the user activated, for this frame.
  HoverTip hover_tip;
  std::optional<folium_render::inspect::LinkTarget> follow_link;
};
SurfaceOutput page_surface(loom_ui::gui::Ui& ui, const SurfaceInput& in, DocView& view);

// A page whose longer side at `scale` exceeds the texture limit (or 4096) is too big for
// one image.
bool page_too_big(float longest, float scale, std::uint32_t max_side);
// Where an image at its exact device size goes: from the page's top-left corner, sides
// exchanged by a quarter turn of the view.
Rect exact_image_rect(Vec2 top_left, int width, int height, float pixels_per_point,
                      std::uint16_t rotation);
// The placeholder of a page without image after waiting `waited` seconds (English).
std::string_view placeholder_text(double waited);

// The border colour at 80 %, the page outline's.
theme::Color outline_colour(theme::Color border);

// One frame of the area as its stages see it: what the frame has read and decided so far.
struct AreaFrame {
  loom_ui::gui::Context& ctx;
  loom_ui::gui::Ui& region;
  DocView& view;
  theme::Tokens tokens;
  // The document as it stands; read again after the stages that may edit it, so a step
  // never holds it across an edit.
  const folium_engine::Document* doc = nullptr;
  // The pages' area, below the bands above them.
  Rect area;
  double now = 0;
  // Nothing in front of the pages (a dialog, a prompt, the palette) takes their input.
  bool free = false;
  DocPermissions permissions;
  ToolPermissions tool_perms;
  float pixels_per_point = 1;
  // The page surface's input (the routing's own part filled before the route stage) and
  // what it reported once drawn.
  SurfaceInput surface;
  SurfaceOutput shown;
  // What a step leaves for the very end of the frame, once neither the view nor the
  // document is read any more (opening a linked file adds a tab).
  std::vector<std::function<void()>> last;
};

// What the area asks of the window around it that no narrow service offers. The
// composition root implements it over its own state; a test implements the calls it needs.
class AreaHost {
 public:
  virtual ~AreaHost() = default;
  // Whether nothing in front of the pages (a dialog, a prompt, a close being confirmed,
  // the palette, the update notes) keeps the keyboard and the pointer from them.
  virtual bool input_free() const = 0;
  // The page tool in use, as the pages' tools read it.
  virtual QuickTool quick_tool() const = 0;
  // Whether the chrome's page-number field has the keyboard: the current page is then not
  // written into it while the user types.
  virtual bool page_box_focused(const loom_ui::gui::Context& ctx) const {
    (void)ctx;
    return false;
  }
  // The quick bar's own choice of tool (a page tool of a command may ride on its Select).
  virtual QuickTool quick_bar_tool() const { return quick_tool(); }
  // The window's clipboard for text.
  virtual widgets::Clipboard clipboard() const { return {}; }
  // Whether the inspector shows its Search page, where the find then shows.
  virtual bool search_panel_shown() const { return false; }
  // The markup comment over a selection's quadrilaterals of `page` (`kind` 0 highlight, 1
  // underline, 2 strike-out) in the saved style and author of `command`'s tool; none (the
  // selection's markup actions then mark nothing) without the comments family.
  virtual std::optional<folium_annot::NewAnnotation> markup_comment(
      std::uint64_t page, const std::vector<Quad>& quads, std::uint8_t kind,
      std::string_view command) const {
    (void)page, (void)quads, (void)kind, (void)command;
    return std::nullopt;
  }
  // Opens the comments family's composer on the tab showing `doc` for a selection's
  // quadrilaterals of `page`: a note, or a replace-text comment; nothing (those actions
  // then start no comment) without that family.
  virtual void compose_on_selection(folium_engine::DocId doc, std::uint64_t page,
                                    std::vector<Quad> quads, bool replace) const {
    (void)doc, (void)page, (void)quads, (void)replace;
  }
};

// The steps of every family at each stage of a frame, in the order they run.
struct AreaStages {
  using Step = std::function<void(AreaFrame&)>;
  // Bands at the top of the area, each giving the height it took from the pages.
  std::vector<std::function<float(AreaFrame&)>> above_pages;
  // What shows in place of the pages (the page grid): true when it drew.
  std::vector<std::function<bool(AreaFrame&)>> instead_of_pages;
  // Once the pages are placed and scaled for this frame, before they are painted.
  std::vector<Step> before_pages;
  // The families' share of the page tools' routing input: their tab records and settings.
  std::vector<Step> route;
  // What the surface asked for while it was drawn: menus, requests, links.
  std::vector<Step> after_surface;
  // The editors and bars over the pages, after the frame's render requests; the document
  // is read again after each.
  std::vector<Step> over_pages;
  // The keys of what is selected on the pages (fields being prepared, added items,
  // comments), after the view's zoom and history keys and before Escape's chain.
  std::vector<std::function<void(loom_ui::gui::Context&, DocView&)>> selection_keys;
  // The view's zoom keys in organise mode, which scale the page grid's cards: a step
  // larger (`step` above 0), smaller (below 0) or back to the standard size (0).
  std::function<void(DocView&, int step)> grid_zoom_keys;
  // The sections of the page's context menu, the first that applies drawn.
  std::vector<MenuSection> page_menu;
  // The families' steps on every painted page, in the places the surface keeps for them.
  PageSteps page_steps;
};

// The area of one application: it draws a tab's view with the steps installed at its
// stages.
class DocumentArea {
 public:
  DocumentArea(services::Services& services, AreaHost& host);
  DocumentArea(const DocumentArea&) = delete;
  DocumentArea& operator=(const DocumentArea&) = delete;

  AreaStages& stages() { return stages_; }
  // The tools the pointer works with on the pages.
  PageTools& tools() { return tools_; }
  const PageTools& tools() const { return tools_; }
  // The wheel's raw events of the frame and the gesture's latched modifiers, and whether
  // the system asks for reduced motion.
  wheel::State& wheel() { return wheel_; }
  motion::Motion& motion() { return motion_; }
  // What a new document's view starts with, and the reading colours its pages are drawn
  // in (none: the document's own).
  ViewDefaults& view_defaults() { return view_defaults_; }
  const ViewDefaults& view_defaults() const { return view_defaults_; }
  std::optional<folium_render::reading::ReadingColors>& reading_colors() {
    return reading_colors_;
  }
  const std::optional<folium_render::reading::ReadingColors>& reading_colors() const {
    return reading_colors_;
  }
  // Draws the area for `view` into `region`.
  void draw(DocView& view, loom_ui::gui::Ui& region);
  // The view's own keys (canvas/keys.cpp): the find, rotation, zoom and fit, the history,
  // the selection's keys, Escape's chain, paging and keyboard scrolling. `space_tapped`
  // says Space was tapped since the last frame: it pages.
  void keys(loom_ui::gui::Context& ctx, DocView& view, bool space_tapped);

 private:
  services::Documents& documents_;
  services::Dialogs& dialogs_;
  services::Workspace& workspace_;
  AreaHost& host_;
  AreaStages stages_;
  PageTools tools_;
  wheel::State wheel_;
  motion::Motion motion_;
  ViewDefaults view_defaults_;
  std::optional<folium_render::reading::ReadingColors> reading_colors_;
};

}  // namespace folium_ui::canvas
