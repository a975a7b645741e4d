#pragma once
// The input queue between the window system's callbacks and the frames. Dear ImGui 1.86
// only sees the state at the start of a frame, so a press and release that arrive
// between two frames would be lost; the queue hands a button's change to one frame at a
// time and keeps the rest for the next frame.

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "loom/ui/gui/keys.hpp"
#include "loom/ui/gui/types.hpp"

namespace loom_ui::gui {

struct InputEvent {
  enum class Kind { MouseMove, MouseButton, Wheel, Key, Text, Focus, MouseLeave, Modifiers };
  Kind kind = Kind::MouseMove;
  Vec2 pos;           // MouseMove
  int button = 0;     // MouseButton
  bool down = false;  // MouseButton, Key (press or repeat), Focus (gained)
  Vec2 wheel;         // Wheel, in lines
  Key key = Key::Unknown;
  unsigned mods = 0;  // Key, MouseButton, Modifiers: the modifiers held after the event
  bool repeat = false;
  char32_t codepoint = 0;  // Text
};

// One key press (or repeat) seen by a frame.
struct KeyPress {
  Key key = Key::Unknown;
  unsigned mods = 0;
  bool consumed = false;
};

// What one frame takes from the queue.
struct FrameInput {
  Vec2 mouse{-1e30f, -1e30f};
  bool mouse_known = false;
  bool buttons[5] = {};
  std::vector<std::pair<int, bool>> button_changes;  // (button, down) in arrival order
  Vec2 wheel;
  std::vector<KeyPress> keys;
  std::u32string text;
  std::vector<bool> focus_changes;  // window focus gained / lost
  // The modifiers held at the end of the frame's events; they stay held into later
  // frames until an event says otherwise.
  unsigned mods = 0;
};

class InputQueue {
 public:
  // Safe from any thread (the window system calls back on the UI thread, tests push
  // from theirs).
  void push(InputEvent event);
  bool empty() const;

  // Takes the events for one frame: everything up to the second change of any one
  // mouse button, which waits for the next frame.
  FrameInput take(const FrameInput& previous);

 private:
  mutable std::mutex lock_;
  std::deque<InputEvent> events_;
};

}  // namespace loom_ui::gui
