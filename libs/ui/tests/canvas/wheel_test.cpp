// Wheel input with the speed and animation settings: the hook's zoom-step scaling, the
// unsmoothed frame scroll, latched gesture modifiers and the frame's zoom factor.

#include <gtest/gtest.h>

#include <cmath>

#include "folium/ui/app.hpp"
#include "folium/ui/canvas/wheel.hpp"
#include "loom/ui/gui/harness.hpp"
#include "folium/ui/canvas/document_area.hpp"

namespace folium_ui {
namespace {

using namespace wheel;

constexpr Mods kNone{};
// Mods is filled by position, so reordering its fields would silently change which modifiers these
// constants set. kCtrl sets two flags, the second and the last.
constexpr Mods kShift{false, false, true, false, false};
constexpr Mods kCtrl{false, true, false, false, true};

// x comes last because nearly all cases here scroll vertically; the default phase, Move, neither
// opens nor ends a gesture.
Event line(float y, Phase phase = Phase::Move, Mods mods = kNone, float x = 0) {
  return WheelEvent{{x, y}, Unit::Lines, phase, mods};
}

TEST(Wheel, ComputeTable) {
  struct Row {
    const char* what;
    std::vector<Event> events;
    loom_ui::gui::Vec2 scroll;
    float zoom;
  };
  // Two Ctrl lines at the default 100 points each, over a divisor of 200 in the exponent: exp(1),
  // about 2.718. compute is called directly here, so the hook's reduction of a zoom line to 40
  // points does not apply.
  const float e = static_cast<float>(std::exp(2 * 100.0 / 200.0));
  // With default options a line is 100 points and a page 600, hence 5 + 600 = 605. Pinch factors
  // multiply within one batch (1.5 × 2 = 3), and 1 is the neutral zoom. The End row loses the 300
  // points that came before it and keeps the 100 after it.
  const Row rows[] = {
      {"a line is the line speed", {line(1)}, {0, 100}, 1},
      {"points and pages",
       {WheelEvent{{0, 5}, Unit::Points}, WheelEvent{{0, 1}, Unit::Pages}},
       {0, 605},
       1},
      {"shift scrolls sideways", {line(2, Phase::Move, kShift)}, {200, 0}, 1},
      {"an end drops the earlier scroll", {line(3), line(0, Phase::End), line(1)}, {0, 100}, 1},
      {"ctrl zooms and does not scroll",
       {line(1, Phase::Move, kCtrl), line(1, Phase::Move, kCtrl)},
       {0, 0},
       e},
      {"pinch", {wheel::PinchEvent{1.5f}, wheel::PinchEvent{2}}, {0, 0}, 3},
      {"a bad pinch gives 1", {wheel::PinchEvent{-1}}, {0, 0}, 1},
      {"non-finite deltas are skipped", {line(NAN), line(1)}, {0, 100}, 1},
  };
  wheel::Options options;
  for (const Row& row : rows) {
    // Fresh for each row: compute carries the latch between calls through this argument, so a
    // shared one could let one row's modifiers steer the next.
    std::optional<Mods> latched;
    const auto m = wheel::compute(row.events, latched, options);
    EXPECT_FLOAT_EQ(m.scroll.x, row.scroll.x) << row.what;
    EXPECT_FLOAT_EQ(m.scroll.y, row.scroll.y) << row.what;
    EXPECT_NEAR(m.zoom, row.zoom, 1e-4) << row.what;
  }
}

TEST(Wheel, ShiftStaysLatchedToTheGestureEnd) {
  wheel::Options options;
  std::optional<Mods> latched;
  // The Start event stores its modifiers in latched, which the following calls reuse in place of
  // the events' own.
  auto m = wheel::compute({line(1, Phase::Start, kShift)}, latched, options);
  EXPECT_FLOAT_EQ(m.scroll.x, 100);
  // Later frames: Shift released, still sideways until the end.
  m = wheel::compute({line(1)}, latched, options);
  EXPECT_FLOAT_EQ(m.scroll.x, 100);
  EXPECT_FLOAT_EQ(m.scroll.y, 0);
  // Events are taken in order: the End clears the latch first, so the line after it in the same
  // batch already scrolls vertically.
  m = wheel::compute({line(0, Phase::End), line(1)}, latched, options);
  EXPECT_FALSE(latched);
  EXPECT_FLOAT_EQ(m.scroll.y, 100);
}

// Runs the app's wheel path on a headless harness. Each call to frame moves the clock on by 0.1 s,
// so tests can count frames as time.
struct Rig {
  loom_ui::gui::Harness h;
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  double now = 1;
  // One frame: the hook with `events`, then the speed and motion steps.
  wheel::FrameMotion frame(std::vector<Event> events) {
    wheel::RawInput raw{std::move(events)};
    wheel::FrameMotion out;
    // The hook has to run before the frame opens, because motion_step works inside the frame on
    // the wheel state the hook was given.
    wheel::raw_input_hook(app->prefs, document_area_of(*app).wheel(), h.ctx(), raw);
    h.frame(now += 0.1, [&](loom_ui::gui::Ui&) {
      app->prefs.scroll_speed.set_line_speed(h.ctx());
      wheel::motion_step(app->prefs, document_area_of(*app).motion(), document_area_of(*app).wheel(), h.ctx());
      // Read after motion_step and still inside the frame, so both values include what that step
      // did to this frame's input.
      out.scroll = h.ctx().wheel_points();
      out.zoom = wheel::zoom_delta(h.ctx());
    });
    return out;
  }
};

TEST(Wheel, FastSpeedZoomsLikeNormal) {
  std::vector<float> zooms;
  for (auto speed : {scroll_speed::ScrollSpeed::Normal, scroll_speed::ScrollSpeed::Fast,
                     scroll_speed::ScrollSpeed::Slow}) {
    // A new rig for each speed keeps latch and motion state from carrying over. The results are
    // indexed in loop order: Normal, Fast, Slow.
    Rig rig;
    rig.app->prefs.animation_effects = motion::AnimationEffects::Off;
    rig.app->prefs.scroll_speed = speed;
    zooms.push_back(rig.frame({line(1, Phase::Move, kCtrl)}).zoom);
  }
  EXPECT_NEAR(zooms[0], std::exp(40.0 / 200.0), 1e-5);
  EXPECT_NEAR(zooms[1], zooms[0], 1e-5);
  EXPECT_NEAR(zooms[2], zooms[0], 1e-5);
}

TEST(Wheel, TheShellsEventsPassTheHookBeforeTheToolkitReadsThem) {
  using loom_ui::gui::InputEvent;
  const unsigned ctrl = static_cast<unsigned>(loom_ui::gui::Modifier::Control);
  for (auto [speed, points] : {std::pair{scroll_speed::ScrollSpeed::Normal, 100.0f},
                               std::pair{scroll_speed::ScrollSpeed::Fast, 200.0f}}) {
    Rig rig;
    rig.app->prefs.animation_effects = motion::AnimationEffects::Off;
    rig.app->prefs.scroll_speed = speed;
    std::vector<InputEvent> events{
        {.kind = InputEvent::Kind::Wheel, .wheel = {0, 1}, .mods = ctrl}};
    // Rewrites the events in place: one line becomes 0.4 at Normal (40 / 100) and 0.2 at Fast (40
    // / 200).
    wheel::hook_shell_input(rig.app->prefs, document_area_of(*rig.app).wheel(), rig.h.ctx(), events, false);
    // A zoom line is 40 points at any speed: the toolkit multiplies by the line speed.
    EXPECT_FLOAT_EQ(events[0].wheel.y, 40.0f / points);
    EXPECT_TRUE(document_area_of(*rig.app).wheel().hooked);
    // Pushed only after the hook, so the toolkit receives the scaled values.
    for (const auto& e : events) rig.h.ctx().input().push(e);
    float zoom = 0, toolkit_lines = 0;
    rig.h.frame(2, [&](loom_ui::gui::Ui&) {
      // Taken before motion_step runs, to show what the toolkit itself received.
      toolkit_lines = rig.h.ctx().frame_input().wheel.y;
      wheel::motion_step(rig.app->prefs, document_area_of(*rig.app).motion(), document_area_of(*rig.app).wheel(), rig.h.ctx());
      zoom = wheel::zoom_delta(rig.h.ctx());
    });
    EXPECT_FLOAT_EQ(toolkit_lines, 40.0f / points);
    EXPECT_NEAR(zoom, std::exp(40.0 / 200.0), 1e-5);
  }
  // Plain lines are left alone.
  Rig rig;
  rig.app->prefs.scroll_speed = scroll_speed::ScrollSpeed::Fast;
  std::vector<InputEvent> plain{{.kind = InputEvent::Kind::Wheel, .wheel = {0, 3}}};
  // Without a zoom modifier the count stays at 3 even at Fast; the line speed is applied later, by
  // the toolkit.
  wheel::hook_shell_input(rig.app->prefs, document_area_of(*rig.app).wheel(), rig.h.ctx(), plain, true);
  EXPECT_FLOAT_EQ(plain[0].wheel.y, 3);
}

TEST(Wheel, ReducedMotionScrollsALineInOneFrame) {
  Rig rig;
  bool reduced = true;
  // Captures reduced by reference, so the assignment further down changes the answer without
  // installing a new source. The animation preference keeps its default here, which leaves the
  // decision to this source.
  document_area_of(*rig.app).motion().source = [&]() -> std::optional<bool> { return reduced; };
  rig.app->prefs.scroll_speed = scroll_speed::ScrollSpeed::Fast;
  const auto m = rig.frame({line(1)});
  EXPECT_FLOAT_EQ(m.scroll.y, 200);
  EXPECT_FLOAT_EQ(m.zoom, 1);
  EXPECT_EQ(rig.h.ctx().current_style().animation_time, 0);
  // The system's answer changes: within about 2 s of frames the smoothing is back.
  reduced = false;
  // 25 frames of 0.1 s make 2.5 s, enough to pass the roughly 2 s delay.
  for (int i = 0; i < 25; ++i) rig.frame({});
  EXPECT_GT(rig.h.ctx().current_style().animation_time, 0);
}

TEST(Wheel, AnimationsOnLeaveTheToolkitsScrollAndDropTheLatch) {
  Rig rig;
  rig.app->prefs.animation_effects = motion::AnimationEffects::Off;
  rig.frame({line(1, Phase::Start, kShift)});
  EXPECT_TRUE(document_area_of(*rig.app).wheel().latched);
  rig.app->prefs.animation_effects = motion::AnimationEffects::On;
  // A plain Move would not release the latch by itself, and no End is sent, so the change of
  // setting must be what clears it. A latch left behind would keep a released Shift in force.
  rig.frame({line(1)});
  EXPECT_FALSE(document_area_of(*rig.app).wheel().latched);
}

}  // namespace
}  // namespace folium_ui
