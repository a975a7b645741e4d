// The layout's building operations and drawing primitives: caps on items, warnings kept
// once, widget names, contexts, text shrunk to fit, caption room, borders and pictures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/fonts/win_ansi.hpp"
#include "layout_fixtures.hpp"
#include "picture_files.hpp"

namespace {

using namespace layout_fixtures;
using folium_xfa::layout::Ctx;
using folium_xfa::layout::Item;
using folium_xfa::layout::Layouter;
namespace items = folium_xfa::layout::items;

// A layouter over an empty form, for calling single operations directly. The form is declared
// before l because members are built in declaration order and l is constructed from it.
struct Run1 {
  Template form = form_of(root_of(Layout::Tb, {}));
  Layouter l{form, nullptr};
  Run1() {
    // One page area with a margin of 36 on all sides: 36 + 540 + 36 = 612 across and 36 + 720 + 36
    // = 792 down. The use count in area_uses has one entry to match it.
    l.page_areas = {PageArea{std::nullopt, {Rect{36, 36, 540, 720}}, {}, std::nullopt, 612, 792}};
    l.area_uses = {0};
  }
  // A failed ASSERT returns from this method and not from the calling test, which goes on with the
  // failure recorded.
  void page() { ASSERT_TRUE(l.new_page()); }
};

// The rows share one layouter and depend on their order: the third "amount" gets _3 although other
// names came between. Empty and blank names both fall back to "field" and are numbered together.
TEST(XfaLayouter, WidgetNamesAreCleanedAndNumbered) {
  Run1 r;
  // Control characters are dropped, the two-byte U+0085 among them, while a dot becomes an
  // underscore. The last literal is split because "\x85d" would be read as one longer hex escape.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"amount", "amount"}, {"amount", "amount_2"}, {"a.b", "a_b"},     {"", "field"},
      {"   ", "field_2"},   {"amount", "amount_3"}, {"amount_2", "amount_2"},
      {"\x01tab\tname\x7F", "tabname"},              {"c\xC2\x85" "d", "cd"},
  };
  for (const auto& [raw, want] : rows) EXPECT_EQ(r.l.unique_name(raw), want) << raw;
}

TEST(XfaLayouter, WarningsAreKeptOnceAndAtMostAHundred) {
  Run1 r;
  for (int i = 0; i < 150; ++i) r.l.warn_once("same");
  EXPECT_EQ(r.l.warnings, std::vector<std::string>{"same"});
  // "same" already takes one of the 100 places, so w0 to w98 fill the other 99 and w98 is the last
  // one kept.
  for (int i = 0; i < 150; ++i) r.l.warn_once("w" + std::to_string(i));
  EXPECT_EQ(r.l.warnings.size(), 100u);
  EXPECT_EQ(r.l.warnings.back(), "w98");
  EXPECT_TRUE(r.l.warned.contains("w140"));  // dropped at the cap, still remembered
}

TEST(XfaLayouter, ItemCapAndItemsWithoutAPage) {
  Run1 r;
  ASSERT_TRUE(r.l.push(items::Rect{}));  // no page yet: dropped, still counted
  EXPECT_EQ(r.l.item_count, 1u);
  r.page();
  // Starts at 1 because the push without a page was counted. The loop brings item_count to exactly
  // kMaxItems, and the next push is the first to be refused.
  for (std::size_t i = 1; i < folium_xfa::layout::kMaxItems; ++i) ASSERT_TRUE(r.l.push(items::Rect{}));
  auto over = r.l.push(items::Rect{});
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message(), "the form has too many objects to lay out");
  Run1 deep;
  deep.page();
  // The work counter is set one past its limit directly. This layouter has pushed nothing before,
  // so the error can't come from the item cap.
  deep.l.work = folium_xfa::layout::kMaxWork + 1;
  EXPECT_EQ(deep.l.push(items::Rect{}).error().message(), "the form is nested too deeply to lay out");
}

