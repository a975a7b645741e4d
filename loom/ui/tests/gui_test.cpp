#include <condition_variable>
#include <mutex>
#include <atomic>
#include <gtest/gtest.h>

#include <imgui.h>

#include <cmath>
#include <optional>
#include <thread>

#include "loom/ui/gui/fonts.hpp"
#include "loom/ui/gui/harness.hpp"

namespace loom_ui::gui {
namespace {

constexpr Rect kOk{100, 100, 200, 140};
constexpr Rect kCancel{220, 100, 320, 140};

struct Clicks {
  int ok = 0;
  int cancel = 0;
};

auto dialog(Clicks& clicks) {
  return [&clicks](Ui& ui) {
    if (ui.button("ok", kOk, "OK").clicked) ++clicks.ok;
    if (ui.button("cancel", kCancel, "Cancel").clicked) ++clicks.cancel;
  };
}

TEST(Registry, ButtonIsFoundByRoleAndLabelAndAQueuedClickActsNextFrameLikeTheMouse) {
  Harness h;
  Clicks clicks;
  h.frame(0.0, dialog(clicks));
  auto ok = h.ctx().registry().find(Role::Button, "OK");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->bounds, kOk);
  EXPECT_EQ(ok->parent, kBaseLayer);
  EXPECT_TRUE(ok->flags.focusable);
  EXPECT_FALSE(h.ctx().registry().find(Role::Tab, "OK"));

  h.ctx().registry().queue({ok->id, ActionKind::Click});
  EXPECT_TRUE(h.ctx().needs_frame(0.1));
  h.frame(0.1, dialog(clicks));
  EXPECT_EQ(clicks.ok, 1);
  EXPECT_EQ(clicks.cancel, 0);
  ASSERT_EQ(h.ctx().registry().last_events().size(), 1u);
  EXPECT_EQ(h.ctx().registry().last_events()[0].kind, EventKind::Clicked);
  EXPECT_EQ(h.ctx().registry().last_events()[0].id, ok->id);

