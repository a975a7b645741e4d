// Finding the pictures a page draws: one small graphics-state tracker follows the matrix,
// the clipping paths and the clipping rectangle through the content, and each Do of an
// Image or Form XObject becomes a record of where it lands.

#include "folium/content/walk.hpp"
#include "folium/cos/resolved.hpp"
#include "folium/edit/images.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string_view>
#include <utility>

#include "cos_names.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/edit/text.hpp"
#include "folium/model/pages.hpp"
#include "page_resources.hpp"

namespace folium_edit::images {
namespace {


bool finite(const Rect& r) {
  return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1);
}

bool finite(const Matrix& m) {
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
         std::isfinite(m.e) && std::isfinite(m.f);
}

// Applies the matrix in PDF's order: with 2 0 0 2 10 20 the point (1, 1) lands on (12, 22).
Point map(const Matrix& m, double x, double y) {
  return {m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f};
}

// The end point of an element, where the next one starts.
std::optional<Point> end_point(const PathElement& e) {
  switch (e.kind) {
    case PathElement::Kind::Move:
    case PathElement::Kind::Line:
      return e.points[0];
    case PathElement::Kind::Quad:
      return e.points[1];
    case PathElement::Kind::Cubic:
      return e.points[2];
    case PathElement::Kind::Close:
      return std::nullopt;
  }
  return std::nullopt;
}

// Every point of the path, control points included; no points gives nothing.
std::optional<Rect> path_box(const Path& path) {
  // Starts inside out, so that the first point sets all four sides.
  Rect box{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
           std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
  bool any = false;
  for (const PathElement& e : path) {
    // The number of entries in `points` that this kind of element uses; the others must not reach
    // the box. A curve stays within the hull of its control points, so the box may be larger than
    // the curve but never cuts it.
    const std::size_t n = e.kind == PathElement::Kind::Close   ? 0
                          : e.kind == PathElement::Kind::Quad  ? 2
                          : e.kind == PathElement::Kind::Cubic ? 3
                                                               : 1;
    for (std::size_t i = 0; i < n; ++i) {
      box.x0 = std::min(box.x0, e.points[i].x);
      box.y0 = std::min(box.y0, e.points[i].y);
      box.x1 = std::max(box.x1, e.points[i].x);
      box.y1 = std::max(box.y1, e.points[i].y);
      any = true;
    }
  }
  if (!any) return std::nullopt;
  return box;
}

// The winding number of the point about the path, each subpath closed and curves cut into
// short straight pieces.
int winding(const Path& path, double x, double y) {
  int wn = 0;
  // Counts the edges to the right of the point: up adds one, down takes one away. Including one
  // end's y and excluding the other's makes a corner shared by two edges count once. For a
  // counter-clockwise square from 0 to 10 and the point (5, 5), only the right edge counts, giving
  // 1.
  const auto edge = [&](Point a, Point b) {
    if (a.y <= y) {
      if (b.y > y && (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y) > 0) ++wn;
    } else if (b.y <= y && (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y) < 0) {
      --wn;
    }
  };
  constexpr int STEPS = 16;
  std::optional<Point> start, at;
  // Draws the edge back to the subpath's start and continues from there, as PDF does after a
  // close. Calling it on a subpath that is already closed adds an edge of no length, which counts
  // nothing.
  const auto close = [&] {
    if (start && at) edge(*at, *start);
    at = start;
  };
  for (const PathElement& e : path) {
    switch (e.kind) {
      case PathElement::Kind::Move:
        close();
        start = at = e.points[0];
        break;
      case PathElement::Kind::Line:
        // A path that starts without a Move takes its first point as the start, so `at` is set
        // before it is read.
        if (!at) start = at = e.points[0];
        edge(*at, e.points[0]);
        at = e.points[0];
        break;
      case PathElement::Kind::Quad:
      case PathElement::Kind::Cubic: {
        if (!at) start = at = e.points[0];
        const Point p0 = *at;
        const bool quad = e.kind == PathElement::Kind::Quad;
        Point prev = p0;
        // Sixteen straight pieces per curve. At i = 16, t is 1 and s is 0, so the last piece ends
        // on the curve's own end point and the next element joins without a gap.
        for (int i = 1; i <= STEPS; ++i) {
          const double t = static_cast<double>(i) / STEPS, s = 1 - t;
          Point p;
          if (quad) {
            p = {s * s * p0.x + 2 * s * t * e.points[0].x + t * t * e.points[1].x,
                 s * s * p0.y + 2 * s * t * e.points[0].y + t * t * e.points[1].y};
          } else {
            p = {s * s * s * p0.x + 3 * s * s * t * e.points[0].x + 3 * s * t * t * e.points[1].x +
                     t * t * t * e.points[2].x,
                 s * s * s * p0.y + 3 * s * s * t * e.points[0].y + 3 * s * t * t * e.points[1].y +
                     t * t * t * e.points[2].y};
          }
          edge(prev, p);
          prev = p;
        }
        at = prev;
        break;
      }
      case PathElement::Kind::Close:
        close();
        break;
    }
  }
  // Clipping treats an open subpath as closed, so the last one is closed here; each Move closes
  // the one before it.
  close();
  return wn;
}

// The operators the tracker follows, told apart once per operation.
enum class Kind : std::uint8_t { Other, M, L, C, V, Y, H, Re, W, WStar, End, Save, Restore, Cm };

Kind kind_of(std::string_view name) {
  using folium_content::walk::Operator;
  const Operator op = folium_content::walk::operator_of(name);
  switch (op) {
    case Operator::move_to: return Kind::M;
    case Operator::line_to: return Kind::L;
    case Operator::curve_to: return Kind::C;
    case Operator::curve_v: return Kind::V;
    case Operator::curve_y: return Kind::Y;
    case Operator::close_path: return Kind::H;
    case Operator::clip: return Kind::W;
    case Operator::clip_even_odd: return Kind::WStar;
    case Operator::save: return Kind::Save;
    case Operator::restore: return Kind::Restore;
    case Operator::rectangle: return Kind::Re;
    case Operator::concat: return Kind::Cm;
    // Whatever operator paints_path accepts ends the current path, and that is the moment a
    // waiting clip takes effect in ImageState::apply.
    default: return folium_content::walk::paints_path(op) ? Kind::End : Kind::Other;
  }
}

using folium_cos::document::resolved_dict;

// The page's resources, inherited ones when the page has none of its own.
Dict page_resources(const Document& doc, const folium_model::Page& page) {
  return resolved_dict(doc, resources_entry(page));
}

// Returns a copy of the entries. find_entry hands out pointers into that vector, so it has to
// outlive them.
std::vector<std::pair<std::string, Object>> xobject_entries(const Document& doc,
                                                            const Dict& resources) {
  const Dict xobjects = resolved_dict(doc, resources.get("XObject"));
  return {xobjects.begin(), xobjects.end()};
}

// Compares the raw bytes of the name and gives null when no entry matches.
const Object* find_entry(const std::vector<std::pair<std::string, Object>>& entries,
                         std::string_view name) {
  for (const auto& [key, value] : entries)
    if (key == name) return &value;
  return nullptr;
}

// Width or Height: 0 when missing or below 1, capped at the 32-bit range.
std::uint32_t pixels(const Dict& d, std::string_view key) {
  const auto v = d.integer(key);
  if (!v || *v < 1) return 0;
  // Capped before the cast, because 4294967296 would otherwise wrap to 0 and look like a missing
  // size.
  return static_cast<std::uint32_t>(std::min<std::int64_t>(*v, 4294967295));
}

// Four numbers (integers or reals) read as a rectangle.
std::optional<Rect> four_numbers(const Document& doc, const Object* value) {
  if (!value) return std::nullopt;
  const auto target = doc.resolve(*value);
  const Array* a = target->as_array();
  if (!a || a->size() != 4) return std::nullopt;
  std::array<double, 4> v{};
  for (std::size_t i = 0; i < 4; ++i) {
    // The kind is checked first so that the as_f64 result can be dereferenced without a further
    // test.
    const auto kind = (*a)[i].kind();
    if (kind != Object::Kind::Integer && kind != Object::Kind::Real) return std::nullopt;
    v[i] = *(*a)[i].as_f64();
  }
  return Rect{v[0], v[1], v[2], v[3]};
}

// For records only. Bytes that are not UTF-8 are replaced, so the result may differ from the key
// in the resources; lookups use the raw name.
std::string name_text(std::string_view bytes) {
  return folium_cos::utf8::lossy_utf8(bytes);
}

// Walks one content with its own tracker, entering forms; the records go to `out`.
struct ReadingWalk {
  const Document& doc;
  // The forms being walked at this moment, outermost first. Each reference is pushed before the
  // walk goes into its form and popped after it, on failure too.
  std::vector<ObjRef> entered;
  // One counter for the entire walk, passed to each form_call and not reset between streams or
  // forms.
  std::size_t count = 0;
  std::vector<PageImage> out;

  // Goes through the operators in order, keeps `state` up to date and calls itself for forms. The
  // caller's state is changed in place, which is how matrix and clip carry over from one page
  // stream to the next; a form gets a state of its own, so nothing it sets leaks out.
  std::expected<void, EditError> walk(std::span<const std::uint8_t> bytes, const Dict& resources,
                                      ImageState& state, std::size_t stream) {
    const auto entries = xobject_entries(doc, resources);
    const auto parsed = folium_content::parse(bytes);
    for (std::size_t op = 0; op < parsed.ops.size(); ++op) {
      const Op& o = parsed.ops[op];
      // Applied before the operator is looked at, so every earlier cm, clip, q and Q is already in
      // `state` when a Do is reached.
      if (auto applied = state.apply(o); !applied) return applied;
      if (folium_content::walk::operator_of(o.operator_) != folium_content::walk::Operator::xobject || o.operands.empty()) continue;
      const auto name = o.operands.front().as_name();
      if (!name) continue;
      const Placement& at = state.current();
      auto call = text::form_call(doc, resources, *name, at.ctm, entered, count);
      if (call) {
        if (call->reference) entered.push_back(*call->reference);
        Rect clip = at.clip;
        if (const Object* entry = find_entry(entries, *name)) {
          const auto target = doc.resolve(*entry);
          const Stream* s = target->as_stream();
          // A form draws only inside its BBox, so the clip is cut to the box as the form's matrix
          // places it. When nothing remains, Rect{} takes the place of the clip.
          if (const auto bbox = s ? four_numbers(doc, s->dict.get("BBox")) : std::nullopt) {
            const auto cut = intersection(call->matrix.bbox(*bbox), at.clip);
            clip = cut && finite(*cut) ? *cut : Rect{};
          }
        }
        // The form inherits the caller's clipping paths and starts from the matrix form_call
        // returned, with an empty path and no saved states. An unmatched Q inside the form
        // therefore cannot undo the caller's state.
        ImageState inner(at.clip_paths, call->matrix, clip);
        // `stream` is passed on unchanged, so a picture inside a form carries the number of the
        // page's stream, while its `op` counts within the form's own content.
        auto done = walk(call->content, call->resources, inner, stream);
        if (call->reference) entered.pop_back();
        if (!done) return done;
        continue;
      }
      const Object* entry = find_entry(entries, *name);
      if (!entry) continue;
      const auto ref = entry->as_ref();
      // Only entries given by reference are recorded here, so each record of this walk has its
      // `object` set.
      if (!ref) continue;
      const auto target = doc.get(ref->num);
      const Stream* s = target ? target->as_stream() : nullptr;
      if (!s || s->dict.name("Subtype") != std::optional<std::string_view>("Image")) continue;
      PageImage image;
      // An image fills the unit square of its coordinate system, so the current matrix alone
      // places it. With 200 0 0 100 50 60 the bounds run from (50, 60) to (250, 160).
      image.matrix = image.ctm = at.ctm;
      image.bounds = at.ctm.bbox(Rect{0, 0, 1, 1});
      // Empty when the clip hides the picture. The record is kept all the same, and `contains`
      // then answers false for it.
      image.visible = intersection(image.bounds, at.clip);
      image.clip = at.clip;
      image.clip_paths = at.clip_paths;
      image.name = name_text(*name);
      image.object = *ref;
      image.width = pixels(s->dict, "Width");
      image.height = pixels(s->dict, "Height");
      image.stream = stream;
      image.op = op;
      out.push_back(std::move(image));
    }
    return {};
  }
};

}  // namespace

// The common part of two rectangles, or nothing when they share no area: 0 to 10 and 5 to 20 give
// 5 to 10, while 0 to 10 and 10 to 20 only touch and give nothing. A NaN side is ignored in favour
// of the other rectangle's side.
std::optional<Rect> intersection(const Rect& a, const Rect& b) {
  const auto hi = [](double p, double q) { return std::isnan(p) ? q : std::isnan(q) ? p : std::max(p, q); };
  const auto lo = [](double p, double q) { return std::isnan(p) ? q : std::isnan(q) ? p : std::min(p, q); };
  const Rect r{hi(a.x0, b.x0), hi(a.y0, b.y0), lo(a.x1, b.x1), lo(a.y1, b.y1)};
  if (!finite(r) || !(r.x0 < r.x1) || !(r.y0 < r.y1)) return std::nullopt;
  return r;
}

// Tests from cheap to costly: the visible box, then the picture's true shape, then each clipping
// path. The box alone is not enough, since a rotated picture does not fill its bounds.
bool PageImage::contains(double x, double y) const {
  if (!std::isfinite(x) || !std::isfinite(y) || !visible) return false;
  if (x < visible->x0 || x > visible->x1 || y < visible->y0 || y > visible->y1) return false;
  // Forms skip this test because their area is their BBox, not the unit square.
  if (!form) {
    const Matrix& m = matrix;
    const double det = m.a * m.d - m.b * m.c;
    // A matrix this close to singular flattens the picture to a line or a point and has no usable
    // inverse to divide by.
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) return false;
    // Takes the point back through the matrix into the unit square. With 200 0 0 100 50 60 the
    // determinant is 20000, and (150, 110) becomes u = 0.5, v = 0.5, the picture's centre.
    const double u = (m.d * (x - m.e) - m.c * (y - m.f)) / det;
    const double v = (m.a * (y - m.f) - m.b * (x - m.e)) / det;
    if (!(u >= 0 && u <= 1 && v >= 0 && v <= 1)) return false;
  }
  for (const ClipPath& clip : clip_paths) {
    if (!clip.path) continue;
    const int wn = winding(*clip.path, x, y);
    // Clips add up, so the point has to be inside every one. The comparison with 0 also holds for
    // negative winding numbers, as -1 % 2 is -1.
    if (clip.even_odd ? (wn % 2) == 0 : wn == 0) return false;
  }
  return true;
}

