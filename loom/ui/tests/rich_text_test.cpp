// Rich text: sections styling byte ranges, rows broken at line feeds and at the wrap width
// after a space, letter spacing, carets and hits by byte, and the cache keyed by the job.

#include <gtest/gtest.h>

#include <imgui.h>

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

}  // namespace
}  // namespace loom_ui::gui::rich
