// The snapshot's tile and limit, the marquee zoom, and fit visible: which pixels count as ink, how the ink is turned with the view, and the
// zoom and scroll that bring a page's ink to the view's width in the whole application.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "folium/engine/session.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/canvas/fit_visible.hpp"
#include "folium/ui/canvas/snapshot.hpp"
#include "folium/ui/canvas/routing.hpp"
#include "loom/ui/gui/context.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "ui_harness.hpp"

namespace {

using namespace folium_ui::canvas;

TEST(FitVisible, PaperAndNearlyTransparentPixelsAreNotInk) {
  struct Row {
    std::uint8_t r, g, b, a;
    bool ink;
  };
  for (const Row row : {Row{240, 240, 240, 255, false}, Row{239, 240, 240, 255, true},
                        Row{240, 239, 240, 255, true}, Row{240, 240, 239, 255, true},
                        Row{0, 0, 0, 16, false}, Row{0, 0, 0, 17, true},
                        Row{255, 255, 255, 255, false}, Row{0, 0, 0, 0, false}})
    EXPECT_EQ(is_ink(row.r, row.g, row.b, row.a), row.ink)
        << int(row.r) << " " << int(row.g) << " " << int(row.b) << " " << int(row.a);
}

TEST(FitVisible, InkBoundsCoverEveryInkPixel) {
  const std::uint32_t w = 10, h = 8;
  std::vector<std::uint8_t> rgba(w * h * 4, 255);
  EXPECT_FALSE(ink_bounds(rgba, w, h));  // white paper only
  const auto paint = [&](std::uint32_t x, std::uint32_t y) {
    std::uint8_t* p = &rgba[(y * w + x) * 4];
    p[0] = p[1] = p[2] = 0;
  };
  paint(3, 2);
  paint(6, 5);
  EXPECT_EQ(ink_bounds(rgba, w, h), (InkBounds{3, 2, 7, 6}));
  // An image whose bytes fall short, or an empty one, is not read.
  EXPECT_FALSE(ink_bounds(std::span(rgba).first(rgba.size() - 1), w, h));
  EXPECT_FALSE(ink_bounds(rgba, 0, h));
  EXPECT_FALSE(ink_bounds(rgba, w, 0));
}

TEST(FitVisible, InkFollowsTheViewsRotation) {
  // Ink from 10 % to 30 % across and 20 % to 60 % down an unturned 100 × 100 page.
  const InkBounds ink{10, 20, 30, 60};
  struct Row {
    std::uint16_t rotation;
    float h0, h1, v0;
  };
  for (const Row row : {Row{0, 0.1f, 0.3f, 0.2f}, Row{90, 0.4f, 0.8f, 0.1f},
                        Row{180, 0.7f, 0.9f, 0.4f}, Row{270, 0.2f, 0.6f, 0.7f}}) {
    const InkSpan s = ink_span(ink, 100, 100, row.rotation);
    EXPECT_NEAR(s.h0, row.h0, 1e-6) << row.rotation;
    EXPECT_NEAR(s.h1, row.h1, 1e-6) << row.rotation;
    EXPECT_NEAR(s.v0, row.v0, 1e-6) << row.rotation;
  }
}

TEST(FitVisible, TheRenderScaleStaysBounded) {
  EXPECT_FLOAT_EQ(fit_render_scale(792.0f), 800.0f / 792.0f);
  EXPECT_FLOAT_EQ(fit_render_scale(std::nullopt), 800.0f / 792.0f);
  EXPECT_FLOAT_EQ(fit_render_scale(100.0f), 4.0f);
  EXPECT_FLOAT_EQ(fit_render_scale(1e9f), 0.1f);
  for (float broken : {0.0f, -5.0f, NAN, INFINITY})
    EXPECT_FLOAT_EQ(fit_render_scale(broken), 800.0f / 792.0f) << broken;
}

// The whole application with one letter page whose only ink is a black box over the
// middle third of its width.
struct FitApp : ::testing::Test {
  struct English {
    ~English() { folium_ui::i18n::set_current(folium_ui::i18n::Lang::english()); }
  } english;
  folium_ui::testing::Harness h{{1200, 900}};
  std::unique_ptr<folium_ui::FoliumApp> app = folium_ui::FoliumApp::create();
  double now = 0;

