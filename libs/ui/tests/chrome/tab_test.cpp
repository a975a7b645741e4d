// One document tab without a window: which close mark it paints in each state, a squeezed
// label down to the ellipsis alone, and what closing does with modified and clean tabs.

#include <gtest/gtest.h>

#include "folium/ui/app/family_entries.hpp"
#include "folium/engine/edit.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/closing_flow.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/documents/closing.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/chrome/chrome.hpp"
#include "folium/ui/look/icons.hpp"
#include "ui_harness.hpp"
#include "folium/ui/chrome/family.hpp"

namespace folium_ui::chrome {
namespace {

// Checks one tab at three depths: the label squeezer called directly, the tab widget painted in a
// bare harness and judged by its vertices, and a whole FoliumApp whose close actions go through
// the closing flow. The label test settles the harness on an empty UI before it measures. The
// closing fixture keeps one harness, app and clock, and each of its frames runs the app's logic
// before its UI.
TEST(TabLabel, ASqueezedLabelLosesCharactersDownToTheEllipsisAlone) {
  Harness h;
  testing::settle(h, 1, [](testing::Ui&) {});
  auto& ctx = h.ctx();
  const std::string name = "Quarterly report";
  EXPECT_EQ(squeezed_label(ctx, name, 1000), name);
  const std::string cut = squeezed_label(ctx, name, 64 + 40);
  EXPECT_TRUE(cut.ends_with("…")) << cut;
  EXPECT_LT(cut.size(), name.size());
  // The ellipsis takes three bytes in UTF-8, so dropping the last 3 bytes leaves the kept
  // characters, which must be a prefix of the name.
  EXPECT_TRUE(name.starts_with(cut.substr(0, cut.size() - 3))) << cut;
  // No room at all: the ellipsis alone, never an empty label.
  EXPECT_EQ(squeezed_label(ctx, name, 64), "…");
  EXPECT_EQ(squeezed_label(ctx, name, 10), "…");
}

// What the close mark shows: the dot (many vertices in its colour), the "x" (one tinted
// image quad) or nothing, read from what the tab painted inside the mark's square.
enum class Mark { None, Dot, Cross };

TEST(TabCloseMark, DotCrossAndNothingByState) {
  struct Case {
    bool active, modified, hovered;
    Mark want;
  };
  const Case cases[] = {
      {false, false, false, Mark::None}, {false, false, true, Mark::Cross},
      {false, true, false, Mark::Dot},   {false, true, true, Mark::Cross},
      {true, false, false, Mark::Cross}, {true, true, false, Mark::Dot},
      {true, true, true, Mark::Cross},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "active " << c.active << " modified " << c.modified
                                      << " hovered " << c.hovered);
    // A new harness for each case keeps hover state from one case out of the next.
    Harness h{{600, 200}};
    icons::install_decoder(h.ctx());
    h.ctx().with_styles([](loom_ui::gui::UiStyle& a, loom_ui::gui::UiStyle& b) {
      // With no animation time, colours don't blend between states, so vertex colours can be
      // compared with the theme tokens exactly.
      a.animation_time = b.animation_time = 0;
    });
    // The row ends at y 35, so (40, 20) lies on the tab and (500, 150) well below it.
    h.move(c.hovered ? loom_ui::gui::Vec2{40, 20} : loom_ui::gui::Vec2{500, 150});
    TabInput in;
    in.icon = "file-text";
    in.name = "report.pdf";
    in.active = c.active;
    in.modified = c.modified;
    testing::Painted painted;
    Rect tab_rect;
    for (int frame = 0; frame < 3; ++frame) {
      testing::frame(h, 1 + frame * 0.1, [&](testing::Ui& root) {
        auto row = root.child("row", {0, 5, 600, 35});
        std::optional<std::size_t> close;
        painted = testing::painted_by(row, [&] { tab_rect = tab(row, 1, 10, in, close).rect; });
      });
    }
    const auto t = theme::Tokens::get(h.ctx());
    // The mark is centred 16 units in from the tab's right edge and reaches 9 units each way.
    // These numbers follow the tab's own layout and have to change with it.
    const float cx = tab_rect.x1 - 16, cy = (tab_rect.y0 + tab_rect.y1) / 2;
    const Rect mark{cx - 9, cy - 9, cx + 9, cy + 9};
    std::size_t dot = 0, cross = 0;
    const ImU32 dot_colour = loom_ui::gui::to_straight(c.active ? t.text : t.text_muted);
    const ImU32 cross_colour = loom_ui::gui::to_straight(t.text_muted);
    for (const auto& v : painted.vertices) {
      if (!mark.contains({v.pos.x, v.pos.y})) continue;
      if (v.col == dot_colour) ++dot;
      if (v.col == cross_colour) ++cross;
    }
    // One image quad has 4 vertices, so only more than 4 in the dot's colour mean a dot. On an
    // inactive tab both marks use text_muted: a cross there counts 4 for each and still gives
    // Cross, while a dot adds to both counts, which is why the dot is tested first.
    const Mark got = dot > 4 ? Mark::Dot : cross > 0 ? Mark::Cross : Mark::None;
    EXPECT_EQ(got, c.want) << "dot " << dot << " cross " << cross;
  }
}

struct TabClosing : ::testing::Test {
  Harness h{{1280, 720}};
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  double now = 1;
  TabClosing() {
    app->prefs.language = "en";
    icons::install_decoder(h.ctx());
  }
  // The current language lives outside the fixture, so it is put back to English for the tests
  // that follow.
  ~TabClosing() override { i18n::set_current(i18n::Lang::english()); }
  void draw() {
    for (int i = 0; i < 2; ++i) {
      theme::prepare_fonts(h.ctx(), 1.0f);
      h.frame(now, [&](loom_ui::gui::Ui& ui) {
        app->logic(ui.ctx());
        app->ui(ui.ctx());
      });
      now += 0.016;
    }
  }
};

TEST_F(TabClosing, AModifiedTabWaitsForTheQuestionAndACleanOneClosesAtOnce) {
  ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("clean.pdf", "/tmp/quire-tab-clean.pdf",
                                                 folium_testing::blank_pdf_bytes(), true));
  ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("edited.pdf", "/tmp/quire-tab-edited.pdf",
                                                 folium_testing::blank_pdf_bytes(), true));
  ASSERT_TRUE(
      app->session.apply(app->tabs[1]->view.doc, folium_engine::Edit::RotatePages{{0}, 90}));
  // The clean tab is put in front, so that active_tab can only become 1 through the close request.
  app->active_tab = 0;
  draw();
  ASSERT_TRUE(h.ctx().registry().find(Role::Tab, "edited.pdf (edited)"));
  apply_tab_action(*app, {TabAction::Close, app->tabs[1]->view.doc});
  EXPECT_EQ(app->tabs.size(), 2u);
  ASSERT_TRUE(closing_of(*app).pending_close);
  EXPECT_EQ(app->active_tab, 1u);  // the question names the tab in front
  EXPECT_TRUE(chrome_of(*app).state().recently_closed.empty());

  // Dropping the waiting question makes the last check on pending_close speak for the clean tab
  // alone.
  closing_of(*app).pending_close.reset();
  apply_tab_action(*app, {TabAction::Close, app->tabs[0]->view.doc});
  EXPECT_EQ(app->tabs.size(), 1u);
  EXPECT_FALSE(closing_of(*app).pending_close);
  EXPECT_EQ(chrome_of(*app).state().recently_closed, std::vector<std::string>{"/tmp/quire-tab-clean.pdf"});
}

}  // namespace
}  // namespace folium_ui::chrome