  // The same through the pointer, and the id is stable across frames.
  h.click({150, 120});
  for (int i = 0; i < 3; ++i) h.frame_if_needed(0.2 + i * 0.01, dialog(clicks));
  EXPECT_EQ(clicks.ok, 2);
  EXPECT_EQ(h.ctx().registry().find(Role::Button, "OK")->id, ok->id);
}

TEST(Input, AQuickClickBetweenTwoFramesIsNotLost) {
  Harness h;
  Clicks clicks;
  h.frame(0.0, dialog(clicks));
  // Press and release, then a move elsewhere, all before the next frame.
  h.click({250, 120});
  h.move({10, 10});
  int drawn = 0;
  for (int i = 1; i < 6; ++i) drawn += h.frame_if_needed(i * 0.016, dialog(clicks));
  EXPECT_EQ(clicks.cancel, 1);
  EXPECT_EQ(clicks.ok, 0);
  EXPECT_GE(drawn, 2);
}

TEST(Input, PressOnOneWidgetAndReleaseOnAnotherClicksNeither) {
  Harness h;
  Clicks clicks;
  h.frame(0.0, dialog(clicks));
  h.move({150, 120});
  h.press();
  h.frame(0.1, dialog(clicks));
  h.move({250, 120});
  h.frame(0.2, dialog(clicks));
  h.release();
  h.frame(0.3, dialog(clicks));
  EXPECT_EQ(clicks.ok + clicks.cancel, 0);
}

TEST(Keys, AConsumedKeyIsUnseenByTheNextWidgetAndCountsConsumeAll) {
  Harness h;
  h.frame(0.0, nullptr);
  h.key(gui::Key::Delete);
  h.key(gui::Key::Down);
  h.key(gui::Key::Down);
  h.key(gui::Key::Down, static_cast<unsigned>(Modifier::Shift));
  bool first = false, second = false;
  int downs = -1, downs_again = -1;
  h.frame(0.1, [&](Ui& ui) {
    first = ui.ctx().consume_key(gui::Key::Delete);
    second = ui.ctx().consume_key(gui::Key::Delete);
    downs = ui.ctx().count_and_consume(gui::Key::Down);
    downs_again = ui.ctx().count_and_consume(gui::Key::Down);
  });
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  EXPECT_EQ(downs, 2);  // the shifted press is another shortcut
  EXPECT_EQ(downs_again, 0);
}

TEST(Keys, EnterAndSpacePressAFocusedButtonButStayWithAFocusedTextField) {
  Harness h;
  bool clicked = false, field_clicked = false, enter_left = false;
  Id button = 0, field = 0;
  const auto draw = [&](Ui& ui) {
    const Response b = ui.button("ok", kOk, "OK");
    const Response f = ui.interact("name", kCancel, Role::TextField, "Name");
    button = b.id, field = f.id;
    clicked = clicked || b.clicked;
    field_clicked = field_clicked || f.clicked;
    // The screen reads Enter after drawing its field, to submit what was typed.
    enter_left = ui.ctx().consume_key(gui::Key::Enter) || enter_left;
  };
  h.frame(0.0, draw);
  h.ctx().request_focus(button);
  h.frame(0.1, draw);
  h.key(gui::Key::Space);
  h.frame(0.2, draw);
  EXPECT_TRUE(clicked);
  h.ctx().request_focus(field);
  h.frame(0.3, draw);
  h.key(gui::Key::Enter);
  h.frame(0.4, draw);
  EXPECT_FALSE(field_clicked);
  EXPECT_TRUE(enter_left);
}

TEST(Plugins, InputReachesThePassAndTheOutputCarriesTheTreeWhenAsked) {
  struct Recorder final : Plugin {
    std::string_view debug_name() const override { return "recorder"; }
    void input_hook(Context& ctx, InputQueue& input) override {
      input.push({.kind = InputEvent::Kind::MouseMove, .pos = {150, 120}});
      if (target != 0) ctx.registry().queue(Action{target, ActionKind::Click, {}});
    }
    void output_hook(Context&, const PassOutput& output) override {
      ++passes;
      trees.push_back(output.widgets != nullptr ? output.widgets->size() : SIZE_MAX);
    }
    Id target = 0;
    int passes = 0;
    std::vector<std::size_t> trees;
  };
  Harness h;
  auto recorder = std::make_shared<Recorder>();
  EXPECT_TRUE(h.ctx().add_plugin(recorder));
  EXPECT_FALSE(h.ctx().add_plugin(std::make_shared<Recorder>()));  // replaced by name
  EXPECT_FALSE(h.ctx().add_plugin(recorder));                       // the first one again
  Clicks clicks;
  h.frame(0.0, dialog(clicks));
  EXPECT_EQ(h.ctx().mouse(), (Vec2{150, 120}));
  recorder->target = h.ctx().registry().find(Role::Button, "OK")->id;
  h.ctx().set_accessibility(true);
  h.frame(0.1, dialog(clicks));
  // The queued click reached this very pass.
  EXPECT_EQ(clicks.ok, 1);
  EXPECT_EQ(recorder->passes, 2);
  EXPECT_EQ(recorder->trees, (std::vector<std::size_t>{SIZE_MAX, 2}));
}

TEST(Keys, ModifiersStayHeldUntilLetGoAndNotLonger) {
  Harness h;
  h.frame(0.0, nullptr);
  const unsigned shift = static_cast<unsigned>(Modifier::Shift);
  struct Seen {
    bool shift, ctrl;
  };
  auto seen = [&](double t) {
    Seen s{};
    h.frame(t, [&](Ui&) { s = {ImGui::GetIO().KeyShift, ImGui::GetIO().KeyCtrl}; });
    return s;
  };
  h.key(gui::Key::Tab, shift);
  EXPECT_TRUE(seen(0.1).shift);
  EXPECT_TRUE(seen(0.2).shift);  // still held, no new event
  h.ctx().input().push({.kind = InputEvent::Kind::Modifiers, .mods = 0});
  EXPECT_FALSE(seen(0.3).shift);  // let go after Shift+Tab: the next click is not shifted
  EXPECT_FALSE(seen(0.4).shift);
  // A button press carries the modifiers held with it.
  h.ctx().input().push({.kind = InputEvent::Kind::MouseButton,
                        .button = 0,
                        .down = true,
                        .mods = static_cast<unsigned>(Modifier::Control)});
  Seen pressed = seen(0.5);
  EXPECT_TRUE(pressed.ctrl);
  EXPECT_FALSE(pressed.shift);
}

TEST(Focus, TabMovesAlongTheDrawingOrderAndTheArrowLockKeepsArrowsWithTheWidget) {
  Harness h;
  Clicks clicks;
  h.frame(0.0, dialog(clicks));
  Id ok = h.ctx().registry().find(Role::Button, "OK")->id;
  Id cancel = h.ctx().registry().find(Role::Button, "Cancel")->id;
  h.key(gui::Key::Tab);
  h.frame(0.1, dialog(clicks));
  bool gained = false;
  h.frame(0.2, [&](Ui& ui) {
    gained = ui.button("ok", kOk, "OK").gained_focus;
    ui.button("cancel", kCancel, "Cancel");
  });
  EXPECT_EQ(h.ctx().focused(), ok);
  EXPECT_TRUE(gained);
  h.key(gui::Key::Right);
  h.frame(0.3, dialog(clicks));
  h.frame(0.4, dialog(clicks));
  EXPECT_EQ(h.ctx().focused(), cancel);

  // Locked: the arrow stays with the focused widget, which sees it.
  h.ctx().lock_arrow_keys(cancel);
  h.key(gui::Key::Left);
  bool seen = false;
  h.frame(0.5, [&](Ui& ui) {
    dialog(clicks)(ui);
    seen = ui.ctx().key_pending(gui::Key::Left);
  });
  h.frame(0.6, dialog(clicks));
  EXPECT_TRUE(seen);
  EXPECT_EQ(h.ctx().focused(), cancel);

  // Enter presses the focused button.
  h.key(gui::Key::Enter);
  h.frame(0.7, dialog(clicks));
  EXPECT_EQ(clicks.cancel, 1);
}

// A click gives the keyboard to a text field only: after a click on a button, the
// arrows, Space and Enter stay with the screen instead of a focus ring nobody sees.
TEST(Focus, AClickFocusesOnlyTextFieldsAndAnyOtherClickTakesTheFocusAway) {
  Harness h;
  int clicks = 0;
  Id button = 0, field = 0;
  bool space_left = false;
  const auto draw = [&](Ui& ui) {
    const Response b = ui.button("ok", kOk, "OK");
    const Response f = ui.interact("name", kCancel, Role::TextField, "Name");
    button = b.id, field = f.id;
    clicks += b.clicked;
    space_left = space_left || ui.ctx().key_pending(gui::Key::Space);
  };
  h.frame(0.0, draw);
  const Vec2 on_button{(kOk.x0 + kOk.x1) / 2, (kOk.y0 + kOk.y1) / 2};
  const Vec2 on_field{(kCancel.x0 + kCancel.x1) / 2, (kCancel.y0 + kCancel.y1) / 2};
  h.click(on_field);
  h.frame(0.1, draw);
  h.frame(0.2, draw);
  EXPECT_EQ(h.ctx().focused(), field);
  h.click(on_button);
  h.frame(0.3, draw);
  h.frame(0.4, draw);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(h.ctx().focused());
  // Space after the click is not a second click, and Down walks no ring.
  space_left = false;
  h.key(gui::Key::Space);
  h.key(gui::Key::Down);
  h.frame(0.5, draw);
  h.frame(0.6, draw);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(space_left);
  EXPECT_FALSE(h.ctx().focused());
  // Tab still reaches the button from the keyboard.
  h.key(gui::Key::Tab);
  h.frame(0.7, draw);
  h.frame(0.8, draw);
  EXPECT_EQ(h.ctx().focused(), button);
}

TEST(Repaint, TheEarliestRequestWinsAndAnIdleWindowDrawsNoFrame) {
  Harness h;
  EXPECT_TRUE(h.frame_if_needed(0.0, nullptr));  // the first frame
  EXPECT_FALSE(h.frame_if_needed(0.5, nullptr));
  EXPECT_FALSE(h.frame_if_needed(5.0, nullptr));
  h.frame(10.0, [](Ui& ui) {
    ui.ctx().request_repaint_after(2.0);
    ui.ctx().request_repaint_after(0.5);
    ui.ctx().request_repaint_after(1.0);
  });
  EXPECT_DOUBLE_EQ(h.ctx().repaint_deadline(), 10.5);
  EXPECT_FALSE(h.frame_if_needed(10.4, nullptr));
  EXPECT_TRUE(h.frame_if_needed(10.5, nullptr));
  EXPECT_FALSE(h.frame_if_needed(11.5, nullptr));
  EXPECT_EQ(h.frames(), 3);
}

// What a click or a key changes late in a frame is drawn by one more frame, which no
// later event would otherwise ask for; a pointer that only moves asks for none.
TEST(Repaint, AFrameThatTookAClickOrAKeyIsFollowedByOneMore) {
  Harness h;
  h.frame(0.0, nullptr);
  bool shown = false;
  const auto draw = [&](bool& opened) {
    return [&](Ui& ui) {
      if (opened) shown = true;
      // The state changes after what it decides was drawn.
      if (ui.ctx().consume_key(gui::Key::Enter) || !ui.ctx().frame_input().button_changes.empty())
        opened = true;
    };
  };
  for (const bool by_key : {true, false}) {
    bool opened = false;
    shown = false;
    if (by_key) {
      h.key(gui::Key::Enter);
    } else {
      h.move({5, 5});
      h.press();
    }
    const double t = by_key ? 1.0 : 2.0;
    EXPECT_TRUE(h.frame_if_needed(t, draw(opened)));
    EXPECT_TRUE(opened);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(h.frame_if_needed(t + 0.1, draw(opened))) << by_key;
    EXPECT_TRUE(shown);
    if (!by_key) {
      h.release();
      h.frame_if_needed(t + 0.2, nullptr);
    }
    h.frame_if_needed(t + 0.3, nullptr);
    EXPECT_FALSE(h.frame_if_needed(t + 0.4, nullptr)) << by_key;
  }
  h.move({50, 50});
  EXPECT_TRUE(h.frame_if_needed(3.0, nullptr));
  EXPECT_FALSE(h.frame_if_needed(3.1, nullptr));
}

TEST(Repaint, ARequestFromAnotherThreadWakesTheLoop) {
  Harness h;
  h.frame(0.0, nullptr);
  int woken = 0;
  h.ctx().set_waker([&] { ++woken; });
  h.ctx().request_repaint();
  EXPECT_EQ(woken, 1);
  EXPECT_TRUE(h.ctx().needs_frame(0.0));
}

TEST(Drag, StartMoveStopAndStopFromOutside) {
  Harness h;
  Rect handle{0, 0, 50, 50};
  Response last;
  auto draw = [&](Ui& ui) {
    last = ui.interact("handle", handle, Role::Splitter, "Resize", {.drag = true});
  };
  h.frame(0.0, draw);
  h.move({10, 10});
  h.press();
  h.frame(0.1, draw);
  h.move({20, 14});
  h.frame(0.2, draw);
  EXPECT_TRUE(last.drag_started);
  EXPECT_TRUE(last.dragged);
  ASSERT_TRUE(h.ctx().drag());
  EXPECT_EQ(h.ctx().drag()->origin, (Vec2{10, 10}));
  h.move({25, 14});
  h.frame(0.3, draw);
  EXPECT_EQ(last.drag_delta, (Vec2{5, 0}));
  h.release();
  h.frame(0.4, draw);
  EXPECT_TRUE(last.drag_stopped);
  EXPECT_FALSE(last.clicked);
  EXPECT_FALSE(h.ctx().drag());

  h.press();
  h.frame(0.5, draw);
  h.move({40, 40});
  h.frame(0.6, draw);
  ASSERT_TRUE(h.ctx().drag());
  h.ctx().stop_drag();
  EXPECT_FALSE(h.ctx().drag());
}

TEST(Drag, AWholePathThatArrivesBetweenTwoFramesIsStillADrag) {
  Harness h;
  Rect area{0, 0, 400, 400};
  Response last;
  bool started = false, stopped = false, clicked = false;
  auto draw = [&](Ui& ui) {
    last = ui.interact("page", area, Role::Group, "Page", {.drag = true});
    started = started || last.drag_started;
    stopped = stopped || last.drag_stopped;
    clicked = clicked || last.clicked;
  };
  h.frame(0.0, draw);
  h.move({10, 10});
  h.press();
  for (float x = 20; x <= 200; x += 20) h.move({x, 50});
  h.release();
  for (int i = 1; i <= 4; ++i) h.frame(0.1 * i, draw);
  EXPECT_TRUE(started);
  EXPECT_TRUE(stopped);
  EXPECT_FALSE(clicked);
  // A click where the pointer already is stays a click over two frames.
  started = stopped = clicked = false;
  h.press();
  h.release();
  h.frame(0.5, draw);
  h.frame(0.6, draw);
  EXPECT_TRUE(clicked);
  EXPECT_FALSE(started);
}

TEST(Clicks, DoubleAndSecondary) {
  Harness h;
  Response last;
  int doubles = 0, secondaries = 0;
  auto draw = [&](Ui& ui) {
    last = ui.interact("x", kOk, Role::Button, "X");
    doubles += last.double_clicked;
    secondaries += last.secondary_clicked;
  };
  h.frame(0.0, draw);
  h.click({150, 120});
  h.click({150, 120});
  h.click({150, 120}, 1);
  double t = 0.01;
  while (h.frame_if_needed(t, draw)) t += 0.01;
  EXPECT_EQ(doubles, 1);
  EXPECT_EQ(secondaries, 1);
}

TEST(Layers, AnUpperLayerTakesThePointerAndRaisingReordersThem) {
  Harness h;
  Clicks clicks;
  int popup = 0;
  auto draw = [&](Ui& ui) {
    dialog(clicks)(ui);
    Ui top = ui.ctx().layer_ui("popup", {90, 90, 210, 150});
    if (top.interact("cover", top.rect(), Role::Group, "").clicked) ++popup;
  };
  h.frame(0.0, draw);
  h.click({150, 120});
  for (int i = 1; i < 4; ++i) h.frame_if_needed(i * 0.1, draw);
  EXPECT_EQ(clicks.ok, 0);
  EXPECT_EQ(popup, 1);
  Id a = h.ctx().layer_order().back();
  h.frame(1.0, [&](Ui& ui) {
    ui.ctx().layer_ui("other", {0, 0, 1, 1});
    ui.ctx().raise_layer(a);
  });
  h.frame(1.1, nullptr);
  EXPECT_EQ(h.ctx().layer_order().back(), a);
  EXPECT_EQ(h.ctx().layer_order().front(), kBaseLayer);
}

TEST(Memory, IsTypedPerId) {
  Harness h;
  h.ctx().memory<int>(7) = 3;
  h.ctx().memory<std::string>(7) = "seven";
  EXPECT_EQ(h.ctx().memory<int>(7), 3);
  EXPECT_EQ(h.ctx().memory<std::string>(7), "seven");
  EXPECT_EQ(h.ctx().memory<int>(8), 0);
  h.ctx().forget<int>(7);
  EXPECT_EQ(h.ctx().memory<int>(7), 0);
  EXPECT_EQ(h.ctx().memory<std::string>(7), "seven");
}

TEST(Animation, EasesOverTheStyleTimeAndJumpsWhenItIsZero) {
  Harness h;
  UiStyle s = h.ctx().style(Theme::Light);
  s.animation_time = 1.0f;
  h.ctx().set_style(Theme::Light, s);
  float v = -1;
  h.frame(0.0, [&](Ui& ui) { v = ui.ctx().animate_bool(5, false); });
  EXPECT_EQ(v, 0.0f);
  h.frame(0.5, [&](Ui& ui) { v = ui.ctx().animate_bool(5, true); });
  EXPECT_EQ(v, 0.0f);  // the target changes now; time runs from here
  h.frame(1.0, [&](Ui& ui) { v = ui.ctx().animate_bool(5, true); });
  EXPECT_NEAR(v, 0.75f, 1e-4);  // half the time, quadratic ease-out
  EXPECT_LT(h.ctx().repaint_deadline(), 1e9);
  s.animation_time = 0;
  h.ctx().set_style(Theme::Light, s);
  h.frame(1.1, [&](Ui& ui) { v = ui.ctx().animate_bool(5, false); });
  EXPECT_EQ(v, 0.0f);
}

TEST(Textures, DecodeOnFirstUseAndFreeAfterAFrameThatDidNotAsk) {
  Harness h;
  int decoded = 0;
  h.ctx().textures().add_decoder(
      "mem:", [&](const std::string&, int w, int hh) -> std::optional<Image> {
        ++decoded;
        return Image{w, hh, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * hh * 4, 255)};
      });
  h.ctx().textures().add_decoder(
      "mem:bad", [](const std::string&, int, int) { return std::optional<Image>(); });
  std::optional<void*> a, b, bad, none;
  auto draw = [&](Ui&) {
    a = h.ctx().textures().get("mem:a", 4, 4);
    b = h.ctx().textures().get("mem:a", 4, 4);
    bad = h.ctx().textures().get("mem:bad", 4, 4);
    none = h.ctx().textures().get("file:x", 4, 4);
  };
  h.frame(0.0, draw);
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b);
  EXPECT_FALSE(bad);
  EXPECT_FALSE(none);
  h.frame(0.1, draw);
  EXPECT_EQ(decoded, 1);
  EXPECT_EQ(h.backend().uploaded, 1);
  h.frame(0.2, nullptr);
  EXPECT_EQ(h.backend().freed, 1);
  EXPECT_EQ(h.ctx().textures().size(), 0u);
}

