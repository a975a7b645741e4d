// Walking a page's content for its painted paths, and snapping to them.
//
// Every limit is a defence against hostile pages: the geometry is built on the UI thread
// on the first hover of a page, so its cost must stay bounded whatever the page holds.

#include "folium/measure/snap.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>

#include "folium/content/walk.hpp"
#include "folium/content/content.hpp"
#include "folium/content/matrix.hpp"
#include "folium/cos/names.hpp"
#include "folium/measure/scale.hpp"
#include "shared_checks.hpp"

namespace folium_measure::snap {
namespace {

namespace walk = folium_content::walk;
using walk::Operator;

using namespace folium_cos::names;
using folium_content::Matrix;

using folium_measure::detail::point_in_range;

// The PDF convention, in which a point is a row vector: b carries x into y, and c carries y into
// x.
Point apply(const Matrix& m, Point p) {
  return {m.a * p[0] + m.c * p[1] + m.e, m.b * p[0] + m.d * p[1] + m.f};
}

Point mid(Point a, Point b) { return {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2}; }

double dist(Point a, Point b) { return std::hypot(b[0] - a[0], b[1] - a[1]); }

// The nearest point of segment a-b to p.
Point foot(const Segment& s, Point p) {
  const double dx = s[1][0] - s[0][0];
  const double dy = s[1][1] - s[0][1];
  const double len2 = dx * dx + dy * dy;
  // A segment of almost no length has no direction to project on, and dividing by len2 would blow
  // up, so its start stands for all of it.
  if (len2 < 1e-18) return s[0];
  // The clamp keeps the result on the segment. For (0, 0) to (10, 0) and p = (12, 5), the quotient
  // is 120 / 100 = 1.2, which becomes 1 and gives the end (10, 0).
  const double t = std::clamp(((p[0] - s[0][0]) * dx + (p[1] - s[0][1]) * dy) / len2, 0.0, 1.0);
  return {s[0][0] + t * dx, s[0][1] + t * dy};
}

// Solves for the fractions s along e and t along f. With e from (0, 0) to (10, 0) and f from (4,
// -5) to (4, 5), den is 100, s is 0.4 and t is 0.5, so they cross at (4, 0). Parallel segments
// give nothing, even when they overlap, and touching at an end counts as a crossing.
std::optional<Point> crossing(const Segment& e, const Segment& f) {
  const Point a = e[0], b = e[1], c = f[0], d = f[1];
  const double den = (b[0] - a[0]) * (d[1] - c[1]) - (b[1] - a[1]) * (d[0] - c[0]);
  if (!std::isfinite(den) || std::abs(den) < 1e-12) return std::nullopt;
  const double s = ((d[1] - c[1]) * (c[0] - a[0]) - (d[0] - c[0]) * (c[1] - a[1])) / den;
  const double t = ((b[1] - a[1]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[1] - a[1])) / den;
  if (s < 0 || s > 1 || t < 0 || t > 1) return std::nullopt;
  return Point{a[0] + s * (b[0] - a[0]), a[1] + s * (b[1] - a[1])};
}

// Ends and mids share the single limit MAX_POINTS, so they are counted together.
std::size_t points_of(const Geometry& g) { return g.ends.size() + g.mids.size(); }

// Lets an ObjRef be a key of the set of forms being walked. A collision costs only time, since the
// set still compares keys for equality.
struct ObjRefHash {
  std::size_t operator()(ObjRef r) const { return (std::size_t{r.num} << 16) ^ r.gen; }
};

// Collects the painted geometry of one page. walk turns a content value into bytes, ops interprets
// them, and form goes back into walk for each nested form. The counters and geometry span all
// nested calls, so the limits hold for the page as a whole. Reaching a limit sets truncated and
// keeps what was gathered rather than failing.
class Walker {
 public:
  explicit Walker(const Document& doc) : doc_(doc) {}

