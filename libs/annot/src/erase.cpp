// The ink eraser: the parts of a drawing's strokes within the rub's radius are cut out.

#include <algorithm>
#include <cmath>

#include "edit_common.hpp"
#include "folium/annot/edit.hpp"
#include "folium/annot/upkeep.hpp"

namespace folium_annot {
namespace {

// The stroke with a sample at least every half radius, at most MAX_ERASER_SAMPLES per
// segment.
std::size_t samples_of(const Point& d, double step) {
  // Rounding up keeps neighbouring samples no further apart than `step` until the cap applies: a
  // segment 10 long with step 2 gives 5. The lower bound of 1 lets a segment of length zero still
  // give its start point, and a quotient that isn't finite takes the cap, as it can't be cast.
  const double wanted = std::ceil(std::hypot(d[0], d[1]) / step);
  return std::isfinite(wanted) ? static_cast<std::size_t>(
                                     std::clamp(wanted, 1.0, static_cast<double>(MAX_ERASER_SAMPLES)))
                               : MAX_ERASER_SAMPLES;
}

// How many samples the strokes would make, counted without making them.
std::size_t sample_count(const std::vector<std::vector<Point>>& strokes, double radius) {
  std::size_t total = 0;
  for (const auto& stroke : strokes) {
    // Stands for the last point, which `dense` adds once after the segments, so that this count
    // equals what `dense` will make.
    total += stroke.empty() ? 0 : 1;
    for (std::size_t i = 0; i + 1 < stroke.size(); ++i)
      total += samples_of({stroke[i + 1][0] - stroke[i][0], stroke[i + 1][1] - stroke[i][1]}, radius / 2);
  }
  return total;
}

// Each segment gives its start and inner points but not its end, since the next segment starts
// there; the stroke's last point follows the loop. With radius 4, (0,0) to (10,0) gives x = 0, 2,
// 4, 6, 8 and then 10.
std::vector<Point> dense(const std::vector<Point>& stroke, double radius) {
  if (stroke.size() < 2) return stroke;
  std::vector<Point> out;
  const double step = radius / 2;
  for (std::size_t i = 0; i + 1 < stroke.size(); ++i) {
    const Point p = stroke[i];
    const Point d{stroke[i + 1][0] - p[0], stroke[i + 1][1] - p[1]};
    const std::size_t n = samples_of(d, step);
    for (std::size_t k = 0; k < n; ++k) {
      const double f = static_cast<double>(k) / static_cast<double>(n);
      out.push_back({p[0] + d[0] * f, p[1] + d[1] * f});
    }
  }
  out.push_back(stroke.back());
  return out;
}

bool hit(const Point& q, const std::vector<Point>& path, double radius) {
  // A path of one point has no segment for the loop below, so a single tap is measured here.
  if (path.size() == 1) return std::hypot(q[0] - path[0][0], q[1] - path[0][1]) <= radius;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    const Point s = path[i];
    const Point u{path[i + 1][0] - s[0], path[i + 1][1] - s[1]};
    const double uu = u[0] * u[0] + u[1] * u[1];
    double h = 0;
    // `h` is where `q` projects onto the segment, held between its ends: for (0,0) to (10,0) and
    // `q` (13,4) it is 1.3, taken as 1, and the distance is 5. A repeated point has `uu` 0 and
    // keeps `h` at 0, which avoids dividing by zero.
    if (uu != 0) h = std::clamp(((q[0] - s[0]) * u[0] + (q[1] - s[1]) * u[1]) / uu, 0.0, 1.0);
    if (std::hypot(q[0] - (s[0] + u[0] * h), q[1] - (s[1] + u[1] * h)) <= radius) return true;
  }
  return false;
}

}  // namespace

std::expected<bool, AnnotError> erase_ink(Document& doc, std::size_t page, std::size_t index,
                                          const std::vector<Point>& path, double radius,
                                          const Meta& meta) {
  auto found = annot_ref(doc, page, index);
  if (!found) return std::unexpected(found.error());
  const ObjRef ref = found->second;
  if (flags(doc, ref) & detail::LOCKED) return std::unexpected(detail::locked_error());
  auto d = detail::dict_for_change(doc, ref);
  if (!d) return std::unexpected(d.error());
  if (detail::subtype_of(*d) != "Ink")
    return std::unexpected(AnnotError::of(AnnotError::Kind::NotADrawing));
  const bool path_ok = !path.empty() && std::all_of(path.begin(), path.end(), [](const Point& p) {
    return detail::valid(p[0]) && detail::valid(p[1]);
  });
  if (!path_ok || !std::isfinite(radius) || !(radius > 0))
    return std::unexpected(AnnotError::of(AnnotError::Kind::EraserPath));

  // A drawing from a file may hold far more points than anyone draws; its samples are
  // bounded so that a rub can't exhaust memory.
  const auto strokes = detail::ink_strokes(doc, *d);
  if (sample_count(strokes, radius) > MAX_ERASED_POINTS)
    return std::unexpected(AnnotError::of(AnnotError::Kind::TooManyPointsToErase));
  bool changed = false;
  std::vector<std::vector<Point>> kept;
  for (const auto& stroke : strokes) {
    // Samples missed by the rub gather in `piece` and a hit closes it. With radius 4 and a tap at
    // (10,0), a stroke from x 0 to 20 loses 6 to 14 and leaves two pieces, 0 to 4 and 16 to 20.
    std::vector<Point> piece;
    for (const Point& q : dense(stroke, radius)) {
      if (!hit(q, path, radius)) {
        piece.push_back(q);
        continue;
      }
      changed = true;
      if (piece.size() >= 2) kept.push_back(std::move(piece));
      // Empties the piece after the move, and also drops a lone point too short to be a stroke.
      piece.clear();
    }
    if (piece.size() >= 2) kept.push_back(std::move(piece));
  }
  // A rub that touches nothing returns before `touch` and the storing, so the document stays as it
  // was.
  if (!changed) return false;
  if (kept.empty()) {
    if (auto gone = delete_annotation(doc, page, index); !gone) return std::unexpected(gone.error());
    return true;
  }
  // Half the line's width plus 1, so that the rectangle also holds the stroke's thickness: W 3
  // gives 2.5.
  const double m = [&] {
    const Object* bs = d->get("BS");
    const Dict* b = bs ? bs->as_dict() : nullptr;
    const Object* w = b ? b->get("W") : nullptr;
    return w && detail::is_number(*w) ? 0.5 * *w->as_f64() + 1 : 1.5;
  }();
  std::vector<Point> all;
  Array list;
  for (const auto& s : kept) {
    all.insert(all.end(), s.begin(), s.end());
    list.emplace_back(detail::stroke_array(s));
  }
  // `kept` isn't empty here and its pieces have two points or more, so there are points to bound.
  const Rect b = *bounds(all);
  const std::array<double, 4> r{b[0] - m, b[1] - m, b[2] + m, b[3] + m};
  d->set("Rect", Object(num_array(r)));
  d->set("InkList", Object(std::move(list)));
  touch(*d, meta);
  // Stored first because `set_appearance` gets just the reference and has to find the new strokes
  // in the document.
  detail::store_dict(doc, ref, std::move(*d));
  if (auto drawn = set_appearance(doc, ref); !drawn) return std::unexpected(drawn.error());
  return true;
}

}  // namespace folium_annot
