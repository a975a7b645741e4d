// Reading order of one flow: overprint removal, runs and repeated runs, then the stages that
// live in their own files (run merging, blocks, line assembly and colliding ranges).

#include "folium/render/text/layout.hpp"

#include <algorithm>
#include <cmath>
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

// Overprint removal: fake bold and shadow effects draw the same glyph again a hair away. Only
// the four glyphs before are looked at, which keeps this linear.
std::vector<std::uint64_t> kept_positions(std::span<const TextGlyph> glyphs) {
    const std::size_t n = glyphs.size();
    std::vector<std::uint8_t> kept(n, 1);
    for (std::size_t i = 1; i < n; ++i) {
        const TextGlyph& g = glyphs[i];
        const float t = 0.2F * glyph_height(g.rect);
        const std::size_t lowest = i >= 4 ? i - 4 : 0;
        for (std::size_t j = i; j-- > lowest;) {
            if (kept[j] == 0) continue;
            const TextGlyph& r = glyphs[j];
            if (r.text == g.text && t > std::fabs(r.rect.x0 - g.rect.x0) &&
                t > std::fabs(r.rect.y0 - g.rect.y0)) {
                kept[i] = 0;
                break;
            }
        }
    }
    std::vector<std::uint64_t> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (kept[i] != 0) out.push_back(i);
    }
    return out;
}

bool near_copy(const KeptGlyphs& kept, std::uint64_t a, std::uint64_t b) {
    const TextGlyph& ga = *kept.glyphs[a];
    const TextGlyph& gb = *kept.glyphs[b];
    const float t = 0.2F * glyph_height(gb.rect);
    return ga.text == gb.text && t > std::fabs(ga.rect.x0 - gb.rect.x0) &&
           t > std::fabs(ga.rect.y0 - gb.rect.y0);
}

// Runs: consecutive glyphs that continue one another on a line. A run that starts drawing its
// own first three glyphs again at the same place (a word drawn twice) is cut there, so that the
// repeated-run removal can drop the second drawing.
std::vector<Seg> build_runs(const KeptGlyphs& kept) {
    std::vector<Seg> runs;
    const std::uint64_t count = kept.glyphs.size();
    runs.reserve(count);
    float anchor = 0.0F;
    float reach = 0.0F;
    for (std::uint64_t w = 0; w < count; ++w) {
        const Rect& c = kept.rect(w);
        const float m = glyph_height(c);
        bool joins = false;
        if (!runs.empty()) {
            const Seg& run = runs.back();
            const Rect& p = kept.rect(run.end - 1);
            const float d = std::min(glyph_height(p), m);
            joins = 3.0F * d > c.x0 - p.x1 &&
                    0.5F * d > std::fabs((c.y0 + c.y1) / 2.0F - (p.y0 + p.y1) / 2.0F) &&
                    c.x0 > p.x0 - 2.0F * d;
            if (joins) {
                const std::uint64_t s = run.start;
                const Rect& f0 = kept.rect(s);
                const bool repeated =
                    kept.glyphs[s]->text == kept.glyphs[w]->text &&
                    0.2F * m > std::fabs(f0.x0 - c.x0) && 0.2F * m > std::fabs(f0.y0 - c.y0) &&
                    std::isfinite(reach) && reach > glyph_height(f0) && w + 1 < count &&
                    s + 1 < count && near_copy(kept, s + 1, w + 1) && w + 2 < count &&
                    s + 2 < count && near_copy(kept, s + 2, w + 2);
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
    }
    return runs;
}

std::int32_t cell_of(float v) noexcept {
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
    for (std::uint64_t k = run.start; k < run.end; ++k) {
        const std::string& t = kept.glyphs[k]->text;
        std::uint64_t len = t.size();
        for (int i = 0; i < 8; ++i) {
            eat(static_cast<unsigned char>(len & 0xFFU));
            len >>= 8U;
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
    std::size_t multi = 0;
    for (const Seg& r : runs) multi += r.end - r.start >= 2 ? 1 : 0;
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
            key = RunKey{text_hash(kept, run), cell_of(f.x0 / s), cell_of(f.y0 / s)};
            int budget = 32;
            for (int dx = -1; dx <= 1 && !repeated; ++dx) {
                for (int dy = -1; dy <= 1 && !repeated; ++dy) {
                    const RunKey probe{key.hash, add_saturated(key.cx, dx),
                                       add_saturated(key.cy, dy)};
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

}  // namespace

Arrangement arrange(std::span<const TextGlyph> glyphs) {
    Arrangement out;
    if (glyphs.empty()) return out;
    const std::vector<std::uint64_t> kept_list = kept_positions(glyphs);

    KeptGlyphs kept;
    kept.glyphs.reserve(kept_list.size());
    kept.classes.reserve(kept_list.size());
    for (const std::uint64_t i : kept_list) {
        kept.glyphs.push_back(&glyphs[i]);
        kept.classes.push_back(layout::classify(glyphs[i].text));
    }

    std::vector<Seg> runs = build_runs(kept);
    drop_repeated_runs(kept, runs);
    layout::merge_runs(runs);
    const std::vector<layout::Block> blocks = layout::build_blocks(runs);
    const std::vector<std::uint64_t> block_order = layout::order_blocks(blocks);

    out.order.reserve(kept_list.size());
    out.line_ids.reserve(kept_list.size());
    out.breaks.reserve(kept_list.size());
    layout::Scratch scratch;
    std::uint32_t line = 0;
    for (const std::uint64_t b : block_order) {
        for (const std::uint64_t s : blocks[b].segs) {
            layout::place_glyphs(runs[s], kept, scratch);
            for (std::size_t i = 0; i < scratch.line.size(); ++i) {
                out.order.push_back(kept_list[scratch.line[i]]);
                out.line_ids.push_back(line);
                out.breaks.push_back(scratch.marks[i]);
            }
            ++line;
        }
    }
    return out;
}

Flow arrange_flow(std::span<const CapturedGlyph> glyphs, std::vector<std::uint64_t> indices,
                  std::vector<Rect> boxes, bool upright, std::uint8_t orientation) {
    Flow flow;
    flow.upright = upright;
    flow.orientation = orientation;
    flow.top = std::numeric_limits<float>::infinity();
    for (const std::uint64_t i : indices) {
        if (i < glyphs.size()) flow.top = nan_min(flow.top, glyphs[i].glyph.rect.y0);
    }

    // Positions of the working list, so that arrange's order maps back through `indices` even
    // when an out-of-range index was passed over.
    std::vector<TextGlyph> work;
    std::vector<std::uint64_t> source;
    const std::size_t pairs = std::min(indices.size(), boxes.size());
    work.reserve(pairs);
    source.reserve(pairs);
    for (std::size_t k = 0; k < pairs; ++k) {
        if (indices[k] >= glyphs.size()) continue;
        TextGlyph g = glyphs[indices[k]].glyph;
        g.rect = boxes[k];
        work.push_back(std::move(g));
        source.push_back(indices[k]);
    }

    Arrangement a = arrange(work);
    flow.order.reserve(a.order.size());
    flow.line_ids.reserve(a.order.size());
    flow.breaks.reserve(a.order.size());
    for (std::size_t k = 0; k < a.order.size(); ++k) {
        if (a.order[k] >= source.size()) continue;
        flow.order.push_back(source[a.order[k]]);
        flow.line_ids.push_back(a.line_ids[k]);
        flow.breaks.push_back(a.breaks[k]);
    }
    return flow;
}

}  // namespace folium_render::text
