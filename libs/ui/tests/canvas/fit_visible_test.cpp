// Fit visible: which pixels count as ink, how the ink is turned with the view, and the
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
