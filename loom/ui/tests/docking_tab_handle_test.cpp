/*
 * Drives one dock tab and one resize handle through a GUI harness, frame by frame, and checks what
 * they paint, report and register. Each bench keeps its harness and clock for a whole test, while
 * input is queued between frames and takes effect when the next one is drawn. Widgets are looked
 * up in the registry by role and label, so a frame has to run before a test can get an id to act
 * on. Results come back as the frame's return value, or are read from the context's memory when
 * they outlast a frame, as a drag does.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include <limits>
#include <set>

#include "docking_panel.hpp"
#include "loom/ui/docking/surface.hpp"
#include "loom/ui/gui/harness.hpp"
#include "loom/ui/layout/resize.hpp"

namespace tab_handle_test {

using namespace docktest;
namespace s = loom_ui::docking::surface;
namespace gui = loom_ui::gui;
using gui::Rect;
using gui::Role;
using loom_ui::layout::resize::HandleValue;
using loom_ui::layout::resize::ResizeHandle;

constexpr gui::Id kDock = 0xAB;

// The registry lookups search for "Tools", so the title of T has to stay equal to that string.
std::string title_of(const Panel& p) {
  return p == T ? "Tools" : p == I ? "Inspector" : "Document";
}
s::PanelLimits no_limits(const Panel&) { return {}; }

// Colours painted by `draw` into the UI's layer.
std::set<ImU32> painted(gui::Ui& ui, const std::function<void()>& draw) {
  ImDrawList* list = ui.painter().draw_list();
  // The list may already hold vertices from earlier in the frame; starting at the old size leaves
  // them out.
  int before = list->VtxBuffer.Size;
  draw();
  std::set<ImU32> out;
  for (int i = before; i < list->VtxBuffer.Size; ++i) out.insert(list->VtxBuffer[i].col);
  return out;
}

struct TabBench {
  gui::Harness h{{400, 300}};
  Layout layout = default_layout();
  s::DockStyle style;
  s::BodyContent<Panel> content{nullptr};
  std::function<m::Permissions(const Panel&)> perms = app_permissions;
  double now = 0;
  TabBench() {
    // The five colours differ from one another, so finding one among the painted vertices tells
    // which style field was used.
    style.active_fill = {200, 0, 0, 255};
    style.header_fill = {0, 200, 0, 255};
    style.text = {255, 255, 255, 255};
    style.muted_text = {0, 0, 200, 255};
    style.handle = {250, 250, 0, 255};
  }
  // One frame drawing one tab; returns the renderer's actions and what was painted.
  std::pair<std::vector<Action>, std::set<ImU32>> frame(Rect tab, bool active,
                                                        Rect outer = {0, 0, 400, 300}) {
    // Declared outside the callback because the renderer, and the action list it owns, is gone
    // when the callback returns.
    std::vector<Action> actions;
    std::set<ImU32> colours;
    now += 0.016;
    h.frame(now, [&](gui::Ui& ui) {
      // A new renderer is built each frame, so anything that must survive between frames, such as
      // a drag, lives in the harness context under an id derived from kDock.
      s::Renderer<Panel> r(kDock, style, title_of, perms, no_limits, content, layout);
      colours = painted(ui, [&] { r.tab(ui, T, tab, active, outer); });
      actions = r.actions;
    });
    return {actions, colours};
  }
};

TEST(DockTab, FillsAndTextColoursFollowActiveAndHover) {
  TabBench b;
  Rect tab{10, 10, 110, 36};
  auto [a0, idle] = b.frame(tab, false);
  EXPECT_TRUE(idle.contains(gui::to_straight(b.style.header_fill)));
  EXPECT_TRUE(idle.contains(gui::to_straight(b.style.muted_text)));
  // Inside the tab: hovering alone gives the active fill, but the text stays muted.
  b.h.move({50, 20});
  auto [a1, hovered] = b.frame(tab, false);
  EXPECT_TRUE(hovered.contains(gui::to_straight(b.style.active_fill)));
  EXPECT_TRUE(hovered.contains(gui::to_straight(b.style.muted_text)));
  EXPECT_FALSE(hovered.contains(gui::to_straight(b.style.text)));
  // Well outside the tab, so the active fill can only come from the active flag, not from
  // hovering.
  b.h.move({300, 200});
  auto [a2, active] = b.frame(tab, true);
  EXPECT_TRUE(active.contains(gui::to_straight(b.style.active_fill)));
  EXPECT_TRUE(active.contains(gui::to_straight(b.style.text)));
}

TEST(DockTab, FocusRingOnlyOnTabsAboveFourPoints) {
  // The limit is exclusive: a tab exactly 4 points high gets no ring, one of 5 does.
  for (float height : {4.0f, 5.0f}) {
    TabBench b;
    Rect tab{10, 10, 110, 10 + height};
    b.frame(tab, false);
    auto id = b.h.ctx().registry().find(Role::Tab, "Tools")->id;
    b.h.ctx().registry().queue({id, gui::ActionKind::Focus});
    b.frame(tab, false);
    // The focus request was queued before the previous frame; the colours are taken from this
    // second frame after it.
    auto [a, colours] = b.frame(tab, false);
    EXPECT_EQ(colours.contains(gui::to_straight(b.style.handle)), height > 4.0f) << height;
  }
}

TEST(DockTab, ALabelWiderThanItsTabIsCutAtTheEdges) {
  TabBench b;
  Rect tab{100, 10, 112, 36};  // far narrower than "Tools"
  bool text_seen = false;
  // The draw commands can only be inspected inside the callback, so this test bypasses frame() and
  // advances the clock itself.
  b.now += 0.016;
  b.h.frame(b.now, [&](gui::Ui& ui) {
    s::Renderer<Panel> r(kDock, b.style, title_of, b.perms, no_limits, b.content, b.layout);
    ImDrawList* list = ui.painter().draw_list();
    int first_cmd = list->CmdBuffer.Size;
    r.tab(ui, T, tab, false, {0, 0, 400, 300});
    ImU32 text = gui::to_straight(b.style.muted_text);
    // Starts one command early because ImGui may append to the command that was already open;
    // max() covers an empty buffer. Older geometry in that command is filtered out by colour
    // below.
    for (int c = std::max(first_cmd - 1, 0); c < list->CmdBuffer.Size; ++c) {
      const ImDrawCmd& cmd = list->CmdBuffer[c];
      for (unsigned k = 0; k < cmd.ElemCount; ++k) {
        if (list->VtxBuffer[list->IdxBuffer[static_cast<int>(cmd.IdxOffset + k)]].col != text)
          continue;
        text_seen = true;
        EXPECT_GE(cmd.ClipRect.x, tab.x0);
        EXPECT_LE(cmd.ClipRect.z, tab.x1);
      }
    }
  });
  // Without this the test would pass when no label was drawn at all, since the checks above would
  // never run.
  EXPECT_TRUE(text_seen);
}

TEST(DockTab, AnUndrawableTabIsInertButRegistered) {
  float inf = std::numeric_limits<float>::infinity();
  // In order: zero width, bottom above top, a width of two million points, and an infinite edge.
  for (Rect bad :
       {Rect{10, 10, 10, 30}, Rect{10, 30, 50, 10}, Rect{0, 0, 2e6f, 20}, Rect{0, 0, inf, 20}}) {
    TabBench b;
    b.h.move({11, 11});
    auto [actions, colours] = b.frame(bad, false);
    auto node = b.h.ctx().registry().find(Role::Tab, "Tools");
    ASSERT_TRUE(node);
    EXPECT_TRUE(node->flags.disabled);
    // Queued straight to the node's id, so the click does not depend on the pointer hitting a
    // degenerate rectangle.
    b.h.ctx().registry().queue({node->id, gui::ActionKind::Click});
    auto [after, c2] = b.frame(bad, false);
    EXPECT_TRUE(after.empty());
    EXPECT_TRUE(c2.empty());
  }
}

TEST(DockTab, ClicksActivateEvenWhenActiveAndDragsNeedCanMove) {
  TabBench b;
  Rect tab{10, 10, 110, 36};
  b.frame(tab, true);
  auto id = b.h.ctx().registry().find(Role::Tab, "Tools")->id;
  b.h.ctx().registry().queue({id, gui::ActionKind::Click});
  auto [a, c] = b.frame(tab, true);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0], Action(m::Activate<Panel>{T}));

  // The grab is clamped to the outer rectangle: a press left of and above it gives 0.
  Rect outer{50, 20, 250, 220};
  // Inside the tab but outside `outer`: the raw offsets are 20 - 50 = -30 and 15 - 20 = -5, and
  // both clamp to 0.
  b.h.move({20, 15});
  b.frame(tab, true, outer);
  b.h.press();
  b.frame(tab, true, outer);
  b.h.move({40, 30});
  b.frame(tab, true, outer);
  auto drag = b.h.ctx().memory<std::optional<s::Drag<Panel>>>(gui::derive_id(kDock, "drag"));
  ASSERT_TRUE(drag);
  EXPECT_EQ(drag->grab.x, 0);
  EXPECT_EQ(drag->grab.y, 0);
  // The drag records the outer rectangle, not the tab's own.
  EXPECT_EQ(drag->rect, outer);
  b.h.release();
  b.frame(tab, true, outer);

  TabBench fixed;
  fixed.perms = [](const Panel&) { return m::Permissions{false, true, true, true}; };
  fixed.h.move({20, 15});
  fixed.frame(tab, true);
  fixed.h.press();
  fixed.frame(tab, true);
  // Moves 70 points across, further than the 20 that started a drag above, so a short distance
  // cannot explain the missing drag.
  fixed.h.move({90, 30});
  fixed.frame(tab, true);
  EXPECT_FALSE(fixed.h.ctx().memory<std::optional<s::Drag<Panel>>>(gui::derive_id(kDock, "drag")));
}

// ---- the resize handle ----

struct HandleBench {
  gui::Harness h{{400, 300}};
  ResizeHandle handle;
  double now = 0;
  HandleBench() {
    handle.id = 77;
    handle.label = "Resize panels";
    handle.rect = {100, 0, 104, 300};
    handle.value = HandleValue{100, 50, 200};
  }
  // Returns the change the handle asks for and does not apply it, so handle.value stays at 100 and
  // each frame's result is measured from there.
  float frame() {
    float change = 0;
    now += 0.016;
    h.frame(now, [&](gui::Ui& ui) { change = handle.show(ui).second; });
    return change;
  }
  // Needs an earlier frame(), as the lookup result is dereferenced unchecked.
  gui::Id id() { return h.ctx().registry().find(Role::Splitter, "Resize panels")->id; }
};

TEST(ResizeHandle, ArrowsStepAndCancelAndSetValueIsClamped) {
  HandleBench b;
  b.frame();
  b.h.ctx().registry().queue({b.id(), gui::ActionKind::Focus});
  b.frame();
  b.h.key(gui::Key::Right);
  b.h.key(gui::Key::Right);
  EXPECT_EQ(b.frame(), 8);  // once per frame however often pressed
  b.h.key(gui::Key::Left);
  b.h.key(gui::Key::Right);
  // One step each way in the same frame: 8 - 8 = 0.
  EXPECT_EQ(b.frame(), 0);
  b.h.key(gui::Key::Up);  // not this handle's axis
  EXPECT_EQ(b.frame(), 0);
  b.h.ctx().registry().queue({b.id(), gui::ActionKind::SetValue, "900"});
  EXPECT_EQ(b.frame(), 100);  // clamped to the maximum 200, less the current 100
  // Text that is not a number leaves the value alone.
  b.h.ctx().registry().queue({b.id(), gui::ActionKind::SetValue, "x"});
  EXPECT_EQ(b.frame(), 0);
  b.h.ctx().registry().queue({b.id(), gui::ActionKind::Decrement});
  EXPECT_EQ(b.frame(), -8);
}

TEST(ResizeHandle, DragsMoveAlongTheAxisWithinTheMargin) {
  HandleBench b;
  b.h.move({98, 150});  // 2 points left of the bar, inside the 3-point margin
  b.frame();
  b.h.press();
  b.frame();
  b.h.move({120, 160});
  // Measured from the press point, 120 - 98 = 22, not from the bar's edge; the 10 points of
  // vertical movement do not count.
  EXPECT_EQ(b.frame(), 22);
  b.h.release();
  b.frame();
}

TEST(ResizeHandle, UnusableHandlesAreInert) {
  float nan = std::numeric_limits<float>::quiet_NaN();
  // Cases: zero step, oversized margin, minimum 5 above maximum 2, and a NaN edge.
  for (int k = 0; k < 4; ++k) {
    HandleBench b;
    if (k == 0) b.handle.step = 0;
    if (k == 1) b.handle.margin = 5000;
    if (k == 2) b.handle.value = HandleValue{1, 5, 2};
    if (k == 3) b.handle.rect = {nan, 0, 104, 300};
    b.h.move({102, 150});
    b.frame();
    b.h.press();
    b.frame();
    // A working handle with the bench's defaults would report 150 - 102 = 48 here, within its
    // range, so 0 shows that the drag was ignored.
    b.h.move({150, 150});
    EXPECT_EQ(b.frame(), 0) << k;
    b.h.release();
    b.frame();
    EXPECT_TRUE(b.h.ctx().registry().find(Role::Splitter, "Resize panels")->flags.disabled);
  }
}

}  // namespace tab_handle_test
