#pragma once
// Drawing the program's widgets without a window: the toolkit's harness with the
// interface fonts built before each frame and what a widget painted read back from the
// layer's draw list.

#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "loom/ui/gui/harness.hpp"
#include "loom/ui/gui/input.hpp"
#include "loom/ui/gui/registry.hpp"

// The toolkit's names every screen test reads the registry and drives the harness with.
namespace folium_ui {
using loom_ui::gui::Action;
using loom_ui::gui::ActionKind;
using loom_ui::gui::Harness;
using loom_ui::gui::InputEvent;
using loom_ui::gui::Rect;
using loom_ui::gui::Role;
using loom_ui::gui::Ui;
using loom_ui::gui::WidgetNode;
}  // namespace folium_ui

namespace folium_ui::testing {

using loom_ui::gui::Color;
using loom_ui::gui::Harness;
using loom_ui::gui::Rect;
using loom_ui::gui::Ui;

// The modifier bits of the toolkit's input, as key presses in tests carry them.
inline constexpr unsigned kShift = static_cast<unsigned>(loom_ui::gui::Modifier::Shift);
inline constexpr unsigned kCtrl = static_cast<unsigned>(loom_ui::gui::Modifier::Control);
inline constexpr unsigned kAlt = static_cast<unsigned>(loom_ui::gui::Modifier::Alt);

// The middle of `r`, where a test points at a widget or a page.
inline loom_ui::gui::Vec2 centre(const Rect& r) { return {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2}; }

inline void frame(Harness& h, double now, const std::function<void(Ui&)>& draw) {
  theme::prepare_fonts(h.ctx(), 1.0f);
  h.frame(now, draw);
}

// The last frame's widgets of `role`, with `label` when one is given.
inline std::vector<loom_ui::gui::WidgetNode> widgets_of(
    Harness& h, loom_ui::gui::Role role, std::optional<std::string_view> label = std::nullopt) {
  std::vector<loom_ui::gui::WidgetNode> out;
  for (const auto& n : h.ctx().registry().last_frame())
    if (n.role == role && (!label || n.label == *label)) out.push_back(n);
  return out;
}

// The last frame's first widget labelled `label`, whatever its role; null when there is
// none.
inline const loom_ui::gui::WidgetNode* labelled(Harness& h, std::string_view label) {
  for (const auto& n : h.ctx().registry().last_frame())
    if (n.label == label) return &n;
  return nullptr;
}

// A press of `button` where the pointer is and its release, a frame drawn by `run` after
// each.
template <class Run>
void press_and_release(Harness& h, Run&& run, int button = 0) {
  h.press(button);
  run();
  h.release(button);
  run();
}

// A click of `button` at `at` the way a user makes one, a frame drawn by `run` after each
// step: the pointer moves there, presses, and lets go.
template <class Run>
void click_over_frames(Harness& h, loom_ui::gui::Vec2 at, Run&& run, int button = 0) {
  h.move(at);
  run();
  press_and_release(h, run, button);
}

// The points of the straight line from `from` (at 0) to `to` (at 1).
inline auto straight(loom_ui::gui::Vec2 from, loom_ui::gui::Vec2 to) {
  return [=](float f) {
    return loom_ui::gui::Vec2{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f};
  };
}

// The start of a drag the way a user makes one, a frame drawn by `run` after each step: the
// pointer moves to `along(0)` and presses, then moves in `steps` even steps to `along(1)`,
// the button still down.
template <class Along, class Run>
void press_and_move_over_frames(Harness& h, Along&& along, Run&& run, int steps = 4) {
  h.move(along(0.0f));
  run();
  h.press();
  run();
  for (int i = 1; i <= steps; ++i) {
    h.move(along(static_cast<float>(i) / static_cast<float>(steps)));
    run();
  }
}

// A whole drag: its start as above, then the release where it ended and a last frame.
template <class Along, class Run>
void drag_over_frames(Harness& h, Along&& along, Run&& run, int steps = 4) {
  press_and_move_over_frames(h, along, run, steps);
  h.release();
  run();
}

// An action of `kind` (with `value`) on the last frame's widget of `role` labelled `label`,
// queued through the registry the way the control channel acts on one, then `then` (the
// frames that carry it out). A failure naming the label, and nothing queued or drawn, when
// the frame has no such widget.
template <class Then>
void act_on_widget(Harness& h, loom_ui::gui::Role role, std::string_view label,
                   loom_ui::gui::ActionKind kind, std::string value, Then&& then) {
  const auto node = h.ctx().registry().find(role, label);
  ASSERT_TRUE(node) << label;
  h.ctx().registry().queue({node->id, kind, std::move(value)});
  then();
}

// The same for a click.
template <class Then>
void click_widget(Harness& h, loom_ui::gui::Role role, std::string_view label, Then&& then) {
  act_on_widget(h, role, label, loom_ui::gui::ActionKind::Click, {}, then);
}

// Draws twice, so that the fonts the first frame asked for exist in the second.
inline void settle(Harness& h, double now, const std::function<void(Ui&)>& draw) {
  frame(h, now, draw);
  frame(h, now + 0.001, draw);
}

struct Painted {
  std::vector<ImDrawVert> vertices;
  // Colours of the vertices that are not fully transparent.
  std::set<ImU32> colours() const {
    std::set<ImU32> out;
    for (const auto& v : vertices) {
      if ((v.col >> IM_COL32_A_SHIFT) != 0) out.insert(v.col);
    }
    return out;
  }
  bool has(Color c) const { return colours().contains(loom_ui::gui::to_straight(c)); }
  // Bounds of the vertices of one colour; empty when there are none.
  Rect bounds_of(Color c) const {
    ImU32 want = loom_ui::gui::to_straight(c);
    Rect r{1e9f, 1e9f, -1e9f, -1e9f};
    for (const auto& v : vertices) {
      if (v.col != want) continue;
      r.x0 = std::min(r.x0, v.pos.x);
      r.y0 = std::min(r.y0, v.pos.y);
      r.x1 = std::max(r.x1, v.pos.x);
      r.y1 = std::max(r.y1, v.pos.y);
    }
    return r;
  }
};

// What `draw` added to the base layer.
inline Painted painted_by(Ui& ui, const std::function<void()>& draw) {
  ImDrawList* list = ui.painter().draw_list();
  int before = list->VtxBuffer.Size;
  draw();
  Painted p;
  for (int i = before; i < list->VtxBuffer.Size; ++i) p.vertices.push_back(list->VtxBuffer[i]);
  return p;
}

}  // namespace folium_ui::testing
