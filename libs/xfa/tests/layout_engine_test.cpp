// The flow of whole templates into pages: page areas, breaks, repeated rows with their cap,
// blocks moved and cut between fields, repeated table headers, the page count and the caps
// on pages and hostile nesting.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/xfa/parse.hpp"
#include "layout_fixtures.hpp"

namespace {

using namespace layout_fixtures;
using folium_xfa::layout::Form;
using folium_xfa::layout::layout;
namespace items = folium_xfa::layout::items;

PageArea area(double w, double h, std::optional<std::uint32_t> occur, Rect content) {
  PageArea a;
  a.width = w;
  a.height = h;
  a.occur_max = occur;
  a.content_areas = {content};
  return a;
}

Node breaking(Node n, bool before, bool after) {
  n.subform()->break_before = before;
  n.subform()->break_after = after;
  return n;
}

Form laid(const Template& t, const folium_xfa::data::DataNode* d = nullptr) {
  auto f = layout(t, d);
  EXPECT_TRUE(f.has_value()) << (f ? "" : f.error().message());
  return f ? *f : Form{};
}

TEST(XfaLayoutEngine, DefaultPageAndContentArea) {
  const Form f = laid(form_of(root_of(Layout::Tb, {field("a"), field("b")})));
  ASSERT_EQ(f.pages.size(), 1u);
  EXPECT_EQ(f.pages[0].width, 612);
  EXPECT_EQ(f.pages[0].height, 792);
  const auto ws = widgets(f.pages[0]);
  ASSERT_EQ(ws.size(), 2u);
  EXPECT_EQ((std::vector<double>{ws[0].x, ws[0].y, ws[0].w, ws[0].h}), (std::vector<double>{36, 36, 540, 15.5}));
  EXPECT_DOUBLE_EQ(ws[1].y, 51.5);
  EXPECT_EQ(ws[1].som, "form1[0].b[0]");
}

TEST(XfaLayoutEngine, PageAreasAreUsedInTurnAndTheLastRepeats) {
  Subform root = root_of(Layout::Tb, {breaking(subform(Layout::Tb, {box(10, 10)}), false, true),
                                      breaking(subform(Layout::Tb, {box(10, 10)}), false, true),
                                      subform(Layout::Tb, {box(10, 10)})});
  root.page_set = PageSet{{area(600, 700, 1, Rect{0, 0, 600, 700}), area(500, 700, 1, Rect{0, 0, 500, 700})}};
  const Form f = laid(form_of(root));
  ASSERT_EQ(f.pages.size(), 3u);
  EXPECT_EQ((std::vector<double>{f.pages[0].width, f.pages[1].width, f.pages[2].width}),
            (std::vector<double>{600, 500, 500}));
  // The trailing break leaves a page of only the fixed content.
  Subform trailing = root_of(Layout::Tb, {breaking(subform(Layout::Tb, {box(10, 10)}), false, true)});
  EXPECT_EQ(laid(form_of(trailing)).pages.size(), 2u);
}

TEST(XfaLayoutEngine, BreakBeforeAtTheTopMakesNoEmptyPage) {
  const Form top = laid(form_of(root_of(Layout::Tb, {breaking(subform(Layout::Tb, {box(10, 10)}), true, false)})));
  ASSERT_EQ(top.pages.size(), 1u);
  EXPECT_EQ(all_of<items::Rect>(top.pages[0]).size(), 1u);
  const Form later = laid(form_of(root_of(
      Layout::Tb, {box(10, 10), breaking(subform(Layout::Tb, {box(10, 10)}), true, false)})));
  ASSERT_EQ(later.pages.size(), 2u);
  EXPECT_DOUBLE_EQ(all_of<items::Rect>(later.pages[1]).at(0).y, 36);
}

TEST(XfaLayoutEngine, RepeatedRowsStopAtFiftyAndSayWhy) {
  Node rows = subform(Layout::Tb, {field("cell")}, "rows");
  rows.subform()->occur_max = std::nullopt;
  const auto data = rows_data("rows", 120);
  const Form f = laid(form_of(root_of(Layout::Tb, {rows})), &data);
  std::size_t count = 0;
  for (const auto& p : f.pages) count += widgets(p).size();
  EXPECT_EQ(count, 50u);
  EXPECT_EQ(f.warnings, std::vector<std::string>{
                            "rows: the data holds 120 rows; only the first 50 are laid out (calculations see those)"});
  EXPECT_EQ(widgets(f.pages.back()).back().som, "form1[0].rows[49].cell[0]");
  // With occur_max 1 the template's own count holds and nothing is said.
  rows.subform()->occur_max = 1;
  rows.subform()->occur_initial = 1;
  const Form one = laid(form_of(root_of(Layout::Tb, {rows})), &data);
  EXPECT_EQ(widgets(one.pages[0]).size(), 1u);
  EXPECT_TRUE(one.warnings.empty());
}

TEST(XfaLayoutEngine, BlocksMoveOnWholeOrAreCutBetweenFields) {
  // A 100-high block 50 above the bottom of a used content area moves on whole.
  const Form moved = laid(form_of(root_of(Layout::Tb, {box(10, 670), subform(Layout::Position, {box(10, 100)})})));
  ASSERT_EQ(moved.pages.size(), 2u);
  EXPECT_DOUBLE_EQ(all_of<items::Rect>(moved.pages[1]).at(0).y, 36);

  // A positioned block taller than the page: cut above the field the limit would slice.
  Node tall = subform(Layout::Position, {field("one", UiKind::TextEdit, 100.0, 50.0), field("two", UiKind::TextEdit, 100.0, 50.0)});
  tall.subform()->children[1].common().y = 700;
  tall.common().h = 1000;
  Node fill = box(540, 1000);
  const Form cut = laid(form_of(root_of(Layout::Tb, {subform(Layout::Position, {fill, tall.subform()->children[0], tall.subform()->children[1]})})));
  ASSERT_EQ(cut.pages.size(), 2u);
  const auto first = widgets(cut.pages[0]);
  const auto second = widgets(cut.pages[1]);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_DOUBLE_EQ(second[0].y, 36);  // moved up by the cut at 736
  // The fill crossing the cut is sliced into two rectangles.
  const auto top_fill = all_of<items::Rect>(cut.pages[0]).at(0);
  const auto low_fill = all_of<items::Rect>(cut.pages[1]).at(0);
  EXPECT_DOUBLE_EQ(top_fill.y + top_fill.h, 736);
  EXPECT_DOUBLE_EQ(low_fill.y, 36);
  EXPECT_DOUBLE_EQ(top_fill.h + low_fill.h, 1000);
}

TEST(XfaLayoutEngine, TableRowsRepeatTheirHeaderOnNewPages) {
  Node header = subform(Layout::Row, {box(10, 20)}, "head");
  Node row = subform(Layout::Row, {field("v", UiKind::TextEdit, std::nullopt, 36.0)}, "line");
  row.subform()->occur_max = std::nullopt;
  Node table = subform(Layout::Table, {header, row}, "table");
  table.subform()->overflow_leader = "head";
  const auto data = [] {
    folium_xfa::data::DataNode root{"data", "", {{"form1", "", {{"table", "", {}}}}}};
    for (int i = 0; i < 30; ++i) root.children[0].children[0].children.push_back({"line", "", {}});
    return root;
  }();
  const Form f = laid(form_of(root_of(Layout::Tb, {table})), &data);
  // 20 + 19 rows of 36 fit in 720; the header repeats above the other 11.
  ASSERT_EQ(f.pages.size(), 2u);
  EXPECT_EQ(widgets(f.pages[0]).size(), 19u);
  EXPECT_EQ(widgets(f.pages[1]).size(), 11u);
  EXPECT_DOUBLE_EQ(all_of<items::Rect>(f.pages[1]).at(0).y, 36);
  EXPECT_DOUBLE_EQ(widgets(f.pages[1]).at(0).y, 56);
  for (const auto& p : f.pages)
    for (const auto& w : widgets(p)) {
      EXPECT_GE(w.y, 36);
      EXPECT_LE(w.y + w.h, 756 + 1e-9);
    }
}

TEST(XfaLayoutEngine, PageCountInRichTextIsFinalOnEveryPage) {
  RichText rich;
  rich.paragraphs = {Paragraph{{folium_xfa::model::Run{"Page ", std::nullopt, {}, {}, {}, {}}, folium_xfa::model::Run{"", std::string("pc"), {}, {}, {}, {}}}, {}}};
  PageArea pa = area(612, 792, std::nullopt, Rect{36, 36, 540, 720});
  Node footer = draw(Value{rich}, 200.0, 20.0);
  footer.common().y = 760;
  pa.nodes = {footer};
  Subform root = root_of(Layout::Tb, {breaking(subform(Layout::Tb, {box(1, 1)}), false, true),
                                      breaking(subform(Layout::Tb, {box(1, 1)}), false, true),
                                      subform(Layout::Tb, {box(1, 1)})});
  root.page_set = PageSet{{pa}};
  Template t = form_of(root);
  t.page_roles = {{"pc", PageRole::PageCount}};
  const Form f = laid(t);
  ASSERT_EQ(f.pages.size(), 3u);
  for (const auto& p : f.pages) EXPECT_EQ(all_of<items::Text>(p).at(0).text, "Page 3");
}

TEST(XfaLayoutEngine, PageCapAndMissingPageArea) {
  const auto pages_of = [](std::size_t breaks) {
    std::vector<Node> kids;
    for (std::size_t i = 0; i < breaks; ++i) kids.push_back(breaking(subform(Layout::Tb, {box(1, 1)}), false, true));
    kids.push_back(subform(Layout::Tb, {box(1, 1)}));
    return layout(form_of(root_of(Layout::Tb, std::move(kids))), nullptr);
  };
  const auto five_hundred = pages_of(499);
  ASSERT_TRUE(five_hundred);
  EXPECT_EQ(five_hundred->pages.size(), 500u);
  const auto over = pages_of(500);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message(), "the form lays out to more than 500 pages");

