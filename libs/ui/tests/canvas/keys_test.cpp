// The page view's keys through the frame's logic: rotation against zoom, paging and
// keyboard scrolling, the history and the Escape order.

#include <gtest/gtest.h>

#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/doc_view.hpp"
#include "loom/ui/gui/harness.hpp"
#include "ui_harness.hpp"
#include "folium/ui/canvas/tools.hpp"
#include "folium/ui/chrome/family.hpp"

namespace {

using folium_ui::canvas::DocView;
using folium_ui::testing::kCtrl;
using folium_ui::testing::kShift;

struct PageKeys : ::testing::Test {
  loom_ui::gui::Harness h;
  std::unique_ptr<folium_ui::FoliumApp> app = folium_ui::FoliumApp::create();
  double now = 1;
  void SetUp() override {
    ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("doc.pdf", std::nullopt,
                                                   folium_testing::blank_pdf_bytes(6), true));
  }
  DocView& view() { return app->tabs[0]->view; }
  void press(loom_ui::gui::Key key, unsigned mods = 0) {
    h.key(key, mods);
    h.frame(now, [&](loom_ui::gui::Ui& ui) { app->logic(ui.ctx()); });
    now += 0.016;
  }
};

// Ctrl++ and Ctrl+- as a US keyboard types them (with Shift on = and -) zoom like Ctrl+=
// and Ctrl+-; the keypad's + and - with Ctrl+Shift turn the view without zooming.
TEST_F(PageKeys, ShiftedMainZoomKeysZoomAndTheKeypadOnesRotate) {
  view().fit.reset();
  const float zoom = view().zoom;
  press(loom_ui::gui::Key::Equal, kCtrl | kShift);
  EXPECT_EQ(view().view_rotation, 0);
  EXPECT_GT(view().zoom, zoom);
  const float bigger = view().zoom;
  press(loom_ui::gui::Key::Minus, kCtrl | kShift);
  EXPECT_LT(view().zoom, bigger);
  EXPECT_EQ(view().view_rotation, 0);
  const float now_zoom = view().zoom;
  press(loom_ui::gui::Key::KeypadAdd, kCtrl | kShift);
  EXPECT_EQ(view().view_rotation, 90);
  press(loom_ui::gui::Key::KeypadSubtract, kCtrl | kShift);
  press(loom_ui::gui::Key::KeypadSubtract, kCtrl | kShift);
  EXPECT_EQ(view().view_rotation, 270);
  EXPECT_EQ(view().zoom, now_zoom);
  press(loom_ui::gui::Key::Equal, kCtrl);
  EXPECT_GT(view().zoom, now_zoom);
  EXPECT_EQ(view().view_rotation, 270);
  press(loom_ui::gui::Key::Num2, kCtrl);
  EXPECT_EQ(view().fit, folium_ui::canvas::Fit::Width);
}

// A tap of Space (pressed and let go without the pointer) pages down, Shift+Space up; a
// tap while something modal is open turns nothing.
TEST_F(PageKeys, ASpaceTapPagesDownAndWithShiftUp) {
  view().drawn.viewport_height = 500;
  tools_of(*app).pointer.space_tapped = true;
  press(loom_ui::gui::Key::Space);
  EXPECT_FLOAT_EQ(view().scrolling.pending_scroll, 460);
  EXPECT_FALSE(tools_of(*app).pointer.space_tapped);
  tools_of(*app).pointer.space_tapped = true;
  press(loom_ui::gui::Key::Space, kShift);
  EXPECT_FLOAT_EQ(view().scrolling.pending_scroll, 0);
  chrome_of(*app).state().palette_open = true;
  tools_of(*app).pointer.space_tapped = true;
  press(loom_ui::gui::Key::Space);
  EXPECT_FLOAT_EQ(view().scrolling.pending_scroll, 0);
  EXPECT_FALSE(tools_of(*app).pointer.space_tapped);
}

TEST_F(PageKeys, PageKeysScrollInContinuousDisplayAndTurnWithCtrlOrPageByPage) {
  view().drawn.viewport_height = 500;
  press(loom_ui::gui::Key::PageDown);
  EXPECT_FLOAT_EQ(view().scrolling.pending_scroll, 460);
  EXPECT_EQ(view().page, 0u);
  press(loom_ui::gui::Key::PageDown, kCtrl);
  EXPECT_EQ(view().page, 1u);
  EXPECT_FLOAT_EQ(view().scrolling.pending_scroll, 460);  // Ctrl turns instead of scrolling
  press(loom_ui::gui::Key::End);
  EXPECT_EQ(view().page, 5u);
  press(loom_ui::gui::Key::Home);
  EXPECT_EQ(view().page, 0u);
  press(loom_ui::gui::Key::LeftBracket, kCtrl);
  EXPECT_EQ(view().page, 5u);  // back to where End went
  view().continuous = false;
  view().scrolling.pending_scroll = 0;
  press(loom_ui::gui::Key::PageUp);
  EXPECT_EQ(view().page, 4u);
  EXPECT_FLOAT_EQ(view().scrolling.pending_scroll, 0);
}

TEST_F(PageKeys, ArrowsAtASpreadEdgeTurnAndShowTheOtherEnd) {
  view().continuous = false;
  view().page = 3;
  view().scrolling.scroll_to.reset();
  view().drawn.spread_edge = folium_ui::canvas::SpreadEdge{3, true, false};
  press(loom_ui::gui::Key::Up);
  EXPECT_EQ(view().page, 2u);
  ASSERT_TRUE(view().scrolling.scroll_to);
  EXPECT_FLOAT_EQ(view().scrolling.scroll_to->frac, 1.0f);
  EXPECT_FALSE(view().drawn.spread_edge);
  // Not at the bottom: the arrow scrolls.
  view().scrolling.scroll_to.reset();
  view().drawn.spread_edge = folium_ui::canvas::SpreadEdge{2, false, false};
  press(loom_ui::gui::Key::Down);
  EXPECT_EQ(view().page, 2u);
  EXPECT_FLOAT_EQ(view().scrolling.pending_scroll, 40);
  view().drawn.spread_edge = folium_ui::canvas::SpreadEdge{2, false, true};
  press(loom_ui::gui::Key::Down);
  EXPECT_EQ(view().page, 3u);
}

TEST_F(PageKeys, EscapeClearsTheSelectionFirstThenClosesTheFind) {
  press(loom_ui::gui::Key::G, kCtrl);  // closed find: nothing
  EXPECT_FALSE(view().find);
  press(loom_ui::gui::Key::F, kCtrl);
  ASSERT_TRUE(view().find);
  view().find->query = "kept";
  h.ctx().surrender_focus();
  view().text_selection = {folium_ui::canvas::Selection::range(0, 3), 0};
  press(loom_ui::gui::Key::Escape);
  EXPECT_FALSE(view().text_selection);
  EXPECT_TRUE(view().find);
  press(loom_ui::gui::Key::Escape);
  EXPECT_FALSE(view().find);
}

}  // namespace
