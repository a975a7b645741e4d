// Preparing a form: the field tools, the selection, arranging and deleting, the geometry
// of moves and handles, and the pointer on a painted page (placing, moving, resizing, the
// marquee and its Escape, a document that may not change).

#include <gtest/gtest.h>

#include "canvas/surface_fixture.hpp"
#include "folium/engine/edit.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/canvas/document_area.hpp"
#include "folium/ui/canvas/routing.hpp"
#include "folium/ui/forms/prepare.hpp"
#include "ui_harness.hpp"
#include "screen_names.hpp"

namespace {

namespace P = folium_ui::prepare;
using namespace screen_test_names;
using namespace folium_forms;
using loom_ui::gui::Vec2;
using P::FieldTool;
using P::WidgetKey;
using NewField = folium_forms::author::NewField;

Field form_field(std::string name, FieldKind kind, std::vector<P::UserRect> rects,
                 std::size_t page = 0) {
  Field f;
  f.name = std::move(name);
  f.kind = kind;
  for (const auto& r : rects) {
    folium_forms::Widget w;
    w.page = page;
    w.rect = r;
    f.widgets.push_back(w);
  }
  return f;
}

// ---- Field tools ----

TEST(PrepareTools, CommandsSizesAndRequests) {
  struct Case {
    std::string_view id;
    std::optional<FieldTool> tool;
  };
  for (const Case& c : std::vector<Case>{{"form.add.list", FieldTool{FieldTool::List}},
                                         {"form.add.text", FieldTool{FieldTool::Text}},
                                         {"form.add.signature", FieldTool{FieldTool::Signature}},
                                         {"form.add.Text", std::nullopt},
                                         {"form.add", std::nullopt},
                                         {"form.add.", std::nullopt}})
    EXPECT_EQ(FieldTool::from_command(c.id), c.tool) << c.id;
  // Every tool's command leads back to it; the sizes are the click sizes.
  for (std::uint8_t k = 0; k < 9; ++k) {
    const FieldTool t{static_cast<FieldTool::Kind>(k)};
    EXPECT_EQ(FieldTool::from_command(t.command()), t);
  }
  EXPECT_EQ(FieldTool{FieldTool::List}.default_size(), (std::pair{144.0, 54.0}));
  EXPECT_EQ(FieldTool{FieldTool::Image}.default_size(), (std::pair{144.0, 108.0}));
  EXPECT_EQ(FieldTool{FieldTool::Date}.new_field(nullptr), NewField{NewField::Date{}});

  // A radio joins the selected group with the first free export value.
  Field group = form_field("Group1", FieldKind::Radio, {{0, 0, 14, 14}, {20, 0, 34, 14}});
  group.widgets[0].on_state = "Choice1";
  group.widgets[1].on_state = "Choice2";
  EXPECT_EQ(FieldTool{FieldTool::Radio}.new_field(&group),
            (NewField{NewField::Radio{"Choice3", "Group1"}}));
  group.widgets[0].on_state = "Choice2";
  group.widgets[1].on_state.reset();
  EXPECT_EQ(FieldTool{FieldTool::Radio}.new_field(&group),
            (NewField{NewField::Radio{"Choice1", "Group1"}}));
  const Field text = form_field("Name", FieldKind::Text, {{0, 0, 100, 20}});
  EXPECT_EQ(FieldTool{FieldTool::Radio}.new_field(&text),
            (NewField{NewField::Radio{"Choice1", std::nullopt}}));
}

// ---- The selection ----

TEST(PrepareSelection, SelectToggleNamesAndCancel) {
  const WidgetKey a{"a", 0}, b{"b", 0}, c{"c", 0}, a1{"a", 1};
  struct Case {
    std::optional<WidgetKey> primary;
    std::vector<WidgetKey> others;
    WidgetKey key;
    bool additive;
    std::optional<WidgetKey> want_primary;
    std::vector<WidgetKey> want_others;
  };
  const std::vector<Case> cases{
      {a, {b, c}, b, false, b, {}},       {std::nullopt, {}, b, true, b, {}},
      {a, {b, c}, a, true, b, {c}},  // Shift on the primary: the first other takes over
      {a, {}, a, true, std::nullopt, {}}, {a, {b, c}, b, true, a, {c}},
      {a, {b}, c, true, a, {b, c}},
  };
  for (const auto& k : cases) {
    P::PrepareView v;
    v.primary = k.primary;
    v.others = k.others;
    v.select(k.key, k.additive);
    EXPECT_EQ(v.primary, k.want_primary);
    EXPECT_EQ(v.others, k.want_others);
  }
  P::PrepareView v;
  v.primary = a;
  v.others = {a1, b};
  EXPECT_EQ(v.names(), (std::vector<std::string>{"a", "b"}));
  // Escape during a marquee: the selection it began with comes back and the pointer holds.
  v.saved = std::vector<WidgetKey>{c, b};
  v.drag = P::PrepareDrag{P::PrepareDrag::Kind::Marquee, {1, 1}};
  v.clear_selection();
  P::cancel_marquee(v);
  EXPECT_EQ(v.primary, c);
  EXPECT_EQ(v.others, (std::vector<WidgetKey>{b}));
  EXPECT_FALSE(v.saved);
  EXPECT_FALSE(v.drag);
  EXPECT_TRUE(v.hold);
}

TEST(PrepareSelection, SelectAllDeleteAndUpkeep) {
  const P::Fields fields{form_field("a", FieldKind::Text, {{0, 0, 10, 10}, {0, 0, 10, 10}}),
                         form_field("b", FieldKind::Text, {{20, 0, 30, 10}}, 1),
                         form_field("c", FieldKind::CheckBox, {{40, 0, 50, 10}})};
  P::PrepareView v;
  P::select_all(v, fields, 0);
  EXPECT_EQ(v.primary, (WidgetKey{"a", 0}));
  EXPECT_EQ(v.others, (std::vector<WidgetKey>{{"a", 1}, {"c", 0}}));
  P::select_all(v, fields, 5);  // a page without widgets
  EXPECT_FALSE(v.primary);
  EXPECT_TRUE(v.others.empty());

  // Two widgets of one field: one deletion; three fields: one batch.
  EXPECT_FALSE(P::delete_selected(v));
  v.primary = WidgetKey{"a", 0};
  v.others = {{"a", 1}};
  EXPECT_EQ(P::delete_selected(v), (Edit{Edit::DeleteField{"a"}}));
  EXPECT_FALSE(v.primary);
  v.primary = WidgetKey{"c", 0};
  v.others = {{"a", 1}, {"b", 0}};
  const auto batch = P::delete_selected(v);
  ASSERT_TRUE(batch);
  const auto* b = batch->get_if<Edit::Batch>();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->name, "Delete 3 fields");
  EXPECT_EQ(b->edits, (std::vector<Edit>{Edit{Edit::DeleteField{"c"}}, Edit{Edit::DeleteField{"a"}},
                                         Edit{Edit::DeleteField{"b"}}}));

