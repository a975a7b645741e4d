/*
 * Checks the panel workspace at three depths: as plain data, as JSON settings text, and drawn in a
 * headless harness where clicks and queued actions change it. User actions end up in the layout
 * after a check against each panel's permissions, and a refusal comes back as a notice instead.
 * validate() returns an error when there is one, so a false result means a valid workspace. The
 * interface language is shared by the whole process, so the test that changes it must set English
 * again.
 */
#include "folium/ui/docking.hpp"

#include <gtest/gtest.h>

#include "folium/ui/i18n/languages.hpp"
#include "loom/ui/gui/harness.hpp"

namespace folium_ui::docking {
namespace {

namespace gui = loom_ui::gui;
using gui::Rect;
using gui::Role;

TEST(Workspace, DefaultIsToolsDocumentInspectorAndValid) {
  Workspace w = Workspace::defaults();
  EXPECT_FALSE(w.validate());
  EXPECT_TRUE(w.hidden.empty());
  // The tree is two nested splits: the tools keep 272 points on the left, the inspector 330 on the
  // right, and the document gets what remains between them.
  const auto* outer = w.layout.root->as_split();
  ASSERT_TRUE(outer);
  EXPECT_EQ(outer->size, model::SplitSize::fixed_first(272));
  EXPECT_EQ(outer->second->as_split()->size, model::SplitSize::fixed_second(330));
  EXPECT_EQ(outer->first->as_tabs()->panels, std::vector<Panel>{Panel::Tools});
}

TEST(Workspace, SettingsFormRoundTripsAndRefusesUnusableWorkspaces) {
  Workspace w = Workspace::defaults();
  model::Location<Panel> loc;
  loc.anchor = Panel::Canvas;
  loc.placement = model::Placement<Panel>::split(model::Zone::Right);
  (void)w.layout.apply_with_permissions(model::Close<Panel>{Panel::Inspector}, permissions);
  // The panel is closed first and then listed as hidden, together with a place to the right of the
  // document, so the round trip covers the hidden list as well as the tree.
  w.hidden.emplace_back(Panel::Inspector, loc);
  std::string text = to_json(w).dump();
  auto back = read_workspace(text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, w);

  // Both members may be left out.
  auto empty = read_workspace("{}");
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, Workspace::defaults());

  // Without the document view in the tree, or with a broken layout, it is refused.
  EXPECT_FALSE(read_workspace(R"({"layout":{"root":null,"floating":[]}})"));
  // The same panel appears twice in one group, which parses as JSON but isn't a valid layout.
  EXPECT_FALSE(read_workspace(
      R"({"layout":{"root":{"Tabs":{"panels":["canvas","canvas"],"active":0}},"floating":[]}})"));
  EXPECT_FALSE(read_workspace("[1,2]"));
  // A hidden entry is a pair of panel and location; this one has the panel alone.
  EXPECT_FALSE(read_workspace(R"({"hidden":[["tools"]]})"));
}

TEST(Workspace, PermissionsAndLimits) {
  EXPECT_EQ(permissions(Panel::Canvas), (model::Permissions{false, false, false, false}));
  EXPECT_EQ(permissions(Panel::Tools), (model::Permissions{true, true, true, true}));
  EXPECT_EQ(permissions(Panel::Inspector), (model::Permissions{true, true, true, true}));
  struct Row {
    Panel panel;
    float min_w, min_h, max_w, max_h;
  };
  // A million points stands for no upper limit. The default widths, 272 for the tools and 330 for
  // the inspector, lie inside their ranges of 240 to 520 and 260 to 520.
  for (Row r : {Row{Panel::Canvas, 160, 160, 1e6f, 1e6f}, Row{Panel::Tools, 240, 120, 520, 1e6f},
                Row{Panel::Inspector, 260, 120, 520, 1e6f}}) {
    auto l = panel_limits(r.panel);
    EXPECT_EQ(l.min_width, r.min_w);
    EXPECT_EQ(l.min_height, r.min_h);
    EXPECT_EQ(l.max_width, r.max_w);
    EXPECT_EQ(l.max_height, r.max_h);
  }
}

TEST(WorkspaceDock, DrawsTheDefaultWorkspaceAndAppliesWhatTheUserDoes) {
  gui::Harness h({1200, 800});
  Workspace w = Workspace::defaults();
  std::vector<std::string> notices;
  int tools_drawn = 0;
  Rect tools_inner;
  Bodies bodies;
  bodies.tools = [&](gui::Ui& ui) {
    ++tools_drawn;
    tools_inner = ui.rect();
  };
  double now = 0;
  auto frame = [&] {
    now += 0.016;
    h.frame(now, [&](gui::Ui& ui) {
      show(ui, w, bodies, [&](std::string n) { notices.push_back(std::move(n)); });
    });
  };
  frame();
  auto& reg = h.ctx().registry();
  auto tools = reg.find(Role::Tab, "Tools");
  auto inspector = reg.find(Role::Tab, "Inspector");
  ASSERT_TRUE(tools && inspector);
  // The document panel is drawn without a tab, so there is nothing to drag or close it by, in line
  // with its permissions.
  EXPECT_FALSE(reg.find(Role::Tab, "Document"));
  EXPECT_EQ(tools->bounds.y1 - tools->bounds.y0, 26);
  EXPECT_EQ(inspector->bounds.x0, 1200 - 330);
  // The tools body sits under the 26-point header, inset 14/10/12/10.
  EXPECT_EQ(tools_drawn, 1);
  EXPECT_EQ(tools_inner, (Rect{14, 26 + 12, 272 - 10, 800 - 10}));
  // The inspector's area is kept in the context's memory without an inset: from 870 to 1200
  // across, and from below the header to the bottom.
  EXPECT_EQ(h.ctx().memory<Rect>(inspector_rect_key()), (Rect{1200 - 330, 26, 1200, 800}));

  // Close the inspector through its tab menu: the layout changes, no notice.
  h.click({(inspector->bounds.x0 + inspector->bounds.x1) / 2, 13}, 1);
  frame();
  frame();
  auto close = reg.find(Role::MenuItem, "Close panel");
  ASSERT_TRUE(close);
  // A queued action is handled while a frame is drawn, so frames must follow before the registry
  // can show the layout without the inspector.
  reg.queue({close->id, gui::ActionKind::Click});
  frame();
  frame();
  EXPECT_FALSE(reg.find(Role::Tab, "Inspector"));
  EXPECT_TRUE(notices.empty());
  EXPECT_FALSE(w.validate());
}

TEST(WorkspaceDock, ARefusedActionIsReportedAndChangesNothing) {
  Workspace w = Workspace::defaults();
  std::vector<std::string> notices;
  // The refused move comes first on purpose: the close behind it shows that one refusal doesn't
  // stop the rest of the list.
  std::vector<model::Action<Panel>> actions{
      model::Move<Panel>{Panel::Canvas, Panel::Tools, model::Placement<Panel>::tab()},
      model::Close<Panel>{Panel::Inspector}};
  apply(w, actions, [&](std::string n) { notices.push_back(std::move(n)); });
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0],
            "Panel move was not applied: " + model::to_string(model::DockError::NotAllowed));
  // The refused move left the layout alone; the close after it still applied.
  EXPECT_FALSE(w.validate());
  std::vector<const Panel*> members;
  model::node_members(*w.layout.root, members);
  // Of the three default panels the document and the tools remain.
  EXPECT_EQ(members.size(), 2u);
}

