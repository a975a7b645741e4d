// The inspector's Fields tab: the empty state, the groups and their order, the shortened
// values and the tooltips, and the rows selecting widgets while a form is prepared (a
// click, Shift, a double click asking for properties, the selection count); the Duplicate
// Field dialog's pages.

#include <gtest/gtest.h>

#include "folium/engine/edit.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/forms/duplicate_field.hpp"
#include "folium/ui/forms/fields_tab.hpp"
#include "folium/ui/panels/panels.hpp"
#include "ui_harness.hpp"

namespace folium_ui::panels {
namespace fields_tab_test {

namespace gui = loom_ui::gui;
using folium_render::inspect::DocInfo;
using folium_render::inspect::FieldKind;
using prepare::WidgetKey;

folium_render::inspect::Field listed(std::string name, std::optional<std::size_t> page,
                                     FieldKind kind = FieldKind::Text) {
  folium_render::inspect::Field f;
  f.name = std::move(name);
  f.page = page;
  f.kind = kind;
  if (page) f.rect = std::array<float, 4>{10, 10, 50, 30};
  return f;
}

folium_forms::Field form(std::string name,
                         std::vector<std::pair<std::optional<std::size_t>, std::size_t>> widgets) {
  folium_forms::Field f;
  f.name = std::move(name);
  for (const auto& [page, tab] : widgets) {
    folium_forms::Widget w;
    w.page = page;
    w.tab = tab;
    f.widgets.push_back(w);
  }
  return f;
}

TEST(FieldsTab, ValuesTooltipsAndTheOrderOfTheRows) {
  struct Value {
    std::string in, out;
  };
  const std::string e = "\xc3\xa9";  // two bytes, one character
  std::string nineteen_e, seventeen_e;
  for (int i = 0; i < 19; ++i) nineteen_e += e;
  for (int i = 0; i < 17; ++i) seventeen_e += e;
  for (const Value& v : std::vector<Value>{{"abcdefghijklmnopqr", "abcdefghijklmnopqr"},
                                           {"abcdefghijklmnopqrs", "abcdefghijklmnopq\xe2\x80\xa6"},
                                           {nineteen_e, seventeen_e + "\xe2\x80\xa6"},
                                           {"", ""}})
    EXPECT_EQ(field_row_value(v.in), v.out) << v.in;

  auto box = listed("agree", 0, FieldKind::CheckBox);
  box.tooltip = "I agree";
  box.has_actions = true;
  EXPECT_EQ(field_row_tooltip(box),
            "CheckBox field \xe2\x80\x94 I agree\nHas JavaScript actions (run in M6)");
  EXPECT_EQ(field_row_tooltip(listed("t", 0)), "Text field");

  // Unplaced first; within a page by the smallest tab position of any widget (even one on
  // another page); unknown fields last; equal keys in the summary's order.
  DocInfo info;
  info.fields = {listed("late", 0),  listed("free", std::nullopt),
                 listed("early", 0), listed("ghost", 0),
                 listed("tie1", 1),  listed("tie2", 1)};
  const prepare::Fields fields{form("late", {{0, 5}}), form("early", {{0, 9}, {1, 1}}),
                               form("free", {{std::nullopt, 0}}), form("tie1", {{1, 3}}),
                               form("tie2", {{1, 3}})};
  EXPECT_EQ(field_row_order(info, fields), (std::vector<std::size_t>{1, 2, 0, 3, 4, 5}));

  // Duplicating onto pages: a range, all pages, a range past the end.
  dialogs::DuplicateDraft d;
  d.name = "f";
  d.all_pages = false;
  d.from = 2;
  d.to = 4;
  EXPECT_EQ(dialogs::duplicate_pages(d, 5), (std::vector<std::size_t>{1, 2, 3}));
  d.all_pages = true;
  EXPECT_EQ(dialogs::duplicate_pages(d, 3), (std::vector<std::size_t>{0, 1, 2}));
  d.all_pages = false;
  d.to = 9;
  EXPECT_EQ(dialogs::duplicate_pages(d, 3), (std::vector<std::size_t>{1, 2}));
}

struct Panel {
  Harness h{{400, 700}};
  DocInfo info;
  prepare::Fields fields;
  prepare::PrepareView view;
  bool preparing = true;
  std::optional<NavAction> nav;
  std::optional<folium_engine::Edit> edit;
  std::optional<WidgetKey> request;
  void frame() {
    nav.reset();
    edit.reset();
    testing::frame(h, 0.016 * (h.frames() + 1), [&](gui::Ui& ui) {
      Column col(ui);
      request = panels::fields(col, Tokens::get(ui.ctx()), info, this->fields, 1, preparing, view,
                               nav, edit);
    });
  }
  std::optional<gui::WidgetNode> find(Role role, std::string_view label) {
    return h.ctx().registry().find(role, label);
  }
  void click(std::string_view label) {
    folium_ui::testing::click_widget(h, Role::Button, label, [&] { frame(); });
  }
};

TEST(FieldsTab, EmptyGroupsAndSelection) {
  Panel p;
  p.frame();
  EXPECT_TRUE(p.find(Role::Label, "This document has no form fields."));
  EXPECT_FALSE(p.request);
  EXPECT_FALSE(p.find(Role::Label, "0 selected"));

  p.info.pages.resize(2);
  p.info.pages[0].label = "1";
  p.info.pages[1].label = "ii";
  p.info.fields = {listed("name", 0), listed("loose", std::nullopt),
                   listed("choice", 1, FieldKind::Radio)};
  p.fields = {form("name", {{0, 0}}), form("loose", {{std::nullopt, 0}}),
              form("choice", {{1, 0}, {1, 1}})};
  p.frame();
  p.frame();
  EXPECT_TRUE(p.find(Role::Label, "0 selected"));
  const auto unplaced = p.h.ctx().registry().find(Role::Label, "Unplaced");
  const auto page_ii = p.h.ctx().registry().find(Role::Label, "Page ii");
  const auto loose = p.find(Role::Button, "loose");
  const auto name = p.find(Role::Button, "name");
  ASSERT_TRUE(loose && name);
  EXPECT_LT(loose->bounds.y0, name->bounds.y0);  // the unplaced group comes first
  EXPECT_TRUE(unplaced);
  EXPECT_TRUE(page_ii);
  // The arrows only on placed rows; a click moves the field in the tab order.
  EXPECT_TRUE(p.find(Role::Button, "Earlier in tab order: name"));
  EXPECT_FALSE(p.find(Role::Button, "Earlier in tab order: loose"));
  p.click("Later in tab order: name");
  EXPECT_EQ(p.edit, (folium_engine::Edit{folium_engine::Edit::MoveInTabOrder{"name", false}}));

  // A click selects the row and shows the field; Shift adds; two widgets of one group
  // count once.
  p.click("name");
  EXPECT_EQ(p.view.primary, (WidgetKey{"name", 0}));
  ASSERT_TRUE(p.nav);
  EXPECT_EQ(p.nav->value.index(), 2u);  // Reveal
  p.view.others = {{"choice", 0}, {"choice", 1}};
  p.frame();
  EXPECT_TRUE(p.find(Role::Label, "2 selected"));
  EXPECT_TRUE(p.find(Role::Button, "name")->flags.selected);
  // Properties… asks for the primary's field.
  p.click("Properties\xe2\x80\xa6");
  EXPECT_EQ(p.request, (WidgetKey{"name", 0}));
  // Outside the mode a click only shows the field.
  p.preparing = false;
  p.view.clear_selection();
  p.frame();
  p.click("name");
  EXPECT_FALSE(p.view.primary);
  EXPECT_TRUE(p.nav);
}

TEST(FieldsTab, ADoubleClickAsksForPropertiesAndShiftTogglesInstead) {
  Panel p;
  p.info.pages.resize(1);
  p.info.pages[0].label = "1";
  p.info.fields = {listed("a", 0), listed("b", 0)};
  p.fields = {form("a", {{0, 0}}), form("b", {{0, 1}})};
  p.frame();
  p.frame();
  const auto b = p.find(Role::Button, "b");
  ASSERT_TRUE(b);
  const gui::Vec2 at{(b->bounds.x0 + b->bounds.x1) / 2 - 60, (b->bounds.y0 + b->bounds.y1) / 2};
  bool asked = false;
  p.h.move(at);
  p.frame();
  for (int i = 0; i < 2; ++i) {
    p.h.press();
    p.frame();
    asked = asked || p.request;
    p.h.release();
    p.frame();
    asked = asked || p.request;
  }
  EXPECT_TRUE(asked);
  EXPECT_EQ(p.view.primary, (WidgetKey{"b", 0}));
  // With Shift the second click toggles the row off and asks for nothing.
  asked = false;
  for (int i = 0; i < 2; ++i) {
    for (const bool down : {true, false}) {
      p.h.ctx().input().push({.kind = InputEvent::Kind::MouseButton,
                              .button = 0,
                              .down = down,
                              .mods = testing::kShift});
      p.frame();
      asked = asked || p.request;
    }
  }
  EXPECT_FALSE(asked);
}

}  // namespace fields_tab_test
}  // namespace folium_ui::panels
