// What the pointer finds on a page: link tips and the links a click follows, comment tips,
// comparison marks and the destination flash, through the page surface of one frame.

#include <gtest/gtest.h>

#include "folium/ui/app/family_entries.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/canvas/document_area.hpp"
#include "folium/ui/canvas/quick_bar.hpp"
#include "folium/ui/canvas/tips.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "loom/ui/gui/cursor_images.hpp"
#include "canvas/surface_fixture.hpp"
#include "ui_harness.hpp"
#include "folium/ui/canvas/tools.hpp"
#include "screen_names.hpp"

namespace tips_test {

using folium_render::inspect::Annotation;
using folium_render::inspect::Link;
using folium_render::inspect::LinkTarget;
using namespace screen_test_names;
using namespace folium_ui::canvas;

// Button numbers are passed on to Harness::press; the rows below use 0 for a primary and 1 for a
// secondary click.
constexpr int kMiddleButton = 2;

// `count` pages of 75 × 75 points labelled from "1", each 100 × 100 on screen and 110 below
// the one before.
std::vector<PageInfo> labelled_pages(std::size_t count) {
  std::vector<PageInfo> pages(count);
  // At the fixture's 4/3 pixels per point, 75 points make the 100 pixels of a rectangle from
  // `stacked`; change both helpers together or user-space points no longer land where the tests
  // expect.
  for (std::size_t i = 0; i < count; ++i) {
    pages[i].size = {75, 75};
    pages[i].visible_box = {0, 0, 75, 75};
    pages[i].label = std::to_string(i + 1);
  }
  return pages;
}
std::vector<Rect> stacked(std::size_t count) {
  std::vector<Rect> rects;
  // Rectangle i starts at y = 110 × i, so the second page spans 110 to 210 and a strip of ten
  // pixels between neighbours belongs to no page.
  for (std::size_t i = 0; i < count; ++i)
    rects.push_back({0, 110.0f * static_cast<float>(i), 100, 110.0f * static_cast<float>(i) + 100});
  return rects;
}

// One 75 × 75 point page shown at 100 × 100 from the top-left corner: a user-space point
// (x, y) is on screen at (x, 75 - y) × 4/3.
struct OnePage : folium_ui::testing::ShownPages {
  // The route points at these two vectors, not at their elements, so a test may fill or replace
  // them after construction and the next frame sees the change.
  std::vector<Link> links;
  std::vector<Annotation> annotations;
  std::optional<LinkTarget> followed;
  // Overwritten by every frame, with or without text, unlike `followed`, which stays until a test
  // resets it.
  HoverTip tip;