  Template t = form_of(root_of(Layout::Tb, {}));
  folium_xfa::layout::Layouter l(t, nullptr);
  const auto none = l.new_page();
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message(), "the XFA template could not be read: the template has no page area");
}

TEST(XfaLayoutEngine, HostileNestingIsRefusedOrCutShort) {
  // The reader refuses a template nested 10,000 deep before building a tree.
  std::string open, close;
  for (int i = 0; i < 10000; ++i) {
    open += "<subform>";
    close += "</subform>";
  }
  const auto read = folium_xfa::parse::parse("<template xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\">" +
                                             open + close + "</template>");
  ASSERT_FALSE(read);
  // A model nested far past the reader's 64 levels still lays out: below depth 64 nothing
  // is visited, so the fill at the bottom is never drawn.
  Node inner = subform(Layout::Tb, {box(5, 5)});
  for (int i = 0; i < 1000; ++i) {
    Node outer = subform(Layout::Tb, {});
    outer.subform()->children.push_back(std::move(inner));
    inner = std::move(outer);
  }
  Subform root = root_of(Layout::Tb, {});
  root.children.push_back(std::move(inner));
  const Form f = laid(form_of(std::move(root)));
  ASSERT_EQ(f.pages.size(), 1u);
  EXPECT_TRUE(f.pages[0].items.empty());
}

