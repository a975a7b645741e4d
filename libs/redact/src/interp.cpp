// The walk of one content level: set-up, the hidden-layer pre-pass, the distribution of
// operations over the level's streams, the dispatch on operators, and the text rules.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "folium/fonts/walk_font.hpp"
#include "level.hpp"

namespace folium_redact::interp {

using folium_cos::object::Array;
using folium_cos::object::Name;
using folium_cos::object::PdfString;

namespace walk = folium_content::walk;
using walk::Operator;

// The text rules dereference `as_f64()` on the strength of this test alone, so it must accept only
// kinds that convert.
bool is_number(const Object& o) {
  return o.kind() == Object::Kind::Integer || o.kind() == Object::Kind::Real;
}

// Edges that merely touch don't count: with x ranges 0 to 10 and 10 to 20 the test is 10 < 10,
// which fails.
bool overlaps(const Rect& a, const Rect& b) {
  return std::fmax(a.x0, b.x0) < std::fmin(a.x1, b.x1) &&
         std::fmax(a.y0, b.y0) < std::fmin(a.y1, b.y1);
}

bool meets_any(std::span<const Rect> marks, const Rect& box) {
  return std::any_of(marks.begin(), marks.end(), [&](const Rect& m) { return overlaps(m, box); });
}

// One mark must hold the whole box, give or take 0.01 for rounding; two marks that cover it only
// between them give false.
bool Scope::covered(std::span<const Rect> marks, const Rect& box) {
  return std::any_of(marks.begin(), marks.end(), [&](const Rect& m) {
    return box.x0 >= m.x0 - 0.01 && box.y0 >= m.y0 - 0.01 && box.x1 <= m.x1 + 0.01 &&
           box.y1 <= m.y1 + 0.01;
  });
}

// The property is hidden if it is itself a reference to a hidden layer, or if it is a membership
// dictionary (OCMD) whose referenced groups are all hidden. One visible group is enough to keep
// the content.
bool Scope::layer_hidden(const std::vector<ObjRef>& hidden, const Document& doc,
                         const Object& property) {
  if (hidden.empty()) return false;
  const auto is_hidden = [&](ObjRef r) {
    return std::find(hidden.begin(), hidden.end(), r) != hidden.end();
  };
  // Compared before resolving, because a layer is known by its reference and the resolved
  // dictionary no longer carries it.
  if (const auto ref = property.as_ref(); ref && is_hidden(*ref)) return true;
  const auto held = doc.resolve(property);
  const Dict* d = held->dict_view();
  if (!d || d->name("Type") != std::optional<std::string_view>("OCMD")) return false;
  std::vector<ObjRef> members;
  if (const Object* ocgs = d->get("OCGs")) {
    // A reference under OCGs may lead to an array of groups or be the one group itself; only the
    // resolved value tells which.
    if (const auto direct = ocgs->as_ref()) {
      const auto value = doc.resolve(*ocgs);
      if (const Array* a = value->as_array()) {
        for (const Object& e : *a)
          if (const auto r = e.as_ref()) members.push_back(*r);
      } else {
        members.push_back(*direct);
      }
    } else if (const Array* a = ocgs->as_array()) {
      for (const Object& e : *a)
        if (const auto r = e.as_ref()) members.push_back(*r);
    }
  }
  // `all_of` is true for an empty list, so without the first test a membership that names no group
  // would count as hidden.
  return !members.empty() && std::all_of(members.begin(), members.end(), is_hidden);
}

// Returns a copy, since `held` ends with the call. A missing entry or one that isn't a dictionary
// gives an empty dictionary, so callers can look names up without a check.
Dict res_dict(const Document& doc, const Dict& dict, std::string_view key) {
  const Object* value = dict.get(key);
  if (!value) return {};
  const auto held = doc.resolve(*value);
  if (const Dict* d = held->dict_view()) return *d;
  return {};
}

// Whole values become integers and others keep four decimals: 2.0 gives 2, 0.123456 gives 0.1235.
// The 1e15 bound keeps the cast within 64 bits, and a NaN or infinity, which PDF syntax cannot
// express, becomes 0.
Object number(double v) {
  if (!std::isfinite(v)) return Object(std::int64_t{0});
  if (std::fabs(v) < 1e15 && std::trunc(v) == v) return Object(static_cast<std::int64_t>(v));
  return Object(std::round(v * 10000) / 10000);
}

// Members are built in the order they are declared: `machine_` has to precede `gs_`, which refers
// to its state. The machine receives `*this` while the font caches declared after it don't exist
// yet, so it may keep the reference but not ask for a font during construction.
Level::Level(Document& doc, Scope& scope, const Dict& resources, const Matrix& matrix)
    : doc_(doc),
      scope_(scope),
      resources_(resources),
      fallback_(std::make_shared<const Metrics>(Metrics::fallback())),
      machine_(*this, resources, doc, matrix),
      gs_(machine_.state()) {
  xobjects_ = res_dict(doc, resources, "XObject");
}

std::shared_ptr<const walk::Font> Level::fallback() {
  if (!fallback_font_) fallback_font_ = std::make_shared<const folium_fonts::pdf::WalkFont>(fallback_, false);
  return fallback_font_;
}

// Two caches work together: the scope holds metrics that outlast this level, while the level holds
// the wrapper that adds the writing direction read from `font`.
std::shared_ptr<const walk::Font> Level::font(std::string_view name, const Dict& font, std::optional<ObjRef>) {
  const std::string key(name);
  if (const auto cached = walk_fonts_.find(key); cached != walk_fonts_.end()) return cached->second;
  auto found = scope_.fonts.find(key);
  if (found == scope_.fonts.end())
    found = scope_.fonts.emplace(key, std::make_shared<const Metrics>(Metrics::from_dict(doc_, font))).first;
  auto made = std::make_shared<const folium_fonts::pdf::WalkFont>(found->second,
                                                                  folium_fonts::pdf::writes_vertically(doc_, font));
  walk_fonts_.emplace(key, made);
  return made;
}

// Drops the marked-content sections of hidden layers, their begin and end operators included. Each
// stack entry says whether content at that depth is hidden, counting what it inherits, so a plain
// section nested in a hidden one goes too.
std::vector<Op> Level::hidden_prepass(std::vector<Op> ops) {
  const Dict properties = res_dict(doc_, resources_, "Properties");
  std::vector<bool> stack;
  std::vector<Op> kept;
  std::uint64_t counted = 0;
  for (Op& op : ops) {
    const bool current = !stack.empty() && stack.back();
    const Operator o = walk::operator_of(op.operator_);
    // Sections without properties are pushed as well, or their end operator would pop the entry of
    // the section around them.
    if (o == Operator::begin_marked_props || o == Operator::begin_marked) {
      bool own = false;
      if (o == Operator::begin_marked_props && op.operands.size() >= 2 &&
          op.operands[0].as_name() == std::optional<std::string_view>("OC")) {
        const Object& second = op.operands[1];
        if (const auto name = second.as_name()) {
          if (const Object* p = properties.get(*name))
            own = Scope::layer_hidden(scope_.hidden, doc_, *p);
        } else {
          own = Scope::layer_hidden(scope_.hidden, doc_, second);
        }
      }
      // Only the outermost hidden section counts; a hidden one inside it adds nothing.
      if (own && !current) ++counted;
      stack.push_back(current || own);
      if (!stack.back()) kept.push_back(std::move(op));
    } else if (o == Operator::end_marked) {
      // An end operator with no open section is passed through as it stood.
      if (stack.empty()) {
        kept.push_back(std::move(op));
        continue;
      }
      const bool popped = stack.back();
      stack.pop_back();
      if (!popped) kept.push_back(std::move(op));
    } else if (!current) {
      kept.push_back(std::move(op));
    }
  }
  scope_.hidden_removed += counted;
  // A section can begin in one stream and end in another, so one removal has every stream written
  // again. This relies on `run` having sized `changed_` beforehand.
  if (counted > 0) std::fill(changed_.begin(), changed_.end(), true);
  return kept;
}

// Parses the streams as one text, sorts the operations back into their streams and walks them in
// order with a single graphics state. A stream left unchanged yields no output. The result is
// moved out of the level, so a level serves for one run.
Output Level::run(const std::vector<std::vector<std::uint8_t>>& streams) {
  const auto pieces = folium_content::Pieces::join(streams);
  std::vector<Op> ops = pieces.parse().ops;
  const std::size_t count = streams.size();
  changed_.assign(count, false);
  if (!scope_.hidden.empty()) ops = hidden_prepass(std::move(ops));
  // Each operation goes to the stream holding its last byte; one straddling streams marks
  // every stream it touches.
  std::vector<std::vector<Op>> per_stream(count);
  for (Op& op : ops) {
    if (count == 0) break;
    // `range.end` is exclusive. With ends {10, 20}, an operation over 8 to 12 has its last byte at
    // 11: it goes to stream 1, and streams 0 and 1 are both marked, since its first bytes must
    // vanish from stream 0.
    const std::size_t last_byte = op.range.end > 0 ? op.range.end - 1 : 0;
    const auto last = static_cast<std::size_t>(
        std::upper_bound(pieces.ends.begin(), pieces.ends.end(), last_byte) - pieces.ends.begin());
    const auto first = static_cast<std::size_t>(
        std::upper_bound(pieces.ends.begin(), pieces.ends.end(), op.range.start) -
        pieces.ends.begin());
    const std::size_t to = std::min(last, count - 1);
    for (std::size_t s = std::min(first, to); s < to; ++s) {
      changed_[s] = true;
      changed_[to] = true;
    }
    per_stream[to].push_back(std::move(op));
  }
  out_.streams.assign(count, std::nullopt);
  // The loop counts in the member `stream_` because `mark_changed` uses it to know which stream is
  // being walked.
  for (stream_ = 0; stream_ < count; ++stream_) {
    std::vector<Op> written;
    out_ops_ = &written;
    for (const Op& op : per_stream[stream_]) dispatch(op);
    // A path still pending is flushed while `out_ops_` points at this stream's list, which ends
    // with the loop body.
    flush_path();
    if (changed_[stream_]) out_.streams[stream_] = folium_content::serialize_ops(written);
  }
  out_ops_ = nullptr;
  return std::move(out_);
}

// The machine must step once for each operation, in order, or later positions drift. `show_text`
// makes that step itself because it needs the glyph placements it returns.
void Level::dispatch(const Op& op) {
  const Operator o = walk::operator_of(op.operator_);
  if (path_op(op, o)) return;
  flush_path();
  if (walk::shows_text(o)) {
    show_text(op, o);
    return;
  }
  if (o == Operator::inline_image) {
    inline_image(op);
    return;
  }
  if (o == Operator::xobject) {
    xobject(op);
    return;
  }
  machine_.step(op, o);
  keep(op);
}

namespace {

// The new TJ array being written: numbers merge into a number that ends it.
struct Rewrite {
  struct Part {
    Object object;
    std::optional<double> sum;  // a number written by the rewrite
  };
  std::vector<Part> parts;

