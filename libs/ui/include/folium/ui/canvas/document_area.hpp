#pragma once
// The central area of the window for the active document tab: fit zoom, Ctrl+wheel zoom,
// page placement and scroll offsets, the wheel, the page scroll area and the pages painted
// on it, and the render requests of the frame.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "folium/render/inspect/page_info.hpp"
#include "folium/ui/canvas/routing.hpp"
#include "folium/ui/canvas/tips.hpp"
#include "folium/ui/canvas/view.hpp"
#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui {
class FoliumApp;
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
};
struct SurfaceOutput {
  std::vector<RasterWant> wanted;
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

// What the open document lets the page tools do this frame.
struct DocPermissions {
  bool annotate = false;
  bool fill = false;
  bool modify = false;
  bool modify_or_assemble = false;
  bool organise = false;
  friend bool operator==(const DocPermissions&, const DocPermissions&) = default;
};
// From the permission bits P; `editable` false (no editable store) allows nothing, `p`
// none (no protection, or opened with the permissions password) allows everything.
DocPermissions permissions_from(bool editable, std::optional<std::uint32_t> p);

// The keyboard condition of the document area.
bool input_free(const FoliumApp& app);

// The border colour at 80 %, the page outline's.
theme::Color outline_colour(theme::Color border);

// Draws the area for the tab into `region`.
void document_area(FoliumApp& app, std::size_t tab, loom_ui::gui::Ui& region);

}  // namespace folium_ui::canvas
