/*
 * Checks the embedded logo and the section titles, from raw data to what is painted. The logo's
 * PNG header is read byte by byte before the image is decoded at several sizes, and the mark is
 * then drawn to see that it uploads an image and can be found by its label. Titles are checked
 * first as text, translated and then put in capitals, and then by comparing the vertices they add
 * to the draw list with those of plain text.
 */
#include <gtest/gtest.h>

#include <imgui.h>

#include <string>
#include <utility>
#include <vector>

#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/logo.hpp"
#include "folium/ui/look/theme.hpp"
#include "i18n_test_support.hpp"
#include "ui_harness.hpp"

namespace folium_ui::widgets {
namespace {

TEST(Logo, IsA256PixelRgbaPngThatDecodesAndScales) {
  const auto& png = logo_png();
  // The 8-byte signature and the 25-byte IHDR chunk make 33 bytes; the reads below, up to index
  // 25, rely on this.
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  // IHDR: width, height, 8 bits, colour type 6 (RGBA).
  auto u32 = [&](std::size_t at) {
    // PNG numbers are big-endian. The width is at 16, after the signature (8), the chunk length
    // (4) and its type (4).
    return (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
  };
  EXPECT_EQ(u32(16), 256);
  EXPECT_EQ(u32(20), 256);
  EXPECT_EQ(png[24], 8);
  EXPECT_EQ(png[25], 6);
  auto full = decode_png(png, 256, 256);
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(full->rgba[3], 0);                            // a transparent corner
  // The alpha byte of pixel (128, 128): row times width plus column, four bytes a pixel.
  EXPECT_EQ(full->rgba[(128 * 256 + 128) * 4 + 3], 255);  // an opaque middle
  auto small = decode_png(png, 32, 32);
  ASSERT_TRUE(small.has_value());
  EXPECT_EQ(small->rgba.size(), 32u * 32 * 4);
  EXPECT_FALSE(decode_png(png, 0, 10).has_value());
  EXPECT_FALSE(decode_png({1, 2, 3}, 10, 10).has_value());
}

TEST(Logo, MarkUploadsTheImageAndSideZeroStillAnswers) {
  Harness h;
  loom_ui::gui::Response big, zero;
  testing::settle(h, 1, [&](loom_ui::gui::Ui& ui) {
    big = easelry_mark(ui, {10, 10}, 64);
    loom_ui::gui::Ui other = ui.child("zero", ui.rect());
    zero = easelry_mark(other, {100, 10}, 0);
  });
  EXPECT_FLOAT_EQ(big.rect.width(), 64);
  EXPECT_FLOAT_EQ(zero.rect.width(), 0);
  EXPECT_NE(zero.id, 0u);
  EXPECT_GE(h.backend().uploaded, 1);
  EXPECT_TRUE(h.ctx().registry().find(Role::Label, "Quire").has_value());
}

TEST(SectionTitle, UpperCaseWithFullCaseMapping) {
  EXPECT_EQ(section_title_text("Untranslated heading"), "UNTRANSLATED HEADING");
  // One letter becomes two, which a mapping of character to character could not give.
  EXPECT_EQ(section_title_text("Stra\u00dfe"), "STRASSE");
  i18n_test::LanguageScope german("de");
  EXPECT_EQ(section_title_text("Close panel"), "BEREICH SCHLIESSEN");
  Harness h;
  float bottom = 0;
  testing::settle(h, 1, [&](loom_ui::gui::Ui& ui) {
    bottom = section_title(ui, {0, 0}, "Close panel");
  });
  // The text starts at y 10 in a 10.5 font, so the bottom must lie below 20.5.
  EXPECT_GT(bottom, 10 + 10.5f);
  EXPECT_TRUE(h.ctx().registry().find(Role::Label, "BEREICH SCHLIESSEN").has_value());
}


// A title in a right-to-left script is drawn as its text is drawn anywhere else (joined,
// right to left), not a character at a time; a left-to-right one keeps its letter spacing.
TEST(SectionTitle, ARightToLeftTitleIsDrawnWholeAndALeftToRightOneLetterSpaced) {
  struct Case {
    const char* language;
    bool whole;
  };
  for (const Case c : {Case{"ar", true}, Case{"de", false}, Case{"ru", false}}) {
    SCOPED_TRACE(c.language);
    i18n_test::LanguageScope language(c.language);
    const std::string title = section_title_text("Close panel");
    const theme::FontId font = theme::semibold(10.5f);
    // The vertices one call adds to the frame's list, the title's texts at (0, 10).
    const auto drawn = [&](bool as_title) {
      Harness h;
      std::vector<std::pair<float, float>> out;
      testing::settle(h, 2, [&](loom_ui::gui::Ui& ui) {
        ImDrawList* list = ui.painter().draw_list();
        const int before = list->VtxBuffer.Size;
        if (as_title)
          section_title(ui, {0, 0}, "Close panel");
        else
          theme::paint_text(ui, {0, 10}, font, theme::Tokens::get(ui.ctx()).text_faint, title);
        // The callback may run for several frames; only the last one's vertices are kept.
        out.clear();
        for (int v = before; v < list->VtxBuffer.Size; ++v)
          out.emplace_back(list->VtxBuffer[v].pos.x, list->VtxBuffer[v].uv.x);
      });
      return out;
    };
    const auto as_title = drawn(true), as_text = drawn(false);
    // Two empty lists would be equal and let the right-to-left case pass with nothing drawn.
    ASSERT_FALSE(as_text.empty());
    EXPECT_EQ(as_title == as_text, c.whole);
  }
}

}  // namespace
}  // namespace folium_ui::widgets
