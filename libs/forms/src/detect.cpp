// Field detection: the shapes a page's content paints, and the proposals made from them
// and the page's words.

#include "folium/forms/detect.hpp"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_set>

#include "folium/content/content.hpp"
#include "folium/content/walk.hpp"
#include "folium/content/matrix.hpp"
#include "folium/filters/filters.hpp"
#include "folium/model/contents.hpp"
#include "folium/model/pages.hpp"

namespace folium_forms::detect {
namespace {

using folium_content::Matrix;

// ---- Shapes ----

struct Point {
  double x = 0, y = 0;
};

Point apply(const Matrix& m, double x, double y) {
  return {m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f};
}

enum class Fit { Decoded, Broken, TooLarge };

// A content stream decoded within `limit` bytes, telling a stream that does not fit from
// one that cannot be decoded at all.
Fit decode_into(const folium_cos::object::Stream& s, std::size_t limit,
                std::vector<std::uint8_t>& out) {
  const auto chain = s.filters();
  if (chain.empty()) {
    if (s.data.size() > limit) return Fit::TooLarge;
    const auto bytes = s.data.slice();
    out.insert(out.end(), bytes.begin(), bytes.end());
    return Fit::Decoded;
  }
  auto decoded = folium_filters::decode_tolerant(chain, s.data.slice(), limit);
  // On failure `out` is left as it was, so a broken stream adds no partial bytes to the page.
  if (!decoded) {
    return decoded.error().kind == folium_filters::FilterError::Kind::Limit ? Fit::TooLarge
                                                                           : Fit::Broken;
  }
  out.insert(out.end(), decoded->bytes.begin(), decoded->bytes.end());
  return Fit::Decoded;
}

// The page's content streams joined, each followed by a line feed, within `budget` bytes.
std::vector<std::uint8_t> joined_content(const Document& doc, const Dict& page,
                                         std::size_t budget) {
  std::vector<std::uint8_t> joined;
  for (const Object& item : folium_model::content_parts(doc, page.get("Contents"))) {
    const auto obj = doc.resolve(item);
    const auto* stream = obj->as_stream();
    if (!stream) continue;
    // The one budget covers the whole page: a page naming one large stream thousands of
    // times would otherwise build many GiB here.
    if (joined.size() >= budget) break;
    // One byte is held back for the line feed: with a budget of 100 and 40 bytes joined, 59 remain
    // for the stream. The check above keeps the subtraction from wrapping below zero.
    const std::size_t room = budget - joined.size() - 1;
    // A stream that does not fit ends the page's content, while a broken one is passed over. The
    // line feed keeps the last token of one stream from joining the first of the next.
    if (decode_into(*stream, room, joined) == Fit::TooLarge) break;
    joined.push_back('\n');
  }
  return joined;
}

namespace walk = folium_content::walk;

// The ruled lines and boxes a page paints, its q stack and CTM followed by the content walk.
class Collector {
 public:
  // Only paths count here: no font is read, no resource looked up.
  explicit Collector(const Document& doc) : machine_(fonts_, resources_, doc) {}

