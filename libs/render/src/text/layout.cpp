// Reading order of one flow: overprint removal, runs and repeated runs, then the stages that
// live in their own files (run merging, blocks, line assembly and colliding ranges).

#include "folium/render/text/layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <utility>

#include "text/layout_parts.hpp"

namespace folium_render::text {

namespace {

using layout::glyph_height;
using layout::KeptGlyphs;
using layout::nan_max;
using layout::nan_min;
using layout::rect_union;
using layout::Seg;
using layout::total_order_key;

// Byte equality of two glyph texts; almost all are one character, so the first byte decides
// most comparisons without a call.
bool same_text(std::string_view a, std::string_view b) noexcept {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  if (n == 0) return true;
  if (a[0] != b[0]) return false;
  return n == 1 || std::memcmp(a.data() + 1, b.data() + 1, n - 1) == 0;
}

// How near a second drawing of a glyph must start to be a copy of it: a fifth of its height,
// and less than half its width, so that the second of two narrow letters in a row ("ll" in
// Helvetica, whose "l" is less wide than a fifth of its box is high) stays a letter.
float copy_distance(const Rect& g) noexcept {
  const float t = 0.2F * glyph_height(g);
  const float w = g.x1 - g.x0;
  return w > 0 ? std::min(t, 0.5F * w) : t;
}

// Overprint removal: fake bold and shadow effects draw the same glyph again a hair away. Only
// the four glyphs before are looked at, which keeps this linear. True when every position is
// kept (nearly always), with `out` left empty so that the caller reads its own lists in place;
// otherwise `out` gets the kept positions in order.
bool kept_positions(std::span<const Rect> rects, std::span<const std::string_view> texts,
                    std::vector<std::uint64_t>& out) {
  const std::size_t n = rects.size();
  std::vector<std::uint8_t> kept(n, 1);
  bool all = true;
  for (std::size_t i = 1; i < n; ++i) {
    const Rect& g = rects[i];
    const float t = copy_distance(g);
    const std::size_t lowest = i >= 4 ? i - 4 : 0;
    for (std::size_t j = i; j-- > lowest;) {
      // The place first: it rules out nearly every pair, and each test is free of effects,
      // so their order does not change which glyphs are kept.
      const Rect& r = rects[j];
      if (t > std::fabs(r.x0 - g.x0) && t > std::fabs(r.y0 - g.y0) && kept[j] != 0 &&
          same_text(texts[j], texts[i])) {
        kept[i] = 0;
        all = false;
        break;
      }
    }
  }
  if (all) return true;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (kept[i] != 0) out.push_back(i);
  }
  return false;
}

bool near_copy(const KeptGlyphs& kept, std::uint64_t a, std::uint64_t b) {
  const Rect& ga = kept.rect(a);
  const Rect& gb = kept.rect(b);
  const float t = copy_distance(gb);
  return t > std::fabs(ga.x0 - gb.x0) && t > std::fabs(ga.y0 - gb.y0) &&
         same_text(kept.texts[a], kept.texts[b]);
}

// A raised or lowered smaller glyph right beside a glyph of its line, or the way back: a
// footnote mark after its word ("requerida6."), an exponent, a chemical index. Its centre
// may lie further from the line's than half its height, but it stands within the line's
// rows, so it continues the line (pdftotext and mutool keep such words whole) instead of
// reading as a line of its own that splits the word around it.
bool script_beside(const Rect& p, const Rect& c) noexcept {
  const float hp = glyph_height(p);
  const float hc = glyph_height(c);
  const float small = std::min(hp, hc);
  if (!(small < 0.8F * std::max(hp, hc))) return false;
  if (!(small > c.x0 - p.x1)) return false;
  const float shared = std::min(p.y1, c.y1) - std::max(p.y0, c.y0);
  return shared > 0.5F * small;
}

// Runs: consecutive glyphs that continue one another on a line. A run that starts drawing its
// own first three glyphs again at the same place (a word drawn twice) is cut there, so that the
// repeated-run removal can drop the second drawing.
std::vector<Seg> build_runs(const KeptGlyphs& kept) {
  std::vector<Seg> runs;
  const std::uint64_t count = kept.rects.size();
  runs.reserve(count);
  float anchor = 0.0F;
  float reach = 0.0F;
  float previous_height = 0.0F;
  for (std::uint64_t w = 0; w < count; ++w) {
    const Rect& c = kept.rect(w);
    const float m = glyph_height(c);
    bool joins = false;
    if (!runs.empty()) {
      const Seg& run = runs.back();
      // Every glyph ends the last run, joined or new, so the previous glyph ends it here and
      // its height was worked out on the step before.
      const Rect& p = kept.rect(run.end - 1);
      const float d = std::min(previous_height, m);
      joins = 3.0F * d > c.x0 - p.x1 &&
              (0.5F * d > std::fabs((c.y0 + c.y1) / 2.0F - (p.y0 + p.y1) / 2.0F) ||
               script_beside(p, c)) &&
              c.x0 > p.x0 - 2.0F * d;
      if (joins) {
        const std::uint64_t s = run.start;
        const Rect& f0 = kept.rect(s);
        const bool repeated = same_text(kept.texts[s], kept.texts[w]) &&
                              0.2F * m > std::fabs(f0.x0 - c.x0) &&
                              0.2F * m > std::fabs(f0.y0 - c.y0) && std::isfinite(reach) &&
                              reach > glyph_height(f0) && w + 1 < count && s + 1 < count &&
                              near_copy(kept, s + 1, w + 1) && w + 2 < count && s + 2 < count &&
                              near_copy(kept, s + 2, w + 2);
        if (repeated) joins = false;
      }
    }
    if (joins) {
      Seg& run = runs.back();
      run.end = w + 1;
      run.rect = rect_union(run.rect, c);
      run.height = std::max(run.height, m);
      reach = nan_max(reach, std::fabs(c.x0 - anchor));
      reach = nan_max(reach, std::fabs(c.x1 - anchor));
    } else {
      Seg run;
      run.start = w;
      run.end = w + 1;
      run.rect = c;
      run.height = m;
      runs.push_back(std::move(run));
      anchor = c.x0;
      reach = 0.0F;
    }
    previous_height = m;
  }
  return runs;
}

std::int32_t grid_cell_of(float v) noexcept {
  const float f = std::floor(v);
  if (std::isnan(f)) return 0;
  if (f >= 2147483647.0F) return std::numeric_limits<std::int32_t>::max();
  if (f <= -2147483648.0F) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(f);
}

std::int32_t add_saturated(std::int32_t a, int d) noexcept {
  const std::int64_t s = static_cast<std::int64_t>(a) + d;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      s, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::uint64_t text_hash(const KeptGlyphs& kept, const Seg& run) noexcept {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  const auto eat = [&h](unsigned char b) {
    h ^= b;
    h *= 0x100000001b3ULL;
  };
  // A zero byte only multiplies by the prime, so a length below 256 (always, in practice)
  // is its low byte followed by seven zero bytes: one multiplication by the prime to the
  // eighth power (products modulo 2^64 may be taken in any grouping).
  constexpr std::uint64_t prime8 = [] {
    std::uint64_t p = 1;
    for (int i = 0; i < 8; ++i) p *= 0x100000001b3ULL;
    return p;
  }();
  for (std::uint64_t k = run.start; k < run.end; ++k) {
    const std::string_view t = kept.texts[k];
    std::uint64_t len = t.size();
    // One byte, nearly every glyph: its length and its byte, without the loop.
    if (len == 1) {
      h ^= 1U;
      h *= prime8;
      eat(static_cast<unsigned char>(t[0]));
      continue;
    }
    if (len < 256) {
      h ^= len;
      h *= prime8;
    } else {
      for (int i = 0; i < 8; ++i) {
        eat(static_cast<unsigned char>(len & 0xFFU));
        len >>= 8U;
      }
    }
    for (const char ch : t) eat(static_cast<unsigned char>(ch));
  }
  return h;
}

struct RunKey {
  std::uint64_t hash;
  std::int32_t cx;
  std::int32_t cy;
  friend bool operator==(const RunKey&, const RunKey&) = default;
};

struct RunKeyHash {
  std::size_t operator()(const RunKey& k) const noexcept {
    std::uint64_t h = k.hash;
    h ^= (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.cx)) << 32U) |
         static_cast<std::uint32_t>(k.cy);
    h *= 0x9E3779B97F4A7C15ULL;
    return static_cast<std::size_t>(h ^ (h >> 29U));
  }
};

