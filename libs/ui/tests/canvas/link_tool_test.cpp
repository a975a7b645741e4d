// The Link tool on a page without a window: the two-click rule, the hit test with its
// slack and list order, the drawn rectangle clipped and measured, the Select tool's
// right-click, and what the tools do without the modify permission.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "canvas/surface_fixture.hpp"
#include "folium/ui/canvas/document_area.hpp"
#include "folium/ui/canvas/links.hpp"
#include "folium/ui/canvas/routing.hpp"
#include "folium/ui/doc_view.hpp"
#include "ui_harness.hpp"
#include "screen_names.hpp"

namespace {

using folium_annot::links::LinkItem;
using namespace screen_test_names;
using namespace folium_ui::canvas;

constexpr int kSecondary = 1;

LinkItem link(std::size_t key, std::array<double, 4> rect, std::size_t page = 0) {
  LinkItem l;
  l.page_index = page;
  l.annot_index = key;
  l.rect = rect;
  return l;
}

// One page of 75 × 75 points shown at 4 screen points a point over (100, 100)-(400, 400),
// with its links; the Link tool unless a test chooses another.
struct LinkPage : folium_ui::testing::ShownPages {
  std::vector<LinkItem> links;
  DocView view;
  // Times in whole binary fractions of a second, so that sums are exact.
  double now = 8;
  static constexpr double kHold = 1.0 / 64;
  explicit LinkPage(std::vector<LinkItem> items)
      : ShownPages({{100, 100, 400, 400}}, 75, 75), links(std::move(items)) {
    in.route.tool.kind = QuickTool::Kind::Link;
    in.route.link_items = &links;
  }
  ToolState& state(Harness& h) { return tool_state(h.ctx(), view); }
  void run(Harness& h) { (void)folium_ui::testing::surface_frame(h, in, view, now); }
  void click(Harness& h, Vec2 at, int button = 0) {
    h.move(at);
    run(h);
    h.press(button);
    run(h);
    now += kHold;
    h.release(button);
    run(h);
  }
  // A drag from `from` over `via` (if any) to `to`, let go there.
  void drag(Harness& h, Vec2 from, Vec2 to, std::optional<Vec2> via = std::nullopt) {
    h.move(from);
    run(h);
    h.press();
    run(h);
    if (via) {
      h.move(*via);
      run(h);
    }
    for (int i = 1; i <= 4; ++i) {
      const float f = static_cast<float>(i) / 4;
      h.move({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
      run(h);
    }
    h.move(to);
    run(h);
    h.release();
    run(h);
  }
};

// The link (15, 45)-(45, 60) covers (160, 160)-(280, 220) on the screen.
const LinkItem kA = link(7, {15, 45, 45, 60});
// Another link further down: (160, 260)-(280, 300).
const LinkItem kB = link(9, {15, 25, 45, 35});

TEST(LinkTool, ASecondClickOnTheSameLinkOpensItsPropertiesOnlyWhenQuick) {
  struct Row {
    double apart;  // seconds from the first click's release to the second's
    bool opens;
  };
  for (const Row row : {Row{0.0625, true}, Row{0.484375, true}, Row{0.5, false}, Row{1, false}}) {
    Harness h;
    LinkPage p({kA});
    p.click(h, {200, 190});
    EXPECT_EQ(p.state(h).selected_link, (std::pair<std::uint64_t, std::uint64_t>{0, 7}));
    EXPECT_FALSE(p.state(h).link_props_request);
    p.now += row.apart - LinkPage::kHold;
    p.click(h, {200, 190});
    EXPECT_EQ(p.state(h).link_props_request.has_value(), row.opens) << row.apart;
    if (row.opens) {
      EXPECT_EQ(p.state(h).link_props_request, (std::pair<std::uint64_t, std::uint64_t>{0, 7}));
    }
    EXPECT_EQ(p.state(h).selected_link, (std::pair<std::uint64_t, std::uint64_t>{0, 7}));
  }
}

TEST(LinkTool, QuickClicksOnTwoLinksSelectTheSecondAndAClickOffClears) {
  Harness h;
  LinkPage p({kA, kB});
  p.click(h, {200, 190});
  p.now += 0.05;
  p.click(h, {200, 280});
  EXPECT_EQ(p.state(h).selected_link, (std::pair<std::uint64_t, std::uint64_t>{0, 9}));
  EXPECT_FALSE(p.state(h).link_props_request);
  p.now += 1;
  p.click(h, {350, 350});
  EXPECT_FALSE(p.state(h).selected_link);
  EXPECT_FALSE(p.state(h).last_link_click);
}

TEST(LinkTool, TheHitTestGrowsEachLinkByTwoPointsAndTakesTheFirstInListOrder) {
  const std::vector<PageInfo> pages = [] {
    std::vector<PageInfo> v(1);
    v[0].size = {75, 75};
    v[0].visible_box = {0, 0, 75, 75};
    return v;
  }();
  PageXform xf;
  xf.rect = {100, 100, 400, 400};
  xf.size = {75, 75};
  // kC overlaps kA on its right half and comes after it in the list.
  const LinkItem c = link(11, {30, 45, 60, 60});
  const std::vector<LinkItem> links{kA, c, link(3, {15, 45, 45, 60}, 1)};
  struct Row {
    Vec2 at;
    std::optional<std::uint64_t> hit;
  };
  for (const Row row : {Row{{200, 190}, 7}, Row{{250, 190}, 7}, Row{{300, 190}, 11},
                        Row{{158.2f, 190}, 7}, Row{{200, 221.8f}, 7}, Row{{157.5f, 190}, {}},
                        Row{{200, 222.5f}, {}}, Row{{341, 190}, 11}, Row{{342.5f, 190}, {}}})
    EXPECT_EQ(link_at(links, pages, xf, 0, row.at), row.hit) << row.at.x << "," << row.at.y;
  // A link of another page is never hit.
  EXPECT_EQ(link_at({link(3, {15, 45, 45, 60}, 1)}, pages, xf, 0, {200, 190}), std::nullopt);
}

TEST(LinkTool, OverlappingLinksGiveTheEarlierOneForBothTools) {
  const LinkItem later = link(11, {15, 45, 45, 60});
  {
    Harness h;
    LinkPage p({kA, later});
    p.click(h, {200, 190});
    EXPECT_EQ(p.state(h).selected_link, (std::pair<std::uint64_t, std::uint64_t>{0, 7}));
  }
  {
    Harness h;
    LinkPage p({later, kA});
    p.in.route.tool.kind = QuickTool::Kind::Select;
    p.click(h, {200, 190}, kSecondary);
    EXPECT_EQ(p.state(h).context_link, (std::pair<std::uint64_t, std::uint64_t>{0, 11}));
    EXPECT_FALSE(p.state(h).selected_link);
  }
}

TEST(LinkTool, ARightClickMarksTheLinkForThePageMenuOnlyWhereTheDocumentMayBeModified) {
  struct Row {
    QuickTool::Kind tool;
    bool may_modify;
    bool marked;
  };
  for (const Row row : {Row{QuickTool::Kind::Select, true, true},
                        Row{QuickTool::Kind::Select, false, false},
                        Row{QuickTool::Kind::Link, true, true},
                        Row{QuickTool::Kind::Link, false, false}}) {
    Harness h;
    LinkPage p({kA});
    p.in.route.tool.kind = row.tool;
    p.in.route.permissions.may_modify = row.may_modify;
    p.click(h, {200, 190}, kSecondary);
    EXPECT_EQ(p.state(h).context_link.has_value(), row.marked)
        << static_cast<int>(row.tool) << row.may_modify;
    // Off any link a right-click marks nothing.
    p.click(h, {350, 350}, kSecondary);
    EXPECT_FALSE(p.state(h).context_link);
  }
}

TEST(LinkTool, ADrawnRectangleIsClippedToThePageThenMustBeFourPointsEachWay) {
  struct Row {
    Vec2 from, to;
    std::optional<Vec2> via;
    std::optional<std::array<double, 4>> rect;
  };
  const Row rows[] = {
      // Partly outside: clipped to the page's bottom-right corner before the size test.
      {{300, 300}, {500, 520}, {}, std::array<double, 4>{50, 0, 75, 25}},
      // Mostly outside, 3 points left on the page one way: nothing.
      {{397, 300}, {600, 360}, {}, {}},
      {{200, 200}, {240, 220}, {}, std::array<double, 4>{25, 45, 35, 50}},
      // Exactly 4 × 4 is a link; 3.9 on either side is not (pulled out past the threshold
      // and brought back).
      {{200, 200}, {204, 204}, Vec2{230, 230}, std::array<double, 4>{25, 49, 26, 50}},
      {{200, 200}, {203.9f, 204}, Vec2{230, 230}, {}},
      {{200, 200}, {204, 203.9f}, Vec2{230, 230}, {}},
  };
  for (const Row& row : rows) {
    Harness h;
    LinkPage p({});
    p.drag(h, row.from, row.to, row.via);
    const auto& got = p.state(h).new_link_request;
    EXPECT_FALSE(p.state(h).link_drag);
    ASSERT_EQ(got.has_value(), row.rect.has_value()) << row.to.x << "," << row.to.y;
    if (!got) continue;
    EXPECT_EQ(got->page, 0u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(got->rect[i], (*row.rect)[i], 1e-3) << i;
  }
}

TEST(LinkTool, WithoutTheModifyPermissionTheToolLeavesThePageAlone) {
  Harness h;
  LinkPage p({kA});
  p.in.route.permissions.may_modify = false;
  p.click(h, {200, 190});
  p.drag(h, {300, 300}, {360, 360});
  EXPECT_FALSE(p.state(h).selected_link);
  EXPECT_FALSE(p.state(h).new_link_request);
  EXPECT_FALSE(p.state(h).link_drag);
}

}  // namespace
