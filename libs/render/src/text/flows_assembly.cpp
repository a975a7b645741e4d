// Assembling a page's reading order from its flows: main flows line by line, each rotated flow
// emitted before the first line whose glyphs rank after it, so a vertical label lands between
// the lines it sits beside.

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "folium/render/text/flows.hpp"

namespace folium_render::text {

namespace {

constexpr std::uint32_t last_line = std::numeric_limits<std::uint32_t>::max();

class Emitter {
 public:
  explicit Emitter(std::vector<CapturedGlyph>& glyphs) : glyphs_(glyphs), taken_(glyphs.size(), 0) {
    page_.reserve(glyphs.size());
  }

  void emit(std::span<const std::uint64_t> indices, std::span<const std::uint32_t> rel,
            std::span<const std::uint8_t> bytes, bool one_line) {
    std::uint32_t base = 0;
    if (!page_.empty()) {
      const std::uint32_t last = page_.lines().back();
      base = last == last_line ? last : last + 1;
    }
    const std::size_t n = std::min({indices.size(), rel.size(), bytes.size()});
    for (std::size_t k = 0; k < n; ++k) {
      const std::uint64_t i = indices[k];
      if (i >= glyphs_.size() || taken_[i] != 0) continue;
      taken_[i] = 1;
      // The capture device never hands over a box that is not finite; a glyph with one
      // would break every query's geometry, so it is left out here as well.
      const Rect& r = glyphs_[i].glyph.rect;
      if (!std::isfinite(r.x0) || !std::isfinite(r.y0) || !std::isfinite(r.x1) ||
          !std::isfinite(r.y1)) {
        continue;
      }
      const std::uint32_t offset = one_line ? 0 : rel[k];
      const std::uint64_t line = static_cast<std::uint64_t>(base) + offset;
      page_.push(std::move(glyphs_[i].glyph),
                 line > last_line ? last_line : static_cast<std::uint32_t>(line), bytes[k] != 0);
    }
  }

  PageText take() { return std::move(page_); }

 private:
  // Each glyph is moved out at most once; `taken_` marks the ones already emitted.
  std::vector<CapturedGlyph>& glyphs_;
  std::vector<std::uint8_t> taken_;
  PageText page_;
};

std::uint64_t smallest_rank(std::span<const std::uint64_t> indices,
                            const std::vector<std::uint64_t>& ranks) noexcept {
  std::uint64_t key = unranked;
  for (const std::uint64_t i : indices) {
    if (i < ranks.size()) key = std::min(key, ranks[i]);
  }
  return key;
}

}  // namespace

PageText build_page_text(std::vector<CapturedGlyph> glyphs, float width, float height) {
  const Flows flows = build_flows(glyphs, width, height);
  Emitter out(glyphs);

  // Keys of the rotated flows, worked out once: a flow may wait through many lines.
  std::vector<std::uint64_t> rotated_keys;
  rotated_keys.reserve(flows.rotated.size());
  for (const Flow& f : flows.rotated) rotated_keys.push_back(smallest_rank(f.order, flows.ranks));
  std::size_t next_rotated = 0;
  const auto emit_flow = [&](const Flow& f) { out.emit(f.order, f.line_ids, f.breaks, false); };
  for (const Flow& f : flows.main) {
    const std::size_t n = std::min({f.order.size(), f.line_ids.size(), f.breaks.size()});
    for (std::size_t lo = 0; lo < n;) {
      std::size_t hi = lo + 1;
      while (hi < n && f.line_ids[hi] == f.line_ids[lo]) ++hi;
      const std::span<const std::uint64_t> line(f.order.data() + lo, hi - lo);
      // Without rotated flows waiting there is nothing to place before the line.
      if (next_rotated < flows.rotated.size()) {
        const std::uint64_t key = smallest_rank(line, flows.ranks);
        while (next_rotated < flows.rotated.size() && rotated_keys[next_rotated] < key) {
          emit_flow(flows.rotated[next_rotated++]);
        }
      }
      out.emit(line, std::span<const std::uint32_t>(f.line_ids.data() + lo, hi - lo),
               std::span<const std::uint8_t>(f.breaks.data() + lo, hi - lo), true);
      lo = hi;
    }
  }
  while (next_rotated < flows.rotated.size()) emit_flow(flows.rotated[next_rotated++]);
  return out.take();
}

}  // namespace folium_render::text