  std::expected<void, MeasureError> walk(const Dict& resources, const Object& value, const Matrix& m,
                                         std::size_t depth) {
    // Once anything has set truncated, further nested streams are not entered either.
    if (depth >= MAX_DEPTH || streams_ >= MAX_STREAMS || geometry.truncated) {
      geometry.truncated = true;
      return {};
    }
    const auto resolved = doc_.resolve(value);
    if (const auto* stream = resolved->as_stream()) {
      if (bytes_ >= MAX_CONTENT_BYTES) {
        geometry.truncated = true;
        return {};
      }
      // Only the bytes left of the budget are asked for. A stream that can't be decoded within
      // them is counted in skipped, and the rest of the page goes on.
      auto data = stream->decoded_within(MAX_CONTENT_BYTES - bytes_);
      if (!data) {
        ++geometry.skipped;
        return {};
      }
      return ops(resources, *data, m, depth);
    }
    if (const auto* array = resolved->as_array()) {
      // The subtraction is unsigned, and bytes_ may already have passed the limit, so the test
      // keeps the budget from wrapping to a huge number.
      const std::size_t budget = bytes_ >= MAX_CONTENT_BYTES ? 0 : MAX_CONTENT_BYTES - bytes_;
      std::vector<std::uint8_t> gathered;
      for (const auto& element : *array) {
        const auto part = doc_.resolve(element);
        const auto* stream = part->as_stream();
        if (!stream) continue;
        if (gathered.size() >= budget) {
          geometry.truncated = true;
          break;
        }
        auto data = stream->decoded_within(budget - gathered.size());
        if (!data) {
          ++geometry.skipped;
          continue;
        }
        gathered.insert(gathered.end(), data->begin(), data->end());
        // The parts are parsed as one stream, since a path or a saved state may run from one into
        // the next. The newline keeps tokens apart: "10" followed by "20 m" would otherwise read
        // as "1020 m".
        gathered.push_back('\n');
      }
      return ops(resources, gathered, m, depth);
    }
    return {};
  }

  Geometry geometry;

 private:
  // The size checks inside Geometry see only their own lists, so this adds the painted and the
  // pending ones. It turns true once either total reaches its limit.
  bool over(const Geometry& pending) const {
    return geometry.segments.size() + pending.segments.size() > MAX_SEGMENTS - 1 ||
           points_of(geometry) + points_of(pending) > MAX_POINTS - 1;
  }

  // Painting is what moves a path into the result. Until then it lives in pending, so a path that
  // is never painted leaves no snap targets.
  void paint(Geometry& pending) {
    geometry.segments.insert(geometry.segments.end(), pending.segments.begin(), pending.segments.end());
    geometry.ends.insert(geometry.ends.end(), pending.ends.begin(), pending.ends.end());
    geometry.mids.insert(geometry.mids.end(), pending.mids.begin(), pending.mids.end());
    geometry.truncated = geometry.truncated || pending.truncated;
  }