bool same_run(const KeptGlyphs& kept, const Seg& q, const Seg& r) {
  if (q.end - q.start != r.end - r.start) return false;
  for (std::uint64_t i = 0; i < r.end - r.start; ++i) {
    if (!near_copy(kept, q.start + i, r.start + i)) return false;
  }
  return true;
}

// Repeated-run removal: a run of two or more glyphs that repeats an earlier run's text at
// (almost) the same place is a second drawing. Runs are hashed by text and a cell of a fifth of
// their height; at most 32 candidates are compared per run.
void drop_repeated_runs(const KeptGlyphs& kept, std::vector<Seg>& runs) {
  // A run repeats an earlier one only when their texts are the same, and so their hashes:
  // when no two runs share a hash (nearly every page), none is dropped and the hashes are
  // not registered by place.
  // Each run's hash is worked out once: the check below and the registering by place both
  // read it.
  std::vector<std::uint64_t> run_hashes(runs.size(), 0);
  std::vector<std::uint64_t> hashes;
  hashes.reserve(runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Seg& r = runs[i];
    if (r.end - r.start < 2) continue;
    run_hashes[i] = text_hash(kept, r);
    hashes.push_back(run_hashes[i]);
  }
  std::sort(hashes.begin(), hashes.end());
  if (std::adjacent_find(hashes.begin(), hashes.end()) == hashes.end()) return;
  const std::size_t multi = hashes.size();
  std::unordered_map<RunKey, std::uint64_t, RunKeyHash> registered;
  registered.reserve(multi);
  std::vector<std::uint64_t> chain(runs.size(), layout::none);
  std::size_t k = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    Seg& run = runs[i];
    bool repeated = false;
    RunKey key{};
    const bool multi_glyph = run.end - run.start >= 2;
    if (multi_glyph) {
      const Rect& f = kept.rect(run.start);
      const float s = 0.2F * run.height;
      key = RunKey{run_hashes[i], grid_cell_of(f.x0 / s), grid_cell_of(f.y0 / s)};
      int budget = 32;
      for (int dx = -1; dx <= 1 && !repeated; ++dx) {
        for (int dy = -1; dy <= 1 && !repeated; ++dy) {
          const RunKey probe{key.hash, add_saturated(key.cx, dx), add_saturated(key.cy, dy)};
          const auto it = registered.find(probe);
          if (it == registered.end()) continue;
          for (std::uint64_t q = it->second; q != layout::none; q = chain[q]) {
            if (budget == 0) break;
            --budget;
            if (same_run(kept, runs[q], run)) {
              repeated = true;
              break;
            }
          }
        }
      }
    }
    if (repeated) continue;
    if (k != i) runs[k] = std::move(run);
    if (multi_glyph) {
      const auto [it, inserted] = registered.try_emplace(key, k);
      if (!inserted) {
        chain[k] = it->second;
        it->second = k;
      }
    }
    ++k;
  }
  runs.resize(k);
}

