// Lines into rows on one baseline, rows into paragraphs.

#include <algorithm>
#include <cmath>
#include <string>

#include "folium/cos/utf8.hpp"
#include "folium/edit/text.hpp"
#include "text_detail.hpp"

namespace folium_edit::text::regions {

namespace {

constexpr double kDegrees = 57.29577951308232;

struct Vec {
  double x = 0, y = 0;
};

// The text-space x axis carried through text matrix and CTM. Its length holds the scale, so
// callers normalise it or take just its angle.
Vec direction(const TextLine& l) {
  const Matrix& m = l.ctm;
  return {l.text_matrix.a * m.a + l.text_matrix.b * m.c, l.text_matrix.a * m.b + l.text_matrix.b * m.d};
}
Vec up(const TextLine& l) {
  const Matrix& m = l.ctm;
  return {l.text_matrix.c * m.a + l.text_matrix.d * m.c, l.text_matrix.c * m.b + l.text_matrix.d * m.d};
}

// Lengths are divided out, so text of different scale on one slope matches. The negated tests make
// a zero or NaN vector unequal to everything, itself included.
bool same_unit(Vec a, Vec b) {
  const double la = std::hypot(a.x, a.y);
  const double lb = std::hypot(b.x, b.y);
  if (!(la > 0) || !(lb > 0)) return false;
  return std::fabs(a.x / la - b.x / lb) < 0.001 && std::fabs(a.y / la - b.y / lb) < 0.001;
}

double angle(const TextLine& l) {
  const Vec d = direction(l);
  return std::atan2(d.y, d.x) * kDegrees;
}

bool invisible(const TextLine& l) { return l.state.render_mode == 3; }

char32_t last_char(std::string_view s) {
  if (s.empty()) return 0;
  // Steps back over UTF-8 continuation bytes to the lead byte: for C3 A9, b goes from 1 to 0 and
  // both bytes are decoded as one character.
  std::size_t b = s.size() - 1;
  while (b > 0 && (static_cast<unsigned char>(s[b]) & 0xC0) == 0x80) --b;
  std::size_t i = b;
  return folium_cos::utf8::next_char(s, i);
}
char32_t first_char(std::string_view s) {
  if (s.empty()) return 0;
  std::size_t i = 0;
  return folium_cos::utf8::next_char(s, i);
}
bool ends_white(std::string_view s) { return !s.empty() && folium_cos::utf8::is_white_space(last_char(s)); }
bool starts_white(std::string_view s) { return !s.empty() && folium_cos::utf8::is_white_space(first_char(s)); }

// Trimmed of white space at both ends, U+3000 kept as text.
std::string_view trim_row(std::string_view s) {
  const auto white = [](char32_t c) { return c != 0x3000 && folium_cos::utf8::is_white_space(c); };
  while (!s.empty() && white(first_char(s))) {
    std::size_t i = 0;
    folium_cos::utf8::next_char(s, i);
    s.remove_prefix(i);
  }
  while (!s.empty() && white(last_char(s))) {
    std::size_t b = s.size() - 1;
    while (b > 0 && (static_cast<unsigned char>(s[b]) & 0xC0) == 0x80) --b;
    s.remove_suffix(s.size() - b);
  }
  return s;
}

}  // namespace

// Comparing the up vectors as well keeps mirrored or slanted text apart from upright text that
// runs in the same direction.
bool same_plane(const TextLine& a, const TextLine& b) {
  return a.block == b.block && same_unit(direction(a), direction(b)) && same_unit(up(a), up(b));
}

bool same_style(const TextLine& a, const TextLine& b) {
  const bool font = a.font == b.font || (a.fallback_name && b.fallback_name && *a.fallback_name == *b.fallback_name);
  return font && a.base_font == b.base_font && a.bold == b.bold && a.italic == b.italic && a.color == b.color &&
         std::fabs(angle(a) - angle(b)) < 0.01 && std::fabs(a.size - b.size) < 0.01;
}

// Order matters: a line is tested against the last line of the last row, and a row against the
// last row of the last block, so earlier ones are not reopened. With mixed, style may change
// within a paragraph and visibility is compared instead. No lines give no blocks.
std::vector<TextBlock> group_layout(std::span<const TextLine> lines, bool mixed) {
  // Pass 1: rows of lines on one baseline.
  std::vector<std::vector<std::size_t>> rows;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const TextLine& l = lines[i];
    if (rows.empty()) {
      rows.push_back({i});
      continue;
    }
    const TextLine& p = lines[rows.back().back()];
    const double gap = l.bbox[0] - p.bbox[2];
    const double lo = std::min(l.size, p.size);
    const double hi = std::max(l.size, p.size);
    bool pre = true;
    if (mixed) {
      // Invisible text joins under a tighter gap than visible text: below 6 at size 10, where
      // visible text may reach 15.
      pre = invisible(l) == invisible(p) && (!invisible(l) || gap < 0.6 * hi);
    } else {
      pre = same_style(p, l);
    }
    // At size 10 for both lines, baselines must differ by less than 2 and the gap must lie from -2
    // up to, but not including, 15. Slight overlap is allowed.
    bool joins = pre && same_plane(p, l) && std::fabs(l.baseline - p.baseline) < 0.2 * lo && gap >= -0.2 * lo &&
                 gap < 1.5 * hi;
    // Touching lines of one style from different text objects, with no white space at the join,
    // start a new row. Their baselines nearly agree, so the drop test of the second pass keeps
    // those two rows in separate blocks.
    if (joins && gap <= 0.01 * lo && l.bt_op != p.bt_op && same_style(p, l) && !ends_white(p.text) &&
        !starts_white(l.text)) {
      joins = false;
    }
    if (joins) {
      rows.back().push_back(i);
    } else {
      rows.push_back({i});
    }
  }

