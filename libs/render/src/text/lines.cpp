// Line assembly: one run becomes one line. Glyphs are sorted left to right, zero-width glyphs
// (combining marks, invisible characters) slotted in by position, word spaces decided from the
// gaps, and right-to-left stretches turned into logical order.

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

#include "folium/cos/utf8.hpp"
#include "text/layout_parts.hpp"
#include "text/utf8_chars.hpp"

namespace folium_render::text::layout {

namespace {

bool in(char32_t c, char32_t lo, char32_t hi) noexcept { return c >= lo && c <= hi; }

bool is_cjk(char32_t c) noexcept {
  return in(c, 0x1100, 0x11FF) || in(c, 0x2E80, 0x9FFF) || in(c, 0xAC00, 0xD7AF) ||
         in(c, 0xF900, 0xFAFF) || in(c, 0xFF00, 0xFFEF) || in(c, 0x20000, 0x3134F);
}

bool is_complex(char32_t c) noexcept {
  return in(c, 0x0300, 0x036F) || in(c, 0x0900, 0x0DFF) || in(c, 0x0E00, 0x0EFF) ||
         in(c, 0x1000, 0x109F) || in(c, 0x1780, 0x17FF);
}

bool is_rtl(char32_t c) noexcept {
  return in(c, 0x0590, 0x08FF) || in(c, 0xFB1D, 0xFDFF) || in(c, 0xFE70, 0xFEFF) ||
         in(c, 0x10800, 0x10FFF) || in(c, 0x1E800, 0x1EFFF);
}

bool by_x0_then_position(const KeptGlyphs& kept, std::uint64_t a, std::uint64_t b) noexcept {
  const auto ka = total_order_key(kept.rect(a).x0);
  const auto kb = total_order_key(kept.rect(b).x0);
  return ka != kb ? ka < kb : a < b;
}

bool visible_range(const KeptGlyphs& kept, Range r) noexcept {
  for (std::uint64_t k = r.first; k < r.second; ++k) {
    const Rect& g = kept.rect(k);
    const float w = g.x1 - g.x0;
    if (std::isnan(w) || w > 0.05F * glyph_height(g)) return true;
  }
  return false;
}

// One visible range: left to right, ties in drawing order.
void sort_visible(const KeptGlyphs& kept, Scratch& s) {
  if (s.visible.size() == 1) {
    const Range r = s.visible[0];
    const std::size_t at = s.line.size();
    s.line.resize(at + (r.second > r.first ? r.second - r.first : 0));
    std::iota(s.line.begin() + static_cast<std::ptrdiff_t>(at), s.line.end(), r.first);
    // Glyphs are mostly drawn left to right already; the order is strict (ties go by
    // position), so a list that is already in it needs no sorting.
    const auto less = [&](std::uint64_t a, std::uint64_t b) {
      return by_x0_then_position(kept, a, b);
    };
    if (!std::is_sorted(s.line.begin(), s.line.end(), less)) {
      std::sort(s.line.begin(), s.line.end(), less);
    }
  }
}

void merge_thin(const KeptGlyphs& kept, Scratch& s) {
  if (s.thin.empty()) return;
  std::stable_sort(s.thin.begin(), s.thin.end(), [&](std::uint64_t a, std::uint64_t b) {
    return total_order_key(kept.rect(a).x0) < total_order_key(kept.rect(b).x0);
  });
  s.merged.clear();
  std::size_t next = 0;
  for (const std::uint64_t t : s.thin) {
    const float x = kept.rect(t).x0;
    while (next < s.line.size() && x >= kept.rect(s.line[next]).x0) {
      s.merged.push_back(s.line[next++]);
    }
    s.merged.push_back(t);
  }
  s.merged.insert(s.merged.end(), s.line.begin() + static_cast<std::ptrdiff_t>(next), s.line.end());
  s.line.swap(s.merged);
}

void word_spaces(const KeptGlyphs& kept, float height, Scratch& s) {
  const std::size_t n = s.line.size();
  s.marks.assign(n, 0);
  if (n < 2) return;
  // The gap a third of the way up is a letter gap in ordinary text, so only gaps clearly
  // wider than it are word spaces. A line of two glyphs has no letter gap to learn from (its
  // only gap would be its own base and could never be a space, turning "5 7" into "57"), so
  // its gap is measured against zero.
  float base = 0.0F;
  if (n > 2) {
    // Selected by their keys, which order as the gaps do, so that no comparison converts a
    // gap again; the key of the chosen one turns back into its gap (the map is its own
    // inverse).
    s.gaps.clear();
    for (std::size_t i = 0; i + 1 < n; ++i) {
      s.gaps.push_back(total_order_key(kept.rect(s.line[i + 1]).x0 - kept.rect(s.line[i]).x1));
    }
    const std::size_t at = (n - 1) / 3;
    std::nth_element(s.gaps.begin(), s.gaps.begin() + static_cast<std::ptrdiff_t>(at),
                     s.gaps.end());
    const float g = std::bit_cast<float>(total_order_key(std::bit_cast<float>(s.gaps[at])));
    base = g > 0.0F ? g : 0.0F;
  }
  const float threshold = base + 0.15F * height;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const std::uint64_t p = s.line[i];
    const std::uint64_t q = s.line[i + 1];
    const std::uint8_t cp = kept.classes[p];
    const std::uint8_t cq = kept.classes[q];
    const float gap = kept.rect(q).x0 - kept.rect(p).x1;
    const bool cjk = (cp & class_cjk) != 0 && (cq & class_cjk) != 0 && 0.5F * height > gap;
    const bool complex = ((cp | cq) & class_complex) != 0 && 0.6F * height > gap;
    const bool narrow = !(gap > threshold);
    const bool forced = std::binary_search(s.forced.begin(), s.forced.end(), q);
    const bool blank = ((cp | cq) & class_blank) != 0;
    s.marks[i + 1] = (!cjk && !complex && !(narrow && !forced) && !blank) ? 1 : 0;
  }
}

bool has_rtl(const KeptGlyphs& kept, std::uint64_t k) noexcept {
  return (kept.classes[k] & class_rtl) != 0;
}

void reverse_rtl(const KeptGlyphs& kept, Scratch& s) {
  const std::size_t n = s.line.size();
  std::uint8_t classes = 0;
  for (const std::uint64_t k : s.line) classes |= kept.classes[k];
  if ((classes & class_rtl) == 0) return;
  std::size_t k = 0;
  while (k < n) {
    if (!has_rtl(kept, s.line[k])) {
      ++k;
      continue;
    }
    const std::size_t start = k;
    std::size_t end = k + 1;
    for (;;) {
      if (end < n && has_rtl(kept, s.line[end])) {
        ++end;
      } else if (end + 1 < n && (kept.classes[s.line[end]] & class_blank) != 0 &&
                 has_rtl(kept, s.line[end + 1])) {
        end += 2;
      } else {
        break;
      }
    }
    std::reverse(s.line.begin() + static_cast<std::ptrdiff_t>(start),
                 s.line.begin() + static_cast<std::ptrdiff_t>(end));
    std::reverse(s.marks.begin() + static_cast<std::ptrdiff_t>(start + 1),
                 s.marks.begin() + static_cast<std::ptrdiff_t>(end));
    k = end;
  }
}

}  // namespace