  // Undoing an added field drops it from the selection.
  v.primary = WidgetKey{"d", 0};
  v.others = {{"a", 0}, {"d", 0}, {"a", 7}};
  P::reconcile(v, fields);
  EXPECT_EQ(v.primary, (WidgetKey{"a", 0}));
  EXPECT_TRUE(v.others.empty());
  // A field added: the new one is selected; a widget added to a group: the group's last.
  v.pending_select = 2;
  P::reconcile(v, fields);
  EXPECT_EQ(v.primary, (WidgetKey{"c", 0}));
  v.primary = WidgetKey{"a", 0};
  v.pending_select = 3;
  P::reconcile(v, fields);
  EXPECT_EQ(v.primary, (WidgetKey{"a", 1}));
  EXPECT_FALSE(v.pending_select);
}

// ---- Arranging ----

TEST(PrepareArrange, AlignMatchAndDistribute) {
  using O = P::ArrangeOp;
  const P::Fields fields{form_field("p", FieldKind::Text, {{50, 100, 150, 120}}),
                         form_field("q", FieldKind::Text, {{80, 200, 120, 230}})};
  struct Case {
    O op;
    P::UserRect want;
    std::string_view label;
  };
  for (const Case& c :
       std::vector<Case>{{O::AlignLeft, {50, 200, 90, 230}, "Align fields"},
                         {O::AlignRight, {110, 200, 150, 230}, "Align fields"},
                         {O::AlignBottom, {80, 100, 120, 130}, "Align fields"},
                         {O::CenterHorizontally, {80, 200, 120, 230}, ""},
                         {O::CenterVertically, {80, 95, 120, 125}, "Align fields"},
                         {O::MatchWidth, {80, 200, 180, 230}, "Match field sizes"},
                         {O::MatchBoth, {80, 210, 180, 230}, "Match field sizes"}}) {
    const auto edit = P::arrange(fields, {"p", 0}, {{"q", 0}, {"gone", 0}}, c.op);
    if (c.label.empty()) {
      EXPECT_FALSE(edit) << P::arrange_label(c.op);  // already centred: nothing moves
      continue;
    }
    ASSERT_TRUE(edit) << P::arrange_label(c.op);
    const auto* batch = edit->get_if<Edit::Batch>();
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->name, c.label);
    ASSERT_EQ(batch->edits.size(), 1u);
    const auto* props = batch->edits[0].get_if<Edit::SetFieldProps>();
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props->name, "q");
    EXPECT_EQ(props->props.rect, (std::pair<std::size_t, P::UserRect>{0, c.want}));
  }
  EXPECT_FALSE(P::arrange(fields, {"p", 0}, {}, O::AlignLeft));
  EXPECT_FALSE(P::arrange(fields, {"p", 1}, {{"q", 0}}, O::AlignLeft));
  // Distributing needs three widgets; lefts 0, 10, 200 (widths 20) become 0, 100, 200.
  EXPECT_FALSE(P::arrange(fields, {"p", 0}, {{"q", 0}}, O::DistributeHorizontally));
  const P::Fields row{form_field("x", FieldKind::Text, {{0, 0, 20, 10}}),
                      form_field("y", FieldKind::Text, {{10, 0, 30, 10}}),
                      form_field("z", FieldKind::Text, {{200, 0, 220, 10}})};
  const auto spread = P::arrange(row, {"z", 0}, {{"y", 0}, {"x", 0}}, O::DistributeHorizontally);
  ASSERT_TRUE(spread);
  const auto& edits = spread->get_if<Edit::Batch>()->edits;
  ASSERT_EQ(edits.size(), 1u);  // x and z already stand at the ends
  EXPECT_EQ(edits[0].get_if<Edit::SetFieldProps>()->name, "y");
  EXPECT_EQ(edits[0].get_if<Edit::SetFieldProps>()->props.rect->second,
            (P::UserRect{100, 0, 120, 10}));
  const P::Fields column{form_field("x", FieldKind::Text, {{0, 90, 10, 100}}),
                         form_field("y", FieldKind::Text, {{0, 50, 10, 60}}),
                         form_field("z", FieldKind::Text, {{0, 0, 10, 10}})};
  const auto down = P::arrange(column, {"x", 0}, {{"z", 0}, {"y", 0}}, O::DistributeVertically);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->get_if<Edit::Batch>()->edits[0].get_if<Edit::SetFieldProps>()->props.rect->second,
            (P::UserRect{0, 45, 10, 55}));
}

