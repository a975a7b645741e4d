/*
 * Exercises the panel workspace first as plain data and then drawn through a GUI harness. The data
 * tests start from the default or write a tree directly, change it through actions and visibility
 * calls, and compare whole values or their JSON. A closed panel leaves a saved location behind,
 * and several tests follow it from the close that writes it to the show that uses it up. In the
 * drawing test the actions returned by one frame are applied to the workspace that the next frame
 * draws. The interface language is shared by the tests, so one that changes it must set it back.
 */
#include "folium/ui/panels/docking.hpp"

#include <gtest/gtest.h>

#include "folium/ui/i18n/languages.hpp"
#include "loom/ui/gui/harness.hpp"

namespace folium_ui::docking {
namespace {

namespace gui = loom_ui::gui;
using gui::Rect;
using gui::Role;

using namespace model;
using N = model::Node<Panel>;

// The inspector's place after it is closed from the default layout.
Location closed_inspector() {
  // The size is the inspector's own 330 on the second side, and the sibling list names the group
  // across the split. The floating rectangle and the stack place stay unset, which equality checks
  // against this value rely on.
  Location loc;
  loc.placement = Placement<Panel>::split(Zone::Right);
  loc.anchor = Panel::Canvas;
  loc.size = SplitSize::fixed_second(330);
  loc.sibling = {Panel::Canvas};
  return loc;
}

// Only the two side panels have fixed widths, 272 and 330, and the canvas takes the rest: in a
// window 1200 wide it runs from 272 to 870.
TEST(Workspace, DefaultMatchesItsStoredFormAndRoundTrips) {
  Workspace w = Workspace::defaults();
  EXPECT_TRUE(w.validate());
  const auto expected = nlohmann::json::parse(R"({"hidden":[],"layout":{"floating":[],"root":
    {"Split":{"axis":"Horizontal","size":{"FixedFirst":272.0},
      "first":{"Tabs":{"active":0,"panels":["tools"]}},
      "second":{"Split":{"axis":"Horizontal","size":{"FixedSecond":330.0},
        "first":{"Tabs":{"active":0,"panels":["canvas"]}},
        "second":{"Tabs":{"active":0,"panels":["inspector"]}}}}}}}})");
  // Comparing parsed values ignores the order of the members, so the order needs the separate
  // check on the written text below.
  EXPECT_EQ(to_json(w), expected);
  // Members are written in alphabetical order.
  EXPECT_TRUE(to_json(w).dump().starts_with(R"({"hidden":[],"layout":{"floating":[],"root")"));
  auto back = read_workspace(to_json(w).dump());
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, w);
}

TEST(Workspace, ClosingTheInspectorSavesItsPlaceAndShowingRestoresTheDefault) {
  Workspace w = Workspace::defaults();
  ASSERT_TRUE(w.set_visible(Panel::Inspector, false));
  ASSERT_EQ(w.hidden.size(), 1u);
  EXPECT_EQ(w.hidden[0].first, Panel::Inspector);
  EXPECT_EQ(w.hidden[0].second, closed_inspector());
  // With the inspector gone its split would have one side left, so the split is dropped and the
  // canvas group moves up to be the root's second side.
  EXPECT_EQ(*w.layout.root,
            split(SplitSize::fixed_first(272), N::tabs({Panel::Tools}), N::tabs({Panel::Canvas})));
  auto json = to_json(w);
  // Unset parts of a location are written as null, not left out.
  EXPECT_EQ(json["hidden"][0][1]["floating"], nullptr);
  EXPECT_EQ(json["hidden"][0][1]["stack"], nullptr);
  auto back = read_workspace(json.dump());
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, w);

  // Restoring also removes the hidden entry; otherwise the workspace would not equal the default,
  // whose hidden list is empty.
  ASSERT_TRUE(w.set_visible(Panel::Inspector, true));
  EXPECT_EQ(w, Workspace::defaults());
  // Showing what is shown changes nothing.
  ASSERT_TRUE(w.set_visible(Panel::Tools, true));
  EXPECT_EQ(w, Workspace::defaults());
}