  std::expected<void, MeasureError> ops(const Dict& resources, std::span<const std::uint8_t> data,
                                        const Matrix& initial, std::size_t depth) {
    // An unsigned sum that comes out smaller than before has wrapped, so the count is pinned to
    // the maximum and the byte limit still holds. A form drawn several times is counted each time.
    bytes_ = bytes_ + data.size() < bytes_ ? SIZE_MAX : bytes_ + data.size();
    ++streams_;
    const auto parsed = folium_content::parse(data);
    // The q stack and the CTM as the content walk follows them; paths are this walk's own.
    walk::NoFonts fonts;
    walk::Machine machine(fonts, resources, doc_, initial);
    // Points are transformed as they are read, so a change of matrix later in the path does not
    // move those already collected.
    const Matrix& ctm = machine.state().ctm;
    Geometry pending;
    // Filling closes open subpaths but stroking does not. Their closing sides therefore wait here
    // and join pending only if the path is filled.
    std::vector<Segment> closing;
    std::optional<Point> current, start;
    const auto open = [&] { return current && start; };
    // The implicit closing side of the subpath being left; false when the list is full.
    const auto note_closing = [&] {
      // A subpath already back at its start needs no closing side, which also covers one ended by
      // close_path.
      if (open() && dist(*current, *start) > 1e-9) {
        if (closing.size() > MAX_SEGMENTS - 1) return false;
        closing.push_back({*current, *start});
      }
      return true;
    };
    const auto clear = [&] {
      pending = Geometry{};
      closing.clear();
      current.reset();
      start.reset();
    };
    for (const auto& op : parsed.ops) {
      // Checked before each operator, so one that adds many segments can't be followed by another.
      // The unpainted path is dropped on return.
      if (over(pending)) {
        geometry.truncated = true;
        return {};
      }
      const Operator o = walk::operator_of(op.operator_);
      if (o == Operator::save) {
        // Nesting deeper than the walk saves: what follows may be placed wrong, so it stops.
        if (machine.saved() >= walk::MAX_SAVES) {
          geometry.truncated = true;
          return {};
        }
        machine.step(op, o);
      } else if (o == Operator::restore || o == Operator::concat) {
        machine.step(op, o);
      } else if (o == Operator::move_to) {
        if (auto n = op.nums<2>()) {
          // The closing side belongs to the subpath being left, so it must be noted before current
          // and start are overwritten.
          if (!note_closing()) {
            geometry.truncated = true;
            return {};
          }
          current = start = apply(ctm, {(*n)[0], (*n)[1]});
        }
      } else if (o == Operator::line_to) {
        // Without a current point there is nothing to draw from, so the operator is ignored.
        if (auto n = op.nums<2>(); n && current) {
          const Point p = apply(ctm, {(*n)[0], (*n)[1]});
          pending.edge(*current, p);
          current = p;
        }
      } else if (o == Operator::curve_to || o == Operator::curve_v || o == Operator::curve_y) {
        if (!current) continue;
        Point p1, p2, p3;
        if (o == Operator::curve_to) {
          auto n = op.nums<6>();
          if (!n) continue;
          p1 = apply(ctm, {(*n)[0], (*n)[1]});
          p2 = apply(ctm, {(*n)[2], (*n)[3]});
          p3 = apply(ctm, {(*n)[4], (*n)[5]});
        } else {
          auto n = op.nums<4>();
          if (!n) continue;
          const Point a = apply(ctm, {(*n)[0], (*n)[1]});
          const Point b = apply(ctm, {(*n)[2], (*n)[3]});
          if (o == Operator::curve_v) {
            // The v form has no first control point of its own and uses the current point. The y
            // form below lets the end point serve as the second control point.
            p1 = *current, p2 = a, p3 = b;
          } else {
            p1 = a, p2 = b, p3 = b;
          }
        }
        const Point p0 = *current;
        // Flattening starts only from points in range, but current moves to p3 either way, so the
        // following segments begin at the right place.
        if (point_in_range(p0) && point_in_range(p1) && point_in_range(p2) &&
            point_in_range(p3)) {
          const std::size_t before = pending.segments.size();
          pending.curve(p0, p1, p2, p3, 0);
          // A curve that left no segment, for instance one shrunk to a point, gets no targets. The
          // middle is the curve at t = 0.5: for (0, 0), (0, 4), (8, 4), (8, 0) it is (4, 3).
          if (pending.segments.size() > before)
            pending.target(p0, p3, {(p0[0] + 3 * p1[0] + 3 * p2[0] + p3[0]) / 8,
                                    (p0[1] + 3 * p1[1] + 3 * p2[1] + p3[1]) / 8});
        }
        current = p3;
      } else if (o == Operator::close_path) {
        if (open()) {
          pending.edge(*current, *start);
          // Later segments start from the subpath's start, and note_closing then finds no gap left
          // to close.
          current = start;
        }
      } else if (o == Operator::rectangle) {
        if (auto n = op.nums<4>()) {
          if (!note_closing()) {
            geometry.truncated = true;
            return {};
          }
          const auto [x, y, w, h] = *n;
          // All four corners are transformed, not just two, so that a rotated or skewed matrix
          // gives the true outline.
          const Point c[4] = {apply(ctm, {x, y}), apply(ctm, {x + w, y}), apply(ctm, {x + w, y + h}),
                              apply(ctm, {x, y + h})};
          for (int i = 0; i < 4; ++i) pending.edge(c[i], c[(i + 1) % 4]);
          current = start = c[0];
        }
      } else if (o == Operator::end_path) {
        // The path is discarded unpainted, but the fact that a limit was met while building it is
        // kept.
        geometry.truncated = geometry.truncated || pending.truncated;
        clear();
      } else if (walk::paints_path(o)) {
        // Every painting operator except the two pure strokes closes all subpaths. The last one
        // has had no move_to after it, so its side is noted here first.
        if (o != Operator::stroke && o != Operator::close_stroke) {
          if (!note_closing()) {
            geometry.truncated = true;
            return {};
          }
          for (const auto& seg : closing) {
            if (over(pending)) {
              pending.truncated = true;
              break;
            }
            pending.edge(seg[0], seg[1]);
          }
        } else if (o == Operator::close_stroke && open()) {
          // This operator closes only the last subpath; earlier open ones keep their gap.
          pending.edge(*current, *start);
        }
        paint(pending);
        clear();
      } else if (o == Operator::xobject) {
        if (op.operands.empty() || !op.operands[0].as_name() || resources.empty()) continue;
        // The current matrix goes along, so the form is placed where the page draws it.
        if (auto done = form(resources, *op.operands[0].as_name(), ctm, depth); !done) return done;
      }
    }
    return {};
  }

