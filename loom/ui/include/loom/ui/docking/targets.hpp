#pragma once
// Where a dragged tab would land: the record each drawn group leaves behind, the side
// of a rectangle a point is nearest, the rectangle a side covers, and the search over
// one frame's targets. Pure geometry on 32-bit floats; nothing is drawn or stored.

#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "loom/ui/docking/model.hpp"
#include "loom/ui/docking/split_geometry.hpp"

namespace loom_ui::docking::targets {

using layout::geometry::Rect;
using model::Placement;
using model::Zone;

/// A tab that is not drawn this frame (it overflowed the strip): never valid.
inline constexpr Rect kEmptyRect{
    std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
    -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};

struct Point {
  float x = 0;
  float y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

/// Drawable: finite corners, width and height above 0 and at most 1e6.
bool valid(const Rect& r);
/// Inclusive on all four edges.
bool contains(const Rect& r, Point p);

/// One drawn tab group or stack entry, registered in drawing order (docked groups first,
/// then floating windows from the bottom of the z-order up).
template <class P>
struct DropTarget {
  std::vector<std::pair<P, Rect>> tabs;  // in tab order; kEmptyRect for a hidden tab
  Rect rect;                             // the whole group: header and body
  std::optional<Rect> header;            // the tab strip, when the group shows one
  bool docked = true;                    // in the tree (side drops offered)
  bool accepts_tabs = true;              // the accepts_tabs flag of `panel`
  P panel{};                             // the active panel, naming the group
};

/// Where a drop would go: the destination panel, the placement, the preview rectangle
/// and, for a drop into a tab strip, the insertion marker.
template <class P>
struct Drop {
  P panel{};
  Placement<P> placement;
  Rect preview;
  std::optional<Rect> marker;
  friend bool operator==(const Drop&, const Drop&) = default;
};

/// The side of `rect` nearest the point: `Center` inside the top band (the smaller of
/// `band` and the height) or when every side is farther than a quarter of the extent;
/// ties prefer Left, Right, Top, Bottom. Nothing for an invalid rectangle, a point that is
/// not finite or outside, or a band that is negative or not finite.
std::optional<Zone> drop_zone(const Rect& rect, float band, Point p);

/// The whole rectangle for `Center`, else the half on the zone's side; nothing for an
/// invalid rectangle.
std::optional<Rect> zone_rect(const Rect& rect, Zone zone);

/// The marker position after the last drawn tab: the largest right edge among the
/// drawable tab rectangles, starting from `start`'s x, lowered to `limit`'s x (unless
/// that is not a number); y stays `start`'s.
template <class P>
Point end_of_row(std::span<const std::pair<P, Rect>> tabs, Point start, Point limit) {
  float x = start.x;
  for (const auto& [panel, r] : tabs)
    if (valid(r)) x = std::max(x, r.x1);
  if (!std::isnan(limit.x)) x = std::min(x, limit.x);
  return {x, start.y};
}

/// Decides from the pointer alone where the dragged panel would land; the topmost target
/// containing the pointer decides, never falling through to one below it.
template <class P>
std::optional<Drop<P>> resolve_drop(std::span<const DropTarget<P>> targets, const P& dragged,
                                    Point pointer) {
  if (targets.empty() || targets.size() > model::kMaxListItems) return std::nullopt;
  for (std::size_t k = targets.size(); k-- > 0;) {
    const DropTarget<P>& t = targets[k];
    if (!valid(t.rect) || !contains(t.rect, pointer)) continue;
    if (t.tabs.size() > model::kMaxListItems) return std::nullopt;
    bool only_dragged = true;
    for (const auto& tab : t.tabs)
      if (!(tab.first == dragged)) only_dragged = false;
    if (t.panel == dragged && only_dragged) return std::nullopt;

    if (t.header && valid(*t.header) && contains(*t.header, pointer)) {
      if (!t.accepts_tabs) return std::nullopt;
      const Rect& strip = *t.header;
      std::optional<P> before;
      float marker_x = 0;
      for (const auto& [panel, r] : t.tabs) {
        if (valid(r) && (r.x0 + r.x1) * 0.5f > pointer.x) {
          before = panel;
          marker_x = r.x0;
          break;
        }
      }
      if (!before)
        marker_x = end_of_row<P>(t.tabs, Point{strip.x0, strip.y0}, Point{strip.x1, strip.y0}).x;
      Rect marker{std::max(marker_x - 1.0f, strip.x0), strip.y0,
                  std::min(marker_x + 1.0f, strip.x1), strip.y1};
      return Drop<P>{t.panel, Placement<P>::tab(before), t.rect, marker};
    }

    std::optional<Zone> zone = t.docked ? drop_zone(t.rect, 0.0f, pointer) : Zone::Center;
    if (!zone) return std::nullopt;
    if (*zone == Zone::Center) {
      if (!t.accepts_tabs) return std::nullopt;
      for (const auto& tab : t.tabs)
        if (tab.first == dragged) return std::nullopt;
    }
    std::optional<Rect> preview = zone_rect(t.rect, *zone);
    if (!preview) return std::nullopt;
    return Drop<P>{t.panel, Placement<P>::split(*zone), *preview, std::nullopt};
  }
  return std::nullopt;
}

}  // namespace loom_ui::docking::targets