  // Adjacent numbers add up: an original -50 followed by a covered glyph worth -500 becomes one
  // -550. A number that is never merged keeps its original object and so escapes rounding.
  void number(double n, const Object* original) {
    if (n == 0) return;
    if (!parts.empty() && (parts.back().sum || is_number(parts.back().object))) {
      Part& last = parts.back();
      last.sum = (last.sum ? *last.sum : *last.object.as_f64()) + n;
      return;
    }
    if (original) parts.push_back({*original, std::nullopt});
    else parts.push_back({Object(), n});
  }
  // An empty run adds no part, which lets the numbers of neighbouring covered glyphs merge. The
  // run is cleared after the move so that the caller can go on appending to it.
  void text(std::string& run) {
    if (run.empty()) return;
    parts.push_back({Object(PdfString{std::move(run), false}), std::nullopt});
    run.clear();
  }
  Array array() const {
    Array out;
    out.reserve(parts.size());
    for (const Part& p : parts) out.push_back(p.sum ? interp::number(*p.sum) : p.object);
    return out;
  }
};

}  // namespace

// Rebuilds the operand without its covered glyphs, putting a number of equal advance in place of
// each so that the text after them stays where it was.
void Level::show_text(const Op& op, Operator o) {
  // The state as the operation leaves it; the glyphs as it placed them.
  const walk::Shown& placed = *machine_.step(op, o);
  const walk::TextState& ts = gs_.text;
  std::span<const Object> shown;
  if (o == Operator::show_spaced) {
    const Array* a = op.operands.empty() ? nullptr : op.operands[0].as_array();
    if (!a) {
      keep(op);
      return;
    }
    shown = *a;
  } else if (!op.operands.empty()) {
    // The string is the last operand; the operator that also sets spacing has two numbers before
    // it.
    shown = std::span<const Object>(&op.operands.back(), 1);
  }
  const bool vertical = ts.font && ts.font->vertical();
  if (vertical && !scope_.count_only && !scope_.crop && !scope_.marks.empty() && placed.any)
    out_.vertical = true;

  Rewrite rewrite;
  std::uint64_t covered = 0;
  std::size_t next = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const Object* e = &shown[i];
    if (is_number(*e)) {
      rewrite.number(*e->as_f64(), e);
      continue;
    }
    const PdfString* s = e->as_string();
    if (!s) continue;
    std::string run;
    // `next` runs on across elements, since the glyphs come in operand order and each names the
    // element it came from.
    for (; next < placed.glyphs.size() && placed.glyphs[next].element == i; ++next) {
      const walk::Glyph& g = placed.glyphs[next];
      const walk::Placed& at = placed.placed[next];
      const Rect& box = at.box;
      Glyph glyph{g.start, g.end, g.advance, false};
      const double bw = box.x1 - box.x0, bh = box.y1 - box.y0;
      // Cropping turns the test round: glyphs outside the box go. Render modes 3 and 7 paint
      // nothing, so their text goes wherever it lies, while a box tiny both ways is kept.
      if (scope_.crop) {
        if (ts.render == 3 || ts.render == 7) glyph.covered = true;
        else if (!(bw < 0.01 && bh < 0.01)) glyph.covered = !overlaps(box, *scope_.crop);
      } else if (bw < 0.01 || bh < 0.01) {
        // A box with no real width or height has no area to share with a mark, so the glyph's
        // origin decides.
        const double ox = at.x(), oy = at.y();
        glyph.covered = std::any_of(scope_.marks.begin(), scope_.marks.end(), [&](const Rect& m) {
          return m.x0 <= ox && ox <= m.x1 && m.y0 <= oy && oy <= m.y1;
        });
      } else {
        glyph.covered = std::any_of(scope_.marks.begin(), scope_.marks.end(), [&](const Rect& m) {
          const double ox = std::min(box.x1, m.x1) - std::max(box.x0, m.x0);
          const double oy = std::min(box.y1, m.y1) - std::max(box.y0, m.y0);
          // Grazing a mark isn't enough. A glyph 3 wide and 10 high must share more than 0.6
          // across and more than 1.0 upwards, the 20 percent share being capped at 1.
          return ox > std::min(0.2 * bw, 1.0) && oy > std::min(0.2 * bh, 1.0);
        });
      }
      if (glyph.covered) {
        ++covered;
        rewrite.text(run);
        // TJ numbers are thousandths of the font size and are subtracted: an advance of 6 at size
        // 12 gives -500, which moves 6 forward. Size 0 would divide by zero.
        if (ts.size != 0) rewrite.number(-glyph.advance * 1000 / ts.size, nullptr);
      } else {
        run.append(s->bytes, glyph.start, glyph.end - glyph.start);
      }
    }
    rewrite.text(run);
  }
  if (covered == 0) {
    keep(op);
    return;
  }
  if (scope_.count_only) {
    out_.found += covered;
    keep(op);
    return;
  }
  scope_.tally.glyphs_removed += covered;
  mark_changed();
  // TJ neither sets spacing nor moves to the next line, so those effects are written out first: 2
  // 1 (ab) " becomes 2 Tw, 1 Tc, T* and then the array. `ts` already holds the new spacings, as
  // the machine has stepped.
  if (o == Operator::spaced_next_line_show) {
    keep(Op::create("Tw", {number(ts.word_spacing)}));
    keep(Op::create("Tc", {number(ts.char_spacing)}));
  }
  if (o == Operator::next_line_show || o == Operator::spaced_next_line_show) keep(Op::create("T*", {}));
  keep(Op::create("TJ", {Object(rewrite.array())}));
}

Output process(Document& doc, Scope& scope, const std::vector<std::vector<std::uint8_t>>& streams,
               const Dict& resources, const Matrix& matrix) {
  Level level(doc, scope, resources, matrix);
  return level.run(streams);
}

}  // namespace folium_redact::interp
