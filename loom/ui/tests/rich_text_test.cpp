// Rich text: sections styling byte ranges, rows broken at line feeds and at the wrap width
// after a space, letter spacing, carets and hits by byte, and the cache keyed by the job.

#include <gtest/gtest.h>

#include <imgui.h>

#include <fstream>
#include <iterator>

#include "loom/ui/gui/harness.hpp"
#include "loom/ui/gui/rich_text.hpp"

namespace loom_ui::gui::rich {
namespace {

// The font the harness's frames draw with.
const Font* font_of(Harness& h) {
  const Font* font = nullptr;
  h.frame(0, [&](Ui&) { font = ImGui::GetFont(); });
  return font;
}

// That font at 10 points over the whole text.
LayoutJob job_of(const Font* font, std::string text, float wrap = std::numeric_limits<float>::infinity()) {
  LayoutJob job;
  job.sections.push_back({0, text.size(), font, 10});
  job.text = std::move(text);
  job.wrap_width = wrap;
  return job;
}

TEST(RichText, RowsBreakAtLineFeedsAndAfterTheLastSpaceThatFits) {
  Harness h;
  const Font* font = font_of(h);
  ASSERT_TRUE(font);
  const float a = advance(font, 10, 'a');
  ASSERT_GT(a, 0);
  const auto lines = layout(job_of(font, "ab\ncd"));
  ASSERT_EQ(lines->rows.size(), 2U);
  EXPECT_TRUE(lines->rows[0].ends_with_newline);
  EXPECT_EQ(lines->rows[1].start, 3U);
  EXPECT_EQ(lines->rows[1].glyphs.front().byte, 3U);
  EXPECT_FLOAT_EQ(lines->rows[1].rect.y0, lines->rows[0].rect.y1);
  // "aaa aaa" wrapped just short of its whole width: the second word goes down whole.
  const float whole = layout(job_of(font, "aaa aaa"))->rect.width();
  const auto wrapped = layout(job_of(font, "aaa aaa", whole - 1));
  ASSERT_EQ(wrapped->rows.size(), 2U);
  EXPECT_EQ(wrapped->rows[1].glyphs.size(), 3U);
  EXPECT_FLOAT_EQ(wrapped->rows[1].glyphs.front().x, 0);
  // A word longer than the width breaks between letters.
  EXPECT_EQ(layout(job_of(font, "aaaaaa", a * 3.5f))->rows.size(), 2U);
  // Letter spacing goes between characters, not after the last.
  LayoutJob spaced = job_of(font, "aa");
  spaced.sections[0].letter_spacing = 5;
  EXPECT_NEAR(layout(spaced)->rect.width(), 2 * a + 5, 1e-3);
  // Rows past the limit are cut and the last ends with the overflow mark.
  LayoutJob cut = job_of(font, "a\nb\nc");
  cut.max_rows = 2;
  const auto elided = layout(cut);
  EXPECT_TRUE(elided->elided);
  EXPECT_EQ(elided->rows.size(), 2U);
  EXPECT_EQ(elided->rows[1].glyphs.back().c, U'…');
}

TEST(RichText, CaretsAndHitsByByte) {
  Harness h;
  const Font* font = font_of(h);
  const auto g = layout(job_of(font, "aé\nb"));
  const float a = advance(font, 10, 'a');
  EXPECT_FLOAT_EQ(g->caret_rect(0).x0, 0);
  EXPECT_FLOAT_EQ(g->caret_rect(1).x0, a);
  EXPECT_FLOAT_EQ(g->caret_rect(4).y0, g->rows[1].rect.y0);  // after the line feed
  EXPECT_EQ(g->byte_at({a + 0.1f, 1}), 1U);
  EXPECT_EQ(g->byte_at({1000, 1}), 3U);  // the end of the first row, before its line feed
  EXPECT_EQ(g->byte_at({1000, 1000}), 5U);
  // Invalid bytes and empty text lay out without harm.
  EXPECT_EQ(layout(job_of(font, std::string("\xff\xfe", 2)))->rows[0].glyphs.size(), 2U);
  EXPECT_EQ(layout(job_of(font, ""))->rows.size(), 1U);
  EXPECT_GT(layout(LayoutJob{})->rect.height(), 0);
}

TEST(RichText, TheCacheKeepsWhatTheLastFrameAskedFor) {
  Harness h;
  const Font* font = font_of(h);
  std::shared_ptr<const Galley> first, again, other;
  h.frame(0, [&](Ui&) {
    first = cached_layout(h.ctx(), job_of(font, "cached"));
    again = cached_layout(h.ctx(), job_of(font, "cached"));
    other = cached_layout(h.ctx(), job_of(font, "cached", 10));
  });
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);
  h.frame(1, [&](Ui&) { EXPECT_EQ(cached_layout(h.ctx(), job_of(font, "cached")), first); });
  h.frame(2, [](Ui&) {});
  h.frame(3, [](Ui&) {});
  h.frame(4, [&](Ui&) {
    EXPECT_NE(cached_layout(h.ctx(), job_of(font, "cached")), first);
    EXPECT_EQ(galley_cache(h.ctx()).size(), 1U);
  });
}

// A font file of the system as a shaping face, null when the file is missing.
std::shared_ptr<const ShapeFace> system_face(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                           std::istreambuf_iterator<char>());
  return ShapeFace::make(*bytes, bytes);
}

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(RichText, ShapedSectionsTakeTheFaceAdvancesKerningAndClusters) {
  Harness h;
  const Font* font = font_of(h);
  const auto face = system_face(kDejaVu);
  if (!face) GTEST_SKIP() << "no DejaVu Sans";
  EXPECT_FALSE(face->italic());
  EXPECT_NE(face->glyph('A'), 0U);
  EXPECT_EQ(face->character(face->glyph('A')), U'A');
  // Bytes that are no font give no face.
  const auto junk = std::make_shared<std::vector<std::uint8_t>>(64, 0x41);
  EXPECT_EQ(ShapeFace::make(*junk, junk), nullptr);
  const auto shaped = [&](std::string text, float spacing = 0) {
    LayoutJob job = job_of(font, std::move(text));
    job.sections[0].size = 20;
    job.sections[0].letter_spacing = spacing;
    job.sections[0].faces = {face};
    return layout(job);
  };
  const float a = shaped("A")->rect.width();
  const float v = shaped("V")->rect.width();
  // The face's own advances (DejaVu's A is 1401 of 2048 units), not the atlas font's.
  EXPECT_NEAR(a, 20.0f * 1401 / 2048, 1e-3);
  EXPECT_NE(a, advance(font, 20, 'A'));
  // "AV" is kerned closer than its letters apart; "HH" is not kerned at all.
  EXPECT_LT(shaped("AV")->rect.width(), a + v - 1);
  EXPECT_NEAR(shaped("HH")->rect.width(), 2 * shaped("H")->rect.width(), 1e-3);
  const auto av = shaped("AV");
  EXPECT_FLOAT_EQ(av->caret_rect(1).x0, av->rows[0].glyphs[1].x);
  EXPECT_LT(av->caret_rect(1).x0, a);

  // "fi" is one ligature: the caret between its letters halves it, and its first letter
  // draws it; spaced-out letters are not joined.
  const auto fi = shaped("fi");
  ASSERT_EQ(fi->rows[0].glyphs.size(), 2U);
  EXPECT_NEAR(fi->caret_rect(1).x0, fi->rect.width() / 2, 1e-3);
  const auto spaced = shaped("fi", 5);
  EXPECT_NEAR(spaced->caret_rect(1).x0, shaped("f")->rect.width() + 5, 1e-3);

  // A letter and its combining accent are one cluster: no caret between them, a hit on
  // the letter's right half gives the place after both.
  const std::string accented =
      "e\xcc\x81"
      "x";  // e, U+0301, x
  const auto e = shaped(accented);
  ASSERT_EQ(e->rows[0].glyphs.size(), 3U);
  EXPECT_FLOAT_EQ(e->caret_rect(1).x0, e->caret_rect(0).x0);
  EXPECT_FLOAT_EQ(e->rows[0].glyphs[1].advance, 0);
  const float x_at = e->caret_rect(3).x0;
  EXPECT_GT(x_at, 0);
  EXPECT_EQ(e->byte_at({x_at * 0.75f, 1}), 3U);
  EXPECT_EQ(e->byte_at({x_at * 0.25f, 1}), 0U);

  // A character the face lacks keeps the atlas font's advance; wrapping still breaks
  // after the last space that fits.
  EXPECT_NEAR(shaped("\xe4\xb8\x80")->rect.width(), advance(font, 20, U'一'), 1e-3);
  const float whole = shaped("AV AV")->rect.width();
  LayoutJob wrap = job_of(font, "AV AV", whole - 1);
  wrap.sections[0].size = 20;
  wrap.sections[0].faces = {face};
  const auto rows = layout(wrap);
  ASSERT_EQ(rows->rows.size(), 2U);
  EXPECT_EQ(rows->rows[1].start, 3U);
  EXPECT_FLOAT_EQ(rows->rows[1].glyphs.front().x, 0);
}

