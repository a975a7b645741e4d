#pragma once
// The measuring tools on the screen: the measuring tool, the per-tab state the measuring
// panel and the page share, the step that turns the points placed on a page into an edit
// and the tool's turn on the page. The family's object is in measure/family.hpp.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "folium/engine/edit.hpp"
#include "folium/measure/measure.hpp"
#include "folium/measure/scale.hpp"
#include "folium/measure/snap.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/look/display_prefs.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::measure_ui {

// The measuring tool; the byte values are the ones the application keeps.
struct Tool {
  enum Value : std::uint8_t { Distance = 0, Perimeter = 1, Area = 2, Calibrate = 3 };
  Value value = Distance;
  // "distance", "perimeter", "area" or "calibrate", matched exactly.
  static std::optional<Tool> from_name(std::string_view name);
  std::string_view name() const;
  // What the points read as while they are drawn: calibration measures a distance.
  folium_measure::MeasureKind kind() const;
  friend bool operator==(const Tool&, const Tool&) = default;
};

// The scale of a page without one, after the units preference.
folium_measure::Scale default_scale(units::Unit unit);

// A reading as the screens show it: the file keeps an area's unit as "m^2", the screen
// writes "m²".
std::string shown_reading(std::string_view value_text);

// One tab's measuring: the points being placed and what the panel shows and caches.
struct MeasureView {
  std::optional<std::size_t> page;
  // The page whose drawing-scale fields were last filled in.
  std::optional<std::size_t> scale_page;
  std::vector<folium_measure::Point> points;  // user space
  std::string unit = "in";
  // The name the scale's viewport is written with: "Drawing scale" in the interface language
  // until the user names it, given when the panel first fills the scale fields.
  std::string viewport_name;
  std::string label;
  std::optional<folium_measure::Reading> reading;
  std::optional<folium_measure::Scale> scale;
  std::optional<std::string> message;
  std::uint64_t listing_generation = 0;
  std::optional<std::variant<folium_measure::Listing, folium_engine::EditError>> listing;
  // The snapping geometry of one page at one document generation, or why it failed.
  struct SnapCache {
    std::size_t page = 0;
    std::uint64_t generation = 0;
    std::variant<folium_measure::snap::Geometry, folium_engine::EditError> geometry;
  };
  std::optional<SnapCache> snap_cache;
  double sensitivity = 6.0;  // screen points, 1 to 20
  double page_distance = 72.0;
  double real_distance = 1.0;
  double viewport_x = 0.0;
  double viewport_y = 0.0;
  double viewport_width = 100.0;
  double viewport_height = 100.0;
  folium_measure::snap::SnapOptions snap_options;
  bool snap = true;
  bool entire_page = true;
  std::optional<Tool> points_tool;
  std::uint8_t decimals = 2;

  // Drops the points being placed with their page, reading and scale; the rest stays.
  void cancel();
};

// Ends the measurement drawn with `tool` on `page`: calibration measures the drawn pair
// into `page_distance`; the other tools queue the measurement in `slot` (replacing what
// waits there) once enough points are placed, or say how many are needed.
void finish(MeasureView& view, std::optional<folium_engine::Edit>& slot,
            const folium_engine::Document& doc, std::size_t page, Tool tool,
            const std::string& author);

// The measuring tool's turn on one painted page: places, snaps, finishes and previews
// the points of the tab's measurement; true while the pointer is over the page.
bool page_step(loom_ui::gui::Ui& ui, const canvas::RouteInput& in, const canvas::PageTurn& turn,
               canvas::DocView& view);

}  // namespace folium_ui::measure_ui
