// The glyph capture device on its own: which glyphs it keeps, their geometry, and how
// marked content and ActualText spans open and close.

#include <gtest/gtest.h>

#include "folium/render/text/device.hpp"

namespace {

using namespace folium_render::text;

// A 10 pt glyph at (x, 100) in a y-down page space.
GlyphPaint paint(std::optional<std::string> text, double x, double size = 10.0) {
  GlyphPaint p;
  p.text = std::move(text);
  p.glyph_transform = {size / 1000.0, 0, 0, size / 1000.0, x, 0};
  p.transform = {1, 0, 0, -1, 0, 100};
  p.width = 500;
  return p;
}

std::string texts(const std::vector<CapturedGlyph>& glyphs) {
  std::string out;
  for (const auto& g : glyphs) out += g.glyph.text + "|";
  return out;
}

TEST(DeviceCapture, KeepsGlyphsWithVisibleTextAndFiniteBoxes) {
  TextDevice d;
  d.glyph(paint("A", 0));
  d.glyph(paint(std::nullopt, 10));  // no Unicode
  d.glyph(paint("\x01", 20));        // a control character
  d.glyph(paint("B", 30, 20000.0));  // an em box beyond 10000 units
  d.glyph(paint("C", 40, 0.0));      // size 0: a box of no size at the origin
  ASSERT_EQ(texts(d.glyphs()), "A|C|");
  const TextGlyph& a = d.glyphs()[0].glyph;
  // Corners at -200 and 800 thousandths of an em, across the advance of 500.
  EXPECT_FLOAT_EQ(a.rect.x0, 0.0F);
  EXPECT_FLOAT_EQ(a.rect.x1, 5.0F);
  EXPECT_FLOAT_EQ(a.rect.y0, 92.0F);
  EXPECT_FLOAT_EQ(a.rect.y1, 102.0F);
  EXPECT_FLOAT_EQ(a.quad[0].y, 102.0F);
  const CapturedGlyph& c = d.glyphs()[1];
  EXPECT_EQ(c.glyph.rect.x0, c.glyph.rect.x1);
  EXPECT_EQ(c.direction, (Vector2d{1.0, 0.0}));
  EXPECT_EQ(c.quarter, 0U);
}

TEST(DeviceCapture, VerticalGlyphsRunDownwards) {
  TextDevice d;
  GlyphPaint p = paint("V", 0);
  p.vertical = true;
  d.glyph(p);
  ASSERT_EQ(d.glyphs().size(), 1U);
  EXPECT_EQ(d.glyphs()[0].quarter, 1U);
  EXPECT_DOUBLE_EQ(d.glyphs()[0].direction.y, 1.0);
}

TEST(DeviceCapture, ActualTextSpansReplaceTheirGlyphs) {
  TextDevice d;
  d.begin_marked_content();
  d.actual_text("fi");
  d.glyph(paint(std::nullopt, 0));  // kept inside the span with empty text
  d.begin_marked_content();         // an inner span is ignored...
  d.actual_text("inner");
  d.glyph(paint("\x02", 5));
  d.end_marked_content();  // ...and does not close the outer one
  EXPECT_TRUE(d.glyphs().empty());
  d.end_marked_content();
  ASSERT_EQ(texts(d.glyphs()), "fi|");
  ASSERT_EQ(d.replaced().size(), 1U);
  EXPECT_EQ(d.replaced()[0].merged, std::optional<std::size_t>{0});
  EXPECT_TRUE(d.replaced()[0].pieces.empty());

  d.end_marked_content();  // unbalanced EMC: depth stays at 0
  d.begin_marked_content();
  d.actual_text("");  // an empty ActualText makes its glyphs disappear
  d.glyph(paint("x", 50));
  d.end_marked_content();
  EXPECT_EQ(texts(d.glyphs()), "fi|");
  ASSERT_EQ(d.replaced().size(), 2U);
  EXPECT_FALSE(d.replaced()[1].merged);
  ASSERT_EQ(d.replaced()[1].pieces.size(), 1U);
  EXPECT_EQ(d.replaced()[1].pieces[0].text, "x");

  d.begin_marked_content();
  d.actual_text(std::string_view("\xFE\xFF\x00O\x00K", 6));  // UTF-16, left open at the end
  d.glyph(paint("o", 60));
  d.end_actual_text();
  EXPECT_EQ(texts(d.glyphs()), "fi|OK|");
  EXPECT_EQ(texts(std::move(d).finish()), "fi|OK|");
}

}  // namespace
