// Going to pages and destinations, the typed page box, the history, spreads and wheel
// paging.

#include <gtest/gtest.h>

#include <cmath>

#include "folium/ui/doc_view.hpp"

namespace {

using namespace folium_ui::canvas;
using folium_render::inspect::DestView;
using folium_render::inspect::PageInfo;
using Unit = PagingEvent::Unit;
using Phase = PagingEvent::Phase;

DocView view_of(std::uint64_t pages) {
  DocView v;
  v.page_count = pages;
  return v;
}

std::vector<PageInfo> pages_of(std::size_t n, std::int64_t rotate = 0) {
  std::vector<PageInfo> out;
  for (std::size_t i = 0; i < n; ++i)
    out.push_back(PageInfo::make("", {0, 0, 600, 800}, {0, 0, 600, 800}, rotate, 1));
  return out;
}

TEST(Navigation, GoToPageClampsAndKeepsABoundedHistory) {
  DocView v = view_of(300);
  v.go_to_page(999);
  EXPECT_EQ(v.page, 299u);
  EXPECT_EQ(v.page_box_text, "300");
  ASSERT_TRUE(v.scrolling.scroll_to);
  EXPECT_EQ(v.scrolling.scroll_to->page, 299u);
  EXPECT_EQ(v.history.back, (std::vector<std::uint64_t>{0}));
  // Leaving again from the page last in the history (scrolled back to it) does not enter
  // it twice.
  v.go_to_page(0);
  EXPECT_EQ(v.history.back, (std::vector<std::uint64_t>{0, 299}));
  v.page = 299;
  v.go_to_page(7);
  EXPECT_EQ(v.history.back, (std::vector<std::uint64_t>{0, 299}));
  // The 201st change drops the oldest entry.
  DocView w = view_of(300);
  for (std::uint64_t p = 1; p <= 201; ++p) w.go_to_page(p);
  EXPECT_EQ(w.history.back.size(), 200u);
  EXPECT_EQ(w.history.back.front(), 1u);
  EXPECT_EQ(w.history.back.back(), 200u);
  // Back and forward move between the lists; a new change empties forward.
  EXPECT_TRUE(w.view_history(false));
  EXPECT_EQ(w.page, 200u);
  EXPECT_EQ(w.history.forward, (std::vector<std::uint64_t>{201}));
  EXPECT_TRUE(w.view_history(true));
  EXPECT_EQ(w.page, 201u);
  EXPECT_FALSE(w.view_history(true));
  w.view_history(false);
  w.go_to_page(5);
  EXPECT_TRUE(w.history.forward.empty());
  // Going to the current page scrolls to its top without touching the history.
  const auto before = w.history.back;
  w.scrolling.scroll_to.reset();
  w.go_to_page(5);
  EXPECT_EQ(w.history.back, before);
  EXPECT_TRUE(w.scrolling.scroll_to);
  DocView empty = view_of(0);
  empty.go_to_page(4);
  EXPECT_EQ(empty.page, 0u);
}

TEST(Navigation, TypedPageNumbersAndLabels) {
  struct Case {
    const char* text;
    bool goes;
    std::uint64_t page;
  };
  const std::vector<std::string> none;
  for (const Case c : {Case{"+3", true, 2}, Case{" 7 ", true, 6}, Case{"-3", false, 0},
                       Case{"0", false, 0}, Case{"+", false, 0}, Case{"11", false, 0},
                       Case{"3x", false, 0}, Case{"99999999999999999999999", false, 0}}) {
    DocView v = view_of(10);
    EXPECT_EQ(v.go_to_typed(c.text, none), c.goes) << c.text;
    EXPECT_EQ(v.page, c.page) << c.text;
  }
  // A label wins over the page number written the same way, ignoring ASCII case.
  DocView v = view_of(10);
  const std::vector<std::string> labels{"i", "ii", "iii", "iv", "3", "4"};
  EXPECT_TRUE(v.go_to_typed("3", labels));
  EXPECT_EQ(v.page, 4u);
  EXPECT_TRUE(v.go_to_typed("IV", labels));
  EXPECT_EQ(v.page, 3u);
}

TEST(Navigation, StepsBySpreads) {
  struct Case {
    PageLayout layout;
    bool cover;
    bool forward;
    std::uint64_t from;
    std::uint64_t to;
  };
  const auto two = PageLayout::TwoUp;
  for (const Case c :
       {Case{two, true, true, 0, 1}, Case{two, true, true, 1, 3}, Case{two, true, true, 2, 3},
        Case{two, true, true, 3, 5}, Case{two, true, false, 4, 1}, Case{two, true, false, 2, 0},
        Case{two, true, false, 1, 0}, Case{two, false, true, 1, 2}, Case{two, false, false, 3, 0},
        Case{two, false, false, 5, 2}, Case{PageLayout::Single, false, true, 9, 9},
        Case{PageLayout::Single, false, false, 0, 0}}) {
    DocView v = view_of(10);
    v.layout = c.layout;
    v.first_page_alone = c.cover;
    v.page = c.from;
    v.step_page(c.forward);
    EXPECT_EQ(v.page, c.to) << c.from << (c.forward ? " forward" : " back")
                            << (c.cover ? " cover" : "");
  }
}

TEST(WheelPaging, NotchesTurnAndGesturesTurnOncePerDirection) {
  DocView v = view_of(10);
  v.continuous = false;
  // Each notch of a line wheel turns one page, however close together.
  EXPECT_TRUE(v.single_page_wheel({Unit::Lines, -1, Phase::Move}, 10.0, true));
  EXPECT_TRUE(v.single_page_wheel({Unit::Lines, -1, Phase::Move}, 10.05, true));
  EXPECT_EQ(v.page, 2u);
  EXPECT_TRUE(v.single_page_wheel({Unit::Lines, 1, Phase::Move}, 10.1, true));
  EXPECT_EQ(v.page, 1u);
  // Not allowed now: nothing turns.
  EXPECT_FALSE(v.single_page_wheel({Unit::Lines, -1, Phase::Move}, 20.0, false));
  // A touchpad gesture that keeps scrolling down turns one page; back up turns back once.
  DocView t = view_of(10);
  t.continuous = false;
  double now = 30;
  EXPECT_FALSE(t.single_page_wheel({Unit::Points, 0, Phase::Start}, now, true));
  int turned = 0;
  for (int i = 0; i < 50; ++i)
    turned += t.single_page_wheel({Unit::Points, -6, Phase::Move}, now += 0.01, true);
  EXPECT_EQ(turned, 1);
  EXPECT_EQ(t.page, 1u);
  for (int i = 0; i < 50; ++i)
    turned += t.single_page_wheel({Unit::Points, 6, Phase::Move}, now += 0.01, true);
  EXPECT_EQ(t.page, 0u);
  EXPECT_FALSE(t.single_page_wheel({Unit::Points, 0, Phase::End}, now += 0.01, true));
  // A new gesture within 0.1 s continues the last one: still one page per direction.
  EXPECT_FALSE(t.single_page_wheel({Unit::Points, 0, Phase::Start}, now += 0.05, true));
  for (int i = 0; i < 20; ++i)
    t.single_page_wheel({Unit::Points, 6, Phase::Move}, now += 0.01, true);
  EXPECT_EQ(t.page, 0u);
  // Continuous display never turns.
  DocView c = view_of(10);
  EXPECT_FALSE(c.single_page_wheel({Unit::Pages, -1, Phase::Move}, 1.0, true));
  EXPECT_FALSE(c.single_page_wheel({Unit::Lines, -1, Phase::Move}, NAN, true));
  EXPECT_EQ(c.page, 0u);
}

TEST(Destinations, XyzFitsAndTurnedTargets) {
  const auto pages = pages_of(3);
  DocView v = view_of(3);
  v.zoom = 1.5f;
  v.go_to_dest(1, {DestView::Xyz{std::nullopt, std::nullopt, std::nullopt}}, pages);
  EXPECT_FLOAT_EQ(v.zoom, 1.5f);
  EXPECT_TRUE(v.fit);
  EXPECT_FALSE(v.scrolling.dest_target);
  v.go_to_dest(1, {DestView::Xyz{150, 600, 200}}, pages);
  EXPECT_FLOAT_EQ(v.zoom, 64);
  EXPECT_FALSE(v.fit);
  ASSERT_TRUE(v.scrolling.dest_target);
  EXPECT_FLOAT_EQ(*v.scrolling.dest_target->x, 0.25f);
  EXPECT_FLOAT_EQ(*v.scrolling.dest_target->y, 0.25f);
  EXPECT_EQ(v.scrolling.dest_target->screen, (Vec2{70, 0}));
  v.go_to_dest(2, {DestView::FitH{400}}, pages);
  EXPECT_EQ(v.fit, Fit::Width);
  EXPECT_FALSE(v.scrolling.dest_target->x);
  EXPECT_FLOAT_EQ(*v.scrolling.dest_target->y, 0.5f);
  // A quarter turn of the view swaps the axes: the top becomes the horizontal fraction.
  v.view_rotation = 90;
  v.go_to_dest(2, {DestView::FitH{600}}, pages);
  EXPECT_FLOAT_EQ(*v.scrolling.dest_target->x, 0.75f);
  EXPECT_FALSE(v.scrolling.dest_target->y);
  v.go_to_dest(0, {DestView::Fit{}}, pages);
  EXPECT_EQ(v.fit, Fit::Page);
  EXPECT_FALSE(v.scrolling.dest_target);
  EXPECT_EQ(v.page, 0u);
}

TEST(Destinations, FitRZoomsToTheRectangleUnlessItIsTooSmall) {
  const auto pages = pages_of(1);
  DocView v = view_of(1);
  v.drawn.viewport_width = 800;
  v.drawn.viewport_height = 600;
  v.go_to_dest(0, {DestView::FitR{100, 200, 400, 500}}, pages);
  // 300 × 300 points: the smaller ratio is 600 / (300 × 4/3).
  EXPECT_NEAR(v.zoom, 1.5f, 1e-5);
  EXPECT_FALSE(v.fit);
  ASSERT_TRUE(v.scrolling.dest_target);
  EXPECT_NEAR(*v.scrolling.dest_target->x, 250.0f / 600, 1e-6);
  EXPECT_NEAR(*v.scrolling.dest_target->y, 0.5625f, 1e-6);
  EXPECT_EQ(v.scrolling.dest_target->screen, (Vec2{400, 300}));
  DocView tiny = view_of(1);
  tiny.zoom = 2;
  tiny.go_to_dest(0, {DestView::FitR{100, 200, 100.5f, 200.5f}}, pages);
  EXPECT_FLOAT_EQ(tiny.zoom, 2);
  EXPECT_TRUE(tiny.fit);
  ASSERT_TRUE(tiny.scrolling.dest_target);
  EXPECT_EQ(tiny.scrolling.dest_target->screen, (Vec2{400, 300}));
}

}  // namespace