  const auto row_box = [&](const std::vector<std::size_t>& row) {
    Box b = lines[row.front()].bbox;
    for (std::size_t i : row) b = detail::united(b, lines[i].bbox);
    return b;
  };

  // Pass 2: rows stacked into blocks.
  std::vector<TextBlock> blocks;
  std::vector<std::size_t> last_row_of_block;  // index into `rows` of each block's last row
  const auto add_row = [&](TextBlock& block, const std::vector<std::size_t>& row, bool first_row) {
    if (!first_row) block.text.push_back('\n');
    std::string row_text;
    for (std::size_t k = 0; k < row.size(); ++k) {
      const TextLine& l = lines[row[k]];
      // A gap over 0.12 of the size stands for a space that was not drawn: 1.3 at size 10 adds
      // one, 1.1 does not.
      if (k > 0 && !ends_white(row_text) && !starts_white(l.text) &&
          l.bbox[0] - lines[row[k - 1]].bbox[2] > 0.12 * l.size) {
        row_text.push_back(' ');
        block.text.push_back(' ');
      }
      // Taken after any added space, so a span covers the line's own text and maps it back to its
      // index in lines; added spaces and newlines belong to no span.
      const std::size_t start = block.text.size();
      block.text += l.text;
      row_text += l.text;
      block.spans.push_back(Span{start, block.text.size(), row[k]});
      block.lines.push_back(row[k]);
      block.invisible = block.invisible && invisible(l);
    }
    const std::string_view trimmed = trim_row(row_text);
    if (!block.flow_text.empty()) {
      // A hyphen at the end of a row is dropped and the next row follows directly: "para-" and
      // "graph" give "paragraph". The text member keeps the hyphen and the line break.
      if (block.flow_text.back() == '-') {
        block.flow_text.pop_back();
      } else {
        block.flow_text.push_back(' ');
      }
    }
    block.flow_text += trimmed;
    block.bbox = detail::united(block.bbox, row_box(row));
    block.rows.push_back(row);
  };

  for (std::size_t r = 0; r < rows.size(); ++r) {
    const auto& row = rows[r];
    const TextLine& rf = lines[row.front()];
    bool joins = false;
    if (!blocks.empty()) {
      const auto& q = rows[last_row_of_block.back()];
      const TextLine& qf = lines[q.front()];
      const double hi = std::max(qf.size, rf.size);
      const double lo = std::min(qf.size, rf.size);
      const double tol = std::max(hi, 1.0);
      // Positive when the new row lies below the previous one, as y grows upwards.
      const double drop = qf.baseline - rf.baseline;
      const bool pre = mixed ? !invisible(qf) && !invisible(rf) : same_style(qf, rf);
      const Box qb = row_box(q);
      const Box rb = row_box(row);
      // A paragraph's first row may be indented: it starts up to four ems in from the rows
      // under it and still runs out to about their right edge.
      const bool indented_first = blocks.back().rows.size() == 1 && rb[0] < qb[0] && qb[0] - rb[0] <= 4 * hi &&
                                  qb[2] >= rb[2] - tol;
      const bool aligned = std::fabs(qb[0] - rb[0]) < tol || std::fabs((qb[0] + qb[2]) / 2 - (rb[0] + rb[2]) / 2) < tol ||
                           std::fabs(qb[2] - rb[2]) < tol || indented_first;
      // At size 12 for both rows, the drop must lie between 9.6 and 30. The ratio test keeps a
      // size 4 row from joining one of size 12, since 4 is below 4.8.
      joins = pre && same_plane(qf, rf) && aligned && drop < 2.5 * hi && lo >= 0.4 * hi && drop > 0.8 * lo;
    }
    if (joins) {
      add_row(blocks.back(), row, false);
      last_row_of_block.back() = r;
    } else {
      TextBlock block;
      // The block's style is that of its first line and stays so when rows of another style join
      // later.
      block.base_font = rf.base_font;
      block.size = rf.size;
      block.bold = rf.bold;
      block.italic = rf.italic;
      block.color = rf.color;
      block.angle = angle(rf);
      // Has to start true, because add_row ands each line into it: one visible line makes the
      // block visible.
      block.invisible = true;
      // Set before add_row, which unites the row's box with the one already in the block.
      block.bbox = row_box(row);
      add_row(block, row, true);
      blocks.push_back(std::move(block));
      last_row_of_block.push_back(r);
    }
  }
  return blocks;
}

}  // namespace folium_edit::text::regions