TEST(XfaLayoutEngine, LongListsOfOneNameStayLinear) {
  // 100,000 invisible siblings of one name: each takes its room and draws nothing, and
  // their indices are counted in one pass (a quadratic count would not finish).
  Subform root = root_of(Layout::Position, {});
  for (int i = 0; i < 100000; ++i) {
    Node n = box(1, 1);
    n.common().name = "same";
    n.common().presence = Presence::Invisible;
    root.children.push_back(std::move(n));
  }
  root.children.push_back(field("last"));
  root.children.back().common().name = "same";
  const Form f = laid(form_of(std::move(root)));
  ASSERT_EQ(f.pages.size(), 1u);
  const auto ws = widgets(f.pages[0]);
  ASSERT_EQ(ws.size(), 1u);
  EXPECT_EQ(ws[0].som, "form1[0].same[100000]");
}

TEST(XfaLayoutEngine, TextLinesCrossingTheCutMoveOnWhole) {
  // A draw taller than the content area keeps no unit of its own: its lines decide the cut.
  std::string text;
  for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + "\n";
  const Form f = laid(form_of(root_of(Layout::Tb, {draw(Value{text}, 300.0, 1200.0)})));
  ASSERT_EQ(f.pages.size(), 2u);
  std::size_t lines = 0;
  for (const auto& t : all_of<items::Text>(f.pages[0])) {
    ++lines;
    EXPECT_LE(folium_xfa::layout::extent(t).second, 756.01) << t.text;
  }
  const auto next = all_of<items::Text>(f.pages[1]);
  ASSERT_FALSE(next.empty());
  EXPECT_GE(folium_xfa::layout::extent(next[0]).first, 36 - 0.01);
  EXPECT_EQ(next[0].text, "line " + std::to_string(lines));
  EXPECT_EQ(lines + next.size(), 100u);
}

}  // namespace