  // Path points are placed with the CTM in force when they are given. Operators handled here
  // return before the machine sees them; the others reach `step`, which keeps the CTM current for
  // `q`, `Q` and `cm`.
  void run(const folium_content::Op& op) {
    const walk::Operator o = walk::operator_of(op.operator_);
    const Matrix& ctm = machine_.state().ctm;
    switch (o) {
      case walk::Operator::rectangle:
        if (const auto v = op.nums<4>()) {
          const auto [x, y, w, h] = *v;
          // Width and height may be negative: x 100 with w -20 becomes 80 to 100 before the matrix
          // is applied.
          const auto r = ctm.bbox(
              {std::min(x, x + w), std::min(y, y + h), std::max(x, x + w), std::max(y, y + h)});
          rects_.push_back({r.x0, r.y0, r.x1, r.y1});
        }
        return;
      case walk::Operator::move_to:
        if (const auto v = op.nums<2>()) {
          point_ = apply(ctm, (*v)[0], (*v)[1]);
        } else {
          point_.reset();
        }
        return;
      case walk::Operator::line_to: {
        const auto v = op.nums<2>();
        if (!v || !point_) return;
        const Point q = apply(ctm, (*v)[0], (*v)[1]);
        const Point p = *point_;
        // Nearly level segments count as rules: less than 0.5 of drift and more than 1 long. The
        // point moves on after a slanted one too, so the next segment starts in the right place.
        if (std::abs(p.y - q.y) < 0.5 && std::abs(p.x - q.x) > 1)
          pending_lines_.push_back({std::min(p.x, q.x), p.y, std::max(p.x, q.x), p.y});
        point_ = q;
        return;
      }
      case walk::Operator::end_path:
        clear();
        return;
      default:
        break;
    }
    if (walk::paints_path(o)) {
      for (const Rect& r : rects_) {
        // A thin bar is treated as a drawn rule. One from y 100 to 101 is under 1.5 high and
        // becomes a line at 100.5, halfway.
        if (r[3] - r[1] < 1.5 && r[2] - r[0] > 1) {
          const double mid = (r[1] + r[3]) / 2;
          shapes_.lines.push_back({r[0], mid, r[2], mid});
        } else {
          shapes_.boxes.push_back(r);
        }
      }
      shapes_.lines.insert(shapes_.lines.end(), pending_lines_.begin(), pending_lines_.end());
      clear();
      return;
    }
    machine_.step(op, o);
  }

  Shapes take() { return std::move(shapes_); }

 private:
  void clear() {
    rects_.clear();
    pending_lines_.clear();
    point_.reset();
  }

  // `machine_` is built from `fonts_` and `resources_`, and members are initialised in declaration
  // order, so these two must stay above it.
  walk::NoFonts fonts_;
  Dict resources_;
  walk::Machine machine_;
  std::vector<Rect> rects_;
  std::vector<std::array<double, 4>> pending_lines_;
  std::optional<Point> point_;
  Shapes shapes_;
};

// ---- Candidates ----

bool overlaps(const Rect& a, const Rect& b) {
  // Rectangles must share more than 1 unit on both axes, so boxes that merely touch do not clash:
  // 0 to 10 against 9 to 20 is no overlap, against 8 to 20 it is.
  return a[2] - 1 > b[0] && a[0] < b[2] - 1 && a[3] - 1 > b[1] && a[1] < b[3] - 1;
}

bool underscores(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c == '_'; });
}

double centre(const Rect& r) { return (r[1] + r[3]) / 2; }

std::string joined_words(const std::vector<const Word*>& words) {
  std::string out;
  for (const Word* w : words) {
    if (!out.empty()) out += ' ';
    out += w->text;
  }
  return out;
}

// The label from the words above a text field: the lowest line of those just above that
// reach into the field.
std::string label_above(std::span<const Word> words, const Rect& field) {
  std::vector<const Word*> above;
  for (const Word& w : words) {
    if (w.rect[1] >= field[3] - 1 && w.rect[1] - field[3] < 24 && w.rect[0] < field[2] &&
        w.rect[2] > field[0] - 4)
      above.push_back(&w);
  }
  if (above.empty()) return {};
  double lowest = centre(above.front()->rect);
  for (const Word* w : above) lowest = std::min(lowest, centre(w->rect));
  // The y axis points up, so the nearest line has the smallest centre. With centres 710, 711 and
  // 722 the last is more than 3 above and goes.
  std::erase_if(above, [&](const Word* w) { return centre(w->rect) - lowest > 3; });
  std::stable_sort(above.begin(), above.end(),
                   [](const Word* a, const Word* b) { return a->rect[0] < b->rect[0]; });
  return clean(joined_words(above));
}