  // A name that leads to no form is no error: images, missing entries and unreadable tables just
  // add nothing.
  std::expected<void, MeasureError> form(const Dict& resources, std::string_view name, const Matrix& ctm,
                                         std::size_t depth) {
    const Object* xobjects = resources.get("XObject");
    if (!xobjects) return {};
    const auto table = doc_.dict(*xobjects);
    if (!table) return {};
    const Object* entry = nullptr;
    for (const auto& [k, v] : *table)
      if (k == name) {
        entry = &v;
        break;
      }
    if (!entry) return {};
    const auto ref = entry->as_ref();
    // walking_ holds the forms now open on the call path, so a form that draws itself, directly or
    // through others, stops here. A form stored without a reference can't be recognised and is
    // bounded by depth instead.
    if (ref && walking_.contains(*ref)) return {};
    const auto resolved = doc_.resolve(*entry);
    const auto* stream = resolved->as_stream();
    if (!stream || stream->dict.name("Subtype") != std::optional<std::string_view>("Form")) return {};
    Matrix m;
    if (const Object* mo = stream->dict.get("Matrix")) {
      const auto a = doc_.resolve(*mo);
      if (const Array* arr = a->as_array())
        if (auto read = Matrix::from_operands(*arr)) m = *read;
    }
    // A form without readable Resources of its own uses those of the content that draws it.
    Dict own = resources;
    if (const Object* r = stream->dict.get("Resources"))
      if (auto d = doc_.dict(*r)) own = std::move(*d);
    if (ref) walking_.insert(*ref);
    // The form's own matrix applies first and the caller's second; swapped, a form that is both
    // scaled and shifted would land elsewhere.
    auto done = walk(own, *resolved, m.then(ctm), depth + 1);
    // Removed once the form is done, so the same form drawn twice in a row is walked both times.
    if (ref) walking_.erase(*ref);
    return done;
  }

