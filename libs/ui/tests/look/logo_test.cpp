#include <gtest/gtest.h>

#include "folium/ui/look/logo.hpp"
#include "i18n_test_support.hpp"
#include "ui_harness.hpp"

namespace folium_ui::widgets {
namespace {

TEST(Logo, IsA256PixelRgbaPngThatDecodesAndScales) {
  const auto& png = logo_png();
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  // IHDR: width, height, 8 bits, colour type 6 (RGBA).
  auto u32 = [&](std::size_t at) {
    return (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
  };
  EXPECT_EQ(u32(16), 256);
  EXPECT_EQ(u32(20), 256);
  EXPECT_EQ(png[24], 8);
  EXPECT_EQ(png[25], 6);
  auto full = decode_png(png, 256, 256);
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(full->rgba[3], 0);                            // a transparent corner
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
  EXPECT_EQ(section_title_text("Stra\u00dfe"), "STRASSE");
  i18n_test::LanguageScope german("de");
  EXPECT_EQ(section_title_text("Close panel"), "BEREICH SCHLIESSEN");
  Harness h;
  float bottom = 0;
  testing::settle(h, 1, [&](loom_ui::gui::Ui& ui) {
    bottom = section_title(ui, {0, 0}, "Close panel");
  });
  EXPECT_GT(bottom, 10 + 10.5f);
  EXPECT_TRUE(h.ctx().registry().find(Role::Label, "BEREICH SCHLIESSEN").has_value());
}

}  // namespace
}  // namespace folium_ui::widgets