// A repeated label is numbered from 2: "Name", "Name2", "Name3". Without a label the first is
// already "Text1" or "Check Box1". The chosen name joins `taken`, so later calls avoid it.
std::string fresh_name(const Candidate& c, std::unordered_set<std::string>& taken) {
  const std::string base =
      !c.name.empty() ? c.name : std::string(c.kind == FieldKind::CheckBox ? "Check Box" : "Text");
  std::string name = c.name.empty() ? base + "1" : c.name;
  for (std::size_t counter = 1; taken.contains(name);) {
    ++counter;
    name = base + std::to_string(counter);
  }
  taken.insert(name);
  return name;
}

}  // namespace

Shapes page_shapes(const Document& doc, std::size_t page, std::size_t budget) {
  const auto pages = folium_model::page_list(doc);
  if (page >= pages->size()) return {};
  const auto content = joined_content(doc, (*pages)[page].dict, budget);
  const auto parsed = folium_content::parse(std::span<const std::uint8_t>(content));
  Collector collector(doc);
  for (const auto& op : parsed.ops) collector.run(op);
  return collector.take();
}

std::vector<Candidate> detect(std::span<const Word> words, const Shapes& shapes,
                              std::span<const Rect> occupied, std::span<const std::string> taken) {
  std::vector<Word> labels;
  std::vector<const Word*> blanks;
  for (const Word& w : words) {
    if (w.text.size() >= 3 && underscores(w.text)) {
      blanks.push_back(&w);
    } else {
      labels.push_back(w);
    }
  }
  const auto covers_label = [&](const Rect& r) {
    return std::any_of(labels.begin(), labels.end(),
                       [&](const Word& w) { return overlaps(w.rect, r); });
  };

  // Found in this order, so that blanks win over check boxes, check boxes over boxes and
  // boxes over lines. The label is kept in `name` until the names are given.
  std::vector<Candidate> found;
  const auto add = [&](Rect rect, FieldKind kind, std::string label) {
    const auto clash = [&](const Rect& r) { return overlaps(rect, r); };
    if (std::any_of(occupied.begin(), occupied.end(), clash)) return;
    if (std::any_of(found.begin(), found.end(), [&](const Candidate& c) { return clash(c.rect); }))
      return;
    found.push_back({std::move(label), rect, kind});
  };

  for (const Word* blank : blanks) {
    const auto& r = blank->rect;
    // The height grows from the blank's bottom: 8 high counts as 10 and gives 14, while 20 high
    // gives 28, cut to 22.
    const double height = std::clamp(std::max(r[3] - r[1], 10.0) * 1.4, 12.0, 22.0);
    const Rect rect{r[0], r[1], r[2], r[1] + height};
    add(rect, FieldKind::Text, label_for(labels, rect, false));
  }
  for (const Rect& box : shapes.boxes) {
    const double w = box[2] - box[0], h = box[3] - box[1];
    // A box of 10 by 12 passes with a ratio off by 0.17; 10 by 14 is off by 0.29 and fails.
    if (w >= 5 && w <= 20 && h >= 5 && h <= 20 && std::abs(w / h - 1) < 0.25)
      add(box, FieldKind::CheckBox, label_for(labels, box, true));
  }
  for (const Rect& box : shapes.boxes) {
    const double w = box[2] - box[0], h = box[3] - box[1];
    // A box with label words in it is passed over, as its space is already used. The inset of 1
    // keeps the field inside the box's edges.
    if (w >= 40 && h >= 12 && h <= 60 && !covers_label(box))
      add({box[0] + 1, box[1] + 1, box[2] - 1, box[3] - 1}, FieldKind::Text,
          label_for(labels, box, false));
  }
  for (const auto& line : shapes.lines) {
    if (line[2] - line[0] < 40) continue;
    // A line at y 100 gives a field from 101 to 117, just clear of the rule.
    const Rect rect{line[0], line[1] + 1, line[2], line[1] + 17};
    if (!covers_label(rect)) add(rect, FieldKind::Text, label_for(labels, rect, false));
  }

  // Reading order: rows of centres within 8 of the row's first, top row first, each
  // left to right.
  std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
    return centre(a.rect) > centre(b.rect);
  });
  std::vector<std::pair<std::size_t, Candidate>> rows;
  double row_centre = 0;
  std::size_t row = 0;
  for (auto& c : found) {
    if (rows.empty()) {
      // The row is measured from its first centre, so it cannot drift: after 700, 695 stays, and
      // 691 is 9 lower and starts a new row.
      row_centre = centre(c.rect);
    } else if (row_centre - centre(c.rect) > 8) {
      ++row;
      row_centre = centre(c.rect);
    }
    rows.emplace_back(row, std::move(c));
  }
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return a.second.rect[0] < b.second.rect[0];
  });

  std::unordered_set<std::string> names(taken.begin(), taken.end());
  std::vector<Candidate> out;
  out.reserve(rows.size());
  for (auto& [_, c] : rows) {
    // Names are given only after sorting, so numbered ones count up in reading order.
    c.name = fresh_name(c, names);
    out.push_back(std::move(c));
  }
  return out;
}

