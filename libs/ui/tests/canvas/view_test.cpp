// The tab's view state without a window: placement and fit zoom, zoom texts and steps,
// the page transform, and the view over document changes and reloads.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include <imgui.h>

#include "folium/ui/doc_view.hpp"
#include "folium/ui/canvas/document_area.hpp"
#include "folium/ui/page_view.hpp"
#include "folium/ui/tab_notice.hpp"
#include "loom/ui/gui/harness.hpp"

namespace {

using folium_render::inspect::DocInfo;
using folium_render::inspect::PageInfo;
using namespace folium_ui::canvas;

std::vector<PageInfo> letter_pages(std::size_t n) {
  std::vector<PageInfo> pages(n);
  for (auto& p : pages) {
    p.size = {612, 792};
    p.visible_box = {0, 0, 612, 792};
  }
  return pages;
}

DocInfo info_of(std::size_t n) {
  DocInfo info;
  info.pages = letter_pages(n);
  return info;
}

LayoutInput input(const std::vector<PageInfo>& pages, float aw, float ah = 800) {
  LayoutInput in;
  in.pages = &pages;
  in.aw = aw;
  in.ah = ah;
  return in;
}

TEST(Placement, CentresOrKeepsTheMarginAndFitsTheWidth) {
  const auto pages = letter_pages(1);
  struct Case {
    float aw;
    float cw;
    float x0;
  };
  for (const Case c : {Case{1000, 1000, 92}, Case{900, 956, 70}}) {
    const Placement p = place_pages(input(pages, c.aw));
    EXPECT_FLOAT_EQ(p.cw, c.cw) << c.aw;
    EXPECT_FLOAT_EQ(p.rects[0].x0, c.x0) << c.aw;
    EXPECT_FLOAT_EQ(p.rects[0].width(), 816) << c.aw;
    EXPECT_FLOAT_EQ(p.rects[0].y0, 28);
  }
  EXPECT_NEAR(fit_zoom(input(pages, 600), Fit::Width), 0.5637f, 1e-4);
  // 200 wide leaves the floor of 100 points, not 60.
  EXPECT_NEAR(fit_zoom(input(pages, 200), Fit::Width), 100.0f / (612 * 4.0f / 3), 1e-6);
  // Fit page takes the smaller of the two; in two-up the width term halves.
  auto two = input(pages, 1000, 600);
  EXPECT_NEAR(fit_zoom(two, Fit::Page), (600.0f - 56) / (792 * 4.0f / 3), 1e-6);
  two.layout = PageLayout::TwoUp;
  two.ah = 5000;
  EXPECT_NEAR(fit_zoom(two, Fit::Page), (860.0f - 14) / (612 * 4.0f / 3 * 2), 1e-6);
}

TEST(Placement, TwoUpWithCoverPutsTheFirstPageInTheRightColumn) {
  const auto pages = letter_pages(4);
  auto in = input(pages, 2000);
  in.layout = PageLayout::TwoUp;
  in.cover = true;
  const Placement p = place_pages(in);
  ASSERT_EQ(p.rects.size(), 4u);
  EXPECT_FLOAT_EQ(p.rects[0].x0, p.cw / 2 + 7);
  // Rows [0], [1, 2], [3]: one row's pages share a top, rows follow each other.
  EXPECT_FLOAT_EQ(p.rects[1].y0, p.rects[2].y0);
  EXPECT_GT(p.rects[1].y0, p.rects[0].y1);
  EXPECT_GT(p.rects[3].y0, p.rects[2].y1);
  EXPECT_FLOAT_EQ(p.rects[2].x0, p.rects[1].x1 + 14);
  EXPECT_FLOAT_EQ((p.rects[3].x0 + p.rects[3].x1) / 2, p.cw / 2);
  // Pages of different heights in one row are centred on the taller one.
  auto mixed = letter_pages(2);
  mixed[1].size = {612, 396};
  auto m = input(mixed, 2000);
  m.layout = PageLayout::TwoUp;
  const Placement q = place_pages(m);
  EXPECT_FLOAT_EQ((q.rects[1].y0 + q.rects[1].y1) / 2, (q.rects[0].y0 + q.rects[0].y1) / 2);
}

TEST(Placement, PageByPageShowsTheSpreadAndScrollsAPageBelowTheTop) {
  const auto pages = letter_pages(3);
  auto in = input(pages, 1000);
  in.continuous = false;
  in.page = 2;
  const Placement p = place_pages(in);
  ASSERT_EQ(p.shown, std::vector<std::size_t>{2});
  EXPECT_FLOAT_EQ(p.top, p.rects[2].y0 - 28);
  EXPECT_FLOAT_EQ(p.ch, p.rects[2].height() + 56);
  DocView view;
  view.scrolling.scrolled_once = true;
  view.scrolling.scroll_to = ScrollTo{2, 0};
  const auto offsets = take_scroll_requests(view, p);
  ASSERT_TRUE(offsets.y);
  EXPECT_FLOAT_EQ(*offsets.y, 14);
  EXPECT_FALSE(view.scrolling.scroll_to);
  EXPECT_FALSE(offsets.x);
}

TEST(Zoom, DefaultsTextsAndDisplayTokens) {
  const ViewDefaults d;
  struct Case {
    const char* text;
    std::optional<std::uint8_t> kind;
    float zoom;
  };
  for (const Case c :
       {Case{" Fit-Page ", 1, 1.0f}, Case{"150", 3, 1.5f}, Case{"150%", 3, 1.5f},
        Case{"8", 3, 0.08f}, Case{"6400", 3, 64.0f}, Case{"7.9", {}, 0}, Case{"6400.5", {}, 0},
        Case{"%", {}, 0}, Case{"", {}, 0}, Case{"abc", {}, 0}}) {
    const auto got = d.with_zoom(c.text);
    ASSERT_EQ(got.has_value(), c.kind.has_value()) << c.text;
    if (!got) continue;
    EXPECT_EQ(got->zoom_kind, *c.kind) << c.text;
    EXPECT_FLOAT_EQ(got->zoom, c.zoom) << c.text;
  }
  ViewDefaults third;
  third.zoom_kind = 3;
  third.zoom = 0.333f;
  EXPECT_EQ(third.zoom_name(), "33%");
  EXPECT_EQ(parse_display_token("Two-Up"), (std::optional<std::pair<bool, bool>>({true, true})));
  EXPECT_FALSE(parse_display_token("two up"));
}

TEST(Zoom, LadderStepsClampAndAnchors) {
  struct Case {
    float from;
    bool up;
    float to;
  };
  for (const Case c : {Case{0.75f, true, 1.0f}, Case{0.99f, true, 1.0f}, Case{1.0f, true, 1.25f},
                       Case{1.0f, false, 0.75f}, Case{32, true, 32}, Case{40, true, 40},
                       Case{0.10f, false, 0.10f}}) {
    DocView view;
    view.zoom = c.from;
    view.fit.reset();
    view.zoom_step(c.up);
    EXPECT_FLOAT_EQ(view.zoom, c.to) << c.from << (c.up ? " up" : " down");
  }
  DocView view;
  view.zoom_at(std::nanf(""), 0, 0);
  EXPECT_FLOAT_EQ(view.zoom, 1.0f);
  EXPECT_TRUE(view.fit);
  view.zoom_at(1.0f, 0, 0);  // the same zoom under a fit still ends the fit
  EXPECT_FALSE(view.fit);
  view.zoom_at(100, 0, 0);
  EXPECT_FLOAT_EQ(view.zoom, 64);
  // About a point on a laid-out page: the anchor keeps that point's fraction.
  view.drawn.viewport = {0, 0, 1000, 800};
  view.drawn.page_rects = {{0, {100, 0, 500, 400}}, {1, {100, 420, 500, 820}}};
  view.zoom_at(2, 300, 500);
  ASSERT_TRUE(view.scrolling.zoom_anchor);
  EXPECT_EQ(view.scrolling.zoom_anchor->page, 1u);
  EXPECT_FLOAT_EQ(view.scrolling.zoom_anchor->frac.x, 0.5f);
  EXPECT_FLOAT_EQ(view.scrolling.zoom_anchor->frac.y, 0.2f);
  // A marquee centred between pages does nothing; a tiny one counts as 1 × 1.
  view.scrolling.zoom_anchor.reset();
  view.zoom_to_rect({200, 405, 300, 415});
  EXPECT_FALSE(view.scrolling.zoom_anchor);
  view.zoom = 1;
  view.zoom_to_rect({300, 200, 300.5f, 200.5f});
  EXPECT_FLOAT_EQ(view.zoom, 64);
}

TEST(Zoom, ADisplayChangeScrollsToTheCurrentPageOnlyWhenItChanges) {
  DocView view;
  view.page = 4;
  view.set_display(PageLayout::Single, true);
  EXPECT_FALSE(view.scrolling.scroll_to);
  view.set_display(PageLayout::TwoUp, true);
  ASSERT_TRUE(view.scrolling.scroll_to);
  EXPECT_EQ(view.scrolling.scroll_to->page, 4u);
  EXPECT_EQ(view.layout, PageLayout::TwoUp);
}

TEST(PageTransform, ScreenToViewUserRectAndTurns) {
  PageXform xf{{10, 20, 110, 220}, {50, 100}, 0};
  struct Case {
    std::uint16_t rotation;
    Vec2 want;
  };
  for (const Case c : {Case{0, {0, 0}}, Case{90, {0, 100}}, Case{180, {50, 100}}}) {
    xf.rotation = c.rotation;
    EXPECT_EQ(xf.screen_to_view({10, 20}), c.want) << c.rotation;
  }
  const PageXform flat{{0, 5, 100, 5}, {50, 100}, 0};
  const Vec2 v = flat.screen_to_view({50, 6});
  EXPECT_TRUE(std::isfinite(v.y));
  EXPECT_FLOAT_EQ(v.y, 1.0f / 0.001f * 100);
  // The lower-left quarter of the page box: lower-left on screen, upper-left turned 90.
  auto pages = letter_pages(1);
  PageXform page{{0, 0, 200, 400}, {612, 792}, 0};
  const Rect quarter{0, 0, 306, 396};
  EXPECT_EQ(page.user_rect(pages, 0, quarter), (Rect{0, 200, 100, 400}));
  page.rotation = 90;
  EXPECT_EQ(page.user_rect(pages, 0, quarter), (Rect{0, 0, 100, 200}));
  EXPECT_EQ(page.user_rect(pages, 0, {0, 0, 612, 792}), page.rect);
}

TEST(ViewLife, AShrunkDocumentClampsAndAReloadKeepsTheView) {
  DocView view = DocView::make(folium_engine::DocId(3), info_of(10), ViewDefaults{});
  EXPECT_EQ(view.page_box_text, "1");
  EXPECT_FLOAT_EQ(view.drawn.viewport_width, 800);
  EXPECT_FLOAT_EQ(view.drawn.viewport_height, 600);
  EXPECT_GT(view.drawn.viewport.x0, view.drawn.viewport.x1);  // empty until the first frame
  view.page = 9;
  view.selected_pages = {2, 8, 9};
  view.page_anchor = 9;
  view.scrolling.scroll_to = ScrollTo{9, 0.5f};
  view.document_changed(info_of(5));
  EXPECT_EQ(view.page, 4u);
  EXPECT_EQ(view.page_box_text, "5");
  EXPECT_EQ(view.selected_pages, std::vector<std::uint64_t>{2});
  EXPECT_FALSE(view.page_anchor);
  EXPECT_FALSE(view.scrolling.scroll_to);
  view.document_changed(info_of(0));
  EXPECT_EQ(view.page, 0u);
  EXPECT_EQ(view.page_box_text, "1");

  DocView shown = DocView::make(folium_engine::DocId(3), info_of(4), ViewDefaults{});
  shown.zoom = 2;
  shown.fit.reset();
  shown.layout = PageLayout::TwoUp;
  shown.continuous = false;
  shown.first_page_alone = true;
  shown.view_rotation = 90;
  shown.page = 3;
  shown.history.back = {1, 2};
  shown.find = Find{};
  shown.find->last_query = "word";
  shown.find->matches = {{0, 1, 2}};
  folium_ui::TabNotice notice{.file_changed = true, .notice_dismissed = true};
  shown.render.textures[0] = PageTex{"page-DocId(3)-0", 10, 10, nullptr, 77};
  shown.render.text_layers[0] = nullptr;
  DocView::document_replaced(shown, info_of(4));
  notice = folium_ui::TabNotice::reread(notice);
  EXPECT_FLOAT_EQ(shown.zoom, 2);
  EXPECT_FALSE(shown.fit);
  EXPECT_EQ(shown.layout, PageLayout::TwoUp);
  EXPECT_TRUE(shown.first_page_alone);
  EXPECT_EQ(shown.view_rotation, 90);
  EXPECT_EQ(shown.page, 3u);
  EXPECT_EQ(shown.history.back, (std::vector<std::uint64_t>{1, 2}));
  ASSERT_TRUE(shown.find);
  EXPECT_EQ(shown.find->last_query, "word");
  EXPECT_TRUE(shown.find->matches.empty());
  EXPECT_TRUE(shown.continuous);
  EXPECT_FALSE(notice.file_changed);
  EXPECT_TRUE(notice.notice_dismissed);
  ASSERT_TRUE(shown.render.textures.contains(0));
  EXPECT_EQ(shown.render.textures[0].key, kStaleKey);  // still painted until the new one comes
  EXPECT_TRUE(shown.render.text_layers.empty());
}

}  // namespace