  void open(const std::string& content) {
    app->prefs.language = "en";
    const std::string pdf = folium_testing::write_pdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
         folium_testing::stream_object(content)});
    ASSERT_TRUE(
        opener_of(*app).open_bytes_with_focus("a.pdf", std::nullopt, {pdf.begin(), pdf.end()}, true));
    for (int i = 0; i < 4; ++i) frame();
    ASSERT_FALSE(view().drawn.page_rects.empty());
  }
  void frame() {
    folium_ui::testing::frame(h, now += 0.016, [&](loom_ui::gui::Ui& ui) {
      app->logic(ui.ctx());
      app->ui(ui.ctx());
    });
  }
  DocView& view() { return app->tabs.front()->view; }
};

TEST_F(FitApp, TheMiddleThirdSpansTheViewportLessItsMargins) {
  open("0 g 204 300 204 200 re f");
  ASSERT_TRUE(app->execute("view.fit_visible"));
  EXPECT_FALSE(view().fit);
  ASSERT_TRUE(view().scrolling.zoom_anchor);
  EXPECT_NEAR(view().scrolling.zoom_anchor->frac.x, 1.0f / 3, 0.005f);
  EXPECT_NEAR(view().scrolling.zoom_anchor->frac.y, 292.0f / 792, 0.005f);
  // The ink found in the small render, which is what the view places.
  const Vec2 ink = view().scrolling.zoom_anchor->frac;
  const float width = 1.0f / 3;
  for (int i = 0; i < 4; ++i) frame();
  // The box now runs from 16 points inside the viewport's left edge to 16 inside its right,
  // its top 28 points below the viewport's.
  const Rect vp = view().drawn.viewport;
  ASSERT_FALSE(view().drawn.page_rects.empty());
  const Rect page = view().drawn.page_rects.front().second;
  const float left = page.x0 + page.width() * ink.x;
  EXPECT_NEAR(left - vp.x0, 16, 1);
  EXPECT_NEAR(page.width() * width, vp.width() - 32, 0.02f * vp.width());
  EXPECT_NEAR(page.y0 + page.height() * ink.y - vp.y0, 28, 1);
}

// A file the rasteriser refuses although our object layer reads it as it is (its objects are
// numbered past the rasteriser's limit): its ink is found in the object layer's rewrite.
TEST_F(FitApp, AFileTheRasteriserRefusesIsMeasuredFromItsRewrite) {
  app->prefs.language = "en";
  const std::string content = "0 g 204 300 204 200 re f";
  const std::string pdf = folium_testing::write_pdf_numbered_from(
      8388608, {"<< /Type /Catalog /Pages 8388609 0 R >>",
                "<< /Type /Pages /Kids [8388610 0 R] /Count 1 >>",
                "<< /Type /Page /Parent 8388609 0 R /MediaBox [0 0 612 792] /Contents 8388611 0 R >>",
                folium_testing::stream_object(content)});
  ASSERT_TRUE(
      opener_of(*app).open_bytes_with_focus("high.pdf", std::nullopt, {pdf.begin(), pdf.end()}, true));
  for (int i = 0; i < 4; ++i) frame();
  ASSERT_TRUE(folium_ui::canvas::fit_visible(app->session.get(view().doc), view()));
  ASSERT_TRUE(view().scrolling.zoom_anchor);
  EXPECT_NEAR(view().scrolling.zoom_anchor->frac.x, 1.0f / 3, 0.005f);
  EXPECT_NEAR(view().scrolling.zoom_anchor->frac.y, 292.0f / 792, 0.005f);
}

