/*
 * Checks the soft shadow from its alpha picture, through the nine slices that place it round a
 * rectangle, to the textured quads painted from them, then the drawn cursor pictures and the
 * choice of cursor. The shadow tests build on one layout: half of the blur lies outside the
 * rectangle and half inside. The cursor tests run frames in order on one harness, since a request
 * carries from its frame to the reads after it.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include "loom/ui/gui/cursor_images.hpp"
#include "loom/ui/gui/harness.hpp"
#include "loom/ui/gui/shadow.hpp"

namespace loom_ui::gui {
namespace {

// Rows lie one after another at four bytes a pixel with alpha last: in a 64 wide image (1, 2) is
// byte (2 * 64 + 1) * 4 + 3 = 519. There is no range check, so x and y must lie inside the image.
std::uint8_t alpha(const Image& im, int x, int y) {
  return im.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(im.width) +
                  static_cast<std::size_t>(x)) *
                     4 +
                 3];
}

TEST(Shadow, ImageFallsOffToTheBorderAndIsFullInTheMiddleAlikeOnEverySide) {
  const Image im = shadow_image(64);
  ASSERT_EQ(im.rgba.size(), 64u * 64u * 4u);
  EXPECT_EQ(alpha(im, 32, 32), 255);
  EXPECT_EQ(alpha(im, 31, 31), 255);
  EXPECT_LE(alpha(im, 0, 32), 2);
  EXPECT_LE(alpha(im, 0, 0), 1);
  // The edge's middle (a quarter in) is about half; the corner there is a quarter.
  EXPECT_NEAR(alpha(im, 16, 32), 128, 12);
  EXPECT_NEAR(alpha(im, 16, 16), 64, 12);
  // The left-right mirror and the swap of x and y together imply the top-bottom mirror.
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(alpha(im, i, 20), alpha(im, 63 - i, 20));
    EXPECT_EQ(alpha(im, 20, i), alpha(im, i, 20));
  }
  for (int i = 1; i < 32; ++i) EXPECT_GE(alpha(im, i, 32), alpha(im, i - 1, 32));
}

TEST(Shadow, NineSlicesSpanHalfTheBlurOutsideAndInside) {
  // A blur of 14 reaches 7 to each side of an edge, so the left edge at 100 gives a band from 93
  // to 107. Slices run row by row from the top left.
  const auto s = shadow_slices({100, 200, 300, 500}, 14);
  EXPECT_EQ(s[0].screen, (Rect{93, 193, 107, 207}));
  EXPECT_EQ(s[0].uv, (Rect{0, 0, 0.5f, 0.5f}));
  EXPECT_EQ(s[4].screen, (Rect{107, 207, 293, 493}));
  // The centre samples a single point, the picture's full middle, however far it stretches.
  EXPECT_EQ(s[4].uv, (Rect{0.5f, 0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(s[8].screen, (Rect{293, 493, 307, 507}));
  EXPECT_EQ(s[8].uv, (Rect{0.5f, 0.5f, 1, 1}));
  EXPECT_EQ(s[5].screen, (Rect{293, 207, 307, 493}));
  EXPECT_EQ(s[5].uv, (Rect{0.5f, 0.5f, 1, 0.5f}));
}

TEST(Shadow, ARectangleNarrowerThanTheBlurMeetsInTheMiddleWithoutOverlap) {
  // Full bands would run from -7 to 7 and from -1 to 13 and darken their overlap; both stop at the
  // middle, 3, which leaves the centre no width.
  const auto s = shadow_slices({0, 0, 6, 100}, 14);
  EXPECT_EQ(s[3].screen.x1, 3);
  EXPECT_EQ(s[4].screen.x0, 3);
  EXPECT_EQ(s[4].screen.x1, 3);
  EXPECT_EQ(s[5].screen.x0, 3);
  // The band shows only the outer part of the edge: 10 of the 14 points' worth.
  EXPECT_NEAR(s[3].uv.x1, 0.5f * 10.0f / 14.0f, 1e-6f);
  EXPECT_NEAR(s[5].uv.x0, 1.0f - 0.5f * 10.0f / 14.0f, 1e-6f);
  for (const auto& slice : shadow_slices({0, 0, 10, 10}, -3))
    EXPECT_GE(slice.screen.x1, slice.screen.x0);
}

TEST(Shadow, PaintsNineTexturedQuadsWithOneTextureKeptAcrossFrames) {
  Harness h;
  ImDrawList* seen = nullptr;
  int before = 0;
  auto draw = [&](Ui& ui) {
    seen = ui.painter().draw_list();
    before = seen->VtxBuffer.Size;
    paint_shadow(ui.ctx(), ui.painter(), {100, 100, 200, 200}, {0, 0, 0, 34}, 14);
    EXPECT_EQ(seen->VtxBuffer.Size - before, 9 * 4);
    EXPECT_NE(seen->CmdBuffer.back().TextureId, nullptr);
  };
  h.frame(0.0, draw);
  h.frame(0.1, draw);
  h.frame(0.2, draw);
  // A texture dropped between the three frames would show here as a second upload.
  EXPECT_EQ(h.backend().uploaded, 1);
  EXPECT_EQ(h.backend().freed, 0);
}

TEST(CursorImages, MissingShapesHavePicturesWithTheHotSpotInside) {
  for (Shape c : {Shape::OpenHand, Shape::Grabbing, Shape::NotAllowed, Shape::Move,
                  Shape::ResizeNwse, Shape::ResizeNesw}) {
    auto picture = cursor_image(c, 2);
    ASSERT_TRUE(picture) << static_cast<int>(c);
    EXPECT_EQ(picture->image.width, 32);
    EXPECT_EQ(picture->image.rgba.size(), 32u * 32u * 4u);
    EXPECT_GE(picture->hot_x, 0);
    EXPECT_LT(picture->hot_x, 32);
    EXPECT_GT(alpha(picture->image, picture->hot_x, picture->hot_y), 0) << static_cast<int>(c);
  }
  for (Shape c : {Shape::Arrow, Shape::Text, Shape::Crosshair, Shape::PointingHand})
    EXPECT_FALSE(cursor_image(c));
  // The two diagonals mirror each other.
  const auto a = cursor_image(Shape::ResizeNwse)->image;
  const auto b = cursor_image(Shape::ResizeNesw)->image;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(alpha(a, x, y), alpha(b, 15 - x, y));
}

TEST(CursorSlot, TheLastRequestOfTheFrameWins) {
  Harness h;
  h.frame(0, [](Ui& ui) { set_shape(ui.ctx(), Shape::Grabbing); });
  EXPECT_EQ(shown_shape(h.ctx()), Shape::Grabbing);
  h.frame(0.1, [](Ui& ui) {
    // Both calls write the same request, so their order alone decides; the next frame swaps them.
    set_shape(ui.ctx(), Shape::OpenHand);
    ui.ctx().set_cursor(Cursor::Text);
  });
  EXPECT_EQ(shown_shape(h.ctx()), Shape::Text);
  h.frame(0.2, [](Ui& ui) {
    ui.ctx().set_cursor(Cursor::Text);
    set_shape(ui.ctx(), Shape::Crosshair);
    EXPECT_EQ(shown_shape(ui.ctx()), Shape::Crosshair);
  });
  EXPECT_EQ(shown_shape(h.ctx()), Shape::Crosshair);
  h.frame(0.3, [](Ui&) {});
  EXPECT_EQ(shown_shape(h.ctx()), Shape::Arrow);  // a request lasts one frame
  h.frame(0.4, [](Ui& ui) { set_shape(ui.ctx(), Shape::NotAllowed); });
  EXPECT_EQ(h.ctx().cursor(), Cursor::NotAllowed);
}

}  // namespace
}  // namespace loom_ui::gui