// A check box looks for its label on the right, within 200, and a text field on the left, within
// 250. Both need a centre within 0.7 of the height, taken as at least 10, so a field 20 high
// accepts an offset under 14.
std::string label_for(std::span<const Word> words, const Rect& rect, bool check_box) {
  const double c = centre(rect);
  const double tolerance = std::max(rect[3] - rect[1], 10.0) * 0.7;
  const auto same_line = [&](const Word& w) { return std::abs(centre(w.rect) - c) < tolerance; };
  std::vector<const Word*> line;
  for (const Word& w : words) {
    if (!same_line(w)) continue;
    if (check_box ? (w.rect[0] >= rect[2] - 1 && w.rect[0] - rect[2] < 200)
                  : (w.rect[2] <= rect[0] + 1 && rect[0] - w.rect[2] < 250))
      line.push_back(&w);
  }
  std::stable_sort(line.begin(), line.end(),
                   [](const Word* a, const Word* b) { return a->rect[0] < b->rect[0]; });

  std::vector<const Word*> taken;
  if (check_box) {
    // `edge` follows the last word taken, so a gap over 24, from the box too, ends the label.
    double edge = rect[2];
    for (const Word* w : line) {
      if (w->rect[0] - edge > 24) break;
      taken.push_back(w);
      edge = w->rect[2];
    }
  } else {
    // Walks from the field outwards to the left. The gap test starts with the second word, so the
    // nearest may stand farther off; the list is then reversed into reading order.
    for (auto it = line.rbegin(); it != line.rend(); ++it) {
      const Word* w = *it;
      if (underscores(w->text)) break;
      if (!taken.empty() && taken.back()->rect[0] - w->rect[2] > 24) break;
      taken.push_back(w);
    }
    std::reverse(taken.begin(), taken.end());
  }
  std::string label = clean(joined_words(taken));
  if (label.empty() && !check_box) label = label_above(words, rect);
  return label;
}

// Keeps letters, numbers, '-' and '/', and turns runs of anything else into one space: "1. Name
// (first):" becomes "1 Name first".
std::string clean(std::string_view text) {
  const icu::UnicodeString u =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  std::u32string kept;
  bool space = false;
  // Steps by whole code points, so a surrogate pair is not split.
  for (std::int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1)) {
    const UChar32 ch = u.char32At(i);
    const bool keep = u_hasBinaryProperty(ch, UCHAR_ALPHABETIC) || u_isdigit(ch) ||
                      (U_GET_GC_MASK(ch) & U_GC_N_MASK) != 0 || ch == '-' || ch == '/';
    if (!keep) {
      space = true;
      continue;
    }
    if (space && !kept.empty()) kept.push_back(U' ');
    space = false;
    kept.push_back(static_cast<char32_t>(ch));
  }
  // The limit counts code points. The cut can fall just after a space, hence the trim that
  // follows.
  if (kept.size() > 40) kept.resize(40);
  while (!kept.empty() && kept.back() == U' ') kept.pop_back();
  std::string out;
  icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(kept.data()),
                                static_cast<std::int32_t>(kept.size()))
      .toUTF8String(out);
  return out;
}

}  // namespace folium_forms::detect
