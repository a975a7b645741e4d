// The find over loaded text layers: the first current match, merging late pages, stepping,
// the status line, and the find bar and its host driven through the widget registry.

#include <gtest/gtest.h>

#include <memory>

#include "folium/ui/app/family_entries.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/canvas/floating.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/canvas/find.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "loom/ui/gui/shadow.hpp"
#include "canvas/layer_paint.hpp"
#include "ui_harness.hpp"

namespace {

using namespace folium_ui::canvas;
namespace text = folium_render::text;
using loom_ui::gui::Role;
using namespace folium_ui::testing;

std::shared_ptr<text::PageText> layer_of(std::string_view words) {
  auto page = std::make_shared<text::PageText>();
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] == ' ') continue;
    text::TextGlyph g;
    g.text = std::string(1, words[i]);
    const float x = static_cast<float>(i) * 8;
    g.rect = {x, 300, x + 8, 312};
    page->push(g, 0, i > 0 && words[i - 1] == ' ');
  }
  return page;
}

DocView view_with(std::uint64_t pages,
                  std::initializer_list<std::pair<std::uint64_t, const char*>> layers) {
  DocView v;
  v.page_count = pages;
  v.page_heights.assign(pages, 800);
  for (const auto& [p, words] : layers) v.render.text_layers[p] = layer_of(words);
  v.find = Find{};
  return v;
}

TEST(Find, TheFirstCurrentMatchIsTheFirstFromTheCurrentPageWrapping) {
  DocView v = view_with(10, {{2, "cat dog"}, {9, "a cat"}});
  v.page = 7;
  v.find->query = "cat";
  v.rerun_find();
  ASSERT_EQ(v.find->matches.size(), 2u);
  EXPECT_EQ(v.find->current, 1u);
  EXPECT_EQ(v.page, 9u);
  ASSERT_TRUE(v.scrolling.scroll_to);
  // The hit at y 300 shows 60 points of context above it.
  EXPECT_FLOAT_EQ(v.scrolling.scroll_to->frac, (300.0f - 60) / 800);
  DocView w = view_with(10, {{2, "cat"}, {3, "cat"}});
  w.page = 7;
  w.find->query = "cat";
  w.rerun_find();
  EXPECT_EQ(w.find->current, 0u);
  EXPECT_EQ(w.page, 2u);
  // Only white space: no matches, no status.
  w.find->query = "   ";
  w.rerun_find();
  EXPECT_TRUE(w.find->matches.empty());
  EXPECT_EQ(find_status(*w.find, 2, 10), "");
}

TEST(Find, StepsWrapAndAMissingCurrentCountsAsTheFirst) {
  DocView v = view_with(3, {{0, "x x"}, {1, "x"}});
  v.find->query = "x";
  v.rerun_find();
  ASSERT_EQ(v.find->matches.size(), 3u);
  v.find->current = 2;
  v.step_find(true);
  EXPECT_EQ(v.find->current, 0u);
  v.step_find(false);
  EXPECT_EQ(v.find->current, 2u);
  v.find->current.reset();
  v.step_find(true);
  EXPECT_EQ(v.find->current, 1u);
  v.find->current.reset();
  v.step_find(false);
  EXPECT_EQ(v.find->current, 2u);
  EXPECT_EQ(v.page, 1u);
  // Closed: stepping does nothing.
  v.find.reset();
  v.step_find(true);
  EXPECT_FALSE(v.find);
}

TEST(Find, AnArrivingLayerKeepsTheCurrentMatchAndTheFirstHitIsJumpedTo) {
  DocView v = view_with(10, {{5, "ab ab ab ab"}});
  v.find->query = "ab";
  v.rerun_find();
  v.find->current = 2;  // the third match of page 5
  const FindMatch sat = v.find->matches[2];
  v.page = 5;
  v.scrolling.scroll_to.reset();
  v.render.text_layers[1] = layer_of("ab");
  v.refresh_find_page(1);
  EXPECT_EQ(v.find->matches.size(), 5u);
  ASSERT_TRUE(v.find->current);
  EXPECT_EQ(v.find->matches[*v.find->current], sat);
  EXPECT_FALSE(v.scrolling.scroll_to);  // no jump while the user stays on a match
  // Without any match yet, the first one found is jumped to.
  DocView w = view_with(10, {});
  w.find->query = "ab";
  w.rerun_find();
  w.page = 3;
  w.render.text_layers[8] = layer_of("ab");
  w.refresh_find_page(8);
  EXPECT_EQ(w.find->current, 0u);
  EXPECT_EQ(w.page, 8u);
  // A failing page drops its matches without a jump.
  w.render.text_failed.insert(8);
  w.page = 3;
  w.refresh_find_page(8, true);
  EXPECT_TRUE(w.find->matches.empty());
  EXPECT_FALSE(w.find->current);
  EXPECT_EQ(w.page, 3u);
}