  // Held by reference, so the document must outlive the walker.
  const Document& doc_;
  std::unordered_set<ObjRef, ObjRefHash> walking_;
  std::size_t bytes_ = 0;
  std::size_t streams_ = 0;
};

}  // namespace

// Returns true only if the segment was stored, which edge relies on before adding points. The
// negated length test also refuses a NaN length.
bool Geometry::segment(Point a, Point b) {
  if (segments.size() >= MAX_SEGMENTS) {
    truncated = true;
    return false;
  }
  if (!point_in_range(a) || !point_in_range(b) || !(dist(a, b) > 1e-9)) return false;
  segments.push_back({a, b});
  return true;
}

// For straight sides, whose ends and middle are all snap targets. The three points go in together,
// so the total may pass MAX_POINTS by up to two.
void Geometry::edge(Point a, Point b) {
  if (!segment(a, b)) return;
  if (points_of(*this) < MAX_POINTS) {
    ends.push_back(a);
    ends.push_back(b);
    mids.push_back(mid(a, b));
  } else {
    truncated = true;
  }
}

// Adds points without a segment. Curves use it so that only their true ends and middle attract the
// pointer, not the joints between flattened pieces.
void Geometry::target(Point start, Point end, Point middle) {
  if (points_of(*this) >= MAX_POINTS) {
    truncated = true;
    return;
  }
  ends.push_back(start);
  ends.push_back(end);
  mids.push_back(middle);
}

// Halves the curve until both control points lie within 0.2 of the chord, then stores the chord.
// Depths 0 to 11 may split, so one curve gives at most 2^12 = 4096 segments.
void Geometry::curve(Point p0, Point p1, Point p2, Point p3, int depth) {
  if (segments.size() >= MAX_SEGMENTS) {
    truncated = true;
    return;
  }
  if (depth <= 11) {
    const Point l{p3[0] - p0[0], p3[1] - p0[1]};
    const double len2 = l[0] * l[0] + l[1] * l[1];
    const auto off = [&](Point p) {
      // When the ends coincide, as in a loop, there is no chord to measure from, so the distance
      // to the start is used and the loop is still split.
      if (len2 < 1e-18) return dist(p, p0);
      return dist(p, foot({p0, p3}, p));
    };
    if (std::max(off(p1), off(p2)) > 0.2) {
      // Repeated midpoints split the curve exactly at t = 0.5. Both halves share f, so the
      // flattened line has no gap.
      const Point a = mid(p0, p1), b = mid(p1, p2), c = mid(p2, p3);
      const Point d = mid(a, b), e = mid(b, c), f = mid(d, e);
      curve(p0, a, d, f, depth + 1);
      curve(f, e, c, p3, depth + 1);
      return;
    }
  }
  segment(p0, p3);
}

std::expected<std::optional<Snap>, MeasureError> Geometry::snap(Point at, double tolerance,
                                                                const SnapOptions& options) const {
  if (!point_in_range(at)) return std::unexpected(MeasureError::of(MeasureError::Kind::Geometry));
  if (!std::isfinite(tolerance) || tolerance < 0 || tolerance > 10000)
    return std::unexpected(MeasureError::of(MeasureError::Kind::SnapTolerance));
  std::optional<Snap> best;
  const auto offer = [&](Point p, SnapKind kind) {
    const double d = dist(p, at);
    // A later point must be nearer by more than 1e-9 to win. On a tie the earlier offer stays, so
    // an endpoint beats a midpoint, and both beat an intersection. A distance equal to the
    // tolerance still counts.
    if (d <= tolerance && (!best || d < best->distance - 1e-9)) best = Snap{p, d, kind};
  };
  if (options.endpoints)
    for (const auto& p : ends) offer(p, SnapKind::Endpoint);
  if (options.midpoints)
    for (const auto& p : mids) offer(p, SnapKind::Midpoint);
  if (options.intersections) {
    std::vector<const Segment*> near;
    for (const auto& s : segments) {
      // A crossing within tolerance lies on both segments, so both must be this near and the
      // filter loses none. It also keeps the pairwise loop below small.
      if (dist(foot(s, at), at) > tolerance) continue;
      near.push_back(&s);
      // The first MAX_NEAR segments in painting order are kept, not the nearest ones;
      // intersection_limited tells whether some were left out.
      if (near.size() == MAX_NEAR) break;
    }
    for (std::size_t i = 0; i < near.size(); ++i)
      for (std::size_t j = i + 1; j < near.size(); ++j)
        if (auto c = crossing(*near[i], *near[j])) offer(*c, SnapKind::Intersection);
  }
  // The foot on a segment is at least as near as that segment's ends, so paths offered along with
  // the points would nearly always win. They count only when no point was found.
  if (options.paths && !best)
    for (const auto& s : segments) offer(foot(s, at), SnapKind::Path);
  return best;
}

// Uses the same distance test as snap and stops at the first segment beyond MAX_NEAR.
bool Geometry::intersection_limited(Point at, double tolerance) const {
  std::size_t count = 0;
  for (const auto& s : segments)
    if (dist(foot(s, at), at) <= tolerance && ++count >= MAX_NEAR + 1) return true;
  return false;
}

std::expected<Geometry, MeasureError> geometry(const Document& doc, std::size_t page_index) {
  auto p = folium_measure::page(doc, page_index);
  if (!p) return std::unexpected(std::move(p.error()));
  Dict resources;
  if (const Object* r = p->dict.get("Resources"))
    if (auto d = doc.dict(*r)) resources = std::move(*d);
  Walker walker(doc);
  if (const Object* contents = p->dict.get("Contents")) {
    if (auto done = walker.walk(resources, *contents, Matrix{}, 0); !done)
      return std::unexpected(std::move(done.error()));
  }
  // A member is not moved from implicitly on return, so without std::move the lists would be
  // copied.
  return std::move(walker.geometry);
}

// Turns p about the anchor to the nearest multiple of 45 degrees and keeps its distance. From (0,
// 0), the point (10, 1) lies at about 5.7 degrees, which rounds to step 0 and gives about (10.05,
// 0).
Point constrain(Point anchor, Point p) {
  if (p == anchor) return anchor;
  const double d = dist(anchor, p);
  const double step = std::round(std::atan2(p[1] - anchor[1], p[0] - anchor[0]) / (std::numbers::pi / 4));
  const double angle = step * (std::numbers::pi / 4);
  return {anchor[0] + d * std::cos(angle), anchor[1] + d * std::sin(angle)};
}

}  // namespace folium_measure::snap