// A picture placed in user space stands upright on screen when the angle is the page's
// own /Rotate. Every corner carries the tint.
TEST(PageTransform, UserImagesStandUprightOnTurnedPages) {
  loom_ui::gui::Harness h{{900, 900}};
  int dummy = 0;
  struct Case {
    std::uint16_t page_rotate, view_rotation;
  };
  for (const Case c :
       {Case{0, 0}, Case{90, 0}, Case{180, 0}, Case{270, 0}, Case{0, 90}, Case{90, 90}}) {
    PageInfo info = PageInfo::make("1", {0, 0, 612, 792}, {0, 0, 612, 792}, c.page_rotate, 1);
    const Vec2 shown = turned_size(info, c.view_rotation);
    PageXform xf{{0, 0, shown.x, shown.y}, {info.size[0], info.size[1]}, c.view_rotation};
    std::array<ImDrawVert, 4> quad{};
    h.frame(1, [&](loom_ui::gui::Ui& ui) {
      ImDrawList* list = ui.painter().draw_list();
      const int before = list->VtxBuffer.Size;
      // Callers pass the page's own /Rotate; the view's turn comes from the transform.
      xf.paint_user_image(ui.painter(), &dummy, info, {100, 100, 200, 300}, c.page_rotate,
                          {255, 255, 255, 128});
      ASSERT_EQ(list->VtxBuffer.Size - before, 4);
      for (int i = 0; i < 4; ++i) quad[i] = list->VtxBuffer[before + i];
    });
    // Texture corner (0, 0) at the top-left, or at the top-right with the view turned
    // clockwise; (1, 1) opposite it.
    float x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const auto& v : quad) {
      x0 = std::min(x0, v.pos.x), y0 = std::min(y0, v.pos.y);
      x1 = std::max(x1, v.pos.x), y1 = std::max(y1, v.pos.y);
      EXPECT_EQ(v.col, loom_ui::gui::to_straight({255, 255, 255, 128}));
    }
    for (const auto& v : quad) {
      const bool turned = c.view_rotation == 90;
      if (v.uv.x == 0 && v.uv.y == 0) {
        EXPECT_NEAR(v.pos.x, turned ? x1 : x0, 0.01) << c.page_rotate << " " << c.view_rotation;
        EXPECT_NEAR(v.pos.y, y0, 0.01) << c.page_rotate << " " << c.view_rotation;
      }
      if (v.uv.x == 1 && v.uv.y == 1) {
        EXPECT_NEAR(v.pos.x, turned ? x0 : x1, 0.01);
        EXPECT_NEAR(v.pos.y, y1, 0.01);
      }
    }
    // The picture spans the rectangle: 100 × 200 points, turned with the page.
    const bool sideways = (c.page_rotate + c.view_rotation) % 180 == 90;
    EXPECT_NEAR(x1 - x0, sideways ? 200 : 100, 0.01) << c.page_rotate << " " << c.view_rotation;
    EXPECT_NEAR(y1 - y0, sideways ? 100 : 200, 0.01);
  }
}

