// Random glyph lists, with boxes that hold NaN, infinities and absurd sizes, never crash the
// layout, and what comes out keeps the page text's invariants.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "folium/render/text/actual_text.hpp"
#include "folium/render/text/flows.hpp"
#include "folium/render/text/layout.hpp"
#include "text_layout_fixtures.hpp"

namespace {

using folium_render::text::arrange;
using folium_render::text::Arrangement;
using folium_render::text::build_page_text;
using folium_render::text::CapturedGlyph;
using folium_render::text::finish;
using folium_render::text::has_visible_char;
using namespace folium_render::text;

// Source of random pages for the fuzz test. All draws come from one seeded engine, so a seed
// replays the same page on the same build, and adding, removing or reordering a draw changes
// everything drawn after it. Values that are odd on purpose are mixed with ordinary ones, so that
// glyphs still form lines and runs for the layout to work on.
class Generator {
 public:
  explicit Generator(std::uint32_t seed) : rng_(seed) {}

  // Gives 0 to n - 1. The distribution needs n to be at least 1, so callers that pass a list's
  // size first make sure it is not empty.
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }

  // Besides NaN and infinity, 3.0e38 is finite but close to the float limit, so adding two of them
  // overflows; 1.0e-40 is below the smallest normal float; -0.0 equals 0 yet has other bits.
  float odd_value() {
    const float values[] = {std::numeric_limits<float>::quiet_NaN(),
                            -std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            3.0e38F,
                            -3.0e38F,
                            1.0e-40F,
                            -0.0F};
    return values[below(8)];
  }

  // Three draws in eight give plain left to right text. The free angle runs to 6.3, just over a
  // full turn, and the odd case yields vectors that need not have unit length.
  Vector2d direction() {
    switch (below(8)) {
      case 0:
        return {0, 1};
      case 1:
        return {-1, 0};
      case 2:
        return {0, -1};
      case 3: {
        const double a = uniform(0.0F, 6.3F);
        return {std::cos(a), std::sin(a)};
      }
      case 4:
        return {odd_value(), odd_value()};
      default:
        return {1, 0};
    }
  }

  // The pool includes an empty string, control characters and bytes that never occur in UTF-8, so
  // the layout also meets glyphs with nothing readable in them.
  std::string text() {
    const char* pool[] = {"a", "b",    "W",  "\xE4\xB8\xAD", "\xD8\xA8",     " ",       "\xCC\x81",
                          "",  "\x01", "fi", "12",           "\xE0\xB8\x81", "\xFF\xFE"};
    return pool[below(13)];
  }

  CapturedGlyph glyph() {
    const float sizes[] = {10.0F, 10.0F, 12.0F, 0.0F, 1e-3F, 2e3F};
    // Two glyphs in three sit on one of these four baselines, since glyphs scattered at random
    // heights would seldom make a line.
    const float lines[] = {100.0F, 112.0F, 124.0F, 300.0F};
    const Point origin{uniform(0.0F, 600.0F),
                       below(3) == 0 ? uniform(0.0F, 800.0F) : lines[below(4)]};
    CapturedGlyph g = layout_fixtures::captured(text(), origin, direction(), uniform(0.0F, 8.0F),
                                                sizes[below(6)]);
    // One field is spoiled after the glyph is built, so its box and quad can contradict each
    // other.
    if (below(6) == 0) {
      float* fields[] = {&g.glyph.rect.x0,   &g.glyph.rect.y0,   &g.glyph.rect.x1,
                         &g.glyph.rect.y1,   &g.glyph.quad[0].x, &g.glyph.quad[1].y,
                         &g.glyph.quad[2].x, &g.glyph.quad[3].y};
      *fields[below(8)] = odd_value();
    }
    // Mostly outside the four quarter-turns, and unrelated to the glyph's direction.
    if (below(20) == 0) g.quarter = static_cast<std::size_t>(below(100));
    return g;
  }

  std::vector<CapturedGlyph> page() {
    std::vector<CapturedGlyph> out;
    const int n = below(70);
    for (int i = 0; i < n; ++i) {
      // Repeats and near copies exercise the overprint and repeated-run paths.
      if (!out.empty() && below(5) == 0) {
        // Taken by value, so the glyph already on the page stays as it was. Only the left edge
        // moves, by at most 1.
        CapturedGlyph c = out[static_cast<std::size_t>(below(static_cast<int>(out.size())))];
        c.glyph.rect.x0 += uniform(-1.0F, 1.0F);
        out.push_back(c);
      } else {
        out.push_back(glyph());
      }
    }
    return out;
  }