// An extent is the top and bottom of an item. Text reaches 0.8 of its size above the baseline and
// 0.2 below: 100 - 8 = 92 and 100 + 2 = 102. A line drawn upwards, from 30 to 10, still gives the
// smaller value first.
TEST(XfaLayouter, ExtentsOfItemsForBreaking) {
  folium_xfa::text::TextStyle st;
  st.size = 10;
  EXPECT_EQ(folium_xfa::layout::extent(items::Text{"x", st, 0, 100}), (std::pair{92.0, 102.0}));
  EXPECT_EQ(folium_xfa::layout::extent(items::Line{0, 30, 5, 10, 1, {}, false}), (std::pair{10.0, 30.0}));
  EXPECT_EQ(folium_xfa::layout::extent(items::Rect{0, 5, 1, 7, {}}), (std::pair{5.0, 12.0}));
}

TEST(XfaLayouter, ContextsInheritAndExtendTheSomPath) {
  Common c;
  c.name = "row";
  c.font.size = 12;
  c.font.bold = true;
  c.para.v_align = VAlign::Middle;
  Ctx root;
  EXPECT_EQ(root.typeface, "Courier");
  const Ctx a = Ctx::with_som(root, c, 2);
  // The first step has no dot before it; a step below a path that isn't empty is joined with one.
  EXPECT_EQ(a.som, "row[2]");
  EXPECT_EQ(a.size, 12);
  EXPECT_TRUE(a.bold);
  EXPECT_EQ(a.v_align, VAlign::Middle);
  EXPECT_EQ(Ctx::with_som(a, c, 0).som, "row[2].row[0]");
  // A node without a name adds no step, so its index 5 appears nowhere and the parent's path is
  // kept as it is.
  Common unnamed;
  EXPECT_EQ(Ctx::with_som(a, unnamed, 5).som, "row[2]");
  EXPECT_FALSE(Ctx::child(root, unnamed).line_height);
}

// The fill comes first so that the edges lie on top of it, then top, right, bottom and left. A
// line is moved inwards by half its thickness: with thickness 2 the right edge is at 100 - 1 = 99
// and the bottom edge at 50 - 1 = 49.
TEST(XfaLayouter, BordersDrawFillThenInsideEdges) {
  Run1 r;
  r.page();
  Border b;
  b.fill = Color{0, 1, 0};
  for (Edge* e : {&b.top, &b.right, &b.bottom, &b.left}) e->thickness = 2;
  b.right.stroke = Stroke::Relief;
  b.right.color = Color{1, 0, 0};
  b.bottom.stroke = Stroke::Dotted;
  b.left.stroke = Stroke::Dashed;
  ASSERT_TRUE(r.l.draw_border(b, Rect{0, 0, 100, 50}));
  const auto& page = r.l.pages.back();
  ASSERT_EQ(page.items.size(), 5u);
  EXPECT_TRUE(std::holds_alternative<items::Rect>(page.items[0]));
  const auto lines = all_of<items::Line>(page);
  EXPECT_DOUBLE_EQ(lines[0].y1, 1);
  EXPECT_DOUBLE_EQ(lines[1].x1, 99);
  EXPECT_DOUBLE_EQ(lines[2].y1, 49);
  EXPECT_DOUBLE_EQ(lines[3].x1, 1);
  // A relief edge is drawn in a fixed grey, not in the red set on it.
  EXPECT_EQ(lines[1].color, (Color{0.55, 0.55, 0.55}));
  // Dotted and dashed strokes share one flag, so both come out as dashed.
  EXPECT_EQ((std::vector<bool>{lines[0].dashed, lines[1].dashed, lines[2].dashed, lines[3].dashed}),
            (std::vector<bool>{false, false, true, true}));
  // A hidden border is a success that adds nothing: the count stays at the five items from before.
  b.presence = Presence::Hidden;
  ASSERT_TRUE(r.l.draw_border(b, Rect{0, 0, 100, 50}));
  EXPECT_EQ(r.l.pages.back().items.size(), 5u);
}

