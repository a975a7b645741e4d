// Queries that turn glyph indices into text and rectangles, and points or rectangles into glyph
// indices. They read only and cut every walk at the lengths of the lists they read.

#include "folium/render/text/queries.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "folium/cos/utf8.hpp"
#include "text/float_order.hpp"
#include "text/utf8_chars.hpp"

namespace folium_render::text {

namespace {

using detail::rect_union;
using detail::total_less;

bool is_blank(std::string_view text) {
  bool blank = true;
  detail::for_each_char(text, [&](char32_t cp) {
    if (!folium_cos::utf8::is_white_space(cp)) blank = false;
  });
  return blank;
}

bool is_rtl_char(char32_t cp) noexcept {
  return (cp >= 0x0590 && cp <= 0x08FF) || (cp >= 0xFB1D && cp <= 0xFDFF) ||
         (cp >= 0xFE70 && cp <= 0xFEFF) || (cp >= 0x10800 && cp <= 0x10FFF) ||
         (cp >= 0x1E800 && cp <= 0x1EFFF);
}

bool has_rtl_char(std::string_view text) {
  bool found = false;
  detail::for_each_char(text, [&](char32_t cp) {
    if (is_rtl_char(cp)) found = true;
  });
  return found;
}

// The glyphs of one line inside a selection, with their joint box.
struct Piece {
  std::vector<std::size_t> indices;
  Rect box;
  std::uint32_t line = 0;

  [[nodiscard]] float centre() const noexcept { return (box.y0 + box.y1) / 2.0F; }
};

// Text of glyphs of one line in list order; a gap in the indices reads as a word break.
std::string piece_text(const PageText& page, std::span<const std::size_t> indices) {
  const auto glyphs = page.glyphs();
  const auto spaces = page.space_before();
  std::string out;
  bool first = true;
  std::size_t prev = 0;
  for (const std::size_t i : indices) {
    if (i >= glyphs.size()) continue;
    if (!first) {
      const bool flagged = i < spaces.size() && spaces[i] != 0;
      if (flagged || i != prev + 1) out.push_back(' ');
    }
    out += glyphs[i].text;
    first = false;
    prev = i;
  }
  return out;
}

// Shared by glyph_rects and line_rects: a glyph that directly follows the last glyph of the
// last rectangle on the same line widens it, any other starts a new one.
class RectRuns {
 public:
  void add(const PageText& page, std::size_t i) {
    const auto& g = page.glyphs()[i];
    const std::uint32_t line = page.lines()[i];
    if (!rects_.empty() && line == last_line_ && i == last_index_ + 1) {
      rects_.back() = rect_union(rects_.back(), g.rect);
    } else {
      rects_.push_back(g.rect);
    }
    last_index_ = i;
    last_line_ = line;
  }
  [[nodiscard]] std::vector<Rect> take() { return std::move(rects_); }

 private:
  std::vector<Rect> rects_;
  std::size_t last_index_ = 0;
  std::uint32_t last_line_ = 0;
};

}  // namespace

std::string text_of(const PageText& page, std::size_t start, std::size_t end) {
  const auto glyphs = page.glyphs();
  const auto lines = page.lines();
  const auto spaces = page.space_before();
  const std::size_t stop = std::min({end, glyphs.size(), lines.size(), spaces.size()});
  if (start >= end || start >= glyphs.size()) return {};
  // Measured first and then written in place: appending glyph by glyph was a call for each
  // glyph, and a page's text is thousands of them.
  const auto separator = [&](std::size_t i) -> char {
    if (lines[i] != lines[i - 1]) return '\n';
    return spaces[i] != 0 ? ' ' : '\0';
  };
  std::size_t size = glyphs[start].text.size();
  for (std::size_t i = start + 1; i < stop; ++i) {
    size += glyphs[i].text.size() + (separator(i) != '\0' ? 1 : 0);
  }
  std::string out;
  out.resize_and_overwrite(size, [&](char* data, std::size_t) {
    char* at = data;
    const auto put = [&at](const std::string& t) {
      if (t.size() == 1) {
        *at++ = t[0];
      } else {
        at = std::copy(t.begin(), t.end(), at);
      }
    };
    put(glyphs[start].text);
    for (std::size_t i = start + 1; i < stop; ++i) {
      const char sep = separator(i);
      if (sep != '\0') *at++ = sep;
      put(glyphs[i].text);
    }
    return static_cast<std::size_t>(at - data);
  });
  return out;
}

std::string plain_text(const PageText& page) { return text_of(page, 0, page.size()); }

std::string column_text(const PageText& page, std::span<const std::size_t> indices) {
  const auto glyphs = page.glyphs();
  const auto lines = page.lines();

  std::vector<Piece> pieces;
  bool rotated = false;
  for (const std::size_t i : indices) {
    if (i >= glyphs.size()) continue;
    if (std::fabs(glyphs[i].dir.y) > 0.15F) rotated = true;
    if (i >= lines.size()) continue;
    if (pieces.empty() || pieces.back().line != lines[i]) {
      pieces.push_back(Piece{{i}, glyphs[i].rect, lines[i]});
    } else {
      pieces.back().indices.push_back(i);
      pieces.back().box = rect_union(pieces.back().box, glyphs[i].rect);
    }
  }

  std::string out;
  if (rotated) {
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      if (k > 0) out.push_back('\n');
      out += piece_text(page, pieces[k].indices);
    }
    return out;
  }