TEST(Workspace, ClosingATabRecordsItsNeighbourAndComesBackIntoTheGroup) {
  Workspace w;
  w.layout.root = split(SplitSize::fixed_first(300), N::tabs({Panel::Tools, Panel::Inspector}),
                        N::tabs({Panel::Canvas}));
  ASSERT_TRUE(w.validate());
  ASSERT_TRUE(w.apply(model::Close<Panel>{Panel::Tools}));
  // Tools stood before the inspector, so its place is recorded as a tab before that neighbour.
  // This is what brings the group back as tools, inspector and not the other way round.
  EXPECT_EQ(w.hidden[0].second.placement, Placement<Panel>::tab(Panel::Inspector));
  EXPECT_EQ(w.hidden[0].second.anchor, Panel::Inspector);
  ASSERT_TRUE(w.set_visible(Panel::Tools, true));
  EXPECT_EQ(w.layout.root->as_split()->first->as_tabs()->panels,
            (std::vector<Panel>{Panel::Tools, Panel::Inspector}));

  // A floating panel keeps its window's rectangle.
  Workspace f = Workspace::defaults();
  ASSERT_TRUE(f.apply(model::Float<Panel>{Panel::Tools, {10, 20, 300, 400}}));
  ASSERT_TRUE(f.apply(model::Close<Panel>{Panel::Tools}));
  EXPECT_EQ(f.hidden[0].second.floating, (model::FloatRect{10, 20, 300, 400}));
  // A panel alone in its floating window has no neighbour to return to, so the rectangle is the
  // whole of its saved place.
  EXPECT_FALSE(f.hidden[0].second.anchor);
  ASSERT_TRUE(f.set_visible(Panel::Tools, true));
  ASSERT_EQ(f.layout.floating.size(), 1u);
  EXPECT_EQ(f.layout.floating[0].rect, (model::FloatRect{10, 20, 300, 400}));
}

// Each error code is listed by hand, so a new one is covered only after it is added here. The
// number in the failure text tells which code lost its wording.
TEST(Workspace, TheToolkitsRefusalsKeepTheirWords) {
  using model::DockError;
  for (const DockError e : {DockError::LimitExceeded, DockError::DuplicatePanel, DockError::MissingSource,
                            DockError::MissingDestination, DockError::TabOutOfBounds,
                            DockError::InvalidGeometry, DockError::UnsupportedPlacement,
                            DockError::NotAllowed})
    EXPECT_EQ(layout_error(e).message(), model::message(e)) << static_cast<int>(e);
}

