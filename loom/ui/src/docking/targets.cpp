/*
 * Maps a pointer position over a rectangle to a zone, and a zone to the part of the rectangle it
 * covers; both steps return nullopt for a rectangle that valid rejects.
 */
#include "loom/ui/docking/targets.hpp"

#include <cmath>

namespace loom_ui::docking::targets {

bool valid(const Rect& r) {
  if (!std::isfinite(r.x0) || !std::isfinite(r.y0) || !std::isfinite(r.x1) || !std::isfinite(r.y1))
    return false;
  // Two finite corners can still subtract to infinity; the upper bounds reject that too.
  const float w = r.width(), h = r.height();
  return w > 0.0f && h > 0.0f && w <= model::kMaxCoordinate && h <= model::kMaxCoordinate;
}

bool contains(const Rect& r, Point p) {
  return p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1;
}

std::optional<Zone> drop_zone(const Rect& rect, float band, Point p) {
  if (!valid(rect) || !std::isfinite(p.x) || !std::isfinite(p.y) || !contains(rect, p))
    return std::nullopt;
  if (!std::isfinite(band) || band < 0.0f) return std::nullopt;
  if (p.y < rect.y0 + std::min(band, rect.height())) return Zone::Center;
  const float fx = (p.x - rect.x0) / rect.width();
  const float fy = (p.y - rect.y0) / rect.height();
  // Takes the nearest edge by fraction of the size, ties going to the earlier test. In a 400 by
  // 200 rectangle at the origin with a band of 20, the point (40, 100) has fx 0.1 and fy 0.5,
  // which gives Left.
  Zone best = Zone::Left;
  float distance = fx;
  if (1.0f - fx < distance) best = Zone::Right, distance = 1.0f - fx;
  if (fy < distance) best = Zone::Top, distance = fy;
  if (1.0f - fy < distance) best = Zone::Bottom, distance = 1.0f - fy;
  if (distance > 0.25f) return Zone::Center;
  return best;
}

std::optional<Rect> zone_rect(const Rect& rect, Zone zone) {
  if (!valid(rect)) return std::nullopt;
  const float mx = rect.x0 + rect.width() * 0.5f;
  const float my = rect.y0 + rect.height() * 0.5f;
  switch (zone) {
    case Zone::Center:
      return rect;
    case Zone::Left:
      return Rect{rect.x0, rect.y0, mx, rect.y1};
    case Zone::Right:
      return Rect{mx, rect.y0, rect.x1, rect.y1};
    case Zone::Top:
      return Rect{rect.x0, rect.y0, rect.x1, my};
    case Zone::Bottom:
      return Rect{rect.x0, my, rect.x1, rect.y1};
  }
  return std::nullopt;
}

}  // namespace loom_ui::docking::targets