  std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
    return total_less(a.centre(), b.centre());
  });

  struct Row {
    float top;
    float bottom;
    std::vector<const Piece*> pieces;
  };
  std::vector<Row> rows;
  for (const Piece& p : pieces) {
    const float c = p.centre();
    if (!rows.empty() && rows.back().top <= c && c <= rows.back().bottom) {
      rows.back().pieces.push_back(&p);
    } else {
      rows.push_back(Row{p.box.y0, p.box.y1, {&p}});
    }
  }

  for (std::size_t r = 0; r < rows.size(); ++r) {
    auto& row = rows[r].pieces;
    const bool rtl = std::all_of(row.begin(), row.end(), [&](const Piece* p) {
      return std::any_of(p->indices.begin(), p->indices.end(),
                         [&](std::size_t i) { return has_rtl_char(glyphs[i].text); });
    });
    if (rtl) {
      std::stable_sort(row.begin(), row.end(), [](const Piece* a, const Piece* b) {
        return total_less(b->box.x0, a->box.x0);
      });
    } else {
      std::stable_sort(row.begin(), row.end(), [](const Piece* a, const Piece* b) {
        return total_less(a->box.x0, b->box.x0);
      });
    }
    if (r > 0) out.push_back('\n');
    for (std::size_t k = 0; k < row.size(); ++k) {
      if (k > 0) out.push_back('\t');
      out += piece_text(page, row[k]->indices);
    }
  }
  return out;
}

std::vector<Rect> glyph_rects(const PageText& page, std::span<const std::size_t> indices) {
  const std::size_t n = std::min(page.glyphs().size(), page.lines().size());
  RectRuns runs;
  for (const std::size_t i : indices) {
    if (i >= n) break;
    runs.add(page, i);
  }
  return runs.take();
}

std::vector<Rect> line_rects(const PageText& page, std::size_t start, std::size_t end) {
  const std::size_t stop = std::min({end, page.glyphs().size(), page.lines().size()});
  RectRuns runs;
  for (std::size_t i = start; i < stop; ++i) runs.add(page, i);
  return runs.take();
}

std::vector<std::size_t> glyphs_in(const PageText& page, Rect area) {
  // Where one coordinate of a pair is missing the other stands for both, so a rectangle with
  // one bad corner still selects along a line instead of nothing.
  const auto ordered = [](float a, float b) {
    if (std::isnan(a)) a = b;
    if (std::isnan(b)) b = a;
    return std::pair{std::min(a, b), std::max(a, b)};
  };
  const auto [left, right] = ordered(area.x0, area.x1);
  const auto [top, bottom] = ordered(area.y0, area.y1);

  std::vector<std::size_t> out;
  const auto glyphs = page.glyphs();
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const Rect& r = glyphs[i].rect;
    const float cx = (r.x0 + r.x1) / 2.0F;
    const float cy = (r.y0 + r.y1) / 2.0F;
    if (left <= cx && cx <= right && top <= cy && cy <= bottom) out.push_back(i);
  }
  return out;
}

std::optional<std::size_t> nearest(const PageText& page, float x, float y) {
  const auto glyphs = page.glyphs();
  std::optional<std::size_t> best;
  float best_score = 0.0F;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const Rect& r = glyphs[i].rect;
    float dx = 0.0F;
    if (x < r.x0) {
      dx = r.x0 - x;
    } else if (x > r.x1) {
      dx = x - r.x1;
    }
    float dy = 0.0F;
    if (y < r.y0) {
      dy = r.y0 - y;
    } else if (y > r.y1) {
      dy = y - r.y1;
    }
    // A vertical miss costs three times a horizontal one: the point is more likely meant for
    // a neighbour on its own line than for the line above or below.
    const float score = dx + 3.0F * dy;
    if (!best || total_less(score, best_score)) {
      best = i;
      best_score = score;
    }
  }
  return best;
}

std::optional<std::pair<std::size_t, std::size_t>> word_at(const PageText& page,
                                                           std::size_t index) {
  const auto glyphs = page.glyphs();
  const auto lines = page.lines();
  const auto spaces = page.space_before();
  const std::size_t n = std::min({glyphs.size(), lines.size(), spaces.size()});
  if (index >= n) return std::nullopt;

  std::size_t first = index;
  while (first > 0 && spaces[first] == 0 && lines[first - 1] == lines[first] &&
         !is_blank(glyphs[first - 1].text)) {
    --first;
  }
  std::size_t last = index;
  while (last + 1 < n && spaces[last + 1] == 0 && lines[last + 1] == lines[last] &&
         !is_blank(glyphs[last + 1].text)) {
    ++last;
  }
  return std::pair{first, last};
}

}  // namespace folium_render::text