TEST(Workspace, RefusalsNameTheirReason) {
  const std::string not_allowed = "this panel does not allow the requested docking operation";
  Workspace w = Workspace::defaults();
  EXPECT_EQ(w.apply(model::Close<Panel>{Panel::Canvas}).error().message(), not_allowed);
  EXPECT_EQ(w.set_visible(Panel::Canvas, false).error().message(), not_allowed);
  // Tools itself may be moved; the refusal comes from the target, because the canvas shares its
  // group with no other panel.
  EXPECT_EQ(
      w.apply(model::Move<Panel>{Panel::Tools, Panel::Canvas, Placement<Panel>::tab()}).error().message(),
      not_allowed);
  EXPECT_EQ(w, Workspace::defaults());

  // Sets the tree without going through an action, so that layouts which actions would refuse can
  // still reach validation.
  auto with_root = [](N root) {
    Workspace x;
    x.layout.root = std::move(root);
    return x;
  };
  struct Row {
    const char* what;
    Workspace w;
    std::string error;
  };
  // The canvas is missing from the docked tree, but it is present in a window, and the message
  // must name the floating.
  Workspace floating = with_root(N::tabs({Panel::Tools}));
  floating.layout.floating.push_back({{Panel::Canvas}, 0, {0, 0, 400, 300}});
  Workspace four = Workspace::defaults();
  // These four entries are also duplicates of a panel that is shown. The row expects the message
  // about bounds, so the count is checked before the identities.
  four.hidden.assign(4, {Panel::Tools, Location{}});
  Workspace hidden_canvas = Workspace::defaults();
  hidden_canvas.hidden.emplace_back(Panel::Canvas, closed_inspector());
  // The tree holds the canvas alone, so tools is not shown as well and the repeated entry is the
  // only thing wrong.
  Workspace hidden_twice = with_root(N::tabs({Panel::Canvas}));
  hidden_twice.hidden.emplace_back(Panel::Tools, closed_inspector());
  hidden_twice.hidden.emplace_back(Panel::Tools, closed_inspector());
  Workspace hidden_shown = Workspace::defaults();
  hidden_shown.hidden.emplace_back(Panel::Tools, closed_inspector());
  Workspace over = with_root(
      split(SplitSize::fixed_first(272), N::tabs({Panel::Tools}), N::tabs({Panel::Canvas})));
  // Only the anchor is set, and the untouched placement counts as a tab. Restoring the inspector
  // would thus put it into the canvas's group, which is refused while it is still hidden.
  Location tab_on_canvas;
  tab_on_canvas.anchor = Panel::Canvas;
  over.hidden.emplace_back(Panel::Inspector, tab_on_canvas);
  const std::string identity = "A hidden panel has an invalid or duplicate identity";
  Row rows[] = {
      {"canvas floating", std::move(floating), "The document view cannot float"},
      {"canvas sharing", with_root(N::tabs({Panel::Canvas, Panel::Tools})),
       "The document view cannot share a tab group"},
      {"canvas stacked", with_root(N::stack({{Panel::Canvas, true, std::nullopt}})),
       "The document view cannot be collapsed"},
      {"no canvas", with_root(N::tabs({Panel::Tools})),
       "The panel layout must contain its document view and bounded hidden panels"},
      {"four hidden", std::move(four),
       "The panel layout must contain its document view and bounded hidden panels"},
      {"hidden canvas", std::move(hidden_canvas), identity},
      {"hidden twice", std::move(hidden_twice), identity},
      {"hidden and shown", std::move(hidden_shown), identity},
      {"over canvas", std::move(over), "A hidden panel cannot restore over the document view"},
  };
  for (const auto& row : rows) {
    auto r = row.w.validate();
    ASSERT_FALSE(r) << row.what;
    EXPECT_EQ(r.error().message(), row.error) << row.what;
  }
  // Panel IDs are matched by case: "tools" is known, "Tools" is not.
  EXPECT_EQ(parse_panel("Tools").error(), "Unknown panel: Tools");
  EXPECT_EQ(parse_panel("inspector"), Panel::Inspector);
}

TEST(Workspace, AHiddenPanelWhoseAnchorIsGoneStillComesBackBesideTheDocument) {
  Workspace w;
  w.layout.root =
      split(SplitSize::fixed_first(272), N::tabs({Panel::Tools}), N::tabs({Panel::Canvas}));
  Location lost;
  lost.anchor = Panel::Tools;
  lost.placement = Placement<Panel>::tab();
  w.hidden.emplace_back(Panel::Inspector, lost);
  // Valid for now, since tools is shown and may take another tab into its group.
  ASSERT_TRUE(w.validate());
  // Take the anchor away as well: the inspector's saved neighbour is gone.
  ASSERT_TRUE(w.set_visible(Panel::Tools, false));
  // Hiding tools left the canvas as the whole tree, so the saved tab place has no group to go to.
  // The panel then falls back to a split with the canvas first and itself second.
  ASSERT_TRUE(w.set_visible(Panel::Inspector, true));
  const auto* s = w.layout.root->as_split();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->first->as_tabs()->panels, std::vector<Panel>{Panel::Canvas});
  EXPECT_EQ(s->second->as_tabs()->panels, std::vector<Panel>{Panel::Inspector});
}