// The classes of a glyph's text; a single ASCII character, nearly every glyph, is looked at
// here without a call: it is blank when it is white space and in no script class.
std::uint8_t classes_of(std::string_view t) noexcept {
  if (t.size() == 1) {
    const auto b = static_cast<unsigned char>(t[0]);
    if (b < 0x80) return (b == 0x20 || (b >= 0x09 && b <= 0x0D)) ? layout::class_blank : 0;
  }
  return layout::classify(t);
}

// The layout of the glyphs given by their boxes and texts (equal lengths). Each surviving
// position p is written out as `source(p)`, so that a flow lands on page glyph indices
// without a second pass.
template <typename Source>
void arrange_into(std::span<const Rect> rects, std::span<const std::string_view> texts,
                  const Source& source, std::vector<std::uint64_t>& order,
                  std::vector<std::uint32_t>& line_ids, std::vector<std::uint8_t>& breaks) {
  if (rects.empty()) return;
  std::vector<std::uint64_t> kept_list;
  const bool all_kept = kept_positions(rects, texts, kept_list);

  KeptGlyphs kept;
  if (all_kept) {
    kept.rects = rects;
    kept.texts = texts;
  } else {
    kept.own_rects.reserve(kept_list.size());
    kept.own_texts.reserve(kept_list.size());
    for (const std::uint64_t i : kept_list) {
      kept.own_rects.push_back(rects[i]);
      kept.own_texts.push_back(texts[i]);
    }
    kept.rects = kept.own_rects;
    kept.texts = kept.own_texts;
  }
  const std::size_t count = kept.rects.size();
  kept.classes.resize(count);
  for (std::size_t k = 0; k < count; ++k) kept.classes[k] = classes_of(kept.texts[k]);

  std::vector<Seg> runs = build_runs(kept);
  drop_repeated_runs(kept, runs);
  layout::merge_runs(runs);
  const std::vector<layout::Block> blocks = layout::build_blocks(runs);
  const std::vector<std::uint64_t> block_order = layout::order_blocks(blocks);

  order.reserve(count);
  line_ids.reserve(count);
  breaks.reserve(count);
  layout::Scratch scratch;
  std::uint32_t line = 0;
  for (const std::uint64_t b : block_order) {
    for (const std::uint64_t s : blocks[b].segs) {
      layout::place_glyphs(runs[s], kept, scratch);
      const std::size_t at = order.size();
      order.resize(at + scratch.line.size());
      for (std::size_t i = 0; i < scratch.line.size(); ++i) {
        const std::uint64_t k = scratch.line[i];
        order[at + i] = source(all_kept ? k : kept_list[k]);
      }
      line_ids.insert(line_ids.end(), scratch.line.size(), line);
      breaks.insert(breaks.end(), scratch.marks.begin(),
                    scratch.marks.begin() + static_cast<std::ptrdiff_t>(scratch.line.size()));
      ++line;
    }
  }
}

}  // namespace

