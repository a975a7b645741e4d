// Glyph outlines: the flattening pen, single glyphs with their limits and whole
// strings in the built-in handwriting face with its fallback.
#include <gtest/gtest.h>

#include <cmath>

#include "embedding_test_support.hpp"
#include "folium/fonts/cmap_select.hpp"
#include "folium/fonts/script.hpp"

namespace {

namespace script = folium_fonts::script;
namespace sfnt = folium_fonts::sfnt;
using folium_fonts::shaping::GlyphError;
using script::Flatten;

TEST(Flatten, PointsCurvesAndLimits) {
  // Scale, shear and offset: (x s + k y s + d, y s).
  Flatten pen(0.5, 0.21, 3, 100);
  // With scale 0.5, shear 0.21 and offset 3 the three calls become (4.05, 5), (5, 0) and (6.05,
  // 5). The shear is scaled along with x, while the offset is added last and unscaled.
  pen.move_to(0, 10);
  pen.line_to(4, 0);
  pen.line_to(4, 10);
  pen.close();
  ASSERT_EQ(pen.finished.size(), 1u);
  EXPECT_NEAR(pen.finished[0][0].first, 0.21 * 10 * 0.5 + 3, 1e-12);
  EXPECT_NEAR(pen.finished[0][0].second, 5, 1e-12);
  EXPECT_NEAR(pen.finished[0][1].first, 5, 1e-12);

  // A curve opening a contour starts from the transformed origin; 8 points each.
  Flatten q(1, 0, 5, 100);
  // No move_to comes first, so the curve runs from (5, 0) through control (10, 10) to (15, 0). The
  // start is not stored: index 3 is t = 4/8, where x is 0.25·5 + 0.5·10 + 0.25·15 = 10 and y is
  // 0.5·10 = 5.
  q.quad_to(5, 10, 10, 0);
  ASSERT_EQ(q.current.size(), 8u);
  EXPECT_NEAR(q.current[3].first, 0.25 * 10 + 0.375 * 10 + 0.25 * 15, 1e-12);  // t = 1/2
  EXPECT_NEAR(q.current[3].second, 5, 1e-12);
  EXPECT_EQ(q.current.back(), (script::Point{15, 0}));
  // The cubic continues from the last point and appends eight samples to the same contour; its end
  // (1, 1) lands at x = 1 + 5.
  q.curve_to(0, 0, 0, 0, 1, 1);
  EXPECT_EQ(q.current.size(), 16u);
  EXPECT_EQ(q.current.back(), (script::Point{6, 1}));

  // Contours of fewer than three points are dropped.
  Flatten d(1, 0, 0, 100);
  d.move_to(0, 0);
  d.line_to(1, 1);
  d.close();
  d.move_to(0, 0);
  d.finish();
  EXPECT_TRUE(d.finished.empty());

  // The limit drops points and flags the overflow; a curve past it adds nothing.
  Flatten l(1, 0, 0, 3);
  // Three points fill the limit of 3 exactly, which is not yet an overflow. The fourth sets the
  // flag and is not stored, so current stays at three.
  l.move_to(0, 0);
  l.line_to(1, 0);
  l.line_to(1, 1);
  EXPECT_FALSE(l.overflow);
  l.line_to(0, 1);
  EXPECT_TRUE(l.overflow);
  EXPECT_EQ(l.current.size(), 3u);
  Flatten c(1, 0, 0, 3);
  c.move_to(0, 0);
  // The move and eight curve samples would make nine points; the counter stops at the limit of 3
  // and does not record the demand.
  c.quad_to(1, 1, 2, 0);
  EXPECT_TRUE(c.overflow);
  EXPECT_EQ(c.points, 3u);
}

TEST(BoundedOutline, GlyphsOfARealFace) {
  FONT_OR_SKIP(dejavu, font_files::DEJAVU);
  auto font = sfnt::Font::open(font_files::span(dejavu));
  ASSERT_TRUE(font);
  auto sub = folium_fonts::cmap_select::preferred(font->table(sfnt::tag("cmap")));
  const auto o = folium_fonts::cmap_select::map(*sub, U'o');
  auto outline = script::bounded_outline(*font, o, 0.6);
  ASSERT_TRUE(outline);
  EXPECT_EQ(outline->polylines.size(), 2u);  // outer and inner ring
  // The advance is handed through as given and not read from the font, hence the exact comparison.
  EXPECT_EQ(outline->advance, 0.6);
  EXPECT_GT(outline->bounds[3], 0.4);
  EXPECT_GE(outline->bounds[1], -0.05);
  // A contour closed by a line does not repeat its first point.
  auto bar = script::bounded_outline(*font, folium_fonts::cmap_select::map(*sub, U'I'), 0.3);
  ASSERT_TRUE(bar);
  ASSERT_EQ(bar->polylines.size(), 1u);
  EXPECT_EQ(bar->polylines[0].size(), 4u);
  EXPECT_NE(bar->polylines[0].front(), bar->polylines[0].back());
  // Glyph ids start at 0, so the glyph count itself is the first id out of range.
  EXPECT_EQ(script::bounded_outline(*font, font->glyph_count(), 0.5).error(),
            GlyphError::GlyphMissing);
}

// DejaVu with glyph 1 replaced by `contours` contours of `points` on-curve points each
// (every other glyph empty).
font_files::Font synthetic_glyph(const font_files::Font& base, int contours, int points) {
  std::vector<std::uint8_t> g(10);
  font_files::put16(g, 0, static_cast<std::uint16_t>(contours));
  font_files::put16(g, 6, 100);
  font_files::put16(g, 8, 100);
  // Appends big-endian 16-bit values. Negative deltas come out in two's complement: -100 is
  // written as FF 9C.
  auto push16 = [&](int v) {
    g.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    g.push_back(static_cast<std::uint8_t>(v & 0xFF));
  };
  // A glyf header is followed by the index of the last point of each contour, counted over the
  // whole glyph: two contours of two points give 1 and 3.
  for (int c = 0; c < contours; ++c) push16((c + 1) * points - 1);
  push16(0);  // no instructions
  const int total = contours * points;
  for (int i = 0; i < total; ++i) g.push_back(0x01);  // on curve, 16-bit deltas
  // Each contour walks a polygon inside a 100-unit box and returns to the origin.
  std::vector<std::pair<int, int>> pts;
  // A contour of three gives (0, 0), (100, 33), (100, 66). With thousands of points the integer
  // division repeats coordinates; such duplicates must still count as points, or the size check in
  // the limits test would not hold.
  for (int c = 0; c < contours; ++c) {
    for (int i = 0; i < points; ++i)
      pts.emplace_back(i == 0 ? 0 : 100, i == 0 ? 0 : (100 * i) / points);
  }
  int px = 0, py = 0;
  // The format stores the x deltas of all points first and the y deltas after them. px carries
  // over from one contour to the next, since the deltas do not restart at a contour.
  for (auto [x, y] : pts) push16(x - px), px = x;
  for (auto [x, y] : pts) push16(y - py), py = y;
  while (g.size() % 4) g.push_back(0);
  const auto maxp = font_files::table_at(base, "maxp");
  const int glyphs = sfnt::u16(font_files::span(base), maxp + 4);
  std::vector<std::uint8_t> loca(4 * (glyphs + 1));
  // Entries 0 and 1 stay 0 and the rest hold the end of the data. Glyph 1 thus spans the whole
  // table, while glyph 0 and those from 2 on have equal start and end, which means empty.
  for (int i = 2; i <= glyphs; ++i)
    font_files::put32(loca, 4 * i, static_cast<std::uint32_t>(g.size()));
  auto f = font_files::replace_table(base, "glyf", g);
  f = font_files::replace_table(f, "loca", loca);
  // The new loca uses 4-byte entries, so the format field at head + 50 has to be 1. The head table
  // is looked up in f, after the replacements, because its offset may differ from the one in base.
  font_files::put16(f, font_files::table_at(f, "head") + 50, 1);  // long offsets
  return f;
}

TEST(BoundedOutline, ContourAndPointLimits) {
  FONT_OR_SKIP(dejavu, font_files::DEJAVU);
  struct Case {
    int contours, points;
    bool ok;
  };
  // The pairs sit on both sides of each limit: 256 contours pass and 257 fail, 4096 points pass
  // and 4097 fail. The last case separates "too complex" from "nothing left after flattening".
  for (const Case& c : {Case{256, 3, true}, Case{257, 3, false}, Case{1, 4096, true},
                        Case{1, 4097, false}, Case{2, 2, true}}) {
    const auto bytes = synthetic_glyph(dejavu, c.contours, c.points);
    auto font = sfnt::Font::open(font_files::span(bytes));
    ASSERT_TRUE(font);
    auto r = script::bounded_outline(*font, 1, 0.5);
    ASSERT_EQ(r.has_value(), c.ok) << c.contours << " x " << c.points;
    if (r) {
      // Two-point contours are dropped: such a glyph draws but has nothing to fill.
      const std::size_t want = c.points >= 3 ? static_cast<std::size_t>(c.contours) : 0u;
      EXPECT_EQ(r->polylines.size(), want);
      if (want) {
        EXPECT_EQ(r->polylines[0].size(), static_cast<std::size_t>(c.points));
      }
    } else {
      EXPECT_EQ(r.error(), GlyphError::TooComplex);
    }
  }
}

TEST(JapaneseGlyph, AdvanceRangeAndUnreadableFaces) {
  FONT_OR_SKIP(dejavu, font_files::DEJAVU);
  auto font = sfnt::Font::open(font_files::span(dejavu));
  const double upem = font->units_per_em();
  auto sub = folium_fonts::cmap_select::preferred(font->table(sfnt::tag("cmap")));
  const auto a = folium_fonts::cmap_select::map(*sub, U'A');
  const std::size_t hmtx = font_files::table_at(dejavu, "hmtx");
  // Each call patches a fresh copy, so the hmtx offset found in the original stays right and the
  // cases do not affect one another. A long metric takes 4 bytes with the advance first, hence 4 *
  // a.
  auto with_advance = [&](std::uint16_t adv) {
    auto f = dejavu;
    font_files::put16(f, hmtx + 4 * a, adv);
    return folium_fonts::loom::LoomFont{
        "F", "Regular", {"Jpan"}, std::make_shared<const std::vector<std::uint8_t>>(std::move(f))};
  };
  auto ok = script::japanese_glyph_from(with_advance(static_cast<std::uint16_t>(2 * upem)), U'A');
  ASSERT_TRUE(ok);
  EXPECT_DOUBLE_EQ(ok->advance, 2.0);
  EXPECT_FALSE(ok->polylines.empty());
  // The cast truncates but stays past two em: with 2048 units per em, 2.01 em becomes 4116 against
  // the accepted 4096.
  EXPECT_EQ(script::japanese_glyph_from(with_advance(static_cast<std::uint16_t>(2.01 * upem)), U'A')
                .error(),
            GlyphError::GlyphMissing);
  EXPECT_EQ(script::japanese_glyph_from(with_advance(0), U'A').error(), GlyphError::GlyphMissing);
  EXPECT_EQ(script::japanese_glyph_from(with_advance(1000), U'\u4E00').error(),
            GlyphError::GlyphMissing);
  // Twenty bytes of value 7 hold no font; the caller gets the same error as for a missing glyph.
  const folium_fonts::loom::LoomFont junk{
      "J", "Regular", {"Jpan"}, std::make_shared<const std::vector<std::uint8_t>>(20, 7)};
  EXPECT_EQ(script::japanese_glyph_from(junk, U'A').error(), GlyphError::GlyphMissing);
}

// The handwriting face as the build holds it, read here from the same file.
struct Handwriting {
  // Members are initialised in the order they are declared: the font is opened on bytes, and upem
  // and map are read from the font. Reordering them would read members that do not exist yet.
  font_files::Font bytes = font_files::load(FOLIUM_TEST_HANDWRITING_FILE);
  sfnt::Font font = *sfnt::Font::open(font_files::span(bytes));
  double upem = font.units_per_em();
  std::optional<folium_fonts::cmap_select::Subtable> map =
      folium_fonts::cmap_select::preferred(font.table(sfnt::tag("cmap")));
  double advance(char32_t c) const {
    return font.advance(folium_fonts::cmap_select::map(*map, c)) / upem;
  }
};

TEST(ScriptOutline, EmptySpacesAndLengthLimit) {
  const Handwriting hw;
  EXPECT_EQ(script::INTER_REGULAR.size(), font_files::load(font_files::INTER_OTF).size());

  const auto empty = script::script_outline("");
  EXPECT_TRUE(empty.polylines.empty());
  EXPECT_EQ(empty.advance, 0);
  EXPECT_NEAR(empty.ascent, hw.font.ascent() / hw.upem, 1e-12);
  EXPECT_NEAR(empty.descent, hw.font.descent() / hw.upem, 1e-12);
  EXPECT_GT(empty.ascent, 0);
  EXPECT_LT(empty.descent, 0);
  // Bounds are ordered left, bottom, right, top. Empty text has no width but keeps the height of
  // the line.
  EXPECT_EQ(empty.bounds(), (std::array<double, 4>{0, empty.descent, 0, empty.ascent}));

  const auto space = script::script_outline(" ");
  EXPECT_TRUE(space.polylines.empty());
  EXPECT_NEAR(space.advance, hw.advance(U' '), 1e-12);

  const auto full = script::script_outline(std::string(256, 'a'));
  EXPECT_FALSE(full.polylines.empty());
  // The tolerance is wider than for one character because the rounding of 256 added advances can
  // build up.
  EXPECT_NEAR(full.advance, 256 * hw.advance(U'a'), 1e-9);
  // One character too many gives an all-zero result, ascent and descent included, which tells it
  // apart from the empty string above.
  const auto over = script::script_outline(std::string(257, 'a'));
  EXPECT_TRUE(over.polylines.empty());
  EXPECT_EQ(over.advance, 0);
  EXPECT_EQ(over.ascent, 0);
  EXPECT_EQ(over.descent, 0);
  // Characters, not bytes, are counted.
  std::string wide;
  for (int i = 0; i < 256; ++i) wide += "\u00E9";
  EXPECT_FALSE(script::script_outline(wide).polylines.empty());
}

TEST(ScriptOutline, FallbackAndMissingCharacters) {
  const Handwriting hw;
  const auto word = script::script_outline("aa");
  // A character neither face has is left out without a gap: the second letter sits exactly where
  // it does in "aa".
  const auto gap = script::script_outline("a\u4E00a");
  EXPECT_EQ(gap.polylines.size(), word.polylines.size());
  EXPECT_NEAR(gap.advance, word.advance, 1e-12);
  EXPECT_EQ(gap.polylines, word.polylines);

  // A letter only the sans-serif face has is drawn by it, at its cap-height-matched
  // scale and leaning right.
  const char32_t zhe = U'\u0416';
  // Glyph 0 means unmapped. If the handwriting face had this letter, the fallback would not be
  // exercised at all.
  ASSERT_EQ(folium_fonts::cmap_select::map(*hw.map, zhe), 0u);
  auto inter = sfnt::Font::open(script::INTER_REGULAR);
  ASSERT_TRUE(inter);
  auto inter_map = folium_fonts::cmap_select::preferred(inter->table(sfnt::tag("cmap")));
  const auto g = folium_fonts::cmap_select::map(*inter_map, zhe);
  ASSERT_NE(g, 0u);
  double factor = 1;
  // The fallback is scaled so that capitals of both faces match: 0.8 em against 0.64 em gives
  // 1.25. The factor is held between 0.5 and 2 and stays 1 when either face lacks a positive cap
  // height.
  const auto hc = hw.font.cap_height(), ic = inter->cap_height();
  if (hc && ic && *hc > 0 && *ic > 0)
    factor = std::clamp((*hc / hw.upem) / (*ic / inter->units_per_em()), 0.5, 2.0);
  const auto drawn = script::script_outline("\u0416");
  EXPECT_FALSE(drawn.polylines.empty());
  EXPECT_NEAR(drawn.advance, inter->advance(g) * factor / inter->units_per_em(), 1e-12);
  // Zhe's outline is symmetric upright; sheared, its top reaches further right than its
  // bottom.
  double top_x = -1e9, bottom_x = -1e9, top = -1e9, bottom = 1e9;
  for (const auto& line : drawn.polylines) {
    for (auto [x, y] : line) {
      top = std::max(top, y);
      bottom = std::min(bottom, y);
    }
  }
  // A second pass is needed because the extreme heights must be known before the rightmost point
  // at each can be picked.
  for (const auto& line : drawn.polylines) {
    for (auto [x, y] : line) {
      if (std::abs(y - top) < 1e-9) top_x = std::max(top_x, x);
      if (std::abs(y - bottom) < 1e-9) bottom_x = std::max(bottom_x, x);
    }
  }
  // Shearing moves a point by 0.21 of its height, so a letter 0.7 high leans by 0.147. The
  // tolerance allows for small differences between the upper and lower arms.
  EXPECT_NEAR(top_x - bottom_x, 0.21 * (top - bottom), 0.02);
  const auto b = drawn.bounds();
  // The bounds take in the whole line from descent to ascent, even where the ink is smaller.
  EXPECT_LE(b[1], drawn.descent);
  EXPECT_GE(b[3], drawn.ascent);
}

}  // namespace
