// ActualText: folding a span's glyphs into one replacement glyph, and finding the copies of
// replaced spans that a page draws again outside the span (common with text drawn once for
// fill and once for a shadow, or repeated in a form field's appearance).

#include "float_order.hpp"
#include "folium/render/text/actual_text.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>

namespace folium_render::text {

namespace {

// Every page gets this many search steps in all, so that a page with thousands of identical
// glyphs and spans stays fast; what is found before the budget runs out is still applied.
constexpr std::uint64_t search_budget = 0x400000;
// Limits the cells one record may look through; a record whose tolerance window spans more is
// skipped without using any budget.
constexpr std::uint64_t max_cells = 4096;

using detail::nan_max;
using detail::nan_min;

// The floor of 0.1 keeps the tolerances derived from this above zero for flat, inverted or NaN
// boxes, since a NaN difference fails the comparison too.
float piece_height(const Rect& r) noexcept {
  const float d = r.y1 - r.y0;
  return d > 0.1F ? d : 0.1F;
}

// Cells are 8 units wide. Floor, unlike truncation, keeps cells equal in width across zero: 7
// falls in cell 0 and -1 in cell -1. NaN goes to cell 0, and values beyond the integer range
// saturate because casting them would be undefined.
std::int64_t cell_of(float v) noexcept {
  const float f = std::floor(v * 0.125F);
  if (std::isnan(f)) return 0;
  if (f >= 9.2233720368547758e18F) return std::numeric_limits<std::int64_t>::max();
  if (f <= -9.2233720368547758e18F) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(f);
}

// Works in unsigned arithmetic, so negative or saturated cell numbers wrap instead of overflowing.
struct CellHash {
  std::size_t operator()(const std::pair<std::int64_t, std::int64_t>& c) const noexcept {
    std::uint64_t h = static_cast<std::uint64_t>(c.first) * 0x9E3779B97F4A7C15ULL;
    h ^= static_cast<std::uint64_t>(c.second) + 0x7F4A7C159E3779B9ULL + (h << 6U) + (h >> 2U);
    return static_cast<std::size_t>(h);
  }
};

// The half-open glyph range [start, end) that repeats the pieces of replaced[record].
struct Match {
  std::size_t start;
  std::size_t end;
  std::size_t record;
};

// Tests whether the glyphs from s onwards repeat the record's pieces consecutively and in the same
// order. A single glyph already claimed, or one that is a replacement itself, rules out the whole
// window.
bool is_copy(const std::vector<CapturedGlyph>& glyphs, const std::vector<std::uint8_t>& excluded,
             std::size_t s, const Replaced& rec) {
  const std::size_t k = rec.pieces.size();
  if (s + k > glyphs.size()) return false;
  for (std::size_t j = 0; j < k; ++j) {
    if (excluded[s + j] != 0) return false;
  }
  for (std::size_t j = 0; j < k; ++j) {
    const ReplacedPiece& p = rec.pieces[j];
    const TextGlyph& g = glyphs[s + j].glyph;
    const float tol = 0.2F * piece_height(p.rect);
    // The comparisons are negated so that a NaN coordinate counts as a mismatch.
    if (g.text != p.text || !(std::fabs(g.rect.x0 - p.rect.x0) < tol) ||
        !(std::fabs(g.rect.y0 - p.rect.y0) < tol)) {
      return false;
    }
  }
  return true;
}

// Glyphs are indexed by the cell of their top-left box values, so each record tests only starts
// near its first piece. Earlier records claim glyphs first, and the matches returned never
// overlap.
std::vector<Match> find_copies(const std::vector<CapturedGlyph>& glyphs,
                               std::span<const Replaced> replaced) {
  std::vector<std::uint8_t> excluded(glyphs.size(), 0);
  for (const Replaced& r : replaced) {
    // Without this flag, a span whose replacement reads the same as its only piece could match its
    // own replacement glyph.
    if (r.merged && *r.merged < glyphs.size()) excluded[*r.merged] = 1;
  }
  std::unordered_map<std::pair<std::int64_t, std::int64_t>, std::vector<std::size_t>, CellHash>
      grid;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    if (excluded[i] != 0) continue;
    const Rect& r = glyphs[i].glyph.rect;
    grid[{cell_of(r.x0), cell_of(r.y0)}].push_back(i);
  }