  explicit OnePage(std::size_t count = 1) : ShownPages(labelled_pages(count), stacked(count)) {
    // The base shows every page. Narrowed to the first, a second page can serve as a link's target
    // without being drawn, until a test sets `shown` to {0, 1}. The input points at this
    // placement, so the change reaches it.
    placement.shown = {0};
    in.route.links = &links;
    in.route.annotations = &annotations;
  }
  // One frame; the followed link of any frame is kept.
  SurfaceOutput run(Harness& h, DocView& view, double now) {
    const SurfaceOutput out = folium_ui::testing::surface_frame(h, in, view, now);
    if (out.follow_link) followed = out.follow_link;
    tip = out.hover_tip;
    return out;
  }
  // A click at the screen point, over the frames the press and release take.
  void click(Harness& h, DocView& view, Vec2 at, int button = 0) {
    // Move, press and release get a frame each and one more frame follows. A link reported in any
    // of the four is kept, while `tip` ends as that of the last frame, with the pointer still at
    // the same point.
    h.move(at);
    run(h, view, 0.1);
    h.press(button);
    run(h, view, 0.2);
    h.release(button);
    run(h, view, 0.3);
    run(h, view, 0.4);
  }
};

// The link lies on the first page unless a test changes its page. The default rectangle is (13.3,
// 6.7)-(53.3, 46.7) on screen: its top edge at user y 70 becomes (75 - 70) × 4/3 = 6.7.
Link link_to(LinkTarget target, folium_render::inspect::Rect rect = {10, 40, 40, 70}) {
  return Link{std::move(target), 0, 0, rect};
}

// The default rectangle is the whole page, so the comment lies under any point of it, links
// included.
Annotation comment(std::string subtype, std::optional<std::string> author,
                   std::optional<std::string> contents,
                   folium_render::inspect::Rect rect = {0, 0, 75, 75}) {
  Annotation a;
  a.subtype = std::move(subtype);
  a.author = std::move(author);
  a.contents = std::move(contents);
  a.rect = rect;
  return a;
}

// (30, 20) on screen is (22.5, 60) in user space: inside the link's rectangle.
constexpr Vec2 kOnLink{30, 20};
// (80, 80) on screen is (60, 15) in user space: right of and below the default link, yet still on
// the page, so a comment over the whole page is found there.
constexpr Vec2 kOffLink{80, 80};

TEST(LinkTips, EachTargetSaysWhereItLeads) {
  std::vector<PageInfo> pages(5);
  // Page targets count from zero: index 4 is the last of the five pages and shows its label, while
  // index 9 is past the end and shows a question mark.
  pages[4].label = "v";
  // 18 + 400 = 418 characters, longer than the limit. All are ASCII, so bytes and characters count
  // alike and `substr` gives the expected cut.
  const std::string long_address = "https://a.example/" + std::string(400, 'x');
  struct Row {
    LinkTarget target;
    std::string tip;
  } rows[] = {
      {{LinkTarget::Page{4, {}}}, "Go to page v"},
      {{LinkTarget::Page{9, {}}}, "Go to page ?"},
      {{LinkTarget::Action{"JavaScript"}}, "JavaScript action"},
      {{LinkTarget::Action{"Launch"}}, "Launch action"},
      {{LinkTarget::Uri{"https://a.example/{p}"}}, "https://a.example/{p}"},
      {{LinkTarget::Layers{}}, "Set layer visibility"},
      {{LinkTarget::Remote{"../other.pdf", {}, std::nullopt}}, "../other.pdf"},
      // Text from the document: controls shown, the tip cut at 300 characters.
      {{LinkTarget::Uri{"https://a.example/\x1b[2J\tb\r"}},
       "https://a.example/\uFFFD[2J\uFFFDb\uFFFD"},
      {{LinkTarget::Uri{"https://a.example/\xff"}}, "https://a.example/\uFFFD"},
      {{LinkTarget::Uri{long_address}}, long_address.substr(0, kTipChars)},
  };
  for (const auto& row : rows) EXPECT_EQ(link_tip(row.target, pages), row.tip) << row.tip;
}

TEST(CommentTips, AuthorOrKindThenContents) {
  struct Row {
    Annotation a;
    std::string tip;
  } rows[] = {
      {comment("Text", "Ana", ""), "Ana"},
      {comment("Text", "Ana", std::nullopt), "Ana"},
      {comment("Highlight", std::nullopt, "check this"), "Highlight\ncheck this"},
      {comment("Square", "Bo", "two\nlines"), "Bo\ntwo\nlines"},
      {comment("Text", "Eve\x07", "\x1b"), "Eve\uFFFD\n\uFFFD"},
  };
  // Empty and absent contents both give the author alone, without a trailing line break. The
  // subtype stands in only where there is no author.
  for (const auto& row : rows) EXPECT_EQ(comment_tip(row.a), row.tip) << row.tip;
}

TEST(LinkTips, WhoSeesTipsAndWhoFollows) {
  struct Row {
    const char* what;
    QuickTool tool;
    int button;
    bool dialog;
    bool tip;
    bool follows;
  } rows[] = {
      {"Select follows a primary click", QuickTool::select(), 0, false, true, true},
      {"a middle click follows nothing", QuickTool::select(), kMiddleButton, false, true, false},
      {"a secondary click follows nothing", QuickTool::select(), 1, false, true, false},
      {"Hand shows the tip only", QuickTool::hand(), 0, false, true, false},
      {"a comment tool shows the tip only", QuickTool::of(CommentTool::Note), 0, false, true,
       false},
      {"Fill & Sign: no tip, no link", QuickTool::of(FillTool::Text), 0, false, false, false},
      {"a dialog in front: nothing", QuickTool::select(), 0, true, false, false},
  };
  for (const auto& row : rows) {
    // A new harness, page and view for every row, so that no pointer state or followed link
    // carries over from the row before.
    Harness h;
    OnePage s(2);
    s.links.push_back(link_to(LinkTarget{LinkTarget::Page{1, {}}}));
    s.in.route.tool = row.tool;
    s.in.route.dialog_open = row.dialog;
    DocView view;
    s.click(h, view, kOnLink, row.button);
    EXPECT_EQ(s.tip.text.has_value(), row.tip) << row.what;
    if (row.tip) {
      EXPECT_EQ(*s.tip.text, "Go to page 2") << row.what;
      // The tip is anchored at the pointer, not at a corner of the link's rectangle.
      EXPECT_EQ(s.tip.at.x, kOnLink.x);
      EXPECT_EQ(s.tip.at.y, kOnLink.y);
      EXPECT_EQ(loom_ui::gui::shown_shape(h.ctx()), loom_ui::gui::Shape::PointingHand) << row.what;
    }
    EXPECT_EQ(s.followed.has_value(), row.follows) << row.what;
    if (row.follows) {
      EXPECT_EQ(*s.followed, (LinkTarget{LinkTarget::Page{1, {}}}));
    }
  }
}

TEST(LinkTips, AKeyboardOrAssistiveClickOnTheSurfaceFollowsTheLinkUnderThePointer) {
  Harness h;
  OnePage s(2);
  s.links.push_back(link_to(LinkTarget{LinkTarget::Page{1, {}}}));
  DocView view;
  h.move(kOnLink);
  // This frame is needed for the surface's id, which the queued action must name. The pointer only
  // hovers; no button is pressed in this test.
  const SurfaceOutput first = s.run(h, view, 0.1);
  h.ctx().registry().queue({first.response.id, loom_ui::gui::ActionKind::Click, {}});
  s.run(h, view, 0.2);
  EXPECT_EQ(s.followed, (LinkTarget{LinkTarget::Page{1, {}}}));
  // Away from the link the same click follows nothing.
  s.followed.reset();
  // Only the pointer's position differs from the first click: the same id and the same action are
  // queued again.
  h.move(kOffLink);
  s.run(h, view, 0.3);
  h.ctx().registry().queue({first.response.id, loom_ui::gui::ActionKind::Click, {}});
  s.run(h, view, 0.4);
  EXPECT_FALSE(s.followed);
}

TEST(LinkTips, AFillAndSignToolChosenOnTheQuickBarReachesThePages) {
  auto app = folium_ui::FoliumApp::create();
  // The tool is started through its command, and `quick_tool_of` must then report the same tool.
  ASSERT_TRUE(start_quick_tool(*app, tool_info(FillTool::Check).command));
  EXPECT_EQ(quick_tool_of(*app), QuickTool::of(FillTool::Check));
  // V takes the pointer back to Select.
  tools_of(*app).pointer.tool = folium_ui::PointerTool::Select;
  // Setting the pointer tool is enough: the Fill & Sign tool is not cleared by hand, and Select
  // must still win.
  EXPECT_EQ(quick_tool_of(*app), QuickTool::select());
}

TEST(LinkTips, NoTipThroughALayerThatCoversThePage) {
  Harness h;
  OnePage s;
  s.links.push_back(link_to(LinkTarget{LinkTarget::Page{0, {}}}));
  DocView view;
  h.move(kOnLink);
  const auto with_bar = [&](double now) {
    SurfaceOutput out;
    folium_ui::testing::frame(h, now, [&](loom_ui::gui::Ui& ui) {
      out = page_surface(ui, s.in, view);
      // A floating bar over the link, as the quick bar floats over the pages.
      auto bar = ui.ctx().layer_ui("bar-over-the-page", {0, 0, 60, 60});
      // The bar has to be on top for it to take the pointer from the surface; its 60 × 60 area
      // holds (30, 20) but not (80, 80).
      ui.ctx().raise_layer(bar.id());
      (void)bar.interact("bar", {0, 0, 60, 60}, loom_ui::gui::Role::Group, "", {});
    });
    return out;
  };
  // The surface runs before the bar is declared within a frame, so the first frame only makes the
  // bar known and its result is ignored. The second is the one to check.
  with_bar(0.1);
  EXPECT_FALSE(with_bar(0.2).hover_tip.text);
  // Leaving the bar and coming back checks that the tip stays away on a fresh entry too, not only
  // while the pointer rests.
  h.move(kOffLink);
  with_bar(0.3);
  h.move(kOnLink);
  EXPECT_FALSE(with_bar(0.4).hover_tip.text);
}

TEST(LinkTips, AClickBesideALinkOrOnAnotherPageFollowsNothing) {
  Harness h;
  OnePage s(2);
  // With the second page shown, the click at (30, 130) lands on a real page, at the same place
  // within it as the link has on the first.
  s.placement.shown = {0, 1};
  s.links.push_back(link_to(LinkTarget{LinkTarget::Uri{"https://a.example"}}));
  DocView view;
  s.click(h, view, kOffLink);
  EXPECT_FALSE(s.followed);
  EXPECT_FALSE(s.tip.text);
  // The same spot on the second page: the link lies on the first.
  s.click(h, view, {kOnLink.x, kOnLink.y + 110});
  EXPECT_FALSE(s.followed);
  // The link does work when hit, so the two misses above are due to the position and the page.
  s.click(h, view, kOnLink);
  EXPECT_EQ(s.followed, (LinkTarget{LinkTarget::Uri{"https://a.example"}}));
}

TEST(LinkTips, TheLastOfOverlappingLinksAndALinkOverACommentWin) {
  Harness h;
  OnePage s;
  s.annotations.push_back(comment("Text", "Ana", "under the link"));
  s.links.push_back(link_to(LinkTarget{LinkTarget::Uri{"https://first.example"}}));
  // This link reaches (0, 0)-(66.7, 60) on screen and covers the first one entirely, so at (30,
  // 20) only the order in the list can decide.
  s.links.push_back(
      link_to(LinkTarget{LinkTarget::Uri{"https://second.example"}}, {0, 30, 50, 75}));
  DocView view;
  s.click(h, view, kOnLink);
  EXPECT_EQ(s.tip.text, "https://second.example");
  EXPECT_EQ(s.followed, (LinkTarget{LinkTarget::Uri{"https://second.example"}}));
  // Off the links the comment gives the tip; a click there follows nothing.
  s.followed.reset();
  // User point (60, 15) is outside both links, which leaves the comment over the whole page.
  s.click(h, view, kOffLink);
  EXPECT_EQ(s.tip.text, "Ana\nunder the link");
  EXPECT_FALSE(s.followed);
}

TEST(CommentTips, FirstCommentNotAReplyAndNoneWhileDrawing) {
  struct Row {
    const char* what;
    QuickTool tool;
    bool gesture;
    std::optional<std::string> tip;
  } rows[] = {
      {"Select", QuickTool::select(), false, "Highlight\nfirst"},
      {"Hand", QuickTool::hand(), false, "Highlight\nfirst"},
      {"Ink", QuickTool::of(CommentTool::Ink), false, std::nullopt},
      {"Eraser", QuickTool::of(CommentTool::Eraser), false, std::nullopt},
      {"a shape being drawn", QuickTool::of(CommentTool::Square), true, std::nullopt},
      {"Fill & Sign", QuickTool::of(FillTool::Check), false, std::nullopt},
  };
  for (const auto& row : rows) {
    Harness h;
    OnePage s;
    // The reply comes first in the list and covers the same area as the others, so "first" can win
    // only if replies are skipped.
    Annotation reply = comment("Text", "Re", "a reply");
    reply.in_reply_to = "n1";
    s.annotations = {reply, comment("Highlight", std::nullopt, "first"),
                     comment("Text", "Later", "second")};
    s.in.route.tool = row.tool;
    // Ink and Eraser hide the tip with no gesture under way; the Square row has its gesture set.
    s.in.route.comment_gesture = row.gesture;
    DocView view;
    h.move(kOffLink);
    s.run(h, view, 0.1);
    s.run(h, view, 0.2);
    EXPECT_EQ(s.tip.text, row.tip) << row.what;
  }
}

TEST(CompareMarks, FilledAtTwentyEightPercentOneAndAHalfLarger) {
  // All four channels are scaled alike, alpha included: 240 × 0.28 = 67.2 gives 67, 140 gives 39,
  // 26 gives 7 and 255 × 0.28 = 71.4 gives 71.
  EXPECT_EQ(mark_fill({240, 140, 26, 255}), (loom_ui::gui::Color{67, 39, 7, 71}));
  EXPECT_EQ(mark_fill({255, 255, 255, 255}), (loom_ui::gui::Color{71, 71, 71, 71}));
  EXPECT_EQ(mark_fill({0, 0, 0, 0}), (loom_ui::gui::Color{0, 0, 0, 0}));

  Harness h;
  OnePage s(2);
  DocView view;
  // (15, 15)-(60, 60) in user space is (20, 20)-(80, 80) on screen; the other page's mark
  // is not painted here.
  const std::vector<CompareMark> marks = {{0, {15, 15, 60, 60}, {240, 140, 26, 255}},
                                          {1, {0, 0, 75, 75}, {240, 140, 26, 255}}};
  // Both marks have the same colour, so if the second page's were painted it would stretch the
  // bounds measured below.
  s.in.route.compare_marks = &marks;
  folium_ui::testing::Painted painted;
  folium_ui::testing::frame(h, 0.1, [&](loom_ui::gui::Ui& ui) {
    painted = folium_ui::testing::painted_by(ui, [&] { (void)page_surface(ui, s.in, view); });
  });
  // The mark at 20 to 80 grows by 1.5 on each side to 18.5 and 81.5; the tolerance of 0.6 leaves
  // room for the half point of smoothing.
  const Rect r = painted.bounds_of({67, 39, 7, 71});
  // The fill's solid vertices sit half a point inside its edge (the toolkit's smoothing).
  EXPECT_NEAR(r.x0, 18.5f, 0.6f);
  EXPECT_NEAR(r.y0, 18.5f, 0.6f);
  EXPECT_NEAR(r.x1, 81.5f, 0.6f);
  EXPECT_NEAR(r.y1, 81.5f, 0.6f);
}

TEST(DestFlash, OpacityAndColourOverTheFade) {
  struct Row {
    double elapsed;
    std::optional<std::uint8_t> alpha;
  } rows[] = {{0, 255},
              {0.8, 127},
              {1.5, 15},
              {1.59, 1},
              {1.5999999, 0},
              {1.5999999642372134, std::nullopt},
              {1.6, std::nullopt},
              {5, std::nullopt}};
  // The values fit 255 × (1 - elapsed / 1.6) with the fraction dropped: 0.8 gives 127.5, so 127,
  // and 1.5 gives 15.9, so 15. An alpha of 0 still means a running flash, while no value means it
  // is over, which comes a hair before 1.6.
  for (const auto& row : rows) EXPECT_EQ(flash_alpha(row.elapsed), row.alpha) << row.elapsed;
  EXPECT_EQ(flash_colour(255), (loom_ui::gui::Color{27, 99, 224, 255}));
  EXPECT_EQ(flash_colour(0), (loom_ui::gui::Color{0, 0, 0, 0}));
  // The colour is multiplied by its alpha and rounded, not cut: 27 × 128 / 255 = 13.55 gives 14,
  // and 99 gives 49.7, so 50.
  EXPECT_EQ(flash_colour(128), (loom_ui::gui::Color{14, 50, 112, 128}));
}

TEST(DestFlash, StartsWhenItsPageIsFirstShownRepaintsWhileFadingThenStops) {
  Harness h;
  OnePage s(2);
  DocView view;
  // The page index 1 is the second page, and a start of 0 stands for a flash that has not begun.
  view.dest_flash = DestFlash{1, {10, 10, 30, 30}, 0};
  // Page 2 is not shown: the flash waits, untimed.
  s.run(h, view, 1.0);
  ASSERT_TRUE(view.dest_flash);
  EXPECT_EQ(view.dest_flash->start, 0);
  s.placement.shown = {0, 1};
  s.in.visible = {0, 0, 1000, 1000};
  s.run(h, view, 2.0);
  ASSERT_TRUE(view.dest_flash);
  // The clock starts with the first frame that shows the page, so the second spent waiting takes
  // nothing from the fade.
  EXPECT_EQ(view.dest_flash->start, 2.0);
  // A deadline no later than the frame's own time asks for the next frame at once, which keeps the
  // fade moving.
  EXPECT_LE(h.ctx().repaint_deadline(), 2.0);
  s.run(h, view, 3.5);
  ASSERT_TRUE(view.dest_flash);
  EXPECT_LE(h.ctx().repaint_deadline(), 3.5);
  // 3.7 is 1.7 seconds after the start and past the fade of 1.6, so the view drops the flash; at
  // 3.5 it was still running.
  s.run(h, view, 3.7);
  EXPECT_FALSE(view.dest_flash);
  s.run(h, view, 3.8);
  // A deadline this far off means that nothing asks for another frame once the flash is gone.
  EXPECT_GT(h.ctx().repaint_deadline(), 1e9);
}

TEST(PointerHits, LinksAndCommentsOfThePageOnly) {
  std::vector<PageInfo> pages(2);
  for (auto& p : pages) {
    p.size = {75, 75};
    p.visible_box = {0, 0, 75, 75};
  }
  const PageXform xf{{0, 0, 100, 100}, {75, 75}, 0};
  // Both links have the same rectangle and differ only in their page, so the page alone decides
  // which is found.
  std::vector<Link> links = {link_to(LinkTarget{LinkTarget::Action{"A"}}),
                             link_to(LinkTarget{LinkTarget::Action{"B"}})};
  links[1].page = 1;
  std::vector<Annotation> annotations = {comment("Text", "A", "", {50, 0, 75, 20})};
  EXPECT_EQ(hits_at(links, &annotations, pages, 0, xf, kOnLink), (PointerHits{0, std::nullopt}));
  // The hit is an index into the whole list of links, not a count within the page: the second
  // page's only link is 1.
  EXPECT_EQ(hits_at(links, &annotations, pages, 1, xf, kOnLink), (PointerHits{1, std::nullopt}));
  // A link's edge counts as on it: (15, 60)-(45, 30) is (20, 20)-(60, 60) on screen.
  const std::vector<Link> square = {link_to(LinkTarget{LinkTarget::Action{"C"}}, {15, 30, 45, 60})};
  for (const Vec2 edge : {Vec2{20, 20}, Vec2{60, 60}, Vec2{20, 60}, Vec2{40, 20}})
    EXPECT_EQ(hits_at(square, nullptr, pages, 0, xf, edge).link, 0u) << edge.x << " " << edge.y;
  // A tenth of a pixel outside already misses; there is no margin around a link.
  EXPECT_FALSE(hits_at(square, nullptr, pages, 0, xf, {19.9f, 20}).link);
  EXPECT_FALSE(hits_at(square, nullptr, pages, 0, xf, {40, 60.1f}).link);
  EXPECT_EQ(hits_at(links, &annotations, pages, 0, xf, {90, 90}), (PointerHits{std::nullopt, 0}));
  // A null annotation list is accepted and yields no comment, although the same point found one
  // just above.
  EXPECT_EQ(hits_at(links, nullptr, pages, 0, xf, {90, 90}), (PointerHits{}));
}

TEST(PointerHits, TurnedPagesAndViewsFindWhatTheScreenShows) {
  // Links on a 300 × 200 page with its own box offset, under every page and view turn: the
  // hit test agrees with the screen rectangles at every point of a grid, edges included.
  std::vector<Link> links;
  for (int i = 0; i < 12; ++i) {
    // Four columns and three rows of 40 × 30 links with gaps of 20 points, from (50, 120) to (270,
    // 250), all within the page's box. They sit off centre, so a wrong turn finds a different link
    // or none.
    const float x = 50 + static_cast<float>(i % 4) * 60, y = 120 + static_cast<float>(i / 4) * 50;
    links.push_back(link_to(LinkTarget{LinkTarget::Action{"A"}}, {x, y, x + 40, y + 30}));
  }
  for (const std::uint16_t page_turn : {0, 90, 180, 270}) {
    for (const std::uint16_t view_turn : {0, 90, 180, 270}) {
      std::vector<PageInfo> pages(1);
      pages[0].visible_box = {40, 100, 340, 300};
      pages[0].rotation = page_turn;
      // The two turns add up: 90 and 90 make 180 and leave the page 300 wide, while 90 and 180
      // make 270 and swap it to 200 × 300. The rectangle below follows this at one pixel per
      // point.
      const bool sideways = (page_turn + view_turn) % 180 != 0;
      const PageXform xf{
          {10, 20, sideways ? 210.0f : 310.0f, sideways ? 320.0f : 220.0f}, {300, 200}, view_turn};
      // The grid starts 5 pixels outside the page and runs past its far sides. Steps of 2.5 are
      // exact in binary and the links' edges fall on multiples of 10, so edges are hit exactly.
      for (float sx = 5; sx <= 320; sx += 2.5f) {
        for (float sy = 15; sy <= 330; sy += 2.5f) {
          std::optional<std::size_t> expected;
          // Counts down from the last link, since the later one wins, and tests before
          // decrementing so that the unsigned index never goes below zero.
          for (std::size_t i = links.size(); i-- > 0;) {
            const auto& r = links[i].rect;
            // The expected hit comes from mapping each link's rectangle to the screen and
            // comparing there, with edges counted as inside.
            const Rect on = xf.user_rect(pages, 0, {r[0], r[1], r[2], r[3]});
            if (sx >= on.x0 && sx <= on.x1 && sy >= on.y0 && sy <= on.y1) {
              expected = i;
              break;
            }
          }
          // Stops at the first mismatch, since a wrong turn could otherwise report a great many of
          // the 127 × 127 points in each of the 16 combinations.
          ASSERT_EQ(hits_at(links, nullptr, pages, 0, xf, {sx, sy}).link, expected)
              << page_turn << " " << view_turn << " at " << sx << ", " << sy;
        }
      }
    }
  }
}

}  // namespace tips_test
