// ActualText: folding a span into one glyph, and replacing the copies a page draws again.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "folium/render/text/actual_text.hpp"
#include "text_layout_fixtures.hpp"

namespace {

using folium_render::text::CapturedGlyph;
using folium_render::text::finish;
using folium_render::text::merge;
using namespace folium_render::text;
using namespace layout_fixtures;

// Glyphs "A" and "b" of a span, 10 units high, starting at x.
std::vector<CapturedGlyph> span_at(float x, float y = 8.0F) {
  return captured_line("Ab", Point{x, y}, Vector2d{1, 0});
}

std::vector<ReplacedPiece> pieces_of(const std::vector<CapturedGlyph>& g) {
  std::vector<ReplacedPiece> out;
  for (const CapturedGlyph& c : g) out.push_back({c.glyph.text, c.glyph.rect});
  return out;
}

std::vector<std::string> texts(const std::vector<CapturedGlyph>& g) {
  std::vector<std::string> out;
  for (const CapturedGlyph& c : g) out.push_back(c.glyph.text);
  return out;
}

TEST(ActualTextMerge, OneLineFoldsIntoOneGlyph) {
  const auto g = captured_line("ffi", Point{10, 8}, Vector2d{1, 0});
  const auto m = merge(g, "\xEF\xAC\x83");
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->glyph.text, "\xEF\xAC\x83");
  EXPECT_EQ(m->glyph.rect, (Rect{10, 0, 25, 10}));
  // The corners keep the first glyph's arrangement: q0 bottom-left, q2 top-right.
  EXPECT_EQ(m->glyph.quad[0], (Point{10, 10}));
  EXPECT_EQ(m->glyph.quad[2], (Point{25, 0}));
  EXPECT_EQ(m->quarter, 0U);

  // Upside-down text keeps its own orientation: q0 stays on the top edge of the page box.
  const auto flipped = captured_line("ab", Point{100, 100}, Vector2d{-1, 0});
  const auto f = merge(flipped, "ab");
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->glyph.quad[0], flipped[0].glyph.quad[0]);
  EXPECT_EQ(f->glyph.quad[2], flipped[1].glyph.quad[2]);
}

TEST(ActualTextMerge, RefusesWhatIsNotOneLine) {
  const double tilt = 10.0 * std::numbers::pi / 180.0;
  struct Case {
    const char* name;
    std::vector<CapturedGlyph> glyphs;
  };
  std::vector<CapturedGlyph> turned = span_at(0);
  turned[1] = captured("b", Point{5, 8}, Vector2d{std::cos(tilt), std::sin(tilt)}, 5.0F);
  std::vector<CapturedGlyph> reversed_dir = span_at(0);
  reversed_dir[1] = captured("b", Point{10, 8}, Vector2d{-1, 0}, 5.0F);
  std::vector<CapturedGlyph> spread = span_at(0);
  spread.push_back(captured("c", Point{0, 30}, Vector2d{1, 0}, 5.0F));
  std::vector<CapturedGlyph> endless = span_at(0);
  endless[1].glyph.quad[1].x = std::numeric_limits<float>::infinity();
  const std::vector<Case> cases = {
      {"empty", {}},
      {"turned by 10 degrees", turned},
      {"upside down against the first", reversed_dir},
      {"more than twice the height across", spread},
      {"infinite corner", endless},
  };
  for (const Case& c : cases) EXPECT_FALSE(merge(c.glyphs, "x").has_value()) << c.name;
}

// The page as the capture device leaves it: the span's replacement at index 0, then a copy of
// the span's glyphs drawn again.
struct Page {
  std::vector<CapturedGlyph> glyphs;
  std::vector<Replaced> replaced;
};

Page page_with_copy(float dx, const std::string& actual, std::string copy_second = "b") {
  const auto original = span_at(10);
  Page p;
  p.glyphs.push_back(*merge(original, actual));
  auto copy = span_at(10 + dx);
  copy[1].glyph.text = std::move(copy_second);
  p.glyphs.insert(p.glyphs.end(), copy.begin(), copy.end());
  p.replaced.push_back(Replaced{0, actual, pieces_of(original)});
  return p;
}

TEST(ActualTextCopies, NearCopyIsReplacedFarCopyIsNot) {
  // Glyphs 10 units high: copies within 2 units are the same drawing.
  Page near = page_with_copy(0.1F, "AB");
  auto out = finish(near.glyphs, near.replaced);
  ASSERT_EQ(texts(out), (std::vector<std::string>{"AB", "AB"}));
  EXPECT_FLOAT_EQ(out[1].glyph.rect.x0, 10.1F);
  EXPECT_FLOAT_EQ(out[1].glyph.rect.x1, 20.1F);

  Page far = page_with_copy(5.0F, "AB");
  EXPECT_EQ(texts(finish(far.glyphs, far.replaced)), (std::vector<std::string>{"AB", "A", "b"}));

  Page differs = page_with_copy(0.1F, "AB", "c");
  EXPECT_EQ(texts(finish(differs.glyphs, differs.replaced)),
            (std::vector<std::string>{"AB", "A", "c"}));
}

TEST(ActualTextCopies, InvisibleActualTextRemovesCopies) {
  Page p = page_with_copy(0.0F, "\x01");
  p.glyphs.erase(p.glyphs.begin());  // nothing was added for the span itself
  p.replaced[0].merged.reset();
  p.glyphs.push_back(captured("z", Point{100, 8}, Vector2d{1, 0}, 5.0F));
  EXPECT_EQ(texts(finish(p.glyphs, p.replaced)), (std::vector<std::string>{"z"}));
}

TEST(ActualTextCopies, FirstRecordClaimsEveryCopy) {
  Page p = page_with_copy(0.1F, "one");
  auto second = span_at(300);
  p.glyphs.insert(p.glyphs.end(), second.begin(), second.end());
  auto third = span_at(10.2F);
  p.glyphs.insert(p.glyphs.end(), third.begin(), third.end());
  p.replaced.push_back(Replaced{std::nullopt, "two", p.replaced[0].pieces});
  EXPECT_EQ(texts(finish(p.glyphs, p.replaced)),
            (std::vector<std::string>{"one", "one", "A", "b", "one"}));
  EXPECT_EQ(texts(finish(p.glyphs, {})), texts(p.glyphs));
}

TEST(ActualTextCopies, SearchStopsWhenItsBudgetIsSpent) {
  // Thousands of identical glyphs in one cell make every record's search expensive; records
  // searched after the page's budget is spent leave their copies alone.
  const auto build = [](std::size_t junk_records) {
    Page p;
    for (int i = 0; i < 2000; ++i)
      p.glyphs.push_back(captured("x", Point{0, 8}, Vector2d{1, 0}, 5.0F));
    const auto real = span_at(200, 208);
    p.glyphs.insert(p.glyphs.end(), real.begin(), real.end());
    for (std::size_t r = 0; r < junk_records; ++r) {
      p.replaced.push_back(Replaced{std::nullopt, "Y", {{"y", Rect{0, 0, 5, 10}}}});
    }
    p.replaced.push_back(Replaced{std::nullopt, "Z", pieces_of(real)});
    return texts(finish(p.glyphs, p.replaced)).back();
  };
  EXPECT_EQ(build(10), "Z");
  EXPECT_EQ(build(800), "b");
}

}  // namespace