TEST(WorkspaceDock, TextsFollowTheInterfaceLanguage) {
  i18n::set_current(*i18n::Lang::from_code("de"));
  gui::Harness h;
  h.frame(0, [](gui::Ui& ui) {
    auto s = dock_style(ui);
    EXPECT_EQ(s.float_label, "Bereich lösen");
    EXPECT_EQ(s.move_label, "In Gruppe verschieben");
    EXPECT_EQ(s.panels_label, "Bereiche");
    EXPECT_EQ(s.close_label, "Bereich schließen");
    EXPECT_EQ(s.resize_label, "Größe der Bereiche ändern");
    EXPECT_EQ(s.window_resize_label, "Größe des Bereichsfensters ändern");
  });
  EXPECT_EQ(title(Panel::Tools), "Werkzeuge");
  EXPECT_EQ(title(Panel::Canvas), "Dokument");
  // Put back before the test ends, because later tests in the same process expect English labels.
  i18n::set_current(i18n::Lang::english());
  EXPECT_EQ(title(Panel::Inspector), "Inspector");
}

TEST(WorkspaceDock, StyleTakesTheProgramsValues) {
  gui::Harness h;
  h.frame(0, [](gui::Ui& ui) {
    auto s = dock_style(ui);
    EXPECT_EQ(s.min_body, 96);
    EXPECT_EQ(s.font.family, "medium");
    EXPECT_EQ(s.font.size, 12);
    EXPECT_EQ(s.outline.width, 1);
    EXPECT_EQ(s.header_height, 26);
    EXPECT_EQ(s.float_label, "Float panel");
    EXPECT_EQ(s.window_resize_label, "Resize panel window");
    EXPECT_TRUE(s.valid());
    std::string out = "untouched";
    // glyph_order is a callable that may be empty, and calling it then would throw, so the test
    // stops here first.
    ASSERT_TRUE(s.glyph_order);
    // False means that the text can be drawn as it stands, and the output is left alone. For
    // Hebrew it returns true and writes the letters in drawing order, here the four letters
    // reversed.
    EXPECT_FALSE(s.glyph_order("Tools", out));
    EXPECT_EQ(out, "untouched");
    EXPECT_TRUE(
        s.glyph_order("\u05db\u05dc\u05d9\u05dd", out));  // "כלים", drawn from its right end
    EXPECT_EQ(out, "\u05dd\u05d9\u05dc\u05db");
  });
}

}  // namespace
}  // namespace folium_ui::docking
