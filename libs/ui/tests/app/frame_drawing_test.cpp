// The regions of the window as the registry reads them: nothing in the first frame, the
// title, the chrome's sizes and sides, the inspector only in Read mode, full screen.

#include <gtest/gtest.h>
#include <imgui.h>

#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/render_results.hpp"
#include "folium/render/raster/request.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/canvas/render.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/panels/panels.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "loom/ui/gui/harness.hpp"
#include "ui_harness.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/chrome/family.hpp"
#include "screen_names.hpp"

namespace {

using namespace screen_test_names;
using loom_ui::gui::Rect;

struct Frame : ::testing::Test {
  loom_ui::gui::Harness harness{{1280, 800}};
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  std::vector<std::string> titles;
  double now = 1;

  void SetUp() override {
    app->shell.set_window_title = [this](const std::string& t) { titles.push_back(t); };
  }
  void frame() {
    folium_ui::testing::frame(harness, now += 0.05, [&](loom_ui::gui::Ui&) {
      app->logic(harness.ctx());
      app->ui(harness.ctx());
    });
  }
  std::optional<Rect> bounds(std::string_view name) {
    auto node = harness.ctx().registry().find(Role::Group, name);
    if (!node) return std::nullopt;
    return node->bounds;
  }
};

TEST_F(Frame, TheFirstFrameIsEmptyAndTheSecondHasTheChrome) {
  frame();
  EXPECT_FALSE(bounds("Tab strip"));
  EXPECT_TRUE(titles.empty());
  frame();
  EXPECT_EQ(titles, std::vector<std::string>{"Quire"});
  const auto strip = bounds("Tab strip");
  const auto bar = bounds("Mode bar");
  const auto bottom = bounds("Bottom bar");
  const auto central = bounds("Central area");
  ASSERT_TRUE(strip && bar && bottom && central);
  EXPECT_EQ(*strip, (Rect{0, 0, 1280, 38}));
  EXPECT_EQ(*bar, (Rect{0, 38, 1280, 86}));
  EXPECT_EQ(*bottom, (Rect{0, 770, 1280, 800}));
  EXPECT_EQ(*central, (Rect{0, 86, 1280, 770}));
  EXPECT_FALSE(bounds("Right rail"));  // the home tab has none
  frame();
  EXPECT_EQ(titles.size(), 1u);  // sent only when it changes
  combine_of(*app).tab.open = combine_of(*app).tab.showing = true;
  frame();
  EXPECT_EQ(titles.back(), std::string(folium_ui::i18n::t("Combine files")) + " — Quire");
}

TEST_F(Frame, ADocumentHasTheRailAndReadModeTheInspectorLeftOfIt) {
  ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("Report.pdf", std::nullopt,
                                                 folium_testing::blank_pdf_bytes(), true));
  app->mode = folium_ui::Mode::Read;
  dock_of(*app).state().right.reset();
  frame();
  frame();
  EXPECT_EQ(titles.back(), "Report.pdf — Quire");
  const auto rail = bounds("Right rail");
  ASSERT_TRUE(rail);
  EXPECT_EQ(*rail, (Rect{1232, 86, 1280, 800}));
  EXPECT_FALSE(bounds("Inspector"));
  dock_of(*app).state().right = folium_ui::RightPanel::Comments;
  frame();
  const auto inspector = bounds("Inspector");
  ASSERT_TRUE(inspector);
  EXPECT_EQ(*inspector, (Rect{902, 86, 1232, 800}));
  EXPECT_EQ(*bounds("Bottom bar"), (Rect{0, 770, 902, 800}));
  // Other modes show the dock workspace instead of a separate inspector.
  app->mode = folium_ui::Mode::Edit;
  frame();
  EXPECT_FALSE(bounds("Inspector"));
}

TEST_F(Frame, TheInspectorsEdgeIsDraggedWithinItsLimits) {
  ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("Report.pdf", std::nullopt,
                                                 folium_testing::blank_pdf_bytes(), true));
  app->mode = folium_ui::Mode::Read;
  dock_of(*app).state().right = folium_ui::RightPanel::Comments;
  frame();
  frame();
  const auto edge = harness.ctx().registry().find(Role::Splitter, "Inspector width");
  ASSERT_TRUE(edge);
  const float x = (edge->bounds.x0 + edge->bounds.x1) / 2, y = 400;
  const auto drag = [&](float from, float dx) {
    harness.move({from, y});
    harness.press();
    frame();
    harness.move({from + dx, y});
    frame();
    harness.release();
    frame();
  };
  // 100 points to the left widens it from 330 to 430; far to the right stops at 260.
  drag(x, -100);
  EXPECT_FLOAT_EQ(dock_of(*app).state().inspector_width, 430);
  EXPECT_EQ(bounds("Inspector")->x0, 1232 - 430);
  drag(1232 - 430, 600);
  EXPECT_FLOAT_EQ(dock_of(*app).state().inspector_width, 260);
}

TEST_F(Frame, FullScreenShowsOnlyTheDocument) {
  ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("Report.pdf", std::nullopt,
                                                 folium_testing::blank_pdf_bytes(), true));
  chrome_of(*app).state().full_screen = true;
  frame();
  frame();
  EXPECT_EQ(*bounds("Document area"), (Rect{0, 0, 1280, 800}));
  EXPECT_FALSE(bounds("Tab strip"));
  EXPECT_FALSE(bounds("Right rail"));
  // On the home tab full screen keeps the normal layout.
  app->active_tab.reset();
  frame();
  EXPECT_TRUE(bounds("Tab strip"));
}

// The page images that came in while the view showed none of its pages' are drawn by the
// frame that takes them, not the next one; once a page shows, later images come in after
// the drawing as before.
TEST_F(Frame, APageImageThatCameInBeforeTheFrameIsDrawnInIt) {
  // A pool that renders on threads of its own: its results wait until a frame takes them.
  folium_testing::QueuedRenderPort pool;
  app->seams.pool_of = [&](folium_engine::DocId) -> folium_ui::RenderPort* { return &pool; };
  ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("Report.pdf", std::nullopt,
                                                 folium_testing::blank_pdf_bytes(), true));
  app->mode = folium_ui::Mode::Read;
  frame();
  frame();
  ASSERT_FALSE(pool.queue.empty());
  const folium_ui::canvas::DocView& view = app->tabs[0]->view;
  ASSERT_TRUE(view.render.visible.contains(0));
  // Whether this frame's drawing holds the page's image.
  const auto draws_image = [&](std::uint64_t page) {
    bool drawn = false;
    folium_ui::testing::frame(harness, now += 0.05, [&](loom_ui::gui::Ui& ui) {
      app->logic(harness.ctx());
      app->ui(harness.ctx());
      const auto held = view.render.textures.find(page);
      if (held == view.render.textures.end()) return;
      for (const ImDrawCmd& cmd : ui.painter().draw_list()->CmdBuffer)
        if (cmd.TextureId == held->second.texture) drawn = true;
    });
    return drawn;
  };
  const auto first = std::ranges::find_if(pool.queue, [](const auto& r) {
    return r.page == 0 && r.kind == folium_render::raster::RequestKind::Raster && !r.tile &&
           (r.generation & folium_ui::canvas::kThumbBit) == 0;
  });
  ASSERT_NE(first, pool.queue.end());
  pool.results.push_back(folium_testing::blank_page_image(*first, 64, 64));
  EXPECT_TRUE(draws_image(0));
  EXPECT_TRUE(draws_image(0));
}

}  // namespace