TEST_F(FitApp, ABlankPageFitsTheWidth) {
  open("");
  view().set_zoom(2.0f);
  ASSERT_TRUE(app->execute("view.fit_visible"));
  EXPECT_EQ(view().fit, Fit::Width);
  EXPECT_FALSE(app->notice.text);
}

TEST_F(FitApp, ACurrentPageOffScreenFitsTheWidth) {
  open("0 g 204 300 204 200 re f");
  view().set_zoom(2.0f);
  view().drawn.page_rects.clear();
  ASSERT_TRUE(folium_ui::canvas::fit_visible(app->session.get(view().doc), view()));
  EXPECT_EQ(view().fit, Fit::Width);
}

TEST_F(FitApp, AMissingDocumentIsReported) {
  open("0 g 204 300 204 200 re f");
  view().doc = folium_engine::DocId(999);
  const auto fitted = folium_ui::canvas::fit_visible(app->session.get(view().doc), view());
  ASSERT_FALSE(fitted);
  EXPECT_EQ(fitted.error().message(), "no document");
}

}  // namespace

Vec2 middle_of(const Rect& r) { return {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2}; }

TEST(Snapshot, TheTileFollowsTheZoomAndTheDisplayWithinItsBounds) {
  struct Row {
    float density, zoom;
    Rect area;
    SnapshotTile tile;
  };
  const Row rows[] = {
      {1, 1, {10, 20, 210, 120}, {1, 10, 20, 200, 100}},
      {2, 1.5f, {10, 20, 210, 120}, {3, 30, 60, 600, 300}},
      // Zoom 6 on a display of 2 pixels a point draws at 8, the most.
      {2, 6, {0, 0, 10, 10}, {8, 0, 0, 80, 80}},
      {1, 0.1f, {0, 0, 10, 10}, {0.5f, 0, 0, 5, 5}},
      // A fraction of a pixel is a whole one; an empty area still one pixel.
      {1, 1, {0.5f, 0.5f, 1.2f, 1.2f}, {1, 0, 0, 1, 1}},
      {1, 1, {5, 5, 5, 5}, {1, 5, 5, 1, 1}},
      {1, 1, {-4, NAN, 3, 2}, {1, 0, 0, 7, 1}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.density << " x " << r.zoom);
    EXPECT_EQ(snapshot_tile(r.density, r.zoom, r.area), r.tile);
  }
}

TEST_F(FitApp, ASnapshotOfMoreThanSixtyFourMillionPixelsIsRefusedBeforeItIsDrawn) {
  open("0 g 204 300 204 200 re f");
  const auto* doc = app->session.get(view().doc);
  EXPECT_EQ(snapshot_tile(1, 1, {0, 0, 8000, 8000}).width * std::uint64_t{8000}, kSnapshotPixelLimit);
  const auto refused = snapshot_image(doc, 0, {0, 0, 8000, 8001}, 1, 1);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "the area is too large at this zoom");
  EXPECT_EQ(snapshot_image(nullptr, 0, {0, 0, 10, 10}, 1, 1).error().message(), "no document");
}

