// Node sizing, tables, node drawing and field drawing, each through the layouter of one run.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout_fixtures.hpp"
#include "picture_files.hpp"

namespace {

using namespace layout_fixtures;
using folium_xfa::layout::Ctx;
using folium_xfa::layout::Layouter;
namespace items = folium_xfa::layout::items;
namespace kinds = folium_xfa::layout::kinds;
namespace actions = folium_xfa::layout::actions;

// One layouter with a page already open, so a test can size or draw a single node without running
// the whole page flow. Members are built in declaration order, and l takes form and the address of
// data_root, so both must stay declared above it.
struct Run1 {
  Template form;
  folium_xfa::data::DataNode data_root;
  Layouter l;
  // Without d the layouter gets a null pointer, not the address of the empty node kept in
  // data_root, so "no data" stays distinct from data that happens to be empty.
  explicit Run1(Subform root = root_of(Layout::Tb, {}), std::optional<folium_xfa::data::DataNode> d = {})
      : form(form_of(std::move(root))), data_root(d.value_or(folium_xfa::data::DataNode{})),
        l(form, d ? &data_root : nullptr) {
    // new_page fails when there is no page area, so one is set by hand first: a 612 x 792 page
    // whose content area runs from 36 to 576 across and from 36 to 756 down.
    l.page_areas = {PageArea{std::nullopt, {Rect{36, 36, 540, 720}}, {}, std::nullopt, 612, 792}};
    l.area_uses = {0};
    // An ASSERT macro returns from its function, which a constructor doesn't allow, so a failure
    // is recorded here and the test carries on.
    EXPECT_TRUE(l.new_page());
  }
  // back() on an empty list is undefined, so this relies on the page the constructor opened.
  const folium_xfa::layout::Page& page() const { return l.pages.back(); }
};

TEST(XfaSizing, FieldHeightsByKind) {
  Run1 r;
  struct Row {
    std::string what;
    Node node;
    double w, h;
  };
  Node multi = field("notes");
  multi.field()->multi_line = true;
  Node big_box = field("c", UiKind::CheckButton);
  big_box.field()->check_size = 20;
  Node margined = field("m");
  margined.field()->widget_margin = Margin{1, 0, 2, 0};
  margined.common().margin = Margin{3, 0, 4, 0};
  Node top_caption = field("t");
  top_caption.field()->caption = Caption{Placement::Top, 12.0, Presence::Visible, std::string("T"), {}, {}};
  // One line of text is 11.5 high and a text field adds 4, which gives 15.5. With no value a
  // multi-line field gets three lines: 3 * 11.5 + 4 = 38.5. A check box is as high as the larger
  // of one line and its box. The margins row adds 1 + 2 from the widget margin and 3 + 4 from the
  // node's own; the top caption adds its 12.
  const std::vector<Row> rows = {
      {"check box, size 10", field("c", UiKind::CheckButton), 300, 11.5},
      {"check box, size 20", big_box, 300, 20},
      {"one-line text", field("t"), 300, 15.5},
      {"multi-line, no text", multi, 300, 38.5},
      {"margins", margined, 300, 15.5 + 3 + 7},
      {"top caption", top_caption, 300, 27.5},
      {"fixed width", field("w", UiKind::TextEdit, 80.0), 80, 15.5},
  };
  for (const auto& row : rows) {
    // A field with no width of its own takes the 300 offered here; the one with a fixed width
    // keeps its 80.
    const auto s = r.l.size_of(row.node, 300, Ctx{}, 1);
    EXPECT_DOUBLE_EQ(s.w, row.w) << row.what;
    EXPECT_DOUBLE_EQ(s.h, row.h) << row.what;
  }
  // A growing multi-line field measures its value.
  Node grown = multi;
  grown.field()->value = std::string("1\n2\n3\n4\n5");
  // Five lines give 61.5, more than the 38.5 the same field has when empty.
  EXPECT_DOUBLE_EQ(r.l.size_of(grown, 300, Ctx{}, 1).h, 5 * 11.5 + 4);
}

TEST(XfaSizing, ContainersPicturesAndTables) {
  Run1 r;
  picture_files::Png p;
  p.width = 200;
  p.height = 100;
  // There are no pixel rows, so the height has to come from the header alone: 200 x 100 scaled to
  // a width of 300 is 150 high.
  p.header_only = true;
  EXPECT_DOUBLE_EQ(r.l.size_of(draw(ImageValue{"", picture_files::png(p)}), 300, Ctx{}, 1).h, 150);
  // Two bytes that are no picture give no ratio to scale by, and the height then equals the width.
  EXPECT_DOUBLE_EQ(r.l.size_of(draw(ImageValue{"", {1, 2}}), 300, Ctx{}, 1).h, 300);

  Node row = subform(Layout::LrTb, {box(150, 10), box(150, 20)});
  row.common().margin = Margin{0, 5, 0, 5};
  const auto fits = r.l.size_of(row, 500, Ctx{}, 1);
  // The boxes fit side by side, so the width is 150 + 150 plus the side margins of 5 + 5, and the
  // height is that of the taller box.
  EXPECT_DOUBLE_EQ(fits.w, 310);
  EXPECT_DOUBLE_EQ(fits.h, 20);
  Node wide = subform(Layout::LrTb, {box(350, 10), box(350, 20)});
  const auto wraps = r.l.size_of(wide, 500, Ctx{}, 1);
  // 350 + 350 is more than 500, so the second box wraps: the node takes the full width and the two
  // lines add up to 10 + 20.
  EXPECT_DOUBLE_EQ(wraps.w, 500);
  EXPECT_DOUBLE_EQ(wraps.h, 30);

  Node table = subform(Layout::Table, {});
  table.subform()->column_widths = {100, 150};
  // Declared column widths set the table's width even with no rows: 100 + 150.
  EXPECT_DOUBLE_EQ(r.l.size_of(table, 500, Ctx{}, 1).w, 250);
  EXPECT_DOUBLE_EQ(r.l.size_of(subform(Layout::Tb, {box(120, 5)}), 500, Ctx{}, 1).w, 120);

  // A growing subform ignores min_h; a positioned one is raised to it.
  Node grows = subform(Layout::Tb, {box(10, 50)});
  grows.common().min_h = 500;
  EXPECT_DOUBLE_EQ(r.l.size_of(grows, 500, Ctx{}, 1).h, 50);
  Node placed = subform(Layout::Position, {box(10, 50)});
  placed.common().min_h = 500;
  EXPECT_DOUBLE_EQ(r.l.size_of(placed, 500, Ctx{}, 1).h, 500);
  // Past the depth limit only the node's own size counts.
  const auto deep = r.l.size_of(placed, 77, Ctx{}, 65);
  EXPECT_DOUBLE_EQ(deep.w, 77);
  // The same node measured 500 high at depth 1; at 65, past the limit of 64, neither its child nor
  // its min_h counts.
  EXPECT_DOUBLE_EQ(deep.h, 0);
}

TEST(XfaSizing, ColumnsCellsAndInstances) {
  Run1 r;
  Subform t;
  t.children = {subform(Layout::Row, {box(1, 1), box(1, 1)}), subform(Layout::Row, {box(1, 1), box(1, 1), box(1, 1), box(1, 1)})};
  // No column widths are declared, so the row with the most cells decides: four cells share 400
  // equally.
  EXPECT_EQ(r.l.columns(t, 400), (std::vector<double>{100, 100, 100, 100}));
  Subform spanned;
  spanned.children = {box(1, 5), box(1, 9)};
  spanned.children[1].common().col_span = 2;
  const auto [cells, h] = r.l.cells(spanned, {30, 40}, 70, Ctx{}, 1);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_DOUBLE_EQ(cells[1].x, 30);
  EXPECT_DOUBLE_EQ(cells[1].w, 40);  // a span of 2 at the last column takes only that column
  EXPECT_DOUBLE_EQ(h, 9);

  Node rows = subform(Layout::Tb, {}, "rows");
  rows.subform()->occur_max = std::nullopt;
  rows.subform()->occur_initial = 2;
  Run1 with(root_of(Layout::Tb, {rows}), rows_data("rows", 120));
  // With no maximum the data decides, but 120 rows are held to the cap of 50.
  EXPECT_EQ(with.l.instances(false, rows, "form1[0]"), 50u);
  Run1 none(root_of(Layout::Tb, {rows}), rows_data("other", 3));
  // The data has no rows of this name, so the template's initial count of 2 stands.
  EXPECT_EQ(none.l.instances(false, rows, "form1[0]"), 2u);
  Node once = rows;
  once.subform()->occur_max = 1;
  // A maximum of 1 means the data rows aren't counted at all: the result is the initial 2, not the
  // capped 50.
  EXPECT_EQ(with.l.instances(false, once, "form1[0]"), 2u);
  Node bounded = rows;
  bounded.subform()->occur_max = 7;
  EXPECT_EQ(with.l.instances(false, bounded, "form1[0]"), 7u);
  // With true as the first argument the answer is 1, although the data holds 120 rows and the
  // template has no maximum.
  EXPECT_EQ(with.l.instances(true, rows, "form1[0]"), 1u);
}

TEST(XfaDrawing, PresenceLinesAndRightToLeft) {
  Run1 r;
  // Invisible keeps its room and draws nothing; hidden takes no room.
  Node quiet = box(50, 20);
  quiet.common().presence = Presence::Invisible;
  Node gone = box(50, 30);
  gone.common().presence = Presence::Hidden;
  Node tb = subform(Layout::Tb, {quiet, gone, box(50, 10)});
  ASSERT_TRUE(r.l.draw_node(tb, Rect{0, 100, 200, 60}, Ctx{}, 1, 0));
  auto rects = all_of<items::Rect>(r.page());
  ASSERT_EQ(rects.size(), 1u);
  // The invisible box moves the next one down by its 20, from 100 to 120; if the hidden box took
  // its 30 as well, this would be 150.
  EXPECT_DOUBLE_EQ(rects[0].y, 120);

  struct LineRow {
    bool rising;
    double thickness;
    Presence presence;
    std::optional<std::vector<double>> want;  // x1, y1, x2, y2, width
  };
  // y grows downwards, so a rising line runs from the bottom left (10, 70) to the top right (110,
  // 20). Widths are held between 0.1 and 20: 0.05 becomes 0.1 and 30 becomes 20.
  const std::vector<LineRow> lines = {
      {true, 1, Presence::Visible, std::vector<double>{10, 70, 110, 20, 1}},
      {false, 0.05, Presence::Visible, std::vector<double>{10, 20, 110, 70, 0.1}},
      {false, 30, Presence::Visible, std::vector<double>{10, 20, 110, 70, 20}},
      {false, 1, Presence::Hidden, std::nullopt},
  };
  for (const auto& row : lines) {
    // A fresh run for each row keeps the lines of earlier rows out of the count.
    Run1 one;
    LineValue v;
    v.rising = row.rising;
    v.edge.thickness = row.thickness;
    v.edge.presence = row.presence;
    ASSERT_TRUE(one.l.draw_node(draw(v), Rect{10, 20, 100, 50}, Ctx{}, 1, 0));
    const auto got = all_of<items::Line>(one.page());
    if (!row.want) {
      EXPECT_TRUE(got.empty());
      continue;
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ((std::vector<double>{got[0].x1, got[0].y1, got[0].x2, got[0].y2, got[0].width}), *row.want);
  }

  Run1 rl;
  Node right = subform(Layout::RlTb, {box(100, 10)});
  ASSERT_TRUE(rl.l.draw_node(right, Rect{50, 0, 300, 10}, Ctx{}, 1, 0));
  // The flow starts at the right edge: 50 + 300 - 100 = 250.
  EXPECT_DOUBLE_EQ(all_of<items::Rect>(rl.page())[0].x, 250);
}

TEST(XfaDrawing, DepthCountsTwoForPositionedAndOneForFlowed) {
  Run1 r;
  ASSERT_TRUE(r.l.draw_node(subform(Layout::Position, {box(5, 5)}), Rect{0, 0, 10, 10}, Ctx{}, 63, 0));
  // A positioned child of a node at depth 63 is at 65, past the limit of 64, and isn't drawn. The
  // flowed child below is at 64 and still is, so the page then holds one rectangle.
  EXPECT_TRUE(all_of<items::Rect>(r.page()).empty());
  ASSERT_TRUE(r.l.draw_node(subform(Layout::Tb, {box(5, 5)}), Rect{0, 0, 10, 10}, Ctx{}, 63, 0));
  EXPECT_EQ(all_of<items::Rect>(r.page()).size(), 1u);
}

TEST(XfaFieldDrawing, CaptionRoomAndWidgetRectangle) {
  Run1 r;
  Node f = field("name");
  f.field()->caption = Caption{Placement::Top, 12.0, Presence::Visible, std::string("Name"), {}, {}};
  ASSERT_TRUE(r.l.draw_node(f, Rect{40, 60, 100, 40}, Ctx{}, 1, 0));
  const auto texts = all_of<items::Text>(r.page());
  ASSERT_EQ(texts.size(), 1u);
  // y is the baseline and 0.8 of the font size is taken as the height above it, so the text has to
  // lie inside the caption's strip from 60 to 72. The 1e-9 allows for rounding.
  EXPECT_GE(texts[0].y - 0.8 * texts[0].style.size, 60 - 1e-9);
  EXPECT_LE(texts[0].y, 72);
  const auto ws = widgets(r.page());
  ASSERT_EQ(ws.size(), 1u);
  // The caption takes 12 from the top of the field, so the widget starts at 60 + 12 and keeps 40 -
  // 12 of the height.
  EXPECT_EQ((std::vector<double>{ws[0].x, ws[0].y, ws[0].w, ws[0].h}), (std::vector<double>{40, 72, 100, 28}));
  EXPECT_EQ(ws[0].som, "name[0]");
  EXPECT_TRUE(std::holds_alternative<kinds::Text>(ws[0].kind));

  // A left caption wider than the field leaves no room for a widget.
  Run1 narrow;
  Node g = field("g");
  g.field()->caption = Caption{Placement::Left, 80.0, Presence::Visible, std::string("Long"), {}, {}};
  ASSERT_TRUE(narrow.l.draw_node(g, Rect{0, 0, 50, 20}, Ctx{}, 1, 0));
  EXPECT_TRUE(widgets(narrow.page()).empty());
}

// A caption without a typeface of its own is set in the field's font, the one its room was
// measured with: a field in Myriad Pro gets a Helvetica caption, not the default Courier.
TEST(XfaFieldDrawing, CaptionsTakeTheFieldsTypeface) {
  struct Case {
    std::optional<std::string> field_face, caption_face;
    folium_xfa::text::Family want;
  };
  using F = folium_xfa::text::Family;
  const Case cases[] = {
      {std::string("Myriad Pro"), std::nullopt, F::Helvetica},
      {std::string("Myriad Pro"), std::string("Minion Pro"), F::Times},
      {std::nullopt, std::nullopt, F::Courier},
  };
  for (const Case& c : cases) {
    Run1 r;
    Node f = field("name");
    f.field()->common.font.typeface = c.field_face;
    Caption cap{Placement::Left, 40.0, Presence::Visible, std::string("Name"), {}, {}};
    // A typeface set on the caption wins over the field's, as the Minion Pro row shows; with
    // neither set, the text falls back to Courier.
    cap.font.typeface = c.caption_face;
    f.field()->caption = cap;
    ASSERT_TRUE(r.l.draw_node(f, Rect{40, 60, 200, 20}, Ctx{}, 1, 0));
    const auto texts = all_of<items::Text>(r.page());
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].style.family == c.want)
        << c.field_face.value_or("-") << " / " << c.caption_face.value_or("-");
  }
}