  std::vector<Match> matches;
  std::uint64_t budget = search_budget;
  for (std::size_t rec = 0; rec < replaced.size(); ++rec) {
    const Replaced& record = replaced[rec];
    if (record.pieces.empty()) continue;
    const std::uint64_t k = record.pieces.size();
    const Rect& r = record.pieces.front().rect;
    const float tol = 0.2F * piece_height(r);
    // The window can straddle a cell border. With height 12 the tolerance is 2.4, so x0 = 7 covers
    // 4.6 to 9.4 and needs cells 0 and 1.
    const std::int64_t x_lo = cell_of(r.x0 - tol);
    const std::int64_t x_hi = cell_of(r.x0 + tol);
    const std::int64_t y_lo = cell_of(r.y0 - tol);
    const std::int64_t y_hi = cell_of(r.y0 + tol);
    // Saturated cells can lie almost 2^64 apart, so the difference is taken in 128 bits.
    const auto xs = static_cast<unsigned __int128>(x_hi - static_cast<__int128>(x_lo) + 1);
    const auto ys = static_cast<unsigned __int128>(y_hi - static_cast<__int128>(y_lo) + 1);
    if (xs * ys > max_cells) continue;
    for (std::int64_t x = x_lo; x <= x_hi; ++x) {
      for (std::int64_t y = y_lo; y <= y_hi; ++y) {
        if (budget == 0) return matches;
        --budget;
        const auto it = grid.find({x, y});
        if (it != grid.end()) {
          for (const std::size_t s : it->second) {
            // A candidate costs up to k flag checks and k comparisons, plus one. For k = 3 that is
            // 7 steps, and stopping when 6 >= budget keeps the unsigned subtraction from wrapping.
            if (2 * k >= budget) return matches;
            budget -= 2 * k + 1;
            if (!is_copy(glyphs, excluded, s, record)) continue;
            // Claimed glyphs stay in the grid, so this flag is what stops later candidates from
            // overlapping them.
            std::fill(excluded.begin() + static_cast<std::ptrdiff_t>(s),
                      excluded.begin() + static_cast<std::ptrdiff_t>(s + k), 1);
            matches.push_back(Match{s, s + k, rec});
          }
        }
        // Incrementing past the largest value would overflow, and the loop condition alone could
        // never end there.
        if (y == std::numeric_limits<std::int64_t>::max()) break;
      }
      if (x == std::numeric_limits<std::int64_t>::max()) break;
    }
  }
  return matches;
}

}  // namespace

// Measures all corners along and across the first glyph's direction and builds one box from the
// extremes. Gives nothing for an empty span, mixed directions, non-finite extents or too great a
// spread; callers then keep the original glyphs.
std::optional<CapturedGlyph> merge(std::span<const CapturedGlyph> glyphs, std::string text) {
  if (glyphs.empty()) return std::nullopt;
  const CapturedGlyph& first = glyphs.front();
  const Vector2d d = first.direction;
  const Vector2d n{-d.y, d.x};
  const auto along = [&](Point p) { return d.x * p.x + d.y * p.y; };
  const auto across = [&](Point p) { return d.x * p.y - d.y * p.x; };

  double lo = std::numeric_limits<double>::quiet_NaN();
  double hi = lo;
  double m = lo;
  double big_m = lo;
  for (const CapturedGlyph& g : glyphs) {
    const Vector2d e = g.direction;
    if (!detail::same_direction(d, e)) {
      return std::nullopt;
    }
    for (const Point& p : g.glyph.quad) {
      lo = nan_min(lo, along(p));
      hi = nan_max(hi, along(p));
      m = nan_min(m, across(p));
      big_m = nan_max(big_m, across(p));
    }
  }
  // Signed height of the first glyph; its sign tells which side corner 0 lies on. With direction
  // (1, 0), corner 0 at y = 20 and corner 3 at y = 10, t is 10, so a total spread of up to 20 is
  // accepted and the head is the larger extreme.
  const double t = across(first.glyph.quad[0]) - across(first.glyph.quad[3]);
  if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(m) || !std::isfinite(big_m)) {
    return std::nullopt;
  }
  // Glyphs spread over more than two lines are not one piece of text.
  if (!(2.0 * std::fabs(t) >= big_m - m)) return std::nullopt;

  const double head = t >= 0.0 ? big_m : m;
  const double foot = t >= 0.0 ? m : big_m;
  // Turns along and across values back into page coordinates, which relies on the direction having
  // unit length.
  const auto corner = [&](double a, double c) {
    return Point{static_cast<float>(a * d.x + c * n.x), static_cast<float>(a * d.y + c * n.y)};
  };
  CapturedGlyph out;
  out.quarter = first.quarter;
  out.direction = first.direction;
  out.glyph.dir = first.glyph.dir;
  out.glyph.text = std::move(text);
  out.glyph.quad = {corner(lo, head), corner(hi, head), corner(hi, foot), corner(lo, foot)};
  out.glyph.rect = bounds_of(out.glyph.quad);
  return out;
}

// Replaces each copy in its place in the sequence. With six glyphs and a match [2, 4), the result
// is glyphs 0 and 1, the merged glyph, then 4 and 5.
std::vector<CapturedGlyph> finish(std::vector<CapturedGlyph> glyphs,
                                  std::span<const Replaced> replaced) {
  if (replaced.empty()) return glyphs;
  std::vector<Match> matches = find_copies(glyphs, replaced);
  if (matches.empty()) return glyphs;
  // Matches arrive in record order, but the single forward walk below needs them by position.
  std::stable_sort(matches.begin(), matches.end(),
                   [](const Match& a, const Match& b) { return a.start < b.start; });

  std::vector<CapturedGlyph> out;
  out.reserve(glyphs.size());
  std::size_t next = 0;
  for (const Match& mt : matches) {
    for (; next < mt.start; ++next) out.push_back(std::move(glyphs[next]));
    const std::string& text = replaced[mt.record].text;
    const std::span<const CapturedGlyph> copy(glyphs.data() + mt.start, mt.end - mt.start);
    // A replacement with no visible character removes the copy altogether.
    if (has_visible_char(text)) {
      if (auto merged = merge(copy, text)) {
        out.push_back(std::move(*merged));
      } else {
        // The merge only read these glyphs, so they can still be moved out unchanged.
        for (std::size_t i = mt.start; i < mt.end; ++i) out.push_back(std::move(glyphs[i]));
      }
    }
    next = mt.end;
  }
  for (; next < glyphs.size(); ++next) out.push_back(std::move(glyphs[next]));
  return out;
}

}  // namespace folium_render::text
