/*
 * Runs the dock area in a headless harness, one frame at a time, and checks the actions it
 * returns, the widgets it registers and the vertices it paints. Input is queued first and takes
 * effect in the next frame, and widget bounds come from the last drawn frame, so a test draws once
 * before it looks for a tab to press. Bench keeps the latest output and collects the actions of
 * all frames; it changes its layout only when told to apply them. ManyPanels does the same with
 * number panels for long lists. A few tests use the renderer or the clamping helper directly.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <limits>
#include <set>

#include "docking_panel.hpp"
#include "loom/ui/docking/surface.hpp"
#include "loom/ui/gui/harness.hpp"

namespace surface_test {

using namespace docktest;
namespace s = loom_ui::docking::surface;
namespace gui = loom_ui::gui;
using gui::Rect;
using gui::Role;
using gui::Vec2;

// The tests derive the dock's layer names and its memory key from this id, so the same id has to
// go to the dock and to those lookups.
constexpr gui::Id kDock = 0xD0C4;

std::string title_of(const Panel& p) {
  switch (p) {
    case Panel::Canvas:
      return "Document";
    case Panel::Tools:
      return "Tools";
    case Panel::Inspector:
      return "Inspector";
  }
  // Reached only by a value outside the three enumerators.
  return {};
}

// The first number is the minimum width; the 240 and 260 here are the ones scaled down in the
// narrow-split test.
s::PanelLimits limits_of(const Panel& p) {
  switch (p) {
    case Panel::Canvas:
      return {160, 160, 1e6f, 1e6f};
    case Panel::Tools:
      return {240, 120, 520, 1e6f};
    case Panel::Inspector:
      return {260, 120, 520, 1e6f};
  }
  return {};
}

// The app's permissions, except that the Tools panel may not do what `flag` allows.
std::function<m::Permissions(const Panel&)> tools_without(bool m::Permissions::*flag) {
  // Captures the member pointer by value, because the returned function outlives this call.
  return [flag](const Panel& p) {
    m::Permissions r = app_permissions(p);
    if (p == T) r.*flag = false;
    return r;
  };
}

// Drives one dock area through the headless harness and keeps each frame's output.
struct Bench {
  // Most expected coordinates follow from the default area of 1200 by 800; changing it breaks
  // them.
  explicit Bench(Layout l, Vec2 display = {1200, 800}) : h(display), layout(std::move(l)) {}

  gui::Harness h;
  Layout layout;
  std::function<m::Permissions(const Panel&)> perms = app_permissions;
  std::function<s::PanelLimits(const Panel&)> limits = limits_of;
  // Runs on a freshly made style in each frame, so its changes never add up.
  std::function<void(s::DockStyle&)> restyle;
  std::function<void(gui::Ui&)> after;  // looks at the frame once the dock is drawn
  // Sent with each frame until reset, so a single request needs a reset after one frame.
  std::optional<Panel> focus;
  s::DockOutput<Panel> out;
  // Grows over all frames, whereas `out` holds only the latest one.
  std::vector<Action> all;
  double now = 0;
  // Counts the Escape presses that reached a panel body, that is, those that neither a drag nor a
  // menu consumed.
  int body_escapes = 0;
  std::set<ImU32> preview;  // colours on the drop-preview layer this frame
  gui::Color accent;
  bool apply = false;  // apply the actions as the owner would

  void frame() {
    now += 0.016;
    h.frame(now, [&](gui::Ui& ui) {
      s::DockStyle style = s::DockStyle::from_ui(ui);
      if (restyle) restyle(style);
      // Tries to take Escape in each body. It succeeds only when the dock has left the key
      // unconsumed.
      s::BodyContent<Panel> content([&](gui::Ui& body, const Panel&) {
        if (body.ctx().consume_key(gui::Key::Escape)) ++body_escapes;
      });
      s::DockArea<Panel> area{kDock, {}, focus};
      out = area.show_customized(ui, layout, style, title_of, perms, limits, content);
      // Called inside the frame, where the dock's draw lists can still be read.
      if (after) after(ui);
      accent = style.accent;
      std::string name = s::detail::layer_name(kDock, "drop-preview");
      // Asking for the layer by the dock's own name gives the list it has just painted into, so
      // this has to come after the dock is drawn and within the same frame.
      ImDrawList* list = ui.ctx().layer_ui(name.c_str(), ui.rect()).painter().draw_list();
      preview.clear();
      // Shapes are recognised by their vertex colours alone, which is why the tests compare exact
      // colours.
      for (int i = 0; i < list->VtxBuffer.Size; ++i) preview.insert(list->VtxBuffer[i].col);
    });
    // Actions are applied after the frame, so the layout does not change while it is being drawn
    // and the effect shows in the next frame.
    for (const auto& a : out.actions) {
      all.push_back(a);
      // The result is dropped: a refused action leaves the layout as it is, and the tests look at
      // the layout or at `all`.
      if (apply) (void)layout.apply_with_permissions(a, perms);
    }
  }
  std::optional<gui::WidgetNode> find(Role role, std::string_view label) {
    return h.ctx().registry().find(role, label);
  }
  // find() returns one match; this tells one widget from several with the same label.
  int count(Role role, std::string_view label) {
    int n = 0;
    for (const auto& w : h.ctx().registry().last_frame())
      if (w.role == role && w.label == label) ++n;
    return n;
  }
  static Vec2 centre(const Rect& r) { return {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2}; }
  // The pointer goes to `at` for a frame, then presses there for another.
  void press_at(Vec2 at) {
    h.move(at);
    frame();
    h.press();
    frame();
  }
  // Lets go, and draws the frame after.
  void release() {
    h.release();
    frame();
  }
  // Press on `from`, travel to `to` in a few frames, keep holding.
  void drag_to(Vec2 from, Vec2 to) {
    press_at(from);
    // A short step of 6 points first, so the drag starts near the tab before the pointer jumps to
    // its goal.
    h.move({from.x + 6, from.y + 1});
    frame();
    h.move(to);
    frame();
  }
  // Press on `from`, move straight to `to` and let go there.
  void drag_and_release(Vec2 from, Vec2 to) {
    press_at(from);
    h.move(to);
    frame();
    release();
  }
  // Drags the splitter `sep` `dy` points down and lets go.
  void drag_splitter_down(const gui::WidgetNode& sep, float dy) {
    // 200 is the middle of the 400-point-wide areas that use this helper. The handle moves
    // vertically, so only the y difference counts.
    drag_and_release(centre(sep.bounds), {200, centre(sep.bounds).y + dy});
  }
  // The first two actions as stack resizes, each null where it is not one.
  std::pair<const m::ResizeStack<Panel>*, const m::ResizeStack<Panel>*> first_resizes() const {
    // Reads two elements without checking, so the caller must first make sure that `all` holds at
    // least two actions.
    return {std::get_if<m::ResizeStack<Panel>>(&all[0]),
            std::get_if<m::ResizeStack<Panel>>(&all[1])};
  }
};

// The drop point is x = 1200 - 330 + 20 = 890. The inspector spans 870 to 1200, so its left
// quarter ends at 952.5 and the point lies inside it.
TEST(DockSurface, DraggingTheToolsTabOntoTheInspectorsLeftQuarterMovesItThere) {
  Bench b(default_layout());
  b.frame();
  auto tab = b.find(Role::Tab, "Tools");
  ASSERT_TRUE(tab);
  // The inspector occupies the right 330 points.
  b.drag_to(Bench::centre(tab->bounds), {1200 - 330 + 20, 400});
  // While the button is held there is only a preview; the move is reported on release.
  EXPECT_TRUE(b.all.empty());
  b.release();
  ASSERT_EQ(b.all.size(), 1u);
  EXPECT_EQ(b.all[0], Action(m::Move<Panel>{T, I, Placement::split(Zone::Left)}));
  // The moved panel is focused in the same frame in which the move is reported.
  EXPECT_EQ(b.out.focused, T);
}

// Four ways for a drag to come to nothing: back near its start, Escape, the application losing
// focus, and a release over the tab's own group.
TEST(DockSurface, DragsThatEndWithoutAMove) {
  enum class End { NearOrigin, Escape, FocusLost, OwnGroup };
  for (End end : {End::NearOrigin, End::Escape, End::FocusLost, End::OwnGroup}) {
    SCOPED_TRACE(static_cast<int>(end));
    Bench b(default_layout());
    b.frame();
    Rect tab = b.find(Role::Tab, "Tools")->bounds;
    Vec2 origin = Bench::centre(tab);
    // (100, 400) lies in the body of the 272-point tools group. Escape and focus loss use the
    // point that would otherwise move the tab beside the inspector, so the cancellation alone
    // explains the empty result.
    Vec2 to = end == End::NearOrigin ? Vec2{origin.x + 1, origin.y}
              : end == End::OwnGroup ? Vec2{100, 400}
                                     : Vec2{1200 - 330 + 20, 400};
    // For NearOrigin the pointer first travels 6 points and then returns to within 1 point of the
    // press, so where it ends counts and not how far it has been.
    b.drag_to(origin, to);
    if (end == End::Escape) {
      b.h.key(gui::Key::Escape);
      b.frame();
      EXPECT_EQ(b.body_escapes, 0);  // the drag took it
    }
    if (end == End::FocusLost) {
      // A focus event with `down` false stands for the application losing focus.
      b.h.ctx().input().push({.kind = gui::InputEvent::Kind::Focus, .down = false});
      b.frame();
    }
    // The release arrives after the cancellation and must not complete the drag; the frame after
    // it would show a late action.
    b.release();
    b.frame();
    EXPECT_TRUE(b.all.empty());
  }
}

TEST(DockSurface, ATabDraggedOutOfItsGroupFloatsAtThePointerLessTheGrab) {
  Bench b(default_layout());
  b.frame();
  Rect tab = b.find(Role::Tab, "Tools")->bounds;
  Vec2 origin = Bench::centre(tab);
  // The middle of the document view: no target (it accepts no tabs), outside the source.
  b.drag_to(origin, {600, 400});
  b.release();
  ASSERT_EQ(b.all.size(), 1u);
  auto* f = std::get_if<m::Float<Panel>>(&b.all[0]);
  ASSERT_TRUE(f);
  // The group starts at x = 0, so the grab offset is the tab centre's own x, and the window lands
  // that far left of the pointer.
  EXPECT_FLOAT_EQ(f->rect[0], 600 - origin.x);
  EXPECT_FLOAT_EQ(f->rect[1], 0);  // the 800-point group only fits at the top
  // The window takes over the size the docked group had on screen.
  EXPECT_FLOAT_EQ(f->rect[2], 272);
  EXPECT_FLOAT_EQ(f->rect[3], 800);
}

TEST(DockSurface, TheDropPreviewShowsWhileTheTabIsHeld) {
  Bench b(default_layout());
  b.frame();
  Vec2 origin = Bench::centre(b.find(Role::Tab, "Tools")->bounds);
  b.drag_to(origin, {1200 - 330 + 20, 400});
  // All four channels, alpha included, are scaled by 0.15 before the conversion to the vertex
  // format. The lookup is exact, so the rounding has to match the dock's.
  auto faded = gui::to_straight({static_cast<std::uint8_t>(std::lround(b.accent.r * 0.15f)),
                                 static_cast<std::uint8_t>(std::lround(b.accent.g * 0.15f)),
                                 static_cast<std::uint8_t>(std::lround(b.accent.b * 0.15f)),
                                 static_cast<std::uint8_t>(std::lround(b.accent.a * 0.15f))});
  EXPECT_TRUE(b.preview.contains(faded));
  EXPECT_TRUE(b.preview.contains(gui::to_straight(b.accent)));
  // Inside its own group without a target only the floating outline is drawn.
  b.h.move({100, 400});
  b.frame();
  EXPECT_FALSE(b.preview.contains(faded));
  // The fill belongs to a drop target, while the outline in the full accent colour is drawn for
  // the floating window too.
  EXPECT_TRUE(b.preview.contains(gui::to_straight(b.accent)));
  b.release();
  EXPECT_TRUE(b.all.empty());

  // A panel that may not float gets no floating outline.
  Bench fixed(default_layout());
  // (600, 400) is the point where the same drag floats the tab in the test above. Without the
  // permission there is neither an outline nor an action.
  fixed.perms = tools_without(&m::Permissions::can_float);
  fixed.frame();
  fixed.drag_to(Bench::centre(fixed.find(Role::Tab, "Tools")->bounds), {600, 400});
  EXPECT_TRUE(fixed.preview.empty());
  fixed.h.release();
  fixed.frame();
  EXPECT_TRUE(fixed.all.empty());
}

// Opens a tab's context menu and picks entries from it. Each case owns its bench, so a menu left
// open cannot affect the next one.
struct MenuCase {
  Bench b{default_layout()};
  void open(const char* tab) {
    b.frame();
    Rect r = b.find(Role::Tab, tab)->bounds;
    // Button 1 is the right button.
    b.h.click(Bench::centre(r), 1);
    b.frame();
    b.frame();
  }
  void pick(std::string_view label) {
    auto item = b.find(Role::MenuItem, label);
    ASSERT_TRUE(item) << label;
    // Queues a click on the entry's id and not on a position, so the test does not depend on where
    // the menu is placed. The click is handled in the next frame.
    b.h.ctx().registry().queue({item->id, gui::ActionKind::Click});
    b.frame();
  }
};

TEST(DockSurface, TheTabMenuOffersTheAllowedCommands) {
  MenuCase c;
  c.open("Tools");
  EXPECT_TRUE(c.b.find(Role::MenuItem, "Float panel"));
  EXPECT_TRUE(c.b.find(Role::MenuItem, "Move to group"));
  EXPECT_TRUE(c.b.find(Role::MenuItem, "Close panel"));
  c.pick("Move to group");
  // The submenu's entries can be looked up only after a frame that draws them.
  c.b.frame();
  // Neither canvas, which accepts no tabs, nor the panel whose menu this is appears in the list.
  EXPECT_TRUE(c.b.find(Role::MenuItem, "Inspector"));
  EXPECT_FALSE(c.b.find(Role::MenuItem, "Document"));
  EXPECT_FALSE(c.b.find(Role::MenuItem, "Tools"));
  c.pick("Inspector");
  // Opening the submenu is not a command; the pick inside it yields the one action.
  ASSERT_EQ(c.b.all.size(), 1u);
  EXPECT_EQ(c.b.all[0], Action(m::Move<Panel>{T, I, Placement::tab()}));
  c.b.frame();
  EXPECT_FALSE(c.b.find(Role::MenuItem, "Close panel"));  // closed after the command

  MenuCase close;
  close.open("Tools");
  close.pick("Close panel");
  ASSERT_EQ(close.b.all.size(), 1u);
  EXPECT_EQ(close.b.all[0], Action(m::Close<Panel>{T}));
}

TEST(DockSurface, EscapeOrAPressElsewhereClosesTheMenuWithoutACommand) {
  MenuCase esc;
  esc.open("Tools");
  // Makes sure the menu is open first; otherwise the check that it is gone would hold without
  // Escape doing anything.
  ASSERT_TRUE(esc.b.find(Role::MenuItem, "Close panel"));
  esc.b.h.key(gui::Key::Escape);
  esc.b.frame();
  esc.b.frame();
  EXPECT_FALSE(esc.b.find(Role::MenuItem, "Close panel"));
  EXPECT_EQ(esc.b.body_escapes, 0);  // the menu took it
  EXPECT_TRUE(esc.b.all.empty());

  MenuCase away;
  away.open("Tools");
  ASSERT_TRUE(away.b.find(Role::MenuItem, "Close panel"));
  // A point in the document view, away from the menu at the tools tab.
  away.b.h.click({600, 600});
  away.b.frame();
  away.b.frame();
  away.b.frame();
  EXPECT_FALSE(away.b.find(Role::MenuItem, "Close panel"));
  EXPECT_TRUE(away.b.all.empty());
}

TEST(DockSurface, FloatFromTheMenuOffsetsTheGroupAndKeepsItOnScreen) {
  MenuCase left;
  left.open("Tools");
  left.pick("Float panel");
  ASSERT_EQ(left.b.all.size(), 1u);
  // The tools group is 272 x 800, the whole height: moved right by 24 and pushed back up.
  EXPECT_EQ(left.b.all[0], Action(m::Float<Panel>{T, {24, 0, 272, 800}}));

  MenuCase right;
  right.open("Inspector");
  right.pick("Float panel");
  ASSERT_EQ(right.b.all.size(), 1u);
  // The inspector begins at 870. Moved right by 24 it would end at 1224, so it is pushed back to
  // 870, and vertically it already fills the area.
  EXPECT_EQ(right.b.all[0], Action(m::Float<Panel>{I, {1200 - 330, 0, 330, 800}}));
}

TEST(DockSurface, PermissionsThinTheMenu) {
  MenuCase fixed;
  // Floating moves the panel too, so losing can_move removes both commands, while closing has a
  // permission of its own.
  fixed.b.perms = tools_without(&m::Permissions::can_move);
  fixed.open("Tools");
  EXPECT_FALSE(fixed.b.find(Role::MenuItem, "Float panel"));
  EXPECT_FALSE(fixed.b.find(Role::MenuItem, "Move to group"));
  EXPECT_TRUE(fixed.b.find(Role::MenuItem, "Close panel"));

  MenuCase none;
  none.b.perms = [](const Panel& p) {
    m::Permissions r = app_permissions(p);
    // Of the four flags only the last stays set, and it allows none of the menu's commands.
    if (p == T) r = {false, false, false, true};
    return r;
  };
  none.open("Tools");
  // Goes through all widgets of the frame, because an entry with any label would be wrong.
  for (const auto& w : none.b.h.ctx().registry().last_frame())
    EXPECT_NE(w.role, Role::MenuItem) << w.label;
}

TEST(DockSurface, GroupsHeadersAndTargets) {
  Bench b(default_layout());
  b.frame();
  EXPECT_FALSE(b.find(Role::Tab, "Document"));  // the document view has no header
  auto tools = b.find(Role::Tab, "Tools");
  ASSERT_TRUE(tools);
  EXPECT_FLOAT_EQ(tools->bounds.y0, 0);
  EXPECT_FLOAT_EQ(tools->bounds.y1, 26);
  EXPECT_TRUE(b.find(Role::Tab, "Inspector"));
  // The default tree has two splits, and each brings one handle.
  EXPECT_EQ(b.count(Role::Splitter, "Resize panels"), 2);
  // Each handle sits in a 4-point gap, widened by 3 on both sides: right of the 272-point
  // tools panel and left of the 330-point inspector.
  std::vector<Rect> handles;
  for (const auto& w : b.h.ctx().registry().last_frame())
    if (w.role == Role::Splitter) handles.push_back(w.bounds);
  ASSERT_EQ(handles.size(), 2u);
  // The inner split's handle is registered before the outer one's, so index 1 is the handle beside
  // tools and index 0 the one beside the inspector.
  EXPECT_EQ(handles[1], (Rect{272 - 3, 0, 276 + 3, 800}));
  EXPECT_EQ(handles[0], (Rect{1200 - 330 - 4 - 3, 0, 1200 - 330 + 3, 800}));
}

// The same area is drawn once with canvas alone and once with tools alone. Each expectation
// compares with `alone == T`, so the tools run proves that the header, tab and outline would have
// been noticed.
TEST(DockSurface, TheDocumentViewAloneHasNoHeaderTabOrOutline) {
  // Conspicuous colours, so that the outline and the header fill can be told apart among the
  // vertices.
  const gui::Color line{255, 0, 200, 255}, bar{0, 220, 90, 255};
  for (Panel alone : {C, T}) {
    SCOPED_TRACE(title_of(alone));
    Layout l;
    l.root = tabs({alone});
    Bench b(std::move(l), {400, 300});
    b.restyle = [&](s::DockStyle& st) {
      st.outline = {2, line};
      st.header_fill = bar;
    };
    std::set<ImU32> colours;
    b.after = [&](gui::Ui& ui) {
      ImDrawList* list = ui.painter().draw_list();
      for (int i = 0; i < list->VtxBuffer.Size; ++i) colours.insert(list->VtxBuffer[i].col);
    };
    b.frame();
    bool any_tab = false;
    for (const auto& w : b.h.ctx().registry().last_frame())
      any_tab = any_tab || w.role == Role::Tab;
    EXPECT_EQ(any_tab, alone == T);
    EXPECT_EQ(colours.contains(gui::to_straight(line)), alone == T);
    EXPECT_EQ(colours.contains(gui::to_straight(bar)), alone == T);
    if (alone == T) {
      EXPECT_FLOAT_EQ(b.find(Role::Tab, "Tools")->bounds.y1, 26);
    }
  }
}

// Paints "ab" without the hook, "ab" with a hook that answers "ba", and "ba" directly through
// ImGui, then compares the three sets of vertices.
TEST(DockSurface, TextIsDrawnInTheOrderTheGlyphOrderHookGives) {
  gui::Harness h;
  std::vector<ImDrawVert> hooked, expected, plain;
  std::vector<std::string> asked;
  auto vertices = [](gui::Ui& ui, const std::function<void()>& draw) {
    ImDrawList* list = ui.painter().draw_list();
    // Kept as an index and not as a pointer, because drawing can grow the buffer and move it. Only
    // the vertices added by `draw` are returned.
    int before = list->VtxBuffer.Size;
    draw();
    return std::vector<ImDrawVert>(list->VtxBuffer.begin() + before, list->VtxBuffer.end());
  };
  h.frame(0, [&](gui::Ui& ui) {
    s::DockStyle style = s::DockStyle::from_ui(ui);
    auto painter = ui.painter();
    plain = vertices(ui, [&] { s::paint_text(painter, style, {10, 10}, style.text, "ab"); });
    // Returning true means that `out` holds the text to draw instead; for other texts the hook
    // declines.
    style.glyph_order = [&](std::string_view text, std::string& out) {
      asked.emplace_back(text);
      if (text != "ab") return false;
      out = "ba";
      return true;
    };
    hooked = vertices(ui, [&] { s::paint_text(painter, style, {10, 10}, style.text, "ab"); });
    expected = vertices(ui, [&] {
      // The reference uses ImGui's current font and size, so it matches only while the style draws
      // with the same ones.
      ui.painter().draw_list()->AddText(ImGui::GetFont(), ImGui::GetFontSize(), {10, 10},
                                        gui::to_straight(style.text), "ba");
    });
  });
  // The plain text was painted before the hook was set, so the hook is asked once.
  EXPECT_EQ(asked, std::vector<std::string>{"ab"});
  // Compares positions and texture coordinates. Two empty lists count as different, so drawing
  // nothing cannot pass.
  auto same = [](const std::vector<ImDrawVert>& a, const std::vector<ImDrawVert>& b) {
    if (a.size() != b.size() || a.empty()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i].pos.x != b[i].pos.x || a[i].pos.y != b[i].pos.y || a[i].uv.x != b[i].uv.x ||
          a[i].uv.y != b[i].uv.y)
        return false;
    }
    return true;
  };
  EXPECT_TRUE(same(hooked, expected));
  // The control: if "ab" and "ba" gave the same vertices, the check before it would prove nothing.
  EXPECT_FALSE(same(plain, expected));
}

TEST(DockSurface, ANarrowGroupHidesTabsBehindTheOverflowButton) {
  Layout l;
  l.root = tabs({C, T, I}, 0);
  // With everything allowed and default limits, the width of 100 points alone decides which tabs
  // are shown.
  auto all_true = [](const Panel&) { return m::Permissions{}; };
  Bench b(std::move(l), {100, 300});
  b.perms = all_true;
  b.limits = [](const Panel&) { return s::PanelLimits{}; };
  b.frame();
  auto more = b.find(Role::Button, "Panels");
  ASSERT_TRUE(more);
  auto shown = b.find(Role::Tab, "Document");  // the active tab stays visible
  ASSERT_TRUE(shown);
  EXPECT_FALSE(b.find(Role::Tab, "Tools"));
  EXPECT_EQ(more->bounds.x0, shown->bounds.x1);  // "…" right after the visible tabs
  EXPECT_EQ(more->bounds.width(), 22);
  b.h.ctx().registry().queue({more->id, gui::ActionKind::Click});
  // The first frame handles the click and the second draws the open list.
  b.frame();
  b.frame();
  auto hidden = b.find(Role::MenuItem, "Inspector");
  ASSERT_TRUE(hidden);
  b.h.ctx().registry().queue({hidden->id, gui::ActionKind::Click});
  b.frame();
  ASSERT_EQ(b.all.size(), 1u);
  // A hidden tab is reached by activating it, and the pick focuses it as well.
  EXPECT_EQ(b.all[0], Action(m::Activate<Panel>{I}));
  EXPECT_EQ(b.out.focused, I);
  b.frame();
  EXPECT_FALSE(b.find(Role::MenuItem, "Inspector"));
}

TEST(DockSurface, TabClicksActivateAndFocus) {
  Bench b(default_layout());
  b.frame();
  auto tab = b.find(Role::Tab, "Tools");
  // The tab is already the selected one, and each click on it still reports an Activate.
  EXPECT_TRUE(tab->flags.selected);
  b.h.click(Bench::centre(tab->bounds));
  b.frame();
  b.frame();
  b.h.click(Bench::centre(tab->bounds));
  b.frame();
  b.frame();
  ASSERT_EQ(b.all.size(), 2u);
  EXPECT_EQ(b.all[1], Action(m::Activate<Panel>{T}));

  // A press inside a body focuses its panel; one on a handle does not.
  b.h.move({600, 400});
  b.h.press();
  b.frame();
  // Focus is read in the frame of the press, because the next frame replaces the output.
  EXPECT_EQ(b.out.focused, C);
  b.release();
  // The gap between tools and canvas runs from 272 to 276, so this point is on the handle.
  b.h.move({274, 400});
  b.h.press();
  b.frame();
  EXPECT_FALSE(b.out.focused);
  b.release();
}

TEST(DockSurface, NoDragWithoutCanMove) {
  Bench b(default_layout());
  // The drag below is the one that moves the tab in the first test, so the permission is the only
  // difference.
  b.perms = tools_without(&m::Permissions::can_move);
  b.frame();
  b.drag_to(Bench::centre(b.find(Role::Tab, "Tools")->bounds), {1200 - 330 + 20, 400});
  b.release();
  EXPECT_TRUE(b.all.empty());
}

TEST(DockSurface, ASplitNarrowerThanBothMinimumsScalesThem) {
  Layout l;
  l.root = hsplit(SplitSize::ratio(0.9f), tabs({T}), tabs({I}));
  Bench b(std::move(l), {404, 300});  // 400 available, minimums 240 + 260
  b.frame();
  // The handle begins 3 points before the gap, hence the + 3 when its position is compared with
  // the split point.
  Rect handle = b.find(Role::Splitter, "Resize panels")->bounds;
  // Scaled minimums: 240 * 0.8 = 192 and 260 * 0.8 = 208; the ratio asks 360, clamped to 192.
  EXPECT_NEAR(handle.x0 + 3, 192, 0.01);
}

// The splitter `sep` dragged `dy` points down: the first two actions resize the tools and the
// inspector, in that order, their heights keeping the sum of 4.
void expect_tools_and_inspector_resized(Bench& b, const gui::WidgetNode& sep, float dy) {
  // The drag must yield resizes for the two open neighbours and nothing before them.
  b.drag_splitter_down(sep, dy);
  ASSERT_GE(b.all.size(), 2u);
  const auto [tools, inspector] = b.first_resizes();
  // Either pointer is null when the action is of another kind, and the lines below dereference
  // both.
  ASSERT_TRUE(tools && inspector);
  EXPECT_EQ(tools->panel, T);
  EXPECT_EQ(inspector->panel, I);
  // The start heights are 1 and 3. They act as shares of the body space, so what one entry gains
  // the other must lose.
  EXPECT_FLOAT_EQ(*tools->height + *inspector->height, 4.0f);
}

TEST(DockSurface, StacksCollapseSqueezeAndKeepTheirWeightSum) {
  Layout l;
  l.root = Node::stack({{T, false, std::nullopt}, {I, false, std::nullopt}});
  Bench collapsed(l, {400, 300});
  collapsed.frame();
  // With nothing open there is no pair to resize, and the second header follows the first directly
  // at 26.
  EXPECT_EQ(collapsed.count(Role::Splitter, "Resize panels"), 0);
  EXPECT_FLOAT_EQ(collapsed.find(Role::Tab, "Inspector")->bounds.y0, 26);

  Layout open;
  open.root = Node::stack({{T, true, 1.0f}, {I, true, 3.0f}});
  // 452 is two headers of 26 plus 400. The shares 1 and 3 of 4 give 100 and 300.
  Bench b(open, {400, 452});  // body space 400: tools 100, inspector 300
  b.frame();
  auto sep = b.find(Role::Splitter, "Resize panels");
  ASSERT_TRUE(sep);
  // The boundary lies below the first header and the tools body: 26 + 100 = 126.
  EXPECT_NEAR(Bench::centre(sep->bounds).y, 126, 0.01);
  // A fatal failure in the helper returns only from the helper, so the macro is needed to stop
  // this test as well.
  ASSERT_NO_FATAL_FAILURE(expect_tools_and_inspector_resized(b, *sep, 50));
  EXPECT_GT(*b.first_resizes().first->height, 1.0f);

  // A collapsed entry between two open ones is skipped: the pair is tools and inspector.
  Layout skip;
  skip.root = Node::stack({{T, true, 1.0f}, {C, false, std::nullopt}, {I, true, 3.0f}});
  Bench sk(skip, {400, 478});  // 3 headers, body space 400
  sk.frame();
  auto handle = sk.find(Role::Splitter, "Resize panels");
  ASSERT_TRUE(handle);
  EXPECT_EQ(sk.count(Role::Splitter, "Resize panels"), 1);
  ASSERT_NO_FATAL_FAILURE(expect_tools_and_inspector_resized(sk, *handle, 40));

  Layout many;
  many.root = Node::stack({{T, true, std::nullopt}, {I, true, std::nullopt}});
  // Two headers need 52 points and only 40 are there, so each is squeezed to 20.
  Bench squeezed(many, {400, 40});
  squeezed.frame();
  Rect second = squeezed.find(Role::Tab, "Inspector")->bounds;
  EXPECT_FLOAT_EQ(second.y0, 20);
  EXPECT_FLOAT_EQ(second.y1, 40);
}

// Canvas fills the area and tools float above it in the given rectangle.
Layout floating_tools(float x, float y, float w, float h) {
  Layout l;
  l.root = tabs({C});
  l.floating.push_back({{T}, 0, {x, y, w, h}});
  return l;
}

TEST(DockSurface, AFloatingWindowsGripMovesItWithinTheWindow) {
  Bench b(floating_tools(100, 100, 300, 200));
  b.apply = true;
  b.frame();
  auto grip = b.find(Role::Button, "Move to group");
  ASSERT_TRUE(grip);
  // Far outside the area, so the window stops at the top left corner with its size unchanged.
  b.drag_to(Bench::centre(grip->bounds), {-500, -500});
  b.release();
  b.frame();
  ASSERT_FALSE(b.all.empty());
  // Read from the layout and not from the actions, which works because `apply` feeds each reported
  // move back.
  EXPECT_EQ(b.layout.floating[0].rect, (m::FloatRect{0, 0, 300, 200}));

  // A window larger than the content area is shown shrunk to it.
  Bench big(floating_tools(100, 100, 3000, 3000));
  big.frame();
  // The stored y is 100, but a window of 3000 points only fits when it is shrunk and placed at 0.
  Rect tab = big.find(Role::Tab, "Tools")->bounds;
  EXPECT_FLOAT_EQ(tab.y0, 0);

  // A panel that may not move keeps its window.
  Bench fixed(floating_tools(100, 100, 300, 200));
  fixed.perms = tools_without(&m::Permissions::can_move);
  fixed.frame();
  // The grip is still there to press; the permission only stops it from moving the window.
  fixed.drag_to(Bench::centre(fixed.find(Role::Button, "Move to group")->bounds), {600, 600});
  fixed.h.release();
  fixed.frame();
  EXPECT_TRUE(fixed.all.empty());
}

TEST(DockSurface, APressOnAFloatingWindowDoesNotFocusTheBodyBeneath) {
  Bench b(floating_tools(100, 100, 300, 200));
  b.frame();
  // The window covers 100 to 400 across and 100 to 300 down, so y = 110 is inside its 26-point
  // header. Neither the window nor canvas beneath it may take the focus.
  b.press_at({300, 110});  // the window's header, right of its tab, over the document view
  EXPECT_FALSE(b.out.focused);
  b.release();
  b.press_at({300, 200});  // the window's body
  EXPECT_EQ(b.out.focused, T);
  b.release();
  b.press_at({600, 600});  // the document view outside the window
  EXPECT_EQ(b.out.focused, C);
  b.release();
}

TEST(DockSurface, EscapePutsADraggedWindowBack) {
  Bench b(floating_tools(100, 100, 300, 200));
  b.apply = true;
  b.frame();
  b.drag_to(Bench::centre(b.find(Role::Button, "Move to group")->bounds), {600, 500});
  // Proves that the window had moved while the button was held; without that, Escape would have
  // nothing to undo.
  EXPECT_NE(b.layout.floating[0].rect[0], 100);
  b.h.key(gui::Key::Escape);
  b.frame();
  // Letting go after Escape must not move the window again.
  b.release();
  EXPECT_EQ(b.layout.floating[0].rect, (m::FloatRect{100, 100, 300, 200}));
}

TEST(DockSurface, TheResizeGripRespectsLimitsAndStepsWithArrows) {
  Bench b(floating_tools(100, 100, 300, 200));
  b.apply = true;
  b.limits = [](const Panel&) { return s::PanelLimits{}; };
  b.frame();
  auto grip = b.find(Role::Splitter, "Resize panel window");
  ASSERT_TRUE(grip);
  // Far above and left of the window, so the smallest permitted size is what remains.
  b.drag_to(Bench::centre(grip->bounds), {0, 0});
  b.release();
  // min_body 40 wide from the group, header 26 + 40 high (the group's own minimum).
  EXPECT_FLOAT_EQ(b.layout.floating[0].rect[2], 40);
  EXPECT_FLOAT_EQ(b.layout.floating[0].rect[3], 66);

  b.frame();
  // Looked up again after a frame, because the grip went along with the window's corner and the
  // old bounds are stale.
  grip = b.find(Role::Splitter, "Resize panel window");
  b.drag_to(Bench::centre(grip->bounds), {5000, 5000});
  b.release();
  // The right edge stops at the area's edge; the window grows only up to there and does not slide.
  EXPECT_FLOAT_EQ(b.layout.floating[0].rect[0] + b.layout.floating[0].rect[2], 1200);

  Bench keys(floating_tools(100, 100, 300, 200));
  keys.apply = true;
  keys.frame();
  grip = keys.find(Role::Splitter, "Resize panel window");
  // Arrow keys act on the widget that holds the keyboard focus, so the grip has to get it first.
  keys.h.ctx().registry().queue({grip->id, gui::ActionKind::Focus});
  keys.frame();
  keys.h.key(gui::Key::Right);
  keys.h.key(gui::Key::Right);
  keys.h.key(gui::Key::Down);
  keys.frame();
  // Two Right presses within one frame widen the window by 8 points, the same step that the single
  // Down gives.
  EXPECT_EQ(keys.layout.floating[0].rect, (m::FloatRect{100, 100, 308, 208}));
  keys.h.key(gui::Key::Left);
  keys.h.key(gui::Key::Right);
  keys.frame();
  // Left and Right in the same frame cancel out.
  EXPECT_EQ(keys.layout.floating[0].rect, (m::FloatRect{100, 100, 308, 208}));

  // Without a body minimum the window's own floor holds: 40 wide, header + 20 high,
  // and its bottom edge stops at the content rectangle's.
  Bench bare(floating_tools(100, 100, 300, 200));
  bare.apply = true;
  bare.limits = [](const Panel&) { return s::PanelLimits{}; };
  // Removes the group's own minimum, which would otherwise hide the floor of the window.
  bare.restyle = [](s::DockStyle& st) { st.min_body = 0; };
  bare.frame();
  bare.drag_to(Bench::centre(bare.find(Role::Splitter, "Resize panel window")->bounds), {0, 0});
  bare.h.release();
  bare.frame();
  EXPECT_FLOAT_EQ(bare.layout.floating[0].rect[2], 40);
  EXPECT_FLOAT_EQ(bare.layout.floating[0].rect[3], 26 + 20);
  bare.frame();
  bare.drag_to(Bench::centre(bare.find(Role::Splitter, "Resize panel window")->bounds),
               {300, 5000});
  bare.h.release();
  bare.frame();
  EXPECT_FLOAT_EQ(bare.layout.floating[0].rect[1] + bare.layout.floating[0].rect[3], 800);
}

TEST(DockSurface, AFocusRequestRaisesItsFloatingWindowAndFocusesTheTab) {
  Layout l;
  l.root = tabs({C});
  l.floating.push_back({{T}, 0, {100, 100, 300, 300}});
  // The two windows overlap from 150 to 400 in both directions, so (300, 300) lies in both. The
  // later entry is drawn on top.
  l.floating.push_back({{I}, 0, {150, 150, 300, 300}});
  Bench b(std::move(l));
  b.frame();
  b.frame();
  // Over both windows the later one is on top.
  auto top_tab = [&] {
    b.press_at({300, 300});
    b.release();
    return b.out.focused;
  };
  (void)top_tab();
  // Pressing in a window's body reports no action.
  EXPECT_EQ(b.all.size(), 0u);
  b.focus = T;
  b.frame();
  EXPECT_EQ(b.out.focused, T);
  // The request is dropped after one frame, so what follows shows a lasting effect and not a
  // repeated request.
  b.focus.reset();
  b.frame();
  auto tab = b.find(Role::Tab, "Tools");
  ASSERT_TRUE(tab);
  // Keyboard focus goes to the tab widget itself, in addition to the panel being reported as
  // focused.
  EXPECT_EQ(b.h.ctx().focused(), tab->id);
  // The tools window now lies above the inspector's: a press in the overlap lands in it.
  b.press_at({300, 300});
  EXPECT_EQ(b.out.focused, T);
  b.release();
}

// Runs the renderer alone, without the dock area around it, to read the drop targets it records
// for each group or stack entry.
TEST(DockSurface, DropTargetsOfGroupsAndStacks) {
  gui::Harness h({1200, 800});
  Layout l = default_layout();
  s::BodyContent<Panel> content(nullptr);
  std::vector<loom_ui::docking::targets::DropTarget<Panel>> targets;
  h.frame(0.1, [&](gui::Ui& ui) {
    s::DockStyle style = s::DockStyle::from_ui(ui);
    s::Renderer<Panel> r(kDock, style, title_of, app_permissions, limits_of, content, l);
    // An empty path stands for the root; the renderer receives it by reference.
    std::vector<bool> path;
    r.node(ui, *l.root, ui.rect(), path);
    // Copied out because the renderer ends with the frame's callback.
    targets = r.targets;
  });
  ASSERT_EQ(targets.size(), 3u);
  // Drawing order: tools, document, inspector.
  EXPECT_EQ(targets[0].panel, T);
  ASSERT_TRUE(targets[0].header);
  EXPECT_EQ(targets[0].header->y1, 26);
  EXPECT_EQ(targets[1].panel, C);
  EXPECT_FALSE(targets[1].header);  // the document view has no header
  EXPECT_TRUE(targets[1].tabs.empty());
  EXPECT_FALSE(targets[1].accepts_tabs);
  // Tools take 272 points and the gap 4.
  EXPECT_EQ(targets[1].rect.x0, 276);

  // A stack records one target per entry, each with its header.
  Layout stack;
  stack.root = Node::stack({{T, true, std::nullopt}, {I, false, std::nullopt}});
  h.frame(0.15, [&](gui::Ui& ui) {
    s::DockStyle style = s::DockStyle::from_ui(ui);
    s::Renderer<Panel> r(kDock, style, title_of, app_permissions, limits_of, content, stack);
    std::vector<bool> path;
    // Two headers of 26 leave 248 points of body. T takes them all, so its target ends at 26 + 248
    // = 274, where I's header begins.
    r.node(ui, *stack.root, Rect{0, 0, 300, 300}, path);
    targets = r.targets;
  });
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0].panel, T);
  EXPECT_EQ(targets[1].panel, I);
  EXPECT_EQ(targets[0].rect.y1, 300 - 26);  // the open entry takes all the body space
  EXPECT_EQ(targets[1].header->y0, 300 - 26);
  EXPECT_EQ(targets[1].tabs.size(), 1u);

  // A narrow group lists its hidden panels with empty rectangles, which contain no point.
  Layout narrow;
  narrow.root = tabs({C, T, I}, 0);
  auto all = [](const Panel&) { return m::Permissions{}; };
  h.frame(0.2, [&](gui::Ui& ui) {
    s::DockStyle style = s::DockStyle::from_ui(ui);
    s::Renderer<Panel> r(
        kDock, style, title_of, all, [](const Panel&) { return s::PanelLimits{}; }, content,
        narrow);
    std::vector<bool> path;
    // Only 100 points wide, so just the active tab fits, as in the overflow test.
    r.node(ui, *narrow.root, Rect{0, 0, 100, 300}, path);
    targets = r.targets;
  });
  ASSERT_EQ(targets.size(), 1u);
  ASSERT_EQ(targets[0].tabs.size(), 3u);
  EXPECT_EQ(targets[0].tabs[0].first, C);
  // Hidden panels stay in the list to keep the tab order complete, but their rectangles do not
  // count as valid.
  EXPECT_FALSE(loom_ui::docking::targets::valid(targets[0].tabs[1].second));
  EXPECT_FALSE(loom_ui::docking::targets::valid(targets[0].tabs[2].second));
}

TEST(DockSurface, ClampFloat) {
  Rect bounds{0, 0, 100, 50};
  // An empty rectangle grows to 1 by 1.
  EXPECT_EQ(s::clamp_float({10, 10, 10, 10}, bounds), (Rect{10, 10, 11, 11}));
  // 30 by 20 sticks out by 20 to the right and 10 below, so it is shifted back by that much and
  // keeps its size.
  EXPECT_EQ(s::clamp_float({90, 40, 120, 60}, bounds), (Rect{70, 30, 100, 50}));
  // Larger than the bounds in both directions: it shrinks to them.
  EXPECT_EQ(s::clamp_float({-10, -10, 500, 500}, bounds), (Rect{0, 0, 100, 50}));
  // Bounds without width offer no room to clamp into, so the rectangle comes back unchanged.
  Rect bad{0, 0, 0, 50};
  EXPECT_EQ(s::clamp_float({5, 5, 7, 9}, bad), (Rect{5, 5, 7, 9}));
  float nan = std::numeric_limits<float>::quiet_NaN();
  // A NaN edge must not spread into the result; x0 falls back to the left bound.
  Rect r = s::clamp_float({nan, 5, nan, 9}, bounds);
  EXPECT_EQ(r.x0, 0);
}

TEST(DockSurface, StyleValidityAndRefusedFrames) {
  gui::Harness h;
  h.frame(0, [](gui::Ui& ui) {
    s::DockStyle st = s::DockStyle::from_ui(ui);
    EXPECT_TRUE(st.valid());
    // Many coordinates in the other tests are worked out from these three defaults.
    EXPECT_EQ(st.header_height, 26);
    EXPECT_EQ(st.gap, 4);
    EXPECT_EQ(st.min_body, 40);
    s::DockStyle bad = st;
    bad.header_height = 0;
    EXPECT_FALSE(bad.valid());
    // Each case starts again from the valid style, so exactly one field is wrong at a time.
    bad = st;
    bad.gap = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(bad.valid());
    bad = st;
    bad.font.size = 5000;
    EXPECT_FALSE(bad.valid());
  });
  Layout dup;
  dup.root = tabs({T, T});
  Bench b(std::move(dup));
  b.frame();
  // A refused frame reports its reason in the output.
  EXPECT_EQ(b.out.error, DockError::DuplicatePanel);
  b.restyle = [](s::DockStyle& st) { st.header_height = -1; };
  // The layout is made valid again, so the error can only come from the negative header height.
  b.layout = default_layout();
  b.frame();
  EXPECT_EQ(b.out.error, DockError::InvalidGeometry);
  // Nothing of the dock was drawn in the refused frame.
  EXPECT_FALSE(b.find(Role::Tab, "Tools"));
}

TEST(DockSurface, OwnedInteractionsAreCappedAndDeduplicated) {
  gui::Harness h;
  Layout l = default_layout();
  s::DockStyle style;
  s::BodyContent<Panel> content(nullptr);
  s::Renderer<Panel> r(kDock, style, title_of, app_permissions, limits_of, content, l);
  // 35000 distinct ids are more than the cap of 32768; the last 5000 calls repeat ids 0 to 4999.
  for (gui::Id i = 0; i < 40000; ++i) r.register_interaction(h.ctx(), i % 35000);
  // The list stored in the context's memory under the dock's derived id must have the same length
  // as the renderer's own.
  EXPECT_EQ(r.owned.size(), 32768u);
  EXPECT_EQ(
      h.ctx().memory<std::vector<gui::Id>>(gui::derive_id(kDock, "owned-interactions")).size(),
      32768u);
}

// Many panels of a plain number type, all allowed everything: enough to overflow the
// 360-pt lists of the "Move to group" submenu and of the overflow button.
struct ManyPanels {
  explicit ManyPanels(int n, Vec2 display) : h(display) {
    std::vector<int> all;
    for (int i = 0; i < n; ++i) all.push_back(i);
    // All panels share one group with P0 active, so P0's tab stays visible however narrow the area
    // is.
    layout.root = m::Node<int>::tabs(all, 0);
  }
  gui::Harness h;
  m::Layout<int> layout;
  std::vector<m::Action<int>> all;
  double now = 0;

  void frame() {
    now += 0.016;
    h.frame(now, [&](gui::Ui& ui) {
      s::DockStyle style = s::DockStyle::from_ui(ui);
      s::BodyContent<int> content({});
      s::DockArea<int> area{kDock, {}, std::nullopt};
      auto out = area.show_customized(
          ui, layout, style, [](const int& p) { return "P" + std::to_string(p); },
          [](const int&) {
            return m::Permissions{true, true, true, true};
          },
          [](const int&) { return s::PanelLimits{}; }, content);
      // The actions are collected but never applied, so the layout keeps its start order
      // throughout.
      for (auto& a : out.actions) all.push_back(a);
    });
  }
  Rect bounds(Role role, std::string_view label) {
    auto w = h.ctx().registry().find(role, label);
    // A missing widget is recorded as a failure without stopping, and the caller then gets an
    // empty rectangle.
    EXPECT_TRUE(w) << label;
    return w ? w->bounds : Rect{};
  }
  void wheel(Vec2 at, float lines) {
    // The wheel goes to whatever lies under the pointer, so the pointer is moved first. Negative
    // lines scroll towards the end.
    h.move(at);
    h.ctx().input().push({.kind = gui::InputEvent::Kind::Wheel, .wheel = {0, lines}});
    frame();
  }
  // A click with the pointer: press and release in frames of their own.
  void press_at(Vec2 at) {
    h.move(at);
    frame();
    h.press();
    frame();
    h.release();
    frame();
  }
  void pick(std::string_view label) {
    auto item = h.ctx().registry().find(Role::MenuItem, label);
    ASSERT_TRUE(item) << label;
    h.ctx().registry().queue({item->id, gui::ActionKind::Click});
    frame();
  }
  // Once drawn, "Move to group" picked in the menu that a right click on P0's tab opens.
  void open_move_to_group() {
    frame();
    // Button 1 is the right button, as in MenuCase.
    h.click(Bench::centre(bounds(Role::Tab, "P0")), 1);
    frame();
    frame();
    pick("Move to group");
    frame();
  }
};

TEST(DockSurface, TheMoveToGroupListScrollsWithTheWheelWithinItsCap) {
  ManyPanels d(20, {1200, 800});  // 19 other panels: 418 pt of entries in a 360-pt list
  d.open_move_to_group();
  Rect first = d.bounds(Role::MenuItem, "P1");
  Rect last = d.bounds(Role::MenuItem, "P19");
  // Entries outside the visible part are registered too, with the bounds they would have, so the
  // whole length can be measured: 19 entries of 22 points are 418.
  EXPECT_FLOAT_EQ(last.y1 - first.y0, 19 * 22.0f);
  Vec2 inside = Bench::centre(first);

  // A wheel turn outside the list leaves it; inside it scrolls, stopping at the end.
  d.wheel({5, 790}, -1);
  EXPECT_FLOAT_EQ(d.bounds(Role::MenuItem, "P1").y0, first.y0);
  // The list can scroll by 418 - 360 = 58 points at most.
  d.wheel(inside, -1);  // 100 pt asked, 58 pt possible
  EXPECT_FLOAT_EQ(d.bounds(Role::MenuItem, "P1").y0, first.y0 - 58);
  Rect shown_last = d.bounds(Role::MenuItem, "P19");
  // At the end the last entry's bottom edge meets the bottom of the list.
  EXPECT_FLOAT_EQ(shown_last.y1, first.y0 + 360);
  // Far more than the 58 points back up, so it stops at the start.
  d.wheel(inside, 5);
  EXPECT_FLOAT_EQ(d.bounds(Role::MenuItem, "P1").y0, first.y0);

  // Scrolled down, the last entry is picked with the pointer where it now shows.
  d.wheel(inside, -1);
  ASSERT_TRUE(d.all.empty());
  // The bounds are read after scrolling. The click uses the real pointer and so tests where
  // entries can be hit, which a queued click would not.
  d.press_at(Bench::centre(d.bounds(Role::MenuItem, "P19")));
  ASSERT_EQ(d.all.size(), 1u);
  EXPECT_EQ(d.all[0], (m::Action<int>(m::Move<int>{0, 19, m::Placement<int>::tab()})));
}

TEST(DockSurface, WithNoOtherGroupTheMoveToGroupListOpensEmpty) {
  // The only panel is the one whose menu this is, so there is nothing to list.
  ManyPanels d(1, {800, 600});
  d.open_move_to_group();
  EXPECT_TRUE(d.h.ctx().registry().find(Role::MenuItem, "Close panel"));  // the menu is still open
  EXPECT_FALSE(d.h.ctx().registry().find(Role::MenuItem, "P0"));
  EXPECT_TRUE(d.all.empty());
}

TEST(DockSurface, TheOverflowListScrollsWithTheWheelWithinItsCap) {
  ManyPanels d(30, {300, 800});
  d.frame();
  d.h.click(Bench::centre(d.bounds(Role::Button, "Panels")));
  d.frame();
  d.frame();
  // How many tabs fit depends on the text widths, so the test collects whatever entries are listed
  // and computes from their number.
  std::vector<std::pair<int, Rect>> entries;
  for (int i = 0; i < 30; ++i)
    if (auto w = d.h.ctx().registry().find(Role::MenuItem, "P" + std::to_string(i)))
      entries.push_back({i, w->bounds});
  // At 22 points each, 16 entries fit into 360 points and 18 take 396, so the list surely has to
  // scroll.
  ASSERT_GT(entries.size(), 17u);  // more than the 360-pt cap holds
  float full = static_cast<float>(entries.size()) * 22.0f;
  Rect first = entries.front().second;
  // Ten lines ask for about 1000 points, more than even 30 entries of 22 points could scroll, so
  // the list stops at its end.
  d.wheel(Bench::centre(first), -10);
  std::string last_label = "P" + std::to_string(entries.back().first);
  Rect last = d.bounds(Role::MenuItem, last_label);
  EXPECT_FLOAT_EQ(last.y1, first.y0 + 360);
  EXPECT_FLOAT_EQ(d.bounds(Role::MenuItem, "P" + std::to_string(entries.front().first)).y0,
                  first.y0 - (full - 360));
  d.press_at(Bench::centre(last));
  ASSERT_EQ(d.all.size(), 1u);
  // An entry of the overflow list activates its panel, unlike one of the submenu, which moves it.
  EXPECT_EQ(d.all[0], (m::Action<int>(m::Activate<int>{entries.back().first})));
}

// Draws the tools tab's menu in three marked colours, once with the default font size and once
// with size 26, and returns the tallest glyph found so that the two can be compared.
TEST(DockSurface, MenusTakeTheDockStylesColoursAndFont) {
  const gui::Color fill{10, 200, 30, 255}, lit{200, 20, 180, 255}, ink{250, 240, 10, 255};
  auto menu_colours = [&](bool big_font) {
    Bench b(default_layout());
    b.restyle = [&](s::DockStyle& st) {
      st.body_fill = fill;
      st.active_fill = lit;
      st.text = ink;
      if (big_font) {
        st.font.size = 26;
        // Supplies ImGui's own font for any request, so only the size differs between the two
        // runs.
        st.font_source = [](const s::FontId&) { return ImGui::GetFont(); };
      }
    };
    b.frame();
    b.h.click(Bench::centre(b.find(Role::Tab, "Tools")->bounds), 1);
    b.frame();
    // Puts the pointer on an entry, since the active fill shows only on a hovered one.
    b.h.move(Bench::centre(b.find(Role::MenuItem, "Close panel")->bounds));
    std::set<ImU32> colours;
    float tallest_glyph = 0;
    // This frame is drawn by hand and not through b.frame(), because the menu layer has to be read
    // before the frame ends.
    b.now += 0.016;
    b.h.frame(b.now, [&](gui::Ui& ui) {
      s::DockStyle style = s::DockStyle::from_ui(ui);
      b.restyle(style);
      s::BodyContent<Panel> content({});
      s::DockArea<Panel> area{kDock, {}, std::nullopt};
      (void)area.show_customized(ui, b.layout, style, title_of, b.perms, b.limits, content);
      std::string name = s::detail::layer_name(kDock, "menu");
      ImDrawList* list = ui.ctx().layer_ui(name.c_str(), ui.rect()).painter().draw_list();
      for (int i = 0; i < list->VtxBuffer.Size; ++i) colours.insert(list->VtxBuffer[i].col);
      for (int i = 0; i + 3 < list->VtxBuffer.Size; i += 4) {
        // Keeps only vertices in the text colour, so that fills do not count as glyphs.
        if (list->VtxBuffer[i].col != gui::to_straight(ink)) continue;
        // ImGui draws a glyph as four vertices around a rectangle, so vertices 0 and 2 are
        // opposite corners and their y difference is the glyph's height.
        tallest_glyph = std::max(tallest_glyph,
                                 std::abs(list->VtxBuffer[i + 2].pos.y - list->VtxBuffer[i].pos.y));
      }
    });
    EXPECT_TRUE(colours.contains(gui::to_straight(fill)));
    EXPECT_TRUE(colours.contains(gui::to_straight(lit)));  // the hovered entry
    EXPECT_TRUE(colours.contains(gui::to_straight(ink)));
    // A grey that is none of the three colours set above; it must not turn up in the menu.
    EXPECT_FALSE(colours.contains(IM_COL32(235, 235, 235, 255)));
    return tallest_glyph;
  };
  float normal = menu_colours(false);
  float big = menu_colours(true);
  // Makes sure glyphs were found at all, since any height would exceed 1.5 times zero.
  EXPECT_GT(normal, 0);
  EXPECT_GT(big, normal * 1.5f);
}

}  // namespace surface_test