TEST(XfaFieldDrawing, RadioGroupsAndCheckBoxes) {
  ExclGroup g;
  g.common.name = "choice";
  g.layout = Layout::Tb;
  // The fields have no items, so their on values come from their position, "1" to "3". They also
  // share one name, so the index in the path is what tells them apart.
  for (int i = 0; i < 3; ++i) {
    Field f;
    f.ui = UiKind::CheckButton;
    f.common.name = "opt";
    g.fields.push_back(f);
  }
  folium_xfa::data::DataNode d{"data", "", {{"form1", "", {{"choice", "3", {}}}}}};
  Node group(g);
  Run1 r(root_of(Layout::Tb, {group}), d);
  // Drawing starts at the group, not at the root, so the context is given the root's step by hand.
  // That puts form1[0] at the front of the widget's path and matches the place of "choice" in the
  // data.
  ASSERT_TRUE(r.l.draw_node(group, Rect{0, 0, 100, 100}, Ctx::with_som(Ctx{}, r.form.root.common, 0), 1, 0));
  const auto ws = widgets(r.page());
  ASSERT_EQ(ws.size(), 3u);
  std::vector<std::string> ons;
  std::vector<bool> set;
  for (const auto& w : ws) {
    const auto& radio = std::get<kinds::Radio>(w.kind);
    EXPECT_EQ(radio.group, "choice");
    ons.push_back(radio.on_value);
    set.push_back(w.value.has_value());
  }
  EXPECT_EQ(ons, (std::vector<std::string>{"1", "2", "3"}));
  // The data value "3" matches the third button, and a button that is off carries no value at all.
  EXPECT_EQ(set, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(ws[2].som, "form1[0].choice[0].opt[2]");

  // A check box with items Y and N and the data value Y is on; a blank first item means "1".
  Field yes;
  yes.ui = UiKind::CheckButton;
  yes.common.name = "ok";
  yes.items = {"Y", "N"};
  yes.common.para.v_align = VAlign::Middle;
  folium_xfa::data::DataNode dy{"data", "", {{"form1", "", {{"ok", "Y", {}}}}}};
  Node yes_node(yes);
  Run1 c(root_of(Layout::Tb, {yes_node}), dy);
  ASSERT_TRUE(c.l.draw_node(yes_node, Rect{0, 0, 20, 20}, Ctx::with_som(Ctx{}, c.form.root.common, 0), 1, 0));
  // This local hides the box() helper for the rest of the test.
  const auto box = widgets(c.page()).at(0);
  EXPECT_EQ(box.value, std::optional<std::string>("Y"));
  EXPECT_EQ(box.items, (std::vector<std::string>{"Y", "N"}));
  // A box of 10 centred in a height of 20 leaves 5 above it.
  EXPECT_DOUBLE_EQ(box.y, 5);
  EXPECT_DOUBLE_EQ(box.w, 10);
  Field blank = yes;
  blank.items = {"  "};
  Run1 b;
  ASSERT_TRUE(b.l.draw_field(blank, Rect{0, 0, 20, 20}, Ctx{}, nullptr, 0));
  EXPECT_EQ(std::get<kinds::CheckBox>(widgets(b.page()).at(0).kind).on_value, "1");
  // With no second item the off value is the empty string.
  EXPECT_EQ(widgets(b.page()).at(0).items, (std::vector<std::string>{"1", ""}));
}

TEST(XfaFieldDrawing, DateFormatsActionsChoicesAndStaticKinds) {
  // A date{...} wrapper is taken off, letters become lower case, and E for the weekday becomes d,
  // while separators stay as they are. An empty or absent pattern gives yyyy-mm-dd.
  const std::vector<std::pair<std::optional<std::string>, std::string>> dates = {
      {"date{DD/MM/YYYY}", "dd/mm/yyyy"}, {"date.short{}", "yyyy-mm-dd"},
      {"EEEE, MMMM D, YYYY", "dddd, mmmm d, yyyy"}, {"yyyy-MM-dd", "yyyy-mm-dd"},
      {std::nullopt, "yyyy-mm-dd"}, {"DD.MM.YY", "dd.mm.yy"},
  };
  for (const auto& [picture, want] : dates) EXPECT_EQ(folium_xfa::layout::date_format(picture), want);

  using folium_xfa::layout::Action;
  // A launchURL call needs a quoted address: with a variable it gives no action, not a click
  // script. Blank text gives none either, and a script that matches no known call is kept whole.
  const std::vector<std::pair<std::string, std::optional<Action>>> scripts = {
      {"xfa.host.resetData();;", actions::ResetForm{}},
      {"app.launchURL('help.html', true);", actions::Uri{"help.html"}},
      {"a=1; b=2", actions::ClickScript{"a=1; b=2"}},
      {"launchURL(page)", std::nullopt},
      {"xfa.host.print(1);", actions::Print{}},
      {"app.execMenuItem(\"SaveAs\")", actions::SaveAs{}},
      {"app.execMenuItem(\"Print\")", actions::Print{}},
      {"   ", std::nullopt},
      {"doSomething()", actions::ClickScript{"doSomething()"}},
  };
  for (const auto& [s, want] : scripts) EXPECT_EQ(folium_xfa::layout::action_of(s), want) << s;

  // The fields below share this run, so the widget counts are running totals: 1 after the choice
  // list, still 1 after the barcode and the static field, and 2 once the memo is drawn.
  Run1 r;
  Field choice;
  choice.ui = UiKind::ChoiceList;
  choice.common.name = "colour";
  choice.items = {"Red", "Green"};
  // Saved values pair with items by position. Green has no partner, so its own text is also what
  // is saved.
  choice.save_items = {"r"};
  ASSERT_TRUE(r.l.draw_field(choice, Rect{0, 0, 100, 20}, Ctx{}, nullptr, 0));
  EXPECT_EQ(std::get<kinds::Choice>(widgets(r.page()).at(0).kind).options,
            (std::vector<std::pair<std::string, std::string>>{{"r", "Red"}, {"Green", "Green"}}));

  Field code;
  code.ui = UiKind::Barcode;
  code.value = std::string("12345");
  ASSERT_TRUE(r.l.draw_field(code, Rect{0, 100, 100, 20}, Ctx{}, nullptr, 0));
  EXPECT_EQ(r.l.warnings.back(), "barcode fields show their value as text, not as bars");
  EXPECT_EQ(all_of<items::Text>(r.page()).back().text, "12345");
  EXPECT_EQ(widgets(r.page()).size(), 1u);  // no widget for the barcode

  Field fixed;
  fixed.common.name = "shown";
  // A non-interactive field becomes plain text on the page, while the read-only one further down
  // still gets a widget, marked as read-only.
  fixed.access = Access::NonInteractive;
  fixed.value = std::string("static");
  ASSERT_TRUE(r.l.draw_field(fixed, Rect{0, 200, 100, 20}, Ctx{}, nullptr, 0));
  EXPECT_EQ(all_of<items::Text>(r.page()).back().text, "static");
  EXPECT_EQ(widgets(r.page()).size(), 1u);

  Field ro;
  ro.common.name = "memo";
  ro.multi_line = true;
  ro.access = Access::ReadOnly;
  ASSERT_TRUE(r.l.draw_field(ro, Rect{0, 300, 100, 50}, Ctx{}, nullptr, 0));
  const auto memo = widgets(r.page()).back();
  EXPECT_TRUE(memo.read_only);
  EXPECT_TRUE(memo.multi_line);

  // A multi-line field taller than the content area shows its text across pages.
  Field longer;
  longer.common.name = "essay";
  longer.multi_line = true;
  longer.value = std::string("many words");
  // 900 is more than the content area's 720, so the value is drawn as text and a warning names the
  // field.
  ASSERT_TRUE(r.l.draw_field(longer, Rect{0, 0, 100, 900}, Ctx{}, nullptr, 0));
  EXPECT_EQ(r.l.warnings.back(),
            "essay: its text is longer than a page; it is shown across pages and can't be edited here");
  EXPECT_EQ(all_of<items::Text>(r.page()).back().x, 2);
  // Still the choice list and the memo: the essay adds no widget, and draw_field opened no new
  // page, or page() would no longer show those two.
  EXPECT_EQ(widgets(r.page()).size(), 2u);
}

}  // namespace