// The start for a page: nothing is clipped yet except by the crop box.
ImageState::ImageState(const Rect& crop) { current_.clip = crop; }

// The start for a form's content, which takes over clip and matrix from the place where it is
// drawn.
ImageState::ImageState(std::vector<ClipPath> clip_paths, const Matrix& ctm, const Rect& clip) {
  current_.clip_paths = std::move(clip_paths);
  current_.ctm = ctm;
  current_.clip = clip;
}

// Takes one operator into the state. Callers must pass every operator of the content in order,
// since path, waiting clip and saved states all build on the ones before. A refusal is returned
// before this operator changes anything.
std::expected<void, EditError> ImageState::apply(const Op& op) {
  const Kind kind = kind_of(op.operator_);
  const bool coordinates = kind == Kind::M || kind == Kind::L || kind == Kind::C ||
                           kind == Kind::V || kind == Kind::Y || kind == Kind::Re || kind == Kind::Cm;
  if (coordinates) {
    for (const Object& o : op.operands) {
      // Operands that are not numbers are passed over here; op.nums decides below whether the
      // operator can be used at all.
      if (o.kind() != Object::Kind::Integer && o.kind() != Object::Kind::Real) continue;
      const double v = *o.as_f64();
      if (!std::isfinite(v) || std::fabs(v) > MAX_COORDINATE)
        return std::unexpected(EditError::refused(EditErrorKind::ImagePathCoordinates));
    }
  }
  // Tested on entry, before this operator adds its own elements, so a size can pass its limit by
  // what one operator adds, five elements for a rectangle, before the next call refuses.
  if (path_.size() > MAX_PATH_ELEMENTS || saved_.size() > MAX_SAVED_STATES ||
      current_.clip_paths.size() > MAX_CLIP_PATHS)
    return std::unexpected(EditError::refused(EditErrorKind::ImageClipBudget));

  // Points are mapped as they are added to the path, so a later cm moves only the points that
  // follow it, as PDF requires.
  const Matrix& m = current_.ctm;
  using K = PathElement::Kind;
  switch (kind) {
    case Kind::M:
    case Kind::L:
      if (const auto n = op.nums<2>())
        path_.push_back({kind == Kind::M ? K::Move : K::Line, {map(m, (*n)[0], (*n)[1])}});
      break;
    case Kind::C:
      if (const auto n = op.nums<6>())
        path_.push_back({K::Cubic,
                         {map(m, (*n)[0], (*n)[1]), map(m, (*n)[2], (*n)[3]), map(m, (*n)[4], (*n)[5])}});
      break;
    case Kind::V:
      if (const auto n = op.nums<4>(); n && !path_.empty()) {
        // The first control point of v is the current point. It was mapped when it was stored, and
        // mapping it again would apply the matrix twice.
        if (const auto current = end_point(path_.back()))
          path_.push_back({K::Cubic, {*current, map(m, (*n)[0], (*n)[1]), map(m, (*n)[2], (*n)[3])}});
      }
      break;
    case Kind::Y:
      if (const auto n = op.nums<4>()) {
        const Point end = map(m, (*n)[2], (*n)[3]);
        // y gives no second control point of its own; it coincides with the end point.
        path_.push_back({K::Cubic, {map(m, (*n)[0], (*n)[1]), end, end}});
      }
      break;
    case Kind::H:
      path_.push_back({K::Close, {}});
      break;
    case Kind::Re:
      if (const auto n = op.nums<4>()) {
        const auto [x, y, w, h] = *n;
        // All four corners are mapped one by one, so under a rotation the rectangle becomes a
        // tilted quadrilateral and not its surrounding box.
        path_.push_back({K::Move, {map(m, x, y)}});
        path_.push_back({K::Line, {map(m, x + w, y)}});
        path_.push_back({K::Line, {map(m, x + w, y + h)}});
        path_.push_back({K::Line, {map(m, x, y + h)}});
        path_.push_back({K::Close, {}});
      }
      break;
    case Kind::W:
      // W only marks the path. The clip changes after the painting operator that follows, so the
      // path has to be kept until then.
      pending_ = Pending::NonZero;
      break;
    case Kind::WStar:
      pending_ = Pending::EvenOdd;
      break;
    case Kind::End:
      if (pending_ != Pending::None) {
        const auto box = path_box(path_);
        // The clip rectangle shrinks by the path's box, a coarse bound; the exact shape goes to
        // clip_paths for `contains`. A path without points, or one outside the current clip,
        // leaves Rect{}.
        const auto cut = box ? intersection(current_.clip, *box) : std::nullopt;
        current_.clip = cut.value_or(Rect{});
        // Held by a shared pointer to a constant path, so the copies of the state made by q and by
        // each record share one path instead of duplicating it.
        current_.clip_paths.push_back(
            {std::make_shared<const Path>(std::move(path_)), pending_ == Pending::EvenOdd});
        pending_ = Pending::None;
      }
      // Also needed after the move above, which leaves path_ in an unspecified state. Without it
      // the next path would start with old elements.
      path_.clear();
      break;
    case Kind::Save:
      // Saves matrix, clip rectangle and clipping paths together. The path under construction and
      // the waiting clip are not part of the saved state.
      saved_.push_back(current_);
      break;
    case Kind::Restore:
      // A Q without a matching q is ignored.
      if (!saved_.empty()) {
        current_ = std::move(saved_.back());
        saved_.pop_back();
      }
      break;
    case Kind::Cm:
      if (const auto n = op.nums<6>())
        current_.ctm = Matrix{(*n)[0], (*n)[1], (*n)[2], (*n)[3], (*n)[4], (*n)[5]}.then(current_.ctm);
      break;
    case Kind::Other:
      break;
  }
  return {};
}

