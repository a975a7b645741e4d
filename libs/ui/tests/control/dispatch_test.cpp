// The control methods as the frame answers them, and the parameter readers they share:
// the checks and their messages, the window's size and screenshots and options.

#include <gtest/gtest.h>

#include <cmath>

#include "folium/ui/app.hpp"
#include "folium/ui/app/control_window.hpp"
#include "folium/ui/app/options.hpp"
#include "folium/ui/documents/closing_flow.hpp"
#include <nlohmann/json.hpp>
#include "folium/ui/control/frames.hpp"
#include "folium/ui/control/channel.hpp"
#include "folium/ui/control/dispatch.hpp"
#include "folium/ui/control/dock.hpp"
#include "folium/ui/control/params.hpp"
#include "control/control_rig.hpp"
#include "loom/ui/gui/harness.hpp"

namespace folium_ui::control {
namespace {

using nlohmann::json;

struct DispatchRig : testing::ControlRig {
  std::vector<std::pair<float, float>> resized;
  DispatchRig() {
    app->shell.set_window_size = [this](float w, float h) { resized.emplace_back(w, h); };
  }
  void frame() { pass(); }
  // The reply of one request answered in the frame it arrives in.
  Reply ask(const json& method, const json& params = nullptr) {
    auto slot = send_only(method, params);
    frame();
    auto reply = slot->wait(0);
    EXPECT_TRUE(reply) << method << " " << params;
    return reply ? *reply : Reply(std::unexpected("no answer"));
  }
  std::string error(const json& method, const json& params = nullptr) {
    return testing::error_of(ask(method, params), method, params);
  }
};

TEST(ControlParams, OnlyParamsStringsAndRegions) {
  EXPECT_TRUE(only_params(nullptr, "ui.quit", {}));
  EXPECT_TRUE(only_params(json::object(), "ui.quit", {}));
  EXPECT_TRUE(only_params(json::object(), "ui.resize", {"width"}));
  EXPECT_EQ(only_params(json{{"zeta", 1}, {"beta", 2}}, "m", {"width"}).error(),
            "m: unknown parameter \"beta\"");
  EXPECT_EQ(only_params(json::array(), "m", {}).error(), "m: params must be an object");
  EXPECT_EQ(only_params(nullptr, "m", {"width"}).error(), "m: params must be an object");
  EXPECT_EQ(string_param(json{{"path", 3}}, "ui.open", "path").error(),
            "ui.open: missing string parameter path");

  const std::string region = "region must be [x0, y0, x1, y1] in points";
  EXPECT_EQ(rect_param(json{1, "a", 2, 3, 4}), (Region{1, 2, 3, 4}));
  for (const json& bad : {json{1, 2, 1, 4}, json{1, 2, 3, 4, 5}, json{1, 2, 3}, json("1,2,3,4"),
                          json{3, 2, 1, 4}, json::object()})
    EXPECT_EQ(rect_param(bad).error(), region) << bad;
}

TEST(ControlParams, ButtonsModifiersCoordinatesAndSizes) {
  EXPECT_EQ(pointer_button(json::object(), "ui.click"), PointerButton::Primary);
  EXPECT_EQ(pointer_button(json{{"button", 2}}, "ui.click"), PointerButton::Primary);
  EXPECT_EQ(pointer_button(json{{"button", "right"}}, "ui.click"), PointerButton::Secondary);
  EXPECT_EQ(pointer_button(json{{"button", "middle"}}, "ui.drag"), PointerButton::Middle);
  EXPECT_EQ(pointer_button(json{{"button", "Left"}}, "ui.click").error(),
            "ui.click: unknown button \"Left\" (primary, secondary, middle)");

  EXPECT_EQ(modifiers(json{"cmd"}), (KeyModifiers{.ctrl = true, .command = true}));
  EXPECT_EQ(modifiers(json{"option", "shift", "mac_cmd"}),
            (KeyModifiers{.alt = true, .shift = true, .mac_cmd = true}));
  EXPECT_EQ(modifiers(json("ctrl")), KeyModifiers{});
  EXPECT_EQ(modifiers(nullptr), KeyModifiers{});
  EXPECT_EQ(modifiers(json{"meta"}).error(),
            "ui.key: unknown modifier \"meta\" (command, shift, alt, ctrl)");
  EXPECT_EQ(modifiers(json{"ctrl", 3}).error(),
            "ui.key: unknown modifier \"\" (command, shift, alt, ctrl)");

  EXPECT_EQ(coordinate_param(json{{"x", 3.5}}, "x"), 3.5f);
  EXPECT_EQ(coordinate_param(json{{"x", 1e300}}, "x").error(),
            "ui.move: x must be a finite coordinate in points");
  EXPECT_EQ(size_param(json{{"width", 8192}}, "width"), 8192.0f);
  EXPECT_EQ(size_param(json{{"width", 320}}, "width"), 320.0f);
  for (const json& bad : {json(319.5), json(8192.1), json("800")})
    EXPECT_EQ(size_param(json{{"width", bad}}, "width").error(),
              "ui.resize: width must be between 320 and 8192 logical points");
}

TEST(ControlDispatch, QuitResizeAndUnknownMethods) {
  DispatchRig rig;
  const std::string size = " must be between 320 and 8192 logical points";
  EXPECT_EQ(rig.error("ui.quit", json{{"now", 1}}), "ui.quit: unknown parameter \"now\"");
  EXPECT_EQ(rig.error("ui.resize"), "ui.resize: params must be an object");
  for (const json& width : {json(319.9), json(8192.1), json("wide")})
    EXPECT_EQ(rig.error("ui.resize", json{{"width", width}, {"height", 1}}),
              "ui.resize: width" + size);
  EXPECT_EQ(rig.error("ui.resize", json{{"height", 600}}), "ui.resize: width" + size);
  EXPECT_EQ(rig.error("ui.resize", json{{"width", 800}}), "ui.resize: height" + size);
  EXPECT_EQ(rig.error("ui.resize", json{{"width", 800}, {"height", 600}, {"depth", 2}}),
            "ui.resize: unknown parameter \"depth\"");
  EXPECT_TRUE(rig.resized.empty());

  // A resize answers two passes later, with the size it asked the shell for.
  auto slot =
      rig.send_only(json{{"method", "ui.resize"}, {"params", {{"width", 320}, {"height", 8192}}}});
  rig.frame();
  EXPECT_FALSE(slot->wait(0));
  rig.frame();
  rig.frame();
  EXPECT_EQ(slot->wait(0), Reply(json{{"requested", {320.0, 8192.0}}}));
  EXPECT_EQ(rig.resized, (std::vector<std::pair<float, float>>{{320, 8192}}));

  const std::string unknown =
      " (ui.state, ui.inspect, ui.click, ui.focus, ui.resize, ui.quit, ui.move, ui.drag, "
      "ui.type, ui.key, ui.command, ui.commands, ui.set, ui.open, ui.screenshot)";
  EXPECT_EQ(rig.error("UI.STATE"), "unknown method \"UI.STATE\"" + unknown);
  EXPECT_EQ(rig.error(""), "unknown method \"\"" + unknown);
  EXPECT_EQ(rig.error("auth"), "unknown method \"auth\"" + unknown);

  // Without unsaved work, quit closes the window at once, with or without params.
  for (const json& params : {json(nullptr), json::object()}) {
    bool closed = false;
    closing_of(*rig.app).close_window = [&] { closed = true; };
    EXPECT_EQ(rig.ask("ui.quit", params),
              Reply(json{{"needs_confirmation", false}, {"quitting", true}}));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(closing_of(*rig.app).closing_confirmed);
  }
}

TEST(ControlDispatch, ScreenshotsRegionsAndTheHiddenWindow) {
  DispatchRig rig;
  EXPECT_EQ(rig.error("ui.screenshot", json{{"region", {1, 2, 3}}}),
            "region must be [x0, y0, x1, y1] in points");
  EXPECT_TRUE(control_of(*rig.app).screenshot_requests.empty());

  auto whole = rig.send_only(json{{"method", "ui.screenshot"}});
  auto cut =
      rig.send_only(json{{"method", "ui.screenshot"}, {"params", {{"region", {"a", 0, 0, 2, 1}}}}});
  auto outside = rig.send_only(
      json{{"method", "ui.screenshot"}, {"params", {{"region", {900, 0, 1000, 10}}}}});
  rig.frame();
  ASSERT_EQ(control_of(*rig.app).screenshot_requests, (std::vector<std::uint64_t>{1, 2, 3}));
  control_of(*rig.app).screenshot_requests.clear();
  for (std::uint64_t n : {1, 2, 3})
    control_of(*rig.app).screenshot_events.push_back(
        {n, loom_ui::gui::Image{4, 2, std::vector<std::uint8_t>(4 * 2 * 4, 255)}});
  rig.frame();
  const auto a = whole->wait(0), b = cut->wait(0), c = outside->wait(0);
  ASSERT_TRUE(a && *a && b && *b && c);
  EXPECT_EQ((**a)["width"], 4);
  EXPECT_EQ((**b)["width"], 2);
  EXPECT_EQ((**b)["height"], 1);
  EXPECT_EQ(*c, Reply(std::unexpected("the region is outside the window")));

  // No image while the window is not drawn: the 5 s message by the clock, not by frames.
  auto hidden = rig.send_only(json{{"method", "ui.screenshot"}});
  rig.frame();
  rig.clock += 5.01;
  rig.frame();
  EXPECT_EQ(hidden->wait(0),
            Reply(std::unexpected(
                "the screenshot did not happen within 5 s: the window is not being drawn (it may "
                "be hidden, minimized or covered); bring it to the front and retry")));
}

TEST(ControlDispatch, SetStateAndTheDockCommand) {
  DispatchRig rig;
  EXPECT_EQ(rig.error("ui.set", json{{"key", "theme"}}), "ui.set: missing parameter value");
  EXPECT_EQ(rig.error("ui.set", json{{"value", "dark"}}), "ui.set: missing string parameter key");
  EXPECT_EQ(rig.ask("ui.set", json{{"key", "theme"}, {"value", "dark"}}),
            Reply(json{{"set", "theme"}, {"value", "dark"}}));
  EXPECT_EQ(rig.app->prefs.theme, Theme::Dark);
  // Values that are not strings are given as their compact JSON text.
  for (const auto& [value, text] : {std::pair{json(true), "true"}, std::pair{json(1.5), "1.5"},
                                    std::pair{json{{"b", 1}, {"a", 2}}, "{\"a\":2,\"b\":1}"}}) {
    const Reply reply = rig.ask("ui.set", json{{"key", "no_such_option"}, {"value", value}});
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error(), options::set_option(*rig.app, "no_such_option", text).error());
  }
  EXPECT_EQ(rig.error("ui.open", json::object()), "ui.open: missing string parameter path");
  EXPECT_EQ(rig.error("ui.command", json{{"id", 5}}), "ui.command: missing string parameter id");

  const Reply state = rig.ask("ui.state", json{{"ignored", true}});
  ASSERT_TRUE(state);
  EXPECT_EQ((*state)["window"],
            (json{{"height", 600.0}, {"pixels_per_point", 1.0}, {"width", 800.0}}));
  EXPECT_EQ((*state)["theme_preference"], "Dark");

  // ui.command "ui.dock" hands its "params" member to the dock command.
  const Reply direct = rig.ask("ui.dock", json{{"action", "no-such-action"}});
  const Reply via =
      rig.ask("ui.command", json{{"id", "ui.dock"}, {"params", {{"action", "no-such-action"}}}});
  EXPECT_EQ(via, direct);
  EXPECT_TRUE(rig.ask("ui.dock.reset", json::object()));
}

}  // namespace
}  // namespace folium_ui::control