TEST(Colors, PremultipliedBecomeStraight) {
  struct Row {
    Color in;
    std::uint32_t out;
  };
  const Row rows[] = {
      {{0, 0, 0, 0}, 0},
      {{8, 8, 8, 255}, 0xff080808u},
      {{90, 45, 0, 180}, (180u << 24) | (0u << 16) | (64u << 8) | 128u},
      {{200, 0, 0, 100}, (100u << 24) | 255u},  // impossible input is clamped
  };
  for (const auto& r : rows) EXPECT_EQ(to_straight(r.in), r.out);
}

TEST(Ui, ChildrenClipAndDisabledWidgetsIgnoreActions) {
  Harness h;
  int clicked = 0;
  auto draw = [&](Ui& ui) {
    Ui panel = ui.child("panel", {0, 0, 150, 150});
    panel.set_enabled(false);
    if (panel.button("ok", kOk, "OK").clicked) ++clicked;
  };
  h.frame(0.0, draw);
  auto ok = h.ctx().registry().find(Role::Button, "OK");
  ASSERT_TRUE(ok);
  EXPECT_TRUE(ok->flags.disabled);
  EXPECT_FALSE(ok->flags.focusable);
  EXPECT_NE(ok->parent, kBaseLayer);
  h.ctx().registry().queue({ok->id, ActionKind::Click});
  h.frame(0.1, draw);
  EXPECT_EQ(clicked, 0);
}