// ---- Geometry ----

TEST(PrepareGeometry, DragsAndHandles) {
  using K = P::PrepareDrag::Kind;
  const P::ScreenRect r{100, 100, 200, 150};
  struct Case {
    P::PrepareDrag drag;
    Vec2 delta;
    P::ScreenRect want;
  };
  for (const Case& c : std::vector<Case>{
           {{K::Move, {}}, {5, -5}, {105, 95, 205, 145}},
           {{K::Place, {}}, {5, -5}, r},
           {{K::Resize, {}, true, true}, {10, 20}, {110, 120, 200, 150}},
           {{K::Resize, {}, false, false}, {10, 20}, {100, 100, 210, 170}},
           // The bottom-left handle dragged past the top-right corner flips the box.
           {{K::Resize, {}, true, false}, {150, -100}, {200, 50, 250, 100}},
       }) {
    const auto got = P::dragged(r, c.drag, c.delta);
    EXPECT_FLOAT_EQ(got.x0, c.want.x0);
    EXPECT_FLOAT_EQ(got.y0, c.want.y0);
    EXPECT_FLOAT_EQ(got.x1, c.want.x1);
    EXPECT_FLOAT_EQ(got.y1, c.want.y1);
  }
  struct Handle {
    Vec2 at;
    std::optional<std::pair<bool, bool>> want;
  };
  for (const Handle& h : std::vector<Handle>{{{94, 100}, std::pair{true, true}},
                                             {{93.99f, 100}, std::nullopt},
                                             {{200, 106}, std::pair{false, true}},
                                             {{200, 156.01f}, std::nullopt},
                                             {{104, 154}, std::pair{true, false}},
                                             {{150, 125}, std::nullopt}})
    EXPECT_EQ(P::corner_at(r, h.at), h.want) << h.at.x << ", " << h.at.y;
}