std::uint8_t classify(std::string_view text) noexcept {
  // Plain ASCII, the common case, is in none of the script classes; it is blank when every
  // byte is white space (tab to carriage return, or space).
  bool ascii = true;
  bool ascii_blank = true;
  for (const char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    ascii = ascii && b < 0x80;
    ascii_blank = ascii_blank && (b == 0x20 || (b >= 0x09 && b <= 0x0D));
  }
  if (ascii) return ascii_blank ? class_blank : 0;
  std::uint8_t c = 0;
  bool blank = true;
  detail::for_each_char(text, [&](char32_t cp) {
    if (is_cjk(cp)) c |= class_cjk;
    if (is_complex(cp)) c |= class_complex;
    if (is_rtl(cp)) c |= class_rtl;
    if (!folium_cos::utf8::is_white_space(cp)) blank = false;
  });
  if (blank) c |= class_blank;
  return c;
}

void place_glyphs(const Seg& run, const KeptGlyphs& kept, Scratch& s) {
  s.visible.clear();
  s.thin.clear();
  const auto take_range = [&](Range r) {
    if (visible_range(kept, r)) {
      s.visible.push_back(r);
    } else {
      for (std::uint64_t k = r.first; k < r.second; ++k) s.thin.push_back(k);
    }
  };
  take_range({run.start, run.end});
  if (run.extra) {
    for (const Range& r : run.extra->ranges) take_range(r);
  }

  s.line.clear();
  s.forced.clear();
  if (s.visible.size() >= 2) {
    collide(kept, run.height, s);
  } else {
    sort_visible(kept, s);
  }
  merge_thin(kept, s);
  word_spaces(kept, run.height, s);
  reverse_rtl(kept, s);
}

}  // namespace folium_render::text::layout