TEST(Registry, QueuedValueActionsReachTheWidgetNextFrameAndUnknownIdsAreDropped) {
  Harness h;
  int value = 5;
  auto draw = [&](Ui& ui) {
    Response r =
        ui.interact("zoom", {0, 0, 100, 20}, Role::Slider, "Zoom", {}, {}, std::to_string(value));
    if (r.value_set) value = std::stoi(*r.value_set);
    value += r.steps;
  };
  h.frame(0.0, draw);
  auto slider = h.ctx().registry().find(Role::Slider, "Zoom");
  ASSERT_TRUE(slider);
  EXPECT_EQ(slider->value, "5");
  h.ctx().registry().queue({slider->id, ActionKind::SetValue, "40"});
  h.ctx().registry().queue({slider->id, ActionKind::Increment});
  h.ctx().registry().queue({slider->id, ActionKind::Increment});
  h.ctx().registry().queue({slider->id, ActionKind::Decrement});
  h.ctx().registry().queue({12345, ActionKind::Click});
  EXPECT_EQ(value, 5);  // nothing happens before the next frame
  h.frame(0.1, draw);
  EXPECT_EQ(value, 41);
  h.frame(0.2, draw);
  EXPECT_EQ(h.ctx().registry().find(Role::Slider, "Zoom")->value, "41");
  EXPECT_FALSE(h.ctx().registry().has_queued());  // the unknown id's action went with its frame
  ASSERT_EQ(h.ctx().registry().last_events().size(), 0u);
}