// ---- On the page ----

// One Letter page at one pixel a point, its top left at the screen's origin: user (x, y)
// shows at (x, 792 - y).
struct PrepPage : folium_ui::testing::ShownPages {
  P::Fields fields;
  // The tab's record of preparing the form, which the forms family keeps.
  P::PrepareView preparing;
  PrepPage() : ShownPages({{0, 0, 612, 792}}, 612, 792) {
    in.raster_scale = 1;
    in.content_size = {612, 792};
    in.route.preparing = true;
    in.route.fields = &fields;
    in.route.prepare_tools = &preparing;
  }
  void arm(std::string_view command) {
    in.route.tool.kind = folium_ui::canvas::QuickTool::Kind::Field;
    in.route.tool.sub = std::string(command);
  }
  void run(loom_ui::gui::Harness& h, folium_ui::canvas::DocView& view) {
    folium_ui::testing::frame(
        h, 0, [&](loom_ui::gui::Ui& ui) { (void)folium_ui::canvas::page_surface(ui, in, view); });
  }
  void drag(loom_ui::gui::Harness& h, folium_ui::canvas::DocView& view, Vec2 from, Vec2 to) {
    folium_ui::testing::drag_over_frames(h, folium_ui::testing::straight(from, to),
                                         [&] { run(h, view); });
  }
  void click(loom_ui::gui::Harness& h, folium_ui::canvas::DocView& view, Vec2 at) {
    folium_ui::testing::click_over_frames(h, at, [&] { run(h, view); });
  }
};

// The rectangle of the waiting add-field or properties edit, within float rounding.
void expect_waiting_rect(const folium_ui::canvas::DocView& view, const P::UserRect& want) {
  ASSERT_TRUE(view.queued_edit);
  P::UserRect got{};
  if (const auto* add = view.queued_edit->get_if<Edit::AddField>())
    got = add->rect;
  else if (const auto* props = view.queued_edit->get_if<Edit::SetFieldProps>())
    got = props->props.rect->second;
  else
    FAIL() << "another edit";
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 0.01) << i;
}

TEST(PreparePage, AClickOrADragPlacesAField) {
  loom_ui::gui::Harness h({1000, 1000});
  struct Case {
    std::string_view command;
    P::UserRect want;
  };
  for (const Case& c : std::vector<Case>{{"form.add.text", {100, 678, 244, 700}},
                                         {"form.add.signature", {100, 664, 280, 700}}}) {
    PrepPage p;
    p.arm(c.command);
    folium_ui::canvas::DocView view;
    p.click(h, view, {100, 92});
    expect_waiting_rect(view, c.want);
    EXPECT_EQ(p.preparing.pending_select, 0u);
    EXPECT_EQ(view.queued_edit->get_if<Edit::AddField>()->page, 0u);
    EXPECT_TRUE(folium_ui::canvas::tool_state(h.ctx(), view).prepare_flags.placed);
  }
  PrepPage p;
  p.arm("form.add.checkbox");
  folium_ui::canvas::DocView view;
  // Three pixels drawn: the check box takes its own size at the press.
  p.drag(h, view, {300, 392}, {303, 395});
  expect_waiting_rect(view, {300, 386, 314, 400});
  EXPECT_EQ(view.queued_edit->get_if<Edit::AddField>()->field, NewField{NewField::CheckBox{}});
  // A drag leaving the page stops at its edge.
  view.queued_edit.reset();
  p.drag(h, view, {580, 700}, {700, 900});
  expect_waiting_rect(view, {580, 0, 612, 92});
  // A document that may not change takes no field.
  view.queued_edit.reset();
  p.in.route.permissions.may_modify = false;
  p.click(h, view, {100, 92});
  p.drag(h, view, {300, 392}, {340, 420});
  EXPECT_FALSE(view.queued_edit);
}

