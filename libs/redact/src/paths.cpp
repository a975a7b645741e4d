// Paths and shadings under redaction marks: a painted path inside a mark goes, one crossing
// a mark is painted again under a clip that leaves every mark it meets out, and clipping
// paths themselves are never altered.

#include <algorithm>
#include <cmath>
#include <limits>

#include "level.hpp"

namespace folium_redact::interp {

namespace {

namespace walk = folium_content::walk;
using walk::Operator;

// Holds back path operators until one paints, then decides from the path's bounding box whether it
// stays, goes, or is painted around the marks. path_op gathers operators in pending_ and widens
// box_ in page space; paint and flush_path empty the buffer and reset has_points_ and clip_, so
// the next path starts afresh. A shading has no path of its own and is wrapped in a clip directly.
// For operators of other kinds path_op returns false and leaves them to its caller.
bool clips(Operator o) { return o == Operator::clip || o == Operator::clip_even_odd; }

// What the path being built takes in: its construction and the clip it sets.
bool constructs(Operator o) { return walk::builds_path(o) || clips(o); }

Op point_op(std::string_view op, double x, double y) {
  return Op::create(op, {number(x), number(y)});
}

std::vector<Op> without_clip(const std::vector<Op>& ops) {
  std::vector<Op> out;
  for (const Op& op : ops)
    if (!clips(walk::operator_of(op.operator_))) out.push_back(op);
  return out;
}

}  // namespace

// Gives path operators that clip away each mark overlapping box, or nothing if m cannot be
// inverted. The list is empty when no mark overlaps.
std::optional<std::vector<Op>> clip_out(std::span<const Rect> marks, const Matrix& m,
                                        const Rect& box) {
  const double det = m.a * m.d - m.b * m.c;
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return std::nullopt;
  // Marks are in page space but the operators are read under m, so points go back through its
  // inverse: under a scale of 2, x = 100 is written as 50.
  const auto inverse = [&](double x, double y) {
    return std::pair{(m.d * (x - m.e) - m.c * (y - m.f)) / det,
                     (m.a * (y - m.f) - m.b * (x - m.e)) / det};
  };
  const auto to = [&](std::vector<Op>& out, std::string_view op, double x, double y) {
    const auto [u, v] = inverse(x, y);
    out.push_back(point_op(op, u, v));
  };
  const Rect outer{box.x0 - 10, box.y0 - 10, box.x1 + 10, box.y1 + 10};
  std::vector<Op> out;
  // The outer rectangle with the mark inside it leaves the mark out under the even-odd rule. Each
  // mark gets its own clip because two overlapping marks in one path would count their common part
  // as inside again.
  for (const Rect& mark : marks) {
    if (!overlaps(mark, box)) continue;
    to(out, "m", outer.x0, outer.y0);
    to(out, "l", outer.x1, outer.y0);
    to(out, "l", outer.x1, outer.y1);
    to(out, "l", outer.x0, outer.y1);
    out.push_back(Op::create("h", {}));
    to(out, "m", mark.x0, mark.y0);
    to(out, "l", mark.x0, mark.y1);
    to(out, "l", mark.x1, mark.y1);
    to(out, "l", mark.x1, mark.y0);
    out.push_back(Op::create("h", {}));
    out.push_back(Op::create("W*", {}));
    out.push_back(Op::create("n", {}));
  }
  return out;
}

bool Level::path_op(const Op& op, Operator o) {
  if (o == Operator::shading) {
    // A path still held back must be written before the shading to keep the order of operators.
    flush_path();
    if (scope_.count_only) {
      keep(op);
      return true;
    }
    constexpr double kFar = 1000000;
    const auto clip = clip_out(scope_.marks, gs_.ctm, Rect{-kFar, -kFar, kFar, kFar});
    if (!clip) {
      keep(op);
      return true;
    }
    keep(Op::create("q", {}));
    for (const Op& c : *clip) keep(c);
    keep(op);
    keep(Op::create("Q", {}));
    mark_changed();
    return true;
  }
  if (walk::paints_path(o)) {
    paint(op, o);
    return true;
  }
  if (!constructs(o)) return false;
  pending_.push_back(op);
  const auto add = [&](double x, double y) {
    const double px = gs_.ctm.a * x + gs_.ctm.c * y + gs_.ctm.e;
    const double py = gs_.ctm.b * x + gs_.ctm.d * y + gs_.ctm.f;
    if (!has_points_) {
      box_ = Rect{px, py, px, py};
      has_points_ = true;
      return;
    }
    box_ = Rect{std::fmin(box_.x0, px), std::fmin(box_.y0, py), std::fmax(box_.x1, px),
                std::fmax(box_.y1, py)};
  };
  if (clips(o)) {
    clip_ = true;
  } else if (o == Operator::rectangle) {
    if (const auto n = op.nums<4>()) {
      // All four corners are needed, as a rotation can make any of them the outermost.
      const auto [x, y, w, h] = *n;
      add(x, y);
      add(x + w, y);
      add(x, y + h);
      add(x + w, y + h);
    }
  } else if (o != Operator::close_path) {
    std::vector<double> nums;
    for (const Object& operand : op.operands)
      if (is_number(operand)) nums.push_back(*operand.as_f64());
    // Control points count as well; a curve stays within the hull of its points, so the box is
    // never too small.
    for (std::size_t i = 0; i + 1 < nums.size(); i += 2) add(nums[i], nums[i + 1]);
  }
  return true;
}

void Level::flush_path() {
  for (Op& op : pending_) keep(std::move(op));
  pending_.clear();
  has_points_ = false;
  clip_ = false;
}

void Level::paint(const Op& op, Operator o) {
  std::vector<Op> path = std::move(pending_);
  pending_.clear();
  const bool points = has_points_, clip = clip_;
  const Rect box = box_;
  has_points_ = false;
  clip_ = false;
  const auto copy = [&](std::vector<Op> ops) {
    for (Op& o : ops) keep(std::move(o));
  };
  if (scope_.count_only || o == Operator::end_path || !points || !meets_any(scope_.marks, box)) {
    copy(std::move(path));
    keep(op);
    return;
  }
  mark_changed();
  if (Scope::covered(scope_.marks, box)) {
    ++scope_.tally.paths_removed;
    if (clip) {
      // The clip also governs what is drawn later, so the path remains, ended by n without
      // painting.
      copy(std::move(path));
      keep(Op::create("n", {}));
    }
    return;
  }
  ++scope_.tally.paths_clipped;
  const auto clip_ops = clip_out(scope_.marks, gs_.ctm, box);
  if (!clip) {
    // With no clip to cut the marks out, the path is dropped and not painted whole.
    if (!clip_ops) return;
    keep(Op::create("q", {}));
    copy(*clip_ops);
    copy(path);
    keep(op);
    keep(Op::create("Q", {}));
    return;
  }
  // The path is painted inside q and Q without its own clip, which Q would undo, and is then given
  // again with the clip so that this lasts.
  if (clip_ops) {
    keep(Op::create("q", {}));
    copy(*clip_ops);
    copy(without_clip(path));
    keep(op);
    keep(Op::create("Q", {}));
  }
  copy(std::move(path));
  keep(Op::create("n", {}));
}

}  // namespace folium_redact::interp