// Lists what the page's own content draws, images and forms alike. A form becomes one record and
// is not entered; reading_images is the counterpart that looks inside. The first operator the
// state refuses ends the call with that error, and no partial list is returned.
std::expected<std::vector<PageImage>, EditError> page_images(const Document& doc,
                                                             std::size_t page) {
  auto found = text::page_dict(doc, page);
  if (!found) return std::unexpected(found.error());
  const auto entries = xobject_entries(doc, page_resources(doc, *found));
  // One state for all streams, because the streams of a page are one content: a matrix or clip set
  // in the first still holds in the second.
  ImageState state(found->crop(doc));
  const auto streams = text::content_streams(doc, found->dict);
  std::vector<PageImage> out;
  for (std::size_t stream = 0; stream < streams.size(); ++stream) {
    const auto parsed = folium_content::parse(std::span<const std::uint8_t>(streams[stream].second));
    for (std::size_t op = 0; op < parsed.ops.size(); ++op) {
      const Op& o = parsed.ops[op];
      if (auto applied = state.apply(o); !applied) return std::unexpected(applied.error());
      if (folium_content::walk::operator_of(o.operator_) != folium_content::walk::Operator::xobject || o.operands.empty()) continue;
      const auto name = o.operands.front().as_name();
      if (!name) continue;
      const Object* entry = find_entry(entries, *name);
      if (!entry) continue;
      const auto target = doc.resolve(*entry);
      const Stream* s = target->as_stream();
      if (!s) continue;
      const auto subtype = s->dict.name("Subtype");
      const bool form = subtype == std::optional<std::string_view>("Form");
      if (!form && subtype != std::optional<std::string_view>("Image")) continue;
      const Placement& at = state.current();
      PageImage image;
      Rect box{0, 0, 1, 1};
      image.ctm = at.ctm;
      if (form) {
        const auto bbox = four_numbers(doc, s->dict.get("BBox"));
        // Without a readable BBox there is no area to report, so the form is left out.
        if (!bbox) continue;
        box = *bbox;
        Matrix own;
        if (const Object* value = s->dict.get("Matrix")) {
          const auto resolved = doc.resolve(*value);
          const Array* a = resolved->as_array();
          const auto read = a ? Matrix::from_operands(*a) : std::nullopt;
          // A Matrix that is present but unreadable drops the form, while a missing one keeps the
          // default.
          if (!read) continue;
          own = *read;
        }
        // The form's own matrix acts first, then the one in force at the Do. `ctm` keeps the
        // latter alone, so for a form the two fields can differ.
        image.matrix = own.then(at.ctm);
      } else {
        image.matrix = at.ctm;
        image.width = pixels(s->dict, "Width");
        image.height = pixels(s->dict, "Height");
      }
      // Keeps boxes without area and values that overflowed out of the list; the check on `bounds`
      // repeats this after mapping, where a flat matrix can still collapse a good box.
      if (!finite(image.matrix) || !finite(box) || !(box.x0 < box.x1) || !(box.y0 < box.y1))
        continue;
      image.bounds = image.matrix.bbox(box);
      if (!finite(image.bounds) || !(image.bounds.x0 < image.bounds.x1) ||
          !(image.bounds.y0 < image.bounds.y1))
        continue;
      image.visible = intersection(image.bounds, at.clip);
      image.clip = at.clip;
      image.clip_paths = at.clip_paths;
      image.name = name_text(*name);
      // An entry that is not a reference leaves `object` at its default.
      if (const auto ref = entry->as_ref()) image.object = *ref;
      image.form = form;
      image.stream = stream;
      // Index within this stream's parse, starting again at 0 for each stream, so it identifies
      // the Do only together with `stream`.
      image.op = op;
      out.push_back(std::move(image));
    }
  }
  return out;
}

// Lists the images in the order they are drawn, including those inside forms at any depth the walk
// enters. Forms themselves get no record.
std::expected<std::vector<PageImage>, EditError> reading_images(const Document& doc,
                                                                std::size_t page) {
  auto found = text::page_dict(doc, page);
  if (!found) return std::unexpected(found.error());
  const Dict resources = page_resources(doc, *found);
  ImageState state(found->crop(doc));
  // Shared by all streams, so the records and the form counter run on from one stream to the next.
  ReadingWalk walk{doc, {}, 0, {}};
  const auto streams = text::content_streams(doc, found->dict);
  for (std::size_t stream = 0; stream < streams.size(); ++stream) {
    auto done = walk.walk(streams[stream].second, resources, state, stream);
    if (!done) return std::unexpected(done.error());
  }
  // A member of a local object is not moved automatically on return, so without std::move the
  // whole list would be copied.
  return std::move(walk.out);
}

}  // namespace folium_edit::images