TEST(PreparePage, MoveResizeAndMarquee) {
  loom_ui::gui::Harness h({1000, 1000});
  PrepPage p;
  // "a" shows at (100, 92)-(200, 112); "b" at (300, 292)-(340, 312).
  p.fields = {form_field("a", FieldKind::Text, {{100, 680, 200, 700}}),
              form_field("form.b", FieldKind::Text, {{300, 480, 340, 500}})};
  folium_ui::canvas::DocView view;
  p.click(h, view, {150, 100});
  EXPECT_EQ(p.preparing.primary, (WidgetKey{"a", 0}));
  // A press on the other widget makes it the primary and moves it.
  p.drag(h, view, {320, 300}, {330, 280});
  EXPECT_EQ(p.preparing.primary, (WidgetKey{"form.b", 0}));
  expect_waiting_rect(view, {310, 500, 350, 520});
  EXPECT_EQ(view.queued_edit->get_if<Edit::SetFieldProps>()->name, "form.b");
  // Under a pixel: nothing.
  view.queued_edit.reset();
  p.drag(h, view, {320, 300}, {320.5f, 300.5f});
  EXPECT_FALSE(view.queued_edit);
  // Exactly six pixels from the bottom-right corner resizes.
  p.drag(h, view, {346, 312}, {366, 332});
  expect_waiting_rect(view, {300, 460, 360, 500});

  // A marquee from empty space selects what it touches; Escape brings the old selection
  // back and the pointer does nothing until released.
  view.queued_edit.reset();
  h.move({50, 50});
  p.run(h, view);
  h.press();
  p.run(h, view);
  h.move({150, 150});
  p.run(h, view);
  h.move({160, 160});
  p.run(h, view);
  EXPECT_TRUE(p.preparing.saved);
  EXPECT_FALSE(p.preparing.primary);
  h.key(loom_ui::gui::Key::Escape);
  p.run(h, view);
  EXPECT_EQ(p.preparing.primary, (WidgetKey{"form.b", 0}));
  EXPECT_TRUE(p.preparing.hold);
  h.move({400, 400});
  p.run(h, view);
  h.release();
  p.run(h, view);
  EXPECT_FALSE(p.preparing.hold);
  EXPECT_EQ(p.preparing.primary, (WidgetKey{"form.b", 0}));
  EXPECT_FALSE(view.queued_edit);
  // Released, the marquee adds "a" (touched only by its edge) to the primary.
  const unsigned shift = folium_ui::testing::kShift;
  h.move({50, 50});
  p.run(h, view);
  h.ctx().input().push(
      {.kind = InputEvent::Kind::MouseButton, .button = 0, .down = true, .mods = shift});
  p.run(h, view);
  for (int i = 1; i <= 4; ++i) {
    h.move({50 + 12.5f * i, 50 + 10.5f * i});
    p.run(h, view);
  }
  h.ctx().input().push(
      {.kind = InputEvent::Kind::MouseButton, .button = 0, .down = false, .mods = shift});
  p.run(h, view);
  h.ctx().input().push({.kind = InputEvent::Kind::Modifiers, .mods = 0});
  EXPECT_EQ(p.preparing.primary, (WidgetKey{"form.b", 0}));
  EXPECT_EQ(p.preparing.others, (std::vector<WidgetKey>{{"a", 0}}));
  // Delete takes both fields as one step; Escape alone clears.
  h.key(loom_ui::gui::Key::Delete);
  folium_ui::testing::frame(h, 0,
                            [&](loom_ui::gui::Ui& ui) { P::keys(ui.ctx(), view, p.preparing); });
  ASSERT_TRUE(view.queued_edit);
  ASSERT_NE(view.queued_edit->get_if<Edit::Batch>(), nullptr);
  EXPECT_EQ(view.queued_edit->get_if<Edit::Batch>()->edits.size(), 2u);
  EXPECT_FALSE(p.preparing.primary);
}

}  // namespace
