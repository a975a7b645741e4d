#include "loom/ui/gui/input.hpp"

namespace loom_ui::gui {

void InputQueue::push(InputEvent event) {
  std::lock_guard lock(lock_);
  events_.push_back(event);
}

bool InputQueue::empty() const {
  std::lock_guard lock(lock_);
  return events_.empty();
}

FrameInput InputQueue::take(const FrameInput& previous) {
  FrameInput frame;
  frame.mouse = previous.mouse;
  frame.mouse_known = previous.mouse_known;
  for (int i = 0; i < 5; ++i) frame.buttons[i] = previous.buttons[i];
  frame.mods = previous.mods;
  bool changed[5] = {};
  bool moved = false;
  std::lock_guard lock(lock_);
  while (!events_.empty()) {
    const InputEvent& e = events_.front();
    if (e.kind == InputEvent::Kind::MouseButton && e.button >= 0 && e.button < 5) {
      if (frame.buttons[e.button] == e.down) {
        events_.pop_front();  // no change: nothing to report
        continue;
      }
      // A button changes at most once per frame, so a quick click spans two frames
      // and every widget sees both its press and its release.
      if (changed[e.button]) break;
      // A release after the pointer moved waits too: the frame sees the button still
      // held where the pointer went, so a drag whose whole path arrived between two
      // frames is a drag and not a click where it ended.
      if (!e.down && moved) break;
      changed[e.button] = true;
      frame.buttons[e.button] = e.down;
      frame.mods = e.mods;
      frame.button_changes.emplace_back(e.button, e.down);
    } else if (e.kind == InputEvent::Kind::MouseButton) {
      // Buttons past the fifth are not tracked.
    } else if (e.kind == InputEvent::Kind::MouseMove) {
      // A move after a button change waits, so the change happens where it happened.
      if (!frame.button_changes.empty() && !(frame.mouse == e.pos)) break;
      moved = moved || !(frame.mouse == e.pos);
      frame.mouse = e.pos;
      frame.mouse_known = true;
    } else if (e.kind == InputEvent::Kind::MouseLeave) {
      frame.mouse = {-1e30f, -1e30f};
      frame.mouse_known = false;
    } else if (e.kind == InputEvent::Kind::Wheel) {
      frame.wheel.x += e.wheel.x;
      frame.wheel.y += e.wheel.y;
    } else if (e.kind == InputEvent::Kind::Key) {
      if (e.down) frame.keys.push_back({e.key, e.mods, false});
      frame.mods = e.mods;
    } else if (e.kind == InputEvent::Kind::Modifiers) {
      frame.mods = e.mods;
    } else if (e.kind == InputEvent::Kind::Text) {
      frame.text.push_back(e.codepoint);
    } else if (e.kind == InputEvent::Kind::Focus) {
      frame.focus_changes.push_back(e.down);
    }
    events_.pop_front();
  }
  return frame;
}

}  // namespace loom_ui::gui