TEST(Workspace, ToolsSide) {
  Workspace w = Workspace::defaults();
  EXPECT_FALSE(w.tools_on_right());
  // The move goes to the outer edge: tools ends up beyond the inspector, not between it and the
  // canvas.
  auto moved = w.set_tools_on_right(true);
  ASSERT_TRUE(moved) << moved.error().message();
  EXPECT_TRUE(w.tools_on_right());
  // Right of the inspector.
  EXPECT_EQ(model::node_location(*w.layout.root, Panel::Tools)->anchor, Panel::Inspector);
  ASSERT_TRUE(w.set_tools_on_right(false));
  EXPECT_FALSE(w.tools_on_right());

  // While hidden it stays hidden, its saved place on the right of the document view.
  Workspace h = Workspace::defaults();
  // The inspector is hidden first, which makes tools the last hidden entry read below and leaves
  // the canvas as the only possible anchor.
  ASSERT_TRUE(h.set_visible(Panel::Inspector, false));
  ASSERT_TRUE(h.set_visible(Panel::Tools, false));
  ASSERT_TRUE(h.set_tools_on_right(true));
  EXPECT_FALSE(h.shows(Panel::Tools));
  ASSERT_EQ(h.hidden.back().first, Panel::Tools);
  EXPECT_EQ(h.hidden.back().second.placement, Placement<Panel>::split(Zone::Right));
  // For a hidden panel the side is read from its saved place, so the answer holds before it is
  // shown again.
  EXPECT_TRUE(h.tools_on_right());
}

TEST(Workspace, StoredFormsThatAreRefused) {
  EXPECT_FALSE(read_workspace("[1,2,3]"));
  EXPECT_FALSE(read_workspace(R"({"hidden":[["Tools",{"placement":{"Split":"Left"}}]]})"));
  EXPECT_FALSE(read_workspace(R"({"hidden":[["tools"]]})"));
  EXPECT_FALSE(read_workspace(R"({"layout":{"root":null,"floating":[]}})"));
  // The array form: layout, then hidden; missing parts take the default.
  auto arr = read_workspace("[]");
  ASSERT_TRUE(arr) << arr.error();
  EXPECT_EQ(*arr, Workspace::defaults());
  // Starts from a workspace with a hidden panel, so that losing the second element of the array
  // would show in the comparison.
  Workspace closed = Workspace::defaults();
  ASSERT_TRUE(closed.set_visible(Panel::Inspector, false));
  auto j = to_json(closed);
  auto pair = read_workspace_value(nlohmann::json::array({j["layout"], j["hidden"]}));
  ASSERT_TRUE(pair) << pair.error();
  EXPECT_EQ(*pair, closed);
  // A location needs only its placement.
  auto lenient = read_workspace_value(nlohmann::json{
      {"layout", j["layout"]},
      {"hidden", nlohmann::json::array({nlohmann::json::array(
                     {"inspector", {{"placement", {{"Split", "Right"}}}, {"other", 1}}})})}});
  // The unknown member "other" is passed over, and the missing anchor and size do not make the
  // entry invalid.
  ASSERT_TRUE(lenient) << lenient.error();

  // Nested 100,000 deep: refused, not a stack overflow.
  std::string deep(100000, '[');
  // The closing brackets make the text balanced, so it is not refused for being cut short.
  deep += std::string(100000, ']');
  EXPECT_FALSE(read_workspace(deep));
  nlohmann::json nested = nlohmann::json::array();
  // A value built in memory has not been through the text reader, so this entry point must hold
  // against deep nesting by itself.
  for (int i = 0; i < 100000; ++i) nested = nlohmann::json::array({std::move(nested)});
  EXPECT_FALSE(read_workspace_value(nlohmann::json{{"layout", std::move(nested)}}));
}