Flow layout::arrange_prepared(std::span<const std::uint64_t> indices, std::span<const Rect> boxes,
                              std::span<const std::string_view> texts, float top, bool upright,
                              std::uint8_t orientation) {
  Flow flow;
  flow.upright = upright;
  flow.orientation = orientation;
  flow.top = top;
  const std::size_t n = std::min({indices.size(), boxes.size(), texts.size()});
  arrange_into(
      boxes.first(n), texts.first(n), [&indices](std::uint64_t p) { return indices[p]; },
      flow.order, flow.line_ids, flow.breaks);
  return flow;
}

Arrangement arrange(std::span<const TextGlyph> glyphs) {
  Arrangement out;
  std::vector<Rect> rects;
  std::vector<std::string_view> texts;
  rects.reserve(glyphs.size());
  texts.reserve(glyphs.size());
  for (const TextGlyph& g : glyphs) {
    rects.push_back(g.rect);
    texts.push_back(g.text);
  }
  arrange_into(
      rects, texts, [](std::uint64_t p) { return p; }, out.order, out.line_ids, out.breaks);
  return out;
}

Flow arrange_flow(std::span<const CapturedGlyph> glyphs, std::vector<std::uint64_t> indices,
                  std::vector<Rect> boxes, bool upright, std::uint8_t orientation) {
  float top = std::numeric_limits<float>::infinity();
  for (const std::uint64_t i : indices) {
    if (i < glyphs.size()) top = nan_min(top, glyphs[i].glyph.rect.y0);
  }

  // The layout reads each glyph's text where it lies and its box from `boxes`; no glyph is
  // copied. Pairs whose index is out of range are passed over, so the boxes and the source
  // indices are compacted in step.
  const std::size_t pairs = std::min(indices.size(), boxes.size());
  std::vector<std::string_view> texts;
  texts.reserve(pairs);
  std::size_t used = 0;
  for (std::size_t k = 0; k < pairs; ++k) {
    if (indices[k] >= glyphs.size()) continue;
    texts.push_back(glyphs[indices[k]].glyph.text);
    boxes[used] = boxes[k];
    indices[used] = indices[k];
    ++used;
  }
  return layout::arrange_prepared(std::span<const std::uint64_t>(indices.data(), used),
                                  std::span<const Rect>(boxes.data(), used), texts, top, upright,
                                  orientation);
}

}  // namespace folium_render::text
