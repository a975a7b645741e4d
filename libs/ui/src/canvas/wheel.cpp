/*
 * Turns wheel and pinch input into one scroll distance and one zoom factor per frame for the case
 * where animation is off. The input hook rescales the raw events and leaves them in State;
 * motion_step then takes them, or the frame's summed wheel if no hook ran, and passes them to
 * compute. The resulting zoom is stored in the context's memory under the frame number, so
 * recorded_zoom and zoom_delta see it only after motion_step and within that same frame.
 */
#include "folium/ui/canvas/wheel.hpp"

#include <cmath>

#include "folium/ui/app/services.hpp"
#include "folium/ui/look/display_prefs.hpp"
#include <tuple>
#include "folium/ui/autoscroll.hpp"

namespace folium_ui::wheel {

namespace {

// motion_step writes and recorded_zoom reads under this one key, so both must keep using it.
constexpr loom_ui::gui::Id kZoomKey = 0x200f'de17'a000'0001ULL;

struct ZoomOfFrame {
  std::uint64_t pass = 0;
  float factor = 1;
  bool set = false;
};

// The modifier bits of the toolkit's input.
Mods from_bits(unsigned bits) {
  using M = loom_ui::gui::Modifier;
  const auto has = [bits](M m) { return (bits & static_cast<unsigned>(m)) != 0; };
  return {has(M::Alt), has(M::Control), has(M::Shift), has(M::Super), has(M::Control)};
}

// Without the shell's hook the frame's wheel arrives summed, in lines, as moves.
std::vector<Event> from_frame(const loom_ui::gui::FrameInput& input) {
  if (input.wheel.x == 0 && input.wheel.y == 0) return {};
  return {WheelEvent{input.wheel, Unit::Lines, Phase::Move, from_bits(input.mods)}};
}

}  // namespace

// Adds up the frame's events in order. The latched modifiers outlive the call, so a gesture begun
// with a modifier held keeps its meaning over later frames, even after the key is let go.
FrameMotion compute(const std::vector<Event>& events, std::optional<Mods>& latched,
                    const Options& options) {
  FrameMotion out;
  Mods current = latched.value_or(Mods{});
  for (const Event& event : events) {
    if (const auto* pinch = std::get_if<PinchEvent>(&event)) {
      out.zoom *= pinch->factor;
      continue;
    }
    const auto& wheel = std::get<WheelEvent>(event);
    switch (wheel.phase) {
      case Phase::End:
      case Phase::Cancel:
        latched.reset();
        current = {};
        // The end of a gesture drops the scroll gathered so far in this frame, but not the pinch
        // zoom; the event's own delta is still added below.
        out.scroll = {};
        break;
      case Phase::Start:
        latched = wheel.mods;
        current = wheel.mods;
        break;
      case Phase::Move:
        if (latched) {
          // Within a gesture modifiers only accumulate: a key pressed midway joins the latched
          // ones, and releasing one takes nothing away.
          latched = *latched | wheel.mods;
          current = *latched;
        } else {
          current = wheel.mods;
        }
        break;
    }
    float scale = 1;
    if (wheel.unit == Unit::Lines) scale = options.line_points;
    if (wheel.unit == Unit::Pages) scale = options.page_points;
    loom_ui::gui::Vec2 d{wheel.delta.x * scale, wheel.delta.y * scale};
    const bool h = current.matches(options.horizontal);
    const bool v = current.matches(options.vertical);
    // With one axis modifier held both deltas go to that axis, so (0, 30) becomes (30, 0) for
    // horizontal. If both match, the delta stays as it is.
    if (h && !v)
      d = {d.x + d.y, 0};
    else if (v && !h)
      d = {0, d.x + d.y};
    if (std::isfinite(d.x) && std::isfinite(d.y)) {
      out.scroll.x += d.x;
      out.scroll.y += d.y;
    }
  }
  // Decided once, by the modifiers in force after the last event: the whole frame's scroll becomes
  // zoom or none of it does. The exponential makes equal steps in and out cancel, as exp(a) *
  // exp(-a) is 1.
  if (current.matches(options.zoom)) {
    out.zoom *= std::exp((out.scroll.x + out.scroll.y) * options.zoom_speed);
    out.scroll = {};
  }
  if (!(std::isfinite(out.zoom) && out.zoom > 0)) out.zoom = 1;
  return out;
}

void raw_input_hook(const Preferences& prefs, State& state, loom_ui::gui::Context& ctx,
                    RawInput& raw) {
  prefs.scroll_speed.set_line_speed(ctx);
  // The toolkit multiplies line deltas by the line speed and zooms with Ctrl+wheel: this
  // keeps one zoom step at 40 points per line whatever the scroll speed.
  const float factor = 40.0f / prefs.scroll_speed.points_per_line();
  // At 80 points per line the factor is 0.5: a delta of 3 lines becomes 1.5, which times 80 gives
  // the same 120 points as 3 lines at 40.
  for (Event& event : raw.events)
    if (auto* wheel = std::get_if<WheelEvent>(&event);
        wheel && wheel->unit == Unit::Lines && wheel->mods.command) {
      wheel->delta.x *= factor;
      wheel->delta.y *= factor;
    }
  for (const Event& event : raw.events)
    if (const auto* pinch = std::get_if<PinchEvent>(&event))
      motion::record_pinch(ctx, pinch->factor);
  // Copied after the rescaling, so motion_step works with the adjusted deltas.
  state.events = raw.events;
  state.hooked = true;
  if (raw.files_hovered || raw.files_dropped) ctx.request_repaint();
}

void hook_shell_input(const Preferences& prefs, State& state, loom_ui::gui::Context& ctx,
                      std::vector<loom_ui::gui::InputEvent>& wheel_events, bool files_dropped) {
  // GLFW gives plain line offsets: no phases, units or pinches to pass on.
  RawInput raw;
  raw.files_dropped = files_dropped;
  raw.events.reserve(wheel_events.size());
  for (const auto& e : wheel_events)
    raw.events.push_back(WheelEvent{e.wheel, Unit::Lines, Phase::Move, from_bits(e.mods)});
  raw_input_hook(prefs, state, ctx, raw);
  // raw.events holds one wheel event per input event in the same order, and the hook only changes
  // deltas, so the index matches and std::get cannot throw.
  for (std::size_t i = 0; i < wheel_events.size(); ++i)
    wheel_events[i].wheel = std::get<WheelEvent>(raw.events[i]).delta;
}

void motion_step(const Preferences& prefs, motion::Motion& motion_state, State& state,
                 loom_ui::gui::Context& ctx) {
  motion_state.frame(ctx, prefs.animation_effects, ctx.time());
  const bool animate = prefs.animation_effects == motion::AnimationEffects::On ? true
                       : prefs.animation_effects == motion::AnimationEffects::Off
                           ? false
                           : !motion_state.os_reduced;
  std::vector<Event> events =
      state.hooked ? std::move(state.events) : from_frame(ctx.frame_input());
  // A moved-from vector has no specified content, hence the explicit clear. Resetting hooked lets
  // the next frame fall back to its summed wheel if no hook runs before it.
  state.events.clear();
  state.hooked = false;
  // No zoom is recorded on this path, so recorded_zoom gives nullopt and zoom_delta gives 1. The
  // latch is dropped so that old modifiers do not return once animation is turned off.
  if (animate) {
    state.latched.reset();
    return;
  }
  Options options;
  options.line_points = ctx.current_style().wheel_line_points;
  options.page_points = ctx.content_rect().height();
  const FrameMotion m = compute(events, state.latched, options);
  ctx.set_wheel_points(m.scroll);
  ctx.memory<ZoomOfFrame>(kZoomKey) = {ctx.frame_number(), m.zoom, true};
}

float zoom_delta(loom_ui::gui::Context& ctx) { return recorded_zoom(ctx).value_or(1.0f); }

std::optional<float> recorded_zoom(loom_ui::gui::Context& ctx) {
  const ZoomOfFrame& z = ctx.memory<ZoomOfFrame>(kZoomKey);
  // The stored value is never erased; a frame number other than the current one marks it as stale.
  if (!z.set || z.pass != ctx.frame_number()) return std::nullopt;
  return z.factor;
}

}  // namespace folium_ui::wheel