TEST(Workspace, PermissionsAndLimits) {
  EXPECT_EQ(permissions(Panel::Canvas), (model::Permissions{false, false, false, false}));
  EXPECT_EQ(permissions(Panel::Tools), (model::Permissions{true, true, true, true}));
  EXPECT_EQ(permissions(Panel::Inspector), (model::Permissions{true, true, true, true}));
  struct Row {
    Panel panel;
    float min_w, min_h, max_w, max_h;
  };
  // The default widths lie inside these limits: 272 within 240 to 520 for tools, and 330 within
  // 260 to 520 for the inspector.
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
      // Drawing only reports what the user asked for. The actions are applied once it has
      // returned, so their effect is first seen in the next frame.
      for (auto& a : draw(ui, w.layout, bodies))
        if (auto r = w.apply(a); !r) notices.push_back(r.error().message());
    });
  };
  frame();
  auto& reg = h.ctx().registry();
  auto tools = reg.find(Role::Tab, "Tools");
  auto inspector = reg.find(Role::Tab, "Inspector");
  ASSERT_TRUE(tools && inspector);
  // The canvas is drawn without a tab, so its title must not be found among the tabs.
  EXPECT_FALSE(reg.find(Role::Tab, "Document"));
  EXPECT_EQ(tools->bounds.y1 - tools->bounds.y0, 26);
  EXPECT_EQ(inspector->bounds.x0, 1200 - 330);
  // The tools body sits under the 26-point header, inset 14/10/12/10.
  EXPECT_EQ(tools_drawn, 1);
  // Rectangles are given by their two corners, so this one runs from (14, 38) to (262, 790).
  EXPECT_EQ(tools_inner, (Rect{14, 26 + 12, 272 - 10, 800 - 10}));
  // The stored inspector area starts right under the header and has no inset, unlike the area that
  // the tools body gets.
  EXPECT_EQ(h.ctx().memory<Rect>(inspector_rect_key()), (Rect{1200 - 330, 26, 1200, 800}));

  // Close the inspector through its tab menu: the layout changes, no notice.
  h.click({(inspector->bounds.x0 + inspector->bounds.x1) / 2, 13}, 1);
  // One frame handles the click and the next has the open menu in the registry, where its item can
  // be looked up.
  frame();
  frame();
  auto close = reg.find(Role::MenuItem, "Close panel");
  ASSERT_TRUE(close);
  reg.queue({close->id, gui::ActionKind::Click});
  // The first frame takes the queued click and applies the close; the second draws the changed
  // layout, from which the tab is gone.
  frame();
  frame();
  EXPECT_FALSE(reg.find(Role::Tab, "Inspector"));
  EXPECT_TRUE(notices.empty());
  EXPECT_TRUE(w.validate());
  EXPECT_EQ(w.hidden.size(), 1u);
}

TEST(WorkspaceDock, TextsFollowTheInterfaceLanguage) {
  // The language is set before the frame, because the style takes its texts from the current
  // language when it is built.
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
  // Needed by the tests that follow, which expect English labels. The checks above are EXPECTs, so
  // a failing one does not skip this line.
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
    ASSERT_TRUE(s.glyph_order);
    // A false result means that the text can be drawn as it stands, and the output string must be
    // left alone. It is filled only when the order changes.
    EXPECT_FALSE(s.glyph_order("Tools", out));
    EXPECT_EQ(out, "untouched");
    EXPECT_TRUE(
        s.glyph_order("\u05db\u05dc\u05d9\u05dd", out));  // "כלים", drawn from its right end
    // The same four letters in reverse, so that drawing them from left to right puts the first
    // letter at the right end.
    EXPECT_EQ(out, "\u05dd\u05d9\u05dc\u05db");
  });
}

}  // namespace
}  // namespace folium_ui::docking