TEST(Focus, AQueuedFocusMovesTheFocusAndReportsItGained) {
  Harness h;
  auto draw = [&](Ui& ui) {
    ui.button("a", {0, 0, 10, 10}, "A");
    ui.button("b", {20, 0, 30, 10}, "B");
  };
  h.frame(0.0, draw);
  Id b = h.ctx().registry().find(Role::Button, "B")->id;
  h.ctx().registry().queue({b, ActionKind::Focus});
  h.frame(0.1, draw);
  h.frame(0.2, draw);
  EXPECT_EQ(h.ctx().focused(), b);
  bool found = false;
  for (const auto& e : h.ctx().registry().last_events())
    found |= e.kind == EventKind::FocusGained && e.id == b;
  EXPECT_TRUE(found);
}

}  // namespace
// Dear ImGui's own scrolled windows follow the style's wheel line distance too, not
// 1.86's fixed multiple of the font size, vertically and horizontally.
TEST(Wheel, DearImGuiWindowsScrollTheStyleLineDistance) {
  struct Row {
    float line_points;
    Vec2 lines;  // as GLFW reports: negative y scrolls down, negative x to the right
    Vec2 scroll;
  };
  const Row rows[] = {
      {100, {0, -1}, {0, 100}},
      {50, {0, -2}, {0, 100}},
      {200, {0, -1}, {0, 200}},
      {100, {-1, 0}, {100, 0}},
  };
  for (const auto& row : rows) {
    Harness h;
    h.ctx().with_styles([&](UiStyle& light, UiStyle& dark) {
      light.wheel_line_points = row.line_points;
      dark.wheel_line_points = row.line_points;
    });
    Vec2 scroll;
    auto draw = [&](Ui&) {
      ImGui::SetNextWindowPos({0, 0});
      ImGui::SetNextWindowSize({500, 500});
      ImGui::Begin("list", nullptr,
                   ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_HorizontalScrollbar);
      ImGui::Dummy({5000, 5000});
      scroll = {ImGui::GetScrollX(), ImGui::GetScrollY()};
      ImGui::End();
    };
    h.move({250, 250});
    h.frame(0.0, draw);
    h.frame(0.1, draw);
    h.ctx().input().push({.kind = InputEvent::Kind::Wheel, .wheel = row.lines});
    h.frame(0.2, draw);
    h.frame(0.3, draw);
    EXPECT_FLOAT_EQ(scroll.x, row.scroll.x) << row.line_points;
    EXPECT_FLOAT_EQ(scroll.y, row.scroll.y) << row.line_points;
    // Our own layer reads the same distance.
    h.ctx().input().push({.kind = InputEvent::Kind::Wheel, .wheel = row.lines});
    h.frame(0.4, draw);
    EXPECT_FLOAT_EQ(h.ctx().wheel_points().y, row.lines.y * row.line_points);
  }
}