TEST(RichText, ItalicOverAnUprightFaceLeans) {
  Harness h;
  const Font* font = font_of(h);
  const auto upright = system_face(kDejaVu);
  const auto oblique = system_face("/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf");
  if (!upright || !oblique) GTEST_SKIP() << "no DejaVu Sans";
  EXPECT_TRUE(oblique->italic());
  // The glyph's quad: its top corners lean right of its bottom ones only when the face
  // itself does not.
  const auto lean = [&](std::shared_ptr<const ShapeFace> face) {
    LayoutJob job = job_of(font, "l");
    job.sections[0].size = 20;
    job.sections[0].italic = true;
    job.sections[0].faces = {std::move(face)};
    float out = 0;
    h.frame(1, [&](Ui& ui) {
      Painter p = ui.painter();
      const int first = p.vertex_count();
      paint(p, {10, 10}, *layout(job));
      ImDrawList* list = p.draw_list();
      ASSERT_EQ(list->VtxBuffer.Size - first, 4);
      // Dear ImGui's glyph quad: top-left, top-right, bottom-right, bottom-left.
      out = list->VtxBuffer[first].pos.x - list->VtxBuffer[first + 3].pos.x;
    });
    return out;
  };
  EXPECT_GT(lean(upright), 1.0f);
  EXPECT_FLOAT_EQ(lean(oblique), 0);
}

}  // namespace
}  // namespace loom_ui::gui::rich