  std::vector<Replaced> records(const std::vector<CapturedGlyph>& glyphs) {
    std::vector<Replaced> out;
    // An empty page gets no records, because the draws below need at least one glyph to choose
    // from.
    const int n = glyphs.empty() ? 0 : below(4);
    for (int r = 0; r < n; ++r) {
      Replaced rec;
      if (below(2) == 0)
        rec.merged = static_cast<std::size_t>(below(static_cast<int>(glyphs.size()) + 3));
      // One record in three has replacement text with no visible character.
      rec.text = below(3) == 0 ? "\x02" : "AT";
      const auto start = static_cast<std::size_t>(below(static_cast<int>(glyphs.size())));
      const int k = below(4);
      // Pieces copy up to three glyphs in a row, odd boxes included, and stop at the end of the
      // list.
      for (std::size_t j = start; j < glyphs.size() && j < start + static_cast<std::size_t>(k);
           ++j) {
        rec.pieces.push_back({glyphs[j].glyph.text, glyphs[j].glyph.rect});
      }
      out.push_back(std::move(rec));
    }
    return out;
  }

 private:
  std::mt19937 rng_;
};

// Checks an arrangement of n glyphs: each index is in range and listed once, line numbers start at
// 0 and rise by at most 1, and no line starts with a break. It does not demand that all n glyphs
// appear, since overprints are dropped.
void expect_sound(const Arrangement& a, std::size_t n) {
  ASSERT_EQ(a.order.size(), a.line_ids.size());
  ASSERT_EQ(a.order.size(), a.breaks.size());
  std::set<std::uint64_t> seen;
  for (std::size_t k = 0; k < a.order.size(); ++k) {
    ASSERT_LT(a.order[k], n);
    ASSERT_TRUE(seen.insert(a.order[k]).second) << "glyph listed twice";
    ASSERT_LE(a.breaks[k], 1U);
    if (k == 0) {
      ASSERT_EQ(a.line_ids[k], 0U);
      ASSERT_EQ(a.breaks[k], 0U);
    } else {
      // Checked before the difference, so that the next check sees only steps of zero or more.
      ASSERT_LE(a.line_ids[k - 1], a.line_ids[k]);
      ASSERT_LE(a.line_ids[k] - a.line_ids[k - 1], 1U);
      if (a.line_ids[k] != a.line_ids[k - 1]) {
        ASSERT_EQ(a.breaks[k], 0U);
      }
    }
  }
}

// Checks the finished page, where each glyph must have visible text and a finite box with its
// edges in order, however odd the input was. Line numbers may not go back.
void expect_invariants(const PageText& page) {
  ASSERT_EQ(page.glyphs().size(), page.lines().size());
  ASSERT_EQ(page.glyphs().size(), page.space_before().size());
  for (std::size_t i = 0; i < page.size(); ++i) {
    const TextGlyph& g = page.glyphs()[i];
    ASSERT_TRUE(has_visible_char(g.text));
    ASSERT_TRUE(std::isfinite(g.rect.x0) && std::isfinite(g.rect.y0) && std::isfinite(g.rect.x1) &&
                std::isfinite(g.rect.y1));
    ASSERT_LE(g.rect.x0, g.rect.x1);
    ASSERT_LE(g.rect.y0, g.rect.y1);
    if (i > 0) {
      ASSERT_LE(page.lines()[i - 1], page.lines()[i]);
    }
  }
}

TEST(LayoutFuzz, RandomPagesKeepTheInvariants) {
  for (std::uint32_t seed = 1; seed <= 2000; ++seed) {
    SCOPED_TRACE(seed);
    Generator gen(seed);
    std::vector<CapturedGlyph> glyphs = gen.page();

    std::vector<TextGlyph> plain;
    for (const CapturedGlyph& c : glyphs) plain.push_back(c.glyph);
    // The raw glyphs go straight to arrange, so odd boxes reach it before any clean-up by finish
    // or build_page_text.
    expect_sound(arrange(plain), plain.size());

    const std::vector<Replaced> recs = gen.records(glyphs);
    std::vector<CapturedGlyph> finished = finish(glyphs, recs);
    // On a page 1 wide nearly all glyphs lie off the page, and boxes measured from its right edge
    // turn negative.
    const float w = gen.below(10) == 0 ? 1.0F : 612.0F;
    const PageText page = build_page_text(std::move(finished), w, 792.0F);
    expect_invariants(page);
    // A failed ASSERT in a helper leaves only that helper, so the test has to stop here itself;
    // otherwise it would go on to the next seed.
    if (HasFatalFailure()) return;
  }
}

TEST(LayoutFuzz, DenseOverlapsStayBounded) {
  // Many glyphs drawn over one another in a few merged pieces: the collision sweep runs out
  // of budget and still gives every glyph once.
  std::vector<TextGlyph> g;
  for (int piece = 0; piece < 6; ++piece) {
    for (int i = 0; i < 400; ++i) {
      // Left edges run from 96.5 to 106 and each box is 40 wide, so all 2400 boxes share the
      // stretch from 106 to 136.5.
      const float x = 100.0F - static_cast<float>(piece) * 0.7F + static_cast<float>(i % 7);
      g.push_back(layout_fixtures::glyph(piece % 2 == 0 ? "m" : "n", x, 0, x + 40, 10));
    }
  }
  expect_sound(arrange(g), g.size());
}

}  // namespace