// Hover, the pointer cursor, window focus, the content rect and stable ids: what a
// frame reports follows the input and is reset each frame where it should be.
TEST(Frame, HoverCursorWindowFocusContentRectAndStableIds) {
  Harness h({640, 480});
  Response ok;
  Id child_a = 0, child_b = 0;
  auto draw = [&](Ui& ui) {
    ok = ui.button("ok", kOk, "OK");
    child_a = ui.child("a", kOk).id();
    child_b = ui.child("b", kOk).id();
  };
  h.frame(0.0, draw);
  EXPECT_FALSE(ok.hovered);
  EXPECT_EQ(h.ctx().cursor(), Cursor::Arrow);
  EXPECT_EQ(h.ctx().content_rect(), (Rect{0, 0, 640, 480}));
  Id first = ok.id;
  EXPECT_NE(child_a, child_b);

  h.move({150, 120});
  h.frame(0.1, draw);
  EXPECT_TRUE(ok.hovered);
  EXPECT_EQ(ok.id, first);
  EXPECT_EQ(h.ctx().cursor(), Cursor::PointingHand);
  h.move({500, 400});
  h.frame(0.2, draw);
  EXPECT_FALSE(ok.hovered);
  EXPECT_EQ(h.ctx().cursor(), Cursor::Arrow);  // nobody asked this frame
  // The pointer leaving the window hovers nothing.
  h.move({150, 120});
  h.ctx().input().push({.kind = InputEvent::Kind::MouseLeave});
  h.frame(0.3, draw);
  EXPECT_FALSE(ok.hovered);

  // The window's focus follows the last change of the frame.
  h.ctx().input().push({.kind = InputEvent::Kind::Focus, .down = false});
  h.frame(0.4, draw);
  EXPECT_FALSE(h.ctx().window_focused());
  h.ctx().input().push({.kind = InputEvent::Kind::Focus, .down = false});
  h.ctx().input().push({.kind = InputEvent::Kind::Focus, .down = true});
  h.frame(0.5, draw);
  EXPECT_TRUE(h.ctx().window_focused());
}

// A renderer that refuses every image, as one does past its size limit.
class RefusingTextures final : public TextureBackend {
 public:
  void* upload(const ImageView&) override {
    ++asked;
    return nullptr;
  }
  void free(void*) override { ++freed; }
  int asked = 0;
  int freed = 0;
};

// Pixels that do not match their size never reach the renderer, a texture the renderer
// refused is none, and nothing is drawn with an empty texture; one address at two sizes
// is two textures, and the longest decoder prefix serves an address.
TEST(Textures, MalformedOrRefusedImagesAreNoneAndSizesAreSeparate) {
  Harness h;
  auto& textures = h.ctx().textures();
  EXPECT_EQ(textures.put("mem:short", Image{2, 2, std::vector<std::uint8_t>(15, 0)}), nullptr);
  EXPECT_EQ(textures.put("mem:empty", Image{0, 4, {}}), nullptr);
  EXPECT_EQ(h.backend().uploaded, 0);

  std::string served_by;
  textures.add_decoder("mem:", [&](const std::string&, int w, int hh) -> std::optional<Image> {
    served_by = "mem:";
    return Image{w, hh, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * hh * 4, 255)};
  });
  textures.add_decoder("mem:page/", [&](const std::string&, int w, int hh) -> std::optional<Image> {
    served_by = "mem:page/";
    return Image{w, hh, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * hh * 4, 255)};
  });
  textures.add_decoder("mem:lying", [](const std::string&, int, int) -> std::optional<Image> {
    return Image{4, 4, std::vector<std::uint8_t>(8, 0)};
  });
  auto small = textures.get("mem:page/1", 4, 4);
  EXPECT_EQ(served_by, "mem:page/");
  auto large = textures.get("mem:page/1", 8, 8);
  ASSERT_TRUE(small && large);
  EXPECT_NE(*small, *large);
  EXPECT_EQ(textures.size(), 2u);
  EXPECT_FALSE(textures.get("mem:lying", 4, 4));
  EXPECT_EQ(h.backend().uploaded, 2);

  RefusingTextures refusing;
  textures.clear();
  textures.set_backend(&refusing);
  EXPECT_FALSE(textures.get("mem:page/2", 4, 4));
  EXPECT_EQ(textures.put("mem:big", Image{1, 1, {1, 2, 3, 4}}), nullptr);
  EXPECT_EQ(refusing.asked, 2);
  EXPECT_EQ(textures.size(), 0u);

  // Drawing with no texture adds no command.
  int commands = -1;
  h.frame(0.0, [&](Ui& ui) {
    ImDrawList* list = ui.painter().draw_list();
    int before = list->CmdBuffer.Size;
    std::size_t vertices = static_cast<std::size_t>(list->VtxBuffer.Size);
    ui.painter().image(nullptr, {0, 0, 10, 10});
    commands = list->CmdBuffer.Size - before;
    EXPECT_EQ(static_cast<std::size_t>(list->VtxBuffer.Size), vertices);
  });
  EXPECT_EQ(commands, 0);
  textures.set_backend(&h.backend());
}