// The page has a black box from x 204 to 408 and y 300 to 500 (user space); a snapshot
// dragged inside it at two zooms copies the box's black at the view's scale.
TEST_F(FitApp, ASnapshotDraggedOnThePageIsCopiedAtTheViewsZoom) {
  open("0 g 204 300 204 200 re f");
  struct Copied {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
  };
  std::optional<Copied> copied;
  app->shell.copy_image = [&](std::uint32_t w, std::uint32_t h, std::vector<std::uint8_t> rgba)
      -> std::expected<void, folium_ui::ClipboardError> {
    copied = Copied{w, h, std::move(rgba)};
    return {};
  };
  for (const float zoom : {1.0f, 2.0f}) {
    SCOPED_TRACE(zoom);
    copied.reset();
    view().set_zoom(zoom);
    // The box's part that is dragged over lands 60 points inside the viewport's corner.
    view().scrolling.zoom_anchor = ZoomAnchor{0, {250.0f / 612, (792.0f - 450) / 792}, {60, 60}};
    for (int i = 0; i < 4; ++i) frame();
    ASSERT_TRUE(app->execute("edit.snapshot"));
    frame();
    const auto& xf = view().drawn.page_xforms.at(0).second;
    const auto at = [&](double x, double y) {
      return Vec2{xf.rect.x0 + static_cast<float>(x / 612) * xf.rect.width(),
                  xf.rect.y0 + static_cast<float>((792 - y) / 792) * xf.rect.height()};
    };
    // 100 × 50 points of the box, wherever the zoom put it on the screen.
    folium_ui::testing::drag_over_frames(h, folium_ui::testing::straight(at(250, 450), at(350, 400)),
                                         [&] { frame(); });
    frame();
    ASSERT_TRUE(copied);
    const float scale = std::clamp(loom_ui::gui::window_pixels_per_point() * zoom, 0.5f, 8.0f);
    EXPECT_NEAR(copied->width, 100 * scale, 2);
    EXPECT_NEAR(copied->height, 50 * scale, 2);
    ASSERT_EQ(copied->rgba.size(), std::size_t{copied->width} * copied->height * 4);
    const std::size_t middle = (std::size_t{copied->height} / 2 * copied->width + copied->width / 2) * 4;
    EXPECT_EQ(copied->rgba[middle], 0);
    EXPECT_EQ(copied->rgba[middle + 3], 255);
    ASSERT_TRUE(app->notice.text);
    EXPECT_EQ(*app->notice.text, "The selected area has been copied (" + std::to_string(copied->width) +
                                     " \u00d7 " + std::to_string(copied->height) + " pixels)");
  }
  // A click copies nothing.
  copied.reset();
  folium_ui::testing::click_over_frames(h, middle_of(view().drawn.page_xforms.at(0).second.rect),
                                        [&] { frame(); });
  frame();
  EXPECT_FALSE(copied);
}

TEST_F(FitApp, TheMarqueeZoomsToTheDrawnRectangleAndAClickZoomsInAroundItsPoint) {
  open("0 g 204 300 204 200 re f");
  view().set_zoom(1.0f);
  for (int i = 0; i < 4; ++i) frame();
  ASSERT_TRUE(app->execute("view.marquee_zoom"));
  frame();
  EXPECT_EQ(folium_ui::canvas::quick_tool_name(folium_ui::canvas::quick_tool_of(*app)), "marquee-zoom");
  const Rect page = view().drawn.page_xforms.at(0).second.rect;
  const Rect vp = view().drawn.viewport;
  // A rectangle a quarter of the page's width and a tenth of its height: the width limits.
  const Vec2 from{page.x0 + page.width() * 0.25f, page.y0 + page.height() * 0.4f};
  const Vec2 to{page.x0 + page.width() * 0.5f, page.y0 + page.height() * 0.5f};
  folium_ui::testing::drag_over_frames(h, folium_ui::testing::straight(from, to), [&] { frame(); });
  frame();
  const float factor = std::min(vp.width() / (to.x - from.x), vp.height() / (to.y - from.y));
  EXPECT_NEAR(view().zoom, factor, 0.02f * factor);
  EXPECT_FALSE(view().fit);
  // A click multiplies the zoom by 1.5, up to 64.
  for (const auto [before, after] : {std::pair{1.0f, 1.5f}, std::pair{50.0f, 64.0f}}) {
    SCOPED_TRACE(before);
    view().set_zoom(before);
    for (int i = 0; i < 3; ++i) frame();
    folium_ui::testing::click_over_frames(h, middle_of(view().drawn.viewport), [&] { frame(); });
    frame();
    EXPECT_NEAR(view().zoom, after, 0.001f);
  }
}