// A page with /Rotate 90 in a view turned a further 90 degrees shows upside down (180 in
// all). The page picture, the user-space rectangles, the pointer mapping and a picture
// placed in user space must all agree on where each user point lands on screen.
TEST(PageTransform, APageTurnedByItselfAndByTheViewAgreesEverywhere) {
  loom_ui::gui::Harness h{{900, 900}};
  int dummy = 0;
  const PageInfo info = PageInfo::make("1", {0, 0, 612, 792}, {0, 0, 612, 792}, 90, 1);
  ASSERT_EQ(info.size, (std::array<float, 2>{792, 612}));
  const Vec2 shown = turned_size(info, 90);
  ASSERT_EQ(shown, (Vec2{612, 792}));
  // At half size, 10 points in and 20 down.
  const PageXform xf{{10, 20, 10 + 306, 20 + 396}, {info.size[0], info.size[1]}, 90};
  // Turned 180 in all: user (x, y) lands at (612 − x, y) of the unscaled page.
  const auto expect_at = [&](double x, double y) {
    return Vec2{static_cast<float>(10 + (612 - x) / 2), static_cast<float>(20 + y / 2)};
  };
  const auto near_rect = [](Rect a, Rect b) {
    return std::abs(a.x0 - b.x0) < 0.01f && std::abs(a.y0 - b.y0) < 0.01f &&
           std::abs(a.x1 - b.x1) < 0.01f && std::abs(a.y1 - b.y1) < 0.01f;
  };
  const auto near_point = [](Vec2 a, Vec2 b) {
    return std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f;
  };
  const std::vector<PageInfo> pages{info};
  EXPECT_TRUE(near_rect(xf.user_rect(pages, 0, {100, 100, 200, 300}), {216, 70, 266, 170}));
  EXPECT_TRUE(near_rect(xf.user_rect(pages, 0, {0, 0, 612, 792}), xf.rect));
  // The pointer mapping is its inverse.
  for (const auto& [x, y] : {std::pair{100.0, 300.0}, {0.0, 0.0}, {612.0, 792.0}, {306.0, 50.0}}) {
    const Vec2 v = xf.screen_to_view(expect_at(x, y));
    const auto [ux, uy] = info.view_to_user(v.x, v.y);
    EXPECT_NEAR(ux, x, 0.01) << x << " " << y;
    EXPECT_NEAR(uy, y, 0.01) << x << " " << y;
  }

  std::array<ImDrawVert, 4> page{}, picture{};
  h.frame(1, [&](loom_ui::gui::Ui& ui) {
    ImDrawList* list = ui.painter().draw_list();
    int before = list->VtxBuffer.Size;
    xf.paint_image(ui.painter(), &dummy, {0, 0, 1, 1});
    ASSERT_EQ(list->VtxBuffer.Size - before, 4);
    for (int i = 0; i < 4; ++i) page[i] = list->VtxBuffer[before + i];
    before = list->VtxBuffer.Size;
    // Callers pass the page's own /Rotate, as the page information gives it.
    xf.paint_user_image(ui.painter(), &dummy, info, {100, 100, 200, 300}, info.rotation,
                        {255, 255, 255, 255});
    ASSERT_EQ(list->VtxBuffer.Size - before, 4);
    for (int i = 0; i < 4; ++i) picture[i] = list->VtxBuffer[before + i];
  });
  // The screen point of texture coordinate (s, t) of a painted quad (a parallelogram).
  const auto at_uv = [](const std::array<ImDrawVert, 4>& q, float s, float t) {
    const ImDrawVert* o = nullptr;
    const ImDrawVert* su = nullptr;
    const ImDrawVert* tv = nullptr;
    for (const auto& v : q) {
      if (v.uv.x == 0 && v.uv.y == 0) o = &v;
      if (v.uv.x == 1 && v.uv.y == 0) su = &v;
      if (v.uv.x == 0 && v.uv.y == 1) tv = &v;
    }
    EXPECT_TRUE(o && su && tv);
    if (!o || !su || !tv) return Vec2{};
    return Vec2{o->pos.x + s * (su->pos.x - o->pos.x) + t * (tv->pos.x - o->pos.x),
                o->pos.y + s * (su->pos.y - o->pos.y) + t * (tv->pos.y - o->pos.y)};
  };
  // The page picture is rendered with /Rotate applied (792 × 612): its texel of a user
  // point is that point's place in the displayed page.
  for (const auto& [x, y] : {std::pair{100.0, 300.0}, {0.0, 0.0}, {612.0, 0.0}, {500.0, 700.0}}) {
    const Vec2 f{static_cast<float>(x / 612), static_cast<float>((792 - y) / 792)};
    const Vec2 texel = PageXform::turn(f, 90);
    const Vec2 got = at_uv(page, texel.x, texel.y);
    const Vec2 want = expect_at(x, y);
    EXPECT_NEAR(got.x, want.x, 0.01) << x << " " << y;
    EXPECT_NEAR(got.y, want.y, 0.01) << x << " " << y;
  }
  // The picture covers exactly its user rectangle, and stands upright in the page's own
  // displayed view: its top-left at the view's smallest x and y, its top-right to the
  // right of it. The view's extra quarter turn then turns it with the page, so on screen
  // its top-left is the rectangle's top-right corner.
  float x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (const auto& v : picture) {
    x0 = std::min(x0, v.pos.x), y0 = std::min(y0, v.pos.y);
    x1 = std::max(x1, v.pos.x), y1 = std::max(y1, v.pos.y);
  }
  EXPECT_TRUE(near_rect({x0, y0, x1, y1}, {216, 70, 266, 170}));
  const Vec2 tl = at_uv(picture, 0, 0), tr = at_uv(picture, 1, 0), bl = at_uv(picture, 0, 1);
  EXPECT_TRUE(near_point(tl, {266, 70}));
  EXPECT_TRUE(near_point(at_uv(picture, 1, 1), {216, 170}));
  const Vec2 vtl = xf.screen_to_view(tl), vtr = xf.screen_to_view(tr), vbl = xf.screen_to_view(bl);
  EXPECT_NEAR(vtl.x, 100, 0.01);  // user (100, 100): 100 from the displayed page's left
  EXPECT_NEAR(vtl.y, 100, 0.01);
  EXPECT_NEAR(vtr.x, 300, 0.01);
  EXPECT_NEAR(vtr.y, 100, 0.01);
  EXPECT_NEAR(vbl.x, 100, 0.01);
  EXPECT_NEAR(vbl.y, 200, 0.01);
  // The picture's own texels follow the page's: its top-left texel sits on the page
  // picture's texel of the same user point (100, 100).
  const Vec2 texel = PageXform::turn({100.0f / 612, (792.0f - 100) / 792}, 90);
  const Vec2 same = at_uv(page, texel.x, texel.y);
  EXPECT_NEAR(same.x, tl.x, 0.01);
  EXPECT_NEAR(same.y, tl.y, 0.01);
}