// While decoding is put off, a texture of a decoder that may wait is noted (once per
// address and size) and answered with none; a held texture and the other decoders answer
// at once. Decoding what was put off makes each noted texture once, kept by the frame that
// made it, and a later ask takes it without decoding again.
TEST(Textures, PutOffImagesAreNotedOnceAndMadeWhenDecoded) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int>> asked;  // (address, side) while put off
    std::size_t noted;                                // what decoding them answers
    int decoded_while_put_off;                        // decoder calls during the asks
    int made;                                         // textures decoding them uploads
  };
  const Case cases[] = {
      {"one icon", {{"wait:a", 16}}, 1, 0, 1},
      {"asked twice", {{"wait:a", 16}, {"wait:a", 16}}, 1, 0, 1},
      {"two sizes", {{"wait:a", 16}, {"wait:a", 20}}, 2, 0, 2},
      {"an image that cannot wait", {{"now:a", 16}}, 0, 1, 0},
      {"held already", {{"wait:held", 16}}, 0, 0, 0},
      {"a failing image", {{"wait:bad", 16}, {"wait:b", 16}}, 2, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    auto& textures = h.ctx().textures();
    int calls = 0;
    const auto decode = [&](const std::string& address, int w, int hh) -> std::optional<Image> {
      ++calls;
      if (address.ends_with("bad")) return std::nullopt;
      return Image{w, hh, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * hh * 4, 255)};
    };
    textures.add_decoder("wait:", decode, true);
    textures.add_decoder("now:", decode);
    ASSERT_TRUE(textures.get("wait:held", 16, 16));
    calls = 0;
    const int uploaded = h.backend().uploaded;

    std::size_t noted = 0;
    int during = 0;
    h.frame(0.0, [&](Ui&) {
      textures.put_off_decoding(true);
      for (const auto& [address, side] : c.asked) {
        const auto got = textures.get(address, side, side);
        EXPECT_EQ(got.has_value(), address.starts_with("now:") || address == "wait:held");
      }
      textures.put_off_decoding(false);
      during = calls;
      noted = textures.decode_put_off();
    });
    EXPECT_EQ(during, c.decoded_while_put_off);
    EXPECT_EQ(noted, c.noted);
    EXPECT_EQ(calls - during, static_cast<int>(c.noted));
    const int made = h.backend().uploaded - uploaded - c.decoded_while_put_off;
    EXPECT_EQ(made, c.made);
    // The frame that made them kept them; asked again, they come without a decode.
    EXPECT_EQ(textures.decode_put_off(), 0u);
    calls = 0;
    h.frame(1.0, [&](Ui&) {
      for (const auto& [address, side] : c.asked)
        if (!address.ends_with("bad")) {
          EXPECT_TRUE(textures.get(address, side, side));
        }
    });
    EXPECT_EQ(calls, 0);
  }
}

// A helper makes images beside the thread that decodes what was put off: what it made is
// taken as it is, and an image it is still making is made again rather than waited for.
TEST(Textures, PutOffImagesAreSharedWithAHelperThatIsNeverWaitedFor) {
  const auto image = [](int w, int hh) {
    return Image{w, hh, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * hh * 4, 255)};
  };
  const auto note = [](Textures& textures, int count) {
    textures.put_off_decoding(true);
    for (int i = 0; i < count; ++i) EXPECT_FALSE(textures.get("wait:" + std::to_string(i), 8, 8));
    textures.put_off_decoding(false);
  };
  {
    SCOPED_TRACE("a helper that makes them all first");
    Harness h;
    auto& textures = h.ctx().textures();
    std::atomic<int> calls = 0;
    textures.add_decoder(
        "wait:", [&](const std::string&, int w, int hh) -> std::optional<Image> {
          ++calls;
          return image(w, hh);
        },
        true);
    note(textures, 5);
    EXPECT_EQ(textures.decode_put_off([](std::function<void()> work) {
      work();
      return true;
    }),
              5u);
    EXPECT_EQ(calls.load(), 5);
    EXPECT_EQ(h.backend().uploaded, 5);
  }
  {
    SCOPED_TRACE("a helper stuck on its first image");
    Harness h;
    auto& textures = h.ctx().textures();
    static thread_local bool on_helper = false;
    std::mutex mutex;
    std::condition_variable wake;
    bool entered = false;
    bool go = false;
    bool released = false;
    std::atomic<int> calls = 0;
    textures.add_decoder(
        "wait:",
        [&](const std::string&, int w, int hh) -> std::optional<Image> {
          ++calls;
          if (on_helper) {
            std::unique_lock lock(mutex);
            entered = true;
            wake.notify_all();
            released = wake.wait_for(lock, std::chrono::seconds(20), [&] { return go; });
          }
          return image(w, hh);
        },
        true);
    note(textures, 4);
    std::thread helper;
    const std::size_t noted = textures.decode_put_off([&](std::function<void()> work) {
      helper = std::thread([work = std::move(work)] {
        on_helper = true;
        work();
      });
      // The helper holds its first image before this thread starts on the rest.
      std::unique_lock lock(mutex);
      wake.wait_for(lock, std::chrono::seconds(20), [&] { return entered; });
      return true;
    });
    // Every image is there although the helper has not finished the one it took, which was
    // made here as well.
    EXPECT_EQ(noted, 4u);
    EXPECT_EQ(h.backend().uploaded, 4);
    EXPECT_EQ(calls.load(), 5);
    {
      std::lock_guard lock(mutex);
      go = true;
    }
    wake.notify_all();
    helper.join();
    // Had the decode waited for the helper, the helper would have run out of time instead
    // of being let go.
    EXPECT_TRUE(released);
  }
}

