// Ordering a line made of several pieces. Pieces that do not overlap interleave glyph by glyph;
// pieces drawn over one another (a form value over its label, a line drawn twice in parts)
// would mix their texts that way, so overlapping pieces are grouped and each stays together.

#include <algorithm>
#include <cmath>
#include <limits>

#include "text/layout_parts.hpp"

namespace folium_render::text::layout {

namespace {

std::uint64_t find(std::vector<std::uint64_t>& parent, std::uint64_t x) noexcept {
  while (parent[x] != x) {
    parent[x] = parent[parent[x]];
    x = parent[x];
  }
  return x;
}

bool by_x0(const KeptGlyphs& kept, std::uint64_t a, std::uint64_t b) noexcept {
  const auto ka = total_order_key(kept.rect(a).x0);
  const auto kb = total_order_key(kept.rect(b).x0);
  return ka != kb ? ka < kb : a < b;
}

// Unions overlapping ranges. Dense overlapping glyphs could make this quadratic, so the
// comparisons are bounded; past the bound every range is put in one group, which keeps each
// range contiguous instead of risking a mixed line.
bool sweep(const KeptGlyphs& kept, Scratch& s) {
  const std::size_t n = s.pairs.size();
  std::uint64_t budget = 16 * static_cast<std::uint64_t>(n);
  bool collided = false;
  for (std::size_t i = 0; i < n; ++i) {
    const Rect& u = kept.rect(s.pairs[i].first);
    const float hu = glyph_height(u);
    for (std::size_t j = i + 1; j < n; ++j) {
      const Rect& v = kept.rect(s.pairs[j].first);
      if (v.x0 >= u.x1) break;
      if (budget == 0) {
        std::fill(s.parent.begin(), s.parent.end(), 0);
        return true;
      }
      --budget;
      const std::uint64_t a = find(s.parent, s.pairs[i].second);
      const std::uint64_t b = find(s.parent, s.pairs[j].second);
      if (a != b && nan_min(u.x1, v.x1) - v.x0 > 0.25F * std::min(hu, glyph_height(v))) {
        s.parent[a] = b;
        collided = true;
      }
    }
  }
  return collided;
}

}  // namespace

void collide(const KeptGlyphs& kept, float height, Scratch& s) {
  const std::size_t ranges = s.visible.size();
  s.pairs.clear();
  for (std::size_t r = 0; r < ranges; ++r) {
    for (std::uint64_t p = s.visible[r].first; p < s.visible[r].second; ++p) {
      s.pairs.emplace_back(p, r);
    }
  }
  std::sort(s.pairs.begin(), s.pairs.end(),
            [&](const auto& a, const auto& b) { return by_x0(kept, a.first, b.first); });

  s.parent.resize(ranges);
  for (std::size_t r = 0; r < ranges; ++r) s.parent[r] = r;
  s.line.clear();
  s.forced.clear();
  if (!sweep(kept, s)) {
    for (const auto& pr : s.pairs) s.line.push_back(pr.first);
    return;
  }

  s.head.assign(ranges, none);
  s.link.assign(ranges, none);
  for (std::uint64_t k = 0; k < ranges; ++k) {
    const std::uint64_t root = find(s.parent, k);
    s.link[k] = s.head[root];
    s.head[root] = k;
  }

  s.group_out.clear();
  s.units.clear();
  for (std::uint64_t r = 0; r < ranges; ++r) {
    if (find(s.parent, r) != r) continue;
    const std::uint64_t first_member = s.head[r];
    if (s.link[first_member] == none) {
      for (std::uint64_t p = s.visible[r].first; p < s.visible[r].second; ++p) {
        const std::uint64_t at = s.group_out.size();
        s.group_out.push_back(p);
        s.units.push_back(Unit{at, at + 1, p, kept.rect(p).x0});
      }
      continue;
    }
    s.range_positions.clear();
    s.rows.clear();
    for (std::uint64_t m = first_member; m != none; m = s.link[m]) {
      Row row;
      row.lo = s.range_positions.size();
      row.first = s.visible[m].first;
      row.x0 = std::numeric_limits<float>::infinity();
      row.x1 = -std::numeric_limits<float>::infinity();
      for (std::uint64_t p = s.visible[m].first; p < s.visible[m].second; ++p) {
        s.range_positions.push_back(p);
        row.x0 = nan_min(row.x0, kept.rect(p).x0);
        row.x1 = nan_max(row.x1, kept.rect(p).x1);
      }
      row.hi = s.range_positions.size();
      const auto lo = s.range_positions.begin() + static_cast<std::ptrdiff_t>(row.lo);
      const auto hi = s.range_positions.begin() + static_cast<std::ptrdiff_t>(row.hi);
      std::sort(lo, hi, [&](std::uint64_t a, std::uint64_t b) { return by_x0(kept, a, b); });
      row.lead = s.range_positions[row.lo];
      s.rows.push_back(row);
    }
    std::sort(s.rows.begin(), s.rows.end(), [](const Row& a, const Row& b) {
      const auto ka = total_order_key(a.x0);
      const auto kb = total_order_key(b.x0);
      return ka != kb ? ka < kb : a.first < b.first;
    });
    Unit unit;
    unit.lo = s.group_out.size();
    unit.key = none;
    unit.x = std::numeric_limits<float>::infinity();
    float reach = -std::numeric_limits<float>::infinity();
    for (const Row& row : s.rows) {
      // A piece that starts well inside the stretch already covered is separate text;
      // without a space it would run into the text before it.
      if (reach - 0.5F * height > row.x0) s.forced.push_back(row.lead);
      s.group_out.insert(s.group_out.end(),
                         s.range_positions.begin() + static_cast<std::ptrdiff_t>(row.lo),
                         s.range_positions.begin() + static_cast<std::ptrdiff_t>(row.hi));
      reach = nan_max(reach, row.x1);
      unit.key = std::min(unit.key, row.first);
      unit.x = nan_min(unit.x, row.x0);
    }
    unit.hi = s.group_out.size();
    s.units.push_back(unit);
  }

  std::sort(s.units.begin(), s.units.end(), [](const Unit& a, const Unit& b) {
    const auto ka = total_order_key(a.x);
    const auto kb = total_order_key(b.x);
    return ka != kb ? ka < kb : a.key < b.key;
  });
  for (const Unit& u : s.units) {
    s.line.insert(s.line.end(), s.group_out.begin() + static_cast<std::ptrdiff_t>(u.lo),
                  s.group_out.begin() + static_cast<std::ptrdiff_t>(u.hi));
  }
  std::sort(s.forced.begin(), s.forced.end());
}

}  // namespace folium_render::text::layout