TEST(XfaLayouter, PicturesKeepTheirRatioWithinTheBudget) {
  Run1 r;
  r.page();
  picture_files::Png p;
  p.width = 200;
  p.height = 100;
  p.header_only = true;
  // A picture of 200 by 100 in a box of 50 by 50 is scaled by the smaller ratio, 50 / 200 = 0.25,
  // giving 50 by 25. It stays at the top left corner of the box and is not centred.
  ASSERT_TRUE(r.l.draw_image(picture_files::png(p), "image/png", Rect{10, 10, 50, 50}));
  // Three bytes that give no picture size still make an item, stretched over the whole box.
  ASSERT_TRUE(r.l.draw_image({1, 2, 3}, "", Rect{0, 0, 40, 30}));
  const auto pics = all_of<items::Image>(r.l.pages.back());
  EXPECT_EQ((std::vector<double>{pics[0].x, pics[0].y, pics[0].w, pics[0].h}),
            (std::vector<double>{10, 10, 50, 25}));
  EXPECT_EQ(pics[0].content_type, "image/png");
  EXPECT_EQ((std::vector<double>{pics[1].w, pics[1].h}), (std::vector<double>{40, 30}));

  // Nine pictures of 30,000,000 bytes: eight fit in the budget, the ninth does not. Without
  // a page the items are dropped, so the bytes are not held.
  Run1 budget;
  const std::vector<std::uint8_t> big(30'000'000, 0);
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(budget.l.draw_image(big, "", Rect{0, 0, 1, 1})) << i;
  // The bytes are counted although the items were dropped: 8 * 30,000,000 = 240,000,000. The ninth
  // picture would bring the sum to 270,000,000.
  EXPECT_EQ(budget.l.picture_bytes, 240'000'000u);
  auto ninth = budget.l.draw_image(big, "", Rect{0, 0, 1, 1});
  ASSERT_FALSE(ninth);
  EXPECT_EQ(ninth.error().message(), "the form's pictures are too large together to lay out");
}

TEST(XfaLayouter, ValueTextShrinksToFitInSteps) {
  struct Row {
    double height;
    double scale;
  };
  // "A", "B" in Courier 10: 23 high at full size, wider boxes never help.
  for (const Row& row : {Row{23, 1}, Row{22.5, 1}, Row{21.5, 0.95}, Row{20.5, 0.9}, Row{5, 0.7}, Row{3.5, 1}}) {
    Run1 r;
    r.page();
    folium_xfa::layout::Style font;
    ASSERT_TRUE(r.l.draw_value_text(Value{std::string("A\nB")}, Rect{100, 200, 60, row.height}, font,
                                    folium_xfa::text::ParaSettings{}));
    const auto texts = all_of<items::Text>(r.l.pages.back());
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_DOUBLE_EQ(texts[0].style.size, 10 * row.scale) << row.height;
    // Line spacing shrinks with the font: the second baseline is 20.45 below the top at full size
    // and 18.405 at scale 0.9.
    EXPECT_NEAR(texts[1].y, 200 + (23 - 1.75 - 0.8) * row.scale, 1e-9) << row.height;
    EXPECT_DOUBLE_EQ(texts[0].x, 100);
  }
  // Sizes are clamped to 1..300 before anything is measured.
  for (const auto& [size, want] : std::vector<std::pair<double, double>>{{0.5, 1}, {500, 300}}) {
    Run1 r;
    r.page();
    folium_xfa::layout::Style font;
    font.size = size;
    // A box 3 high is too low to start the shrinking, so the size seen here comes from the clamp
    // alone.
    ASSERT_TRUE(r.l.draw_value_text(Value{std::string("x")}, Rect{0, 0, 2000, 3}, font, {}));
    EXPECT_DOUBLE_EQ(all_of<items::Text>(r.l.pages.back())[0].style.size, want);
  }
}