// Searches keep the pages they prepared; a page whose text was extracted again is searched
// in its new text, and so is a page searched again with the other case option.
TEST(Find, ASearchSeesAPageTextThatChangedSinceTheLast) {
  DocView v = view_with(3, {{0, "cat"}, {1, "Cat"}});
  v.find->query = "cat";
  v.rerun_find();
  EXPECT_EQ(v.find->matches, (std::vector<FindMatch>{{0, 0, 3}, {1, 0, 3}}));
  for (int round = 0; round < 2; ++round) {
    v.render.text_layers[0].reset();  // the old layer goes before the new one comes
    v.render.text_layers[0] = layer_of(round % 2 == 0 ? "dog" : "cat cat");
    v.rerun_find();
    EXPECT_EQ(v.find->matches.size(), round % 2 == 0 ? 1u : 3u) << round;
  }
  v.find->match_case = true;
  v.rerun_find();
  EXPECT_EQ(v.find->matches, (std::vector<FindMatch>{{0, 0, 3}, {0, 3, 6}}));
  v.find->match_case = false;
  v.render.text_layers[1] = layer_of("cot");
  v.refresh_find_page(1);
  EXPECT_EQ(v.find->matches, (std::vector<FindMatch>{{0, 0, 3}, {0, 3, 6}}));
}

TEST(Find, StatusCountsSearchedPagesUntilEveryPageIsSearched) {
  Find f;
  f.query = "x";
  EXPECT_EQ(find_status(f, 5, 10), "Searching\xE2\x80\xA6 5/10");
  EXPECT_EQ(find_status(f, 10, 10), "No matches");
  f.matches = {{1, 0, 1}, {4, 0, 1}};
  f.current = 0;
  EXPECT_EQ(find_status(f, 5, 10), "1 of 2+");
  f.current.reset();
  EXPECT_EQ(find_status(f, 10, 10), "0 of 2");
}

// The find bar and its host over a real document whose text layers the test supplies.
struct FindBar : ::testing::Test {
  folium_ui::testing::Harness h{{1200, 800}};
  std::unique_ptr<folium_ui::FoliumApp> app = folium_ui::FoliumApp::create();
  double now = 1;

  void SetUp() override {
    folium_ui::i18n::set_current(folium_ui::i18n::Lang::english());
    const std::string pdf = folium_testing::blank_pdf(2);
    ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("doc.pdf", std::nullopt,
                                                   {pdf.begin(), pdf.end()}, true));
    app->ctx = &h.ctx();
    view().render.text_layers[0] = layer_of("Cat cat");
    view().render.text_layers[1] = layer_of("cat");
    view().open_find(false);
  }
  DocView& view() { return app->tabs[0]->view; }
  void frame() {
    folium_ui::testing::frame(h, now, [&](loom_ui::gui::Ui& ui) {
      floating_bars(*app, view(), *app->session.get(view().doc), ui.rect(), std::nullopt);
    });
    now += 0.016;
  }
  std::optional<loom_ui::gui::WidgetNode> node(Role role, std::string_view label) {
    return h.ctx().registry().find(role, label);
  }
  void type(std::string_view s) {
    for (char c : s)
      h.ctx().input().push({loom_ui::gui::InputEvent::Kind::Text,
                            {},
                            0,
                            false,
                            {},
                            {},
                            0,
                            false,
                            static_cast<char32_t>(c)});
  }
};

