#pragma once
// Wheel input with the scroll-speed and animation settings: the raw-input hook that
// keeps Ctrl+wheel zoom steps at 40 points per line whatever the speed, and the frame
// step that, with animations off, scrolls by the frame's whole wheel movement at once
// and hands the frame's zoom factor to the document view.

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "loom/ui/gui/context.hpp"

namespace folium_ui {
struct Preferences;
namespace motion {
struct Motion;
}  // namespace motion
}  // namespace folium_ui

namespace folium_ui::wheel {

// Modifiers held with a wheel event; `command` is the platform's main modifier (Ctrl).
struct Mods {
  bool alt = false, ctrl = false, shift = false, mac_cmd = false, command = false;
  Mods operator|(const Mods& o) const {
    return {alt || o.alt, ctrl || o.ctrl, shift || o.shift, mac_cmd || o.mac_cmd,
            command || o.command};
  }
  // At least one of the pattern's modifiers is held (the toolkit's rule for patterns).
  bool matches(const Mods& pattern) const {
    return (pattern.alt && alt) || (pattern.ctrl && ctrl) || (pattern.shift && shift) ||
           (pattern.mac_cmd && mac_cmd) || (pattern.command && command);
  }
  friend bool operator==(const Mods&, const Mods&) = default;
};

enum class Unit : std::uint8_t { Points, Lines, Pages };
// Touchpads report a gesture's phases; an ordinary wheel only moves.
enum class Phase : std::uint8_t { Start, Move, End, Cancel };

struct WheelEvent {
  loom_ui::gui::Vec2 delta;
  Unit unit = Unit::Lines;
  Phase phase = Phase::Move;
  Mods mods;
};
struct PinchEvent {
  float factor = 1;
};
using Event = std::variant<WheelEvent, PinchEvent>;

// One frame's raw input as the window shell hands it over.
struct RawInput {
  std::vector<Event> events;
  bool files_hovered = false;
  bool files_dropped = false;
};

// The input options the computation uses: zoom with the command modifier, horizontal
// scrolling with Shift, vertical with Alt, and the zoom per point of scroll.
struct Options {
  float line_points = 100;
  float page_points = 600;
  float zoom_speed = 1.0f / 200.0f;
  Mods zoom{false, false, false, false, true};
  Mods horizontal{false, false, true, false, false};
  Mods vertical{true, false, false, false, false};
};

// What the application keeps between the hook, the frame step and the next frame.
struct State {
  std::vector<Event> events;  // this frame's, from the hook
  bool hooked = false;        // the hook ran for this frame
  std::optional<Mods> latched;
};

struct FrameMotion {
  loom_ui::gui::Vec2 scroll;
  float zoom = 1;
};

// The frame's scroll and zoom from its events, in order, with the gesture's latched
// modifiers (updated).
FrameMotion compute(const std::vector<Event>& events, std::optional<Mods>& latched,
                    const Options& options);

// Before the toolkit reads the input: the line speed for the preferences' setting,
// Ctrl+line events scaled by 40 / speed, a repaint while files are dragged over or dropped;
// the events are kept in `state` for the frame's motion step.
void raw_input_hook(const Preferences& prefs, State& state, loom_ui::gui::Context& ctx,
                    RawInput& raw);

// The window shell's side of the hook, once per frame before the toolkit reads the
// input: the frame's wheel events as the shell queued them (deltas in lines, `mods` the
// modifiers held as each came) go through `raw_input_hook` and come back rewritten in
// place; `files_dropped` says files were dropped on the window this frame.
void hook_shell_input(const Preferences& prefs, State& state, loom_ui::gui::Context& ctx,
                      std::vector<loom_ui::gui::InputEvent>& wheel_events, bool files_dropped);

// The motion step of the frame logic: the reduced-motion poll and the style of
// `motion_state` for the preferences' animation effects, and with animations off the
// frame's unsmoothed scroll and its zoom factor from the events `state` kept.
void motion_step(const Preferences& prefs, motion::Motion& motion_state, State& state,
                 loom_ui::gui::Context& ctx);

// The zoom factor the motion step left for this frame (1 when none).
float zoom_delta(loom_ui::gui::Context& ctx);
// The same, none when the motion step left nothing for this frame.
std::optional<float> recorded_zoom(loom_ui::gui::Context& ctx);

}  // namespace folium_ui::wheel