// Keys noted while decoding was put off are forgotten with the textures.
TEST(Textures, ClearingForgetsWhatWasPutOff) {
  Harness h;
  auto& textures = h.ctx().textures();
  int calls = 0;
  textures.add_decoder(
      "wait:",
      [&](const std::string&, int w, int hh) -> std::optional<Image> {
        ++calls;
        return Image{w, hh, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * hh * 4, 255)};
      },
      true);
  textures.put_off_decoding(true);
  EXPECT_FALSE(textures.get("wait:a", 8, 8));
  textures.put_off_decoding(false);
  textures.clear();
  EXPECT_EQ(textures.decode_put_off(), 0u);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(textures.get("wait:a", 8, 8));
  EXPECT_EQ(calls, 1);
}

// A font change asked for during a frame waits for the frame to end (Dear ImGui locks
// its atlas during one), runs once, and the latest request wins; it asks for a frame.
TEST(Fonts, ARebuildAskedInAFrameRunsOnceBeforeTheNextOutsideTheAtlasLock) {
  Harness h;
  h.frame(0.0, nullptr);
  std::vector<std::string> ran;
  bool locked = true;
  h.frame(1.0, [&](Ui& ui) {
    ui.ctx().rebuild_fonts_before_next_frame([&] {
      ran.push_back("first");
      return true;
    });
    ui.ctx().rebuild_fonts_before_next_frame([&] {
      ran.push_back("second");
      locked = ImGui::GetIO().Fonts->Locked;
      ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
      ImTextureID texture = atlas.TexID;
      atlas.Clear();
      ImFontConfig config;
      config.SizePixels = 20;
      atlas.AddFontDefault(&config);
      atlas.Build();
      atlas.SetTexID(texture);
      return true;
    });
    // Still inside the frame: nothing runs.
    EXPECT_FALSE(ui.ctx().run_font_rebuild());
  });
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(h.frame_if_needed(1.0, nullptr));
  EXPECT_EQ(ran, std::vector<std::string>{"second"});
  EXPECT_FALSE(locked);
  EXPECT_FLOAT_EQ(ImGui::GetIO().Fonts->Fonts[0]->FontSize, 20.0f);
  h.frame(2.0, nullptr);
  EXPECT_EQ(ran.size(), 1u);
  EXPECT_FALSE(h.ctx().run_font_rebuild());
}

// An atlas built on a thread of its own beside a context that is current: under
// `UncountedAllocations` its allocations and frees leave that context's allocation counter
// alone (the window's thread writes it without a lock); without, they are counted there.
TEST(Fonts, AnAtlasBuiltApartLeavesTheCurrentContextsCountersAlone) {
  for (const bool apart : {true, false}) {
    SCOPED_TRACE(apart ? "apart" : "counted");
    Harness h;
    h.frame(0.0, nullptr);
    ImGui::SetCurrentContext(h.ctx().imgui());
    const int before = ImGui::GetIO().MetricsActiveAllocations;
    OwnAtlas atlas;
    std::thread builder([&] {
      std::optional<UncountedAllocations> uncounted;
      if (apart) uncounted.emplace();
      atlas = make_atlas();
      add_default_font(*atlas);
      build_atlas(*atlas);
      // What the build let go of on the way is counted off as it was counted on.
      OwnAtlas thrown = make_atlas();
      add_default_font(*thrown);
    });
    builder.join();
    ASSERT_TRUE(atlas);
    EXPECT_FALSE(atlas_coverage(*atlas).empty());
    if (apart)
      EXPECT_EQ(ImGui::GetIO().MetricsActiveAllocations, before);
    else
      EXPECT_GT(ImGui::GetIO().MetricsActiveAllocations, before);
    std::optional<UncountedAllocations> uncounted;
    if (apart) uncounted.emplace();
    atlas.reset();
    EXPECT_EQ(ImGui::GetIO().MetricsActiveAllocations, before);
  }
}

}  // namespace loom_ui::gui