TEST_F(FindBar, TypingSearchesAndEnterStepsKeepingTheFocus) {
  frame();
  frame();  // the box takes the focus asked for
  const auto box = node(Role::TextField, "Find text");
  ASSERT_TRUE(box);
  EXPECT_EQ(h.ctx().focused(), box->id);
  type("cat");
  frame();
  ASSERT_TRUE(view().find);
  EXPECT_EQ(view().find->last_query, "cat");
  EXPECT_EQ(view().find->matches.size(), 3u);  // any case
  EXPECT_EQ(view().find->current, 0u);
  h.key(loom_ui::gui::Key::Enter);
  frame();
  EXPECT_EQ(view().find->current, 1u);
  EXPECT_EQ(h.ctx().focused(), box->id);
  h.key(loom_ui::gui::Key::Enter, static_cast<unsigned>(loom_ui::gui::Modifier::Shift));
  frame();
  EXPECT_EQ(view().find->current, 0u);
  // The buttons are named by their tooltips.
  EXPECT_TRUE(node(Role::Button, "Next (Ctrl+G)"));
  EXPECT_TRUE(node(Role::Button, "Previous (Ctrl+Shift+G)"));
  EXPECT_TRUE(node(Role::Button, "Close (Esc)"));
}

TEST_F(FindBar, ToggledOptionsSearchAgainAndAQueryChangeRerunsBeforeTheStep) {
  view().find->query = "cat";
  frame();
  EXPECT_EQ(view().find->matches.size(), 3u);
  const auto options = node(Role::Button, "Find options");
  ASSERT_TRUE(options);
  h.ctx().registry().queue({options->id, loom_ui::gui::ActionKind::Click, {}});
  frame();
  frame();
  const auto cased = node(Role::CheckBox, "Case-sensitive");
  ASSERT_TRUE(cased);
  EXPECT_TRUE(node(Role::CheckBox, "Whole words only"));
  h.ctx().registry().queue({cased->id, loom_ui::gui::ActionKind::Click, {}});
  frame();
  EXPECT_TRUE(view().find->match_case);
  EXPECT_EQ(view().find->matches.size(), 2u);  // "Cat" no longer counts
  frame();
  EXPECT_TRUE(node(Role::Button, "Find options")->flags.selected);
  // A changed query and a next request in one frame: the search runs first.
  view().find->query = "cat";
  view().find->last_query = "";
  const auto next = node(Role::Button, "Next (Ctrl+G)");
  h.ctx().registry().queue({next->id, loom_ui::gui::ActionKind::Click, {}});
  frame();
  EXPECT_EQ(view().find->current, 1u);
  // Close drops the find.
  h.ctx().registry().queue(
      {node(Role::Button, "Close (Esc)")->id, loom_ui::gui::ActionKind::Click, {}});
  frame();
  EXPECT_FALSE(view().find);
  frame();
  EXPECT_FALSE(node(Role::TextField, "Find text"));
}

// The bar floats at the top right of the region on a soft shadow dropped 4 points and
// blurred over 16, darker in the dark theme, painted before the bar's fill.
TEST_F(FindBar, FloatsTopRightOverItsDroppedShadow) {
  for (const bool dark : {false, true}) {
    folium_ui::theme::apply(h.ctx(), dark);
    const auto tokens = folium_ui::theme::Tokens::get(h.ctx());
    const Color shadow{0, 0, 0, static_cast<std::uint8_t>(dark ? 90 : 30)};
    const Rect region{100, 50, 1100, 750};
    folium_ui::testing::Painted painted;
    for (int i = 0; i < 2; ++i)
      folium_ui::testing::frame(h, now += 0.016, [&](loom_ui::gui::Ui& ui) {
        floating_bars(*app, view(), *app->session.get(view().doc), region, std::nullopt);
        painted = folium_ui::testing::layer_painted(ui.ctx(), "find-bar");
      });
    // The fill's inner edge lies half a point inside the frame (anti-aliasing).
    const Rect fill = painted.bounds_of(tokens.raised);
    const Rect frame{fill.x0 - 0.5f, fill.y0 - 0.5f, fill.x1 + 0.5f, fill.y1 + 0.5f};
    EXPECT_NEAR(frame.x1, region.x1 - 18, 0.01) << dark;
    EXPECT_NEAR(frame.y0, region.y0 + 12, 0.01) << dark;
    folium_ui::testing::expect_bar_shadow(painted, frame, shadow, tokens.raised, dark);
  }
  EXPECT_TRUE(h.ctx().textures().get(loom_ui::gui::kShadowAddress, 64, 64));
}

TEST_F(FindBar, TheQueryIsShownLiterally) {
  view().find->query = "100% ##x";
  frame();
  EXPECT_EQ(node(Role::TextField, "Find text")->value, "100% ##x");
  EXPECT_EQ(view().find->last_query, "100% ##x");
}

}  // namespace