TEST(XfaLayouter, CaptionRoomByPlacementAndReserve) {
  Run1 r;
  struct Row {
    std::string what;
    Placement placement;
    std::optional<double> reserve;
    std::string text;
    std::string typeface;
    Presence presence;
    double width;
    std::optional<std::pair<Placement, double>> want;
  };
  // Arial is measured with the Helvetica widths, and 2 is added as a gap between caption and
  // content.
  const double name_w = folium_fonts::standard_text_width("Helvetica", "Name", 10) + 2;
  // Room at the side is capped at 0.6 of the field: 0.6 * 20 = 12. Five Courier characters take 5
  // * 6 + 2 = 32. A reserve of 0 still yields a result, while a blank caption without a reserve
  // yields none. Room at the top is the text's height, 23 for two lines, with no gap added.
  const std::vector<Row> rows = {
      {"left, measured", Placement::Left, {}, "Name", "Arial", Presence::Visible, 100, std::pair{Placement::Left, name_w}},
      {"left, capped at 0.6", Placement::Left, {}, "Name", "Arial", Presence::Visible, 20, std::pair{Placement::Left, 12.0}},
      {"right, Courier", Placement::Right, {}, "abcde", "Courier", Presence::Visible, 500, std::pair{Placement::Right, 32.0}},
      {"reserve 0, empty", Placement::Top, 0.0, "", "Courier", Presence::Visible, 100, std::pair{Placement::Top, 0.0}},
      {"no reserve, empty", Placement::Top, {}, "  ", "Courier", Presence::Visible, 100, std::nullopt},
      {"inline is left", Placement::Inline, 7.0, "x", "Courier", Presence::Visible, 100, std::pair{Placement::Left, 7.0}},
      {"hidden", Placement::Left, 7.0, "x", "Courier", Presence::Hidden, 100, std::nullopt},
      {"invisible keeps room", Placement::Left, 7.0, "x", "Courier", Presence::Invisible, 100, std::pair{Placement::Left, 7.0}},
      {"top, measured", Placement::Top, {}, "one\ntwo", "Courier", Presence::Visible, 100, std::pair{Placement::Top, 23.0}},
  };
  for (const auto& row : rows) {
    Field f;
    Caption c;
    c.placement = row.placement;
    c.reserve = row.reserve;
    c.value = row.text;
    c.font.typeface = row.typeface;
    c.presence = row.presence;
    f.caption = c;
    EXPECT_EQ(r.l.caption_reserve(f, row.width, Ctx{}), row.want) << row.what;
  }
  // A button gets no separate caption room, even when its caption sets a reserve.
  Field button;
  button.ui = UiKind::Button;
  button.caption = Caption{};
  button.caption->reserve = 5;
  EXPECT_FALSE(r.l.caption_reserve(button, 100, Ctx{}));
}

TEST(XfaLayouter, EmbeddedNamesResolveToPagesAndValues) {
  Template t = form_of(root_of(Layout::Tb, {}));
  // The roles are set before the layouter is built from the template.
  t.page_roles = {{"pn", PageRole::PageNumber}, {"pc", PageRole::PageCount}};
  Layouter l(t, nullptr);
  l.page_areas = {PageArea{std::nullopt, {Rect{0, 0, 10, 10}}, {}, std::nullopt, 612, 792}};
  l.area_uses = {0};
  l.values["other"] = "Ana";
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(l.new_page());
  // The page number is that of the page being filled, here the third. The page count gives the
  // character U+E000 in place of a number, since more pages can still follow.
  EXPECT_EQ(l.embed("pn"), "3");
  EXPECT_EQ(l.embed("pc"), "\xEE\x80\x80");
  EXPECT_EQ(l.embed("other"), "Ana");
  EXPECT_EQ(l.embed("nothing"), "");
}

TEST(XfaLayouter, UnderlinedSpansGetALineFirst) {
  Run1 r;
  r.page();
  folium_xfa::text::TextStyle st;
  st.underline = true;
  st.family = folium_xfa::text::Family::Courier;
  ASSERT_TRUE(r.l.push_block({{"abc", st, 10, 50}, {"  ", st, 40, 50}}));
  const auto& list = r.l.pages.back().items;
  ASSERT_EQ(list.size(), 3u);  // a line and a text for "abc", only a line for the blank span
  const auto& line = std::get<items::Line>(list[0]);
  // Three Courier characters at size 10 are 3 * 6 = 18 wide, and the line runs 1 below the
  // baseline at 50.
  EXPECT_DOUBLE_EQ(line.x2 - line.x1, 18);
  EXPECT_DOUBLE_EQ(line.y1, 51);
  EXPECT_DOUBLE_EQ(line.width, 0.6);
  EXPECT_TRUE(std::holds_alternative<items::Text>(list[1]));
}

}  // namespace
