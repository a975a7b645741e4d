// The control channel over a window of the test's own, without an application: what it
// reports is what the window's facts say, and its methods reach the window's operations.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "folium/ui/command_table.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/control/channel.hpp"
#include "folium/ui/control/dispatch.hpp"
#include "folium/ui/control/dock.hpp"
#include "folium/ui/control/host.hpp"
#include "folium/ui/control/window.hpp"
#include "loom/ui/gui/harness.hpp"

namespace folium_ui::control {
namespace {

using nlohmann::json;

// Plays the window with plain fields: a test sets `shown`, `unsaved`, `enabled` or `delivered`,
// drives the window through a `Host` or `frame_step`, then reads what the overrides recorded.
// Operations such as `execute` and `close_window` do nothing beyond leaving that record.
struct ChannelOnlyWindow final : Window {
  std::optional<Control> slot;
  std::vector<Shot> delivered;
  std::vector<std::uint64_t> asked_shots;
  WindowFacts shown;
  folium_engine::Session documents;
  // One entry per tab, so its size is also the tab count: {false, true} means two tabs, the second
  // with unsaved work.
  std::vector<bool> unsaved;
  std::vector<std::string> ran;
  std::vector<std::string> opened;
  bool enabled = true;
  bool asked_before_closing = false;
  bool closed = false;

  std::optional<Control>& channel() override { return slot; }
  // The exchange leaves `delivered` empty, so each shot is handed over once and a later call
  // returns nothing until a test pushes another.
  std::vector<Shot> take_screenshots() override { return std::exchange(delivered, {}); }
  void ask_screenshot(std::uint64_t number) override { asked_shots.push_back(number); }
  bool opening() const override { return false; }
  WindowFacts facts() const override { return shown; }
  const folium_engine::Session& session() const override { return documents; }
  // Sized from `unsaved` so that it agrees with `tab_count()`.
  std::vector<RasterFacts> tab_images() const override {
    return std::vector<RasterFacts>(unsaved.size());
  }
  std::expected<void, std::string> set_option(std::string_view name, std::string_view) override {
    return std::unexpected("unknown option " + std::string(name));
  }
  std::size_t tab_count() const override { return unsaved.size(); }
  std::optional<std::size_t> tab_of_file(const std::string&) const override {
    return std::nullopt;
  }
  void open_path(const std::string& path) override { opened.push_back(path); }
  bool password_prompt() const override { return false; }
  std::optional<std::string> notice() const override { return shown.notice; }
  // `at` throws for a tab past the end, so a wrong index fails the test instead of reading outside
  // the vector.
  bool has_unsaved_work(std::size_t tab) const override { return unsaved.at(tab); }
  void ask_before_closing_window() override { asked_before_closing = true; }
  void close_window() override { closed = true; }
  bool can_run(const folium_ui::commands::CommandSpec&) const override { return enabled; }
  void execute(std::string_view id) override { ran.emplace_back(id); }
  // Echoes the flag back, which lets a test see from the reply alone which value of `reset`
  // arrived.
  std::expected<json, std::string> dock(bool reset, const json&) override {
    return json{{"reset", reset}};
  }
  void set_window_size(float, float) override {}
};

TEST(ControlWindow, TheStateSaysWhatTheWindowsFactsSay) {
  ChannelOnlyWindow window;
  Host host(window);
  // Nothing open: the optional members are null and the home tab shows.
  json empty = host.state();
  // `at` throws on a missing key, so these members have to be present and null, not left out.
  for (const char* member : {"active", "dialog", "left_panel", "notice", "progress", "right_panel"})
    EXPECT_TRUE(empty.at(member).is_null()) << member;
  EXPECT_TRUE(empty.at("home").get<bool>());
  EXPECT_EQ(empty.at("documents"), json::array());
  EXPECT_EQ(empty.at("combine").at("view"), "grid");

  // `facts()` copies `shown` on each call, so changes made after `host` was built still appear in
  // the next `state()`.
  WindowFacts& f = window.shown;
  f.active_tab = 1;
  ViewFacts view;
  view.doc = 7;
  view.fit = "Page";
  view.two_up = true;
  view.page = 2;
  view.selected_pages = {0, 3};
  // The page comes first in the pair and the comment's index second, both from 0: {4, 0} is
  // reported as page 5, index 1.
  view.selected_comment = std::pair<std::uint64_t, std::uint64_t>{4, 0};
  // Reported as a whole percentage: 0.333 is 33.3 percent, which becomes 33.
  view.zoom = 0.333f;
  f.active = view;
  f.documents = {{false, 3, "a.pdf", 2, std::nullopt, 0}, {true, 7, "b.pdf", 5, "/tmp/b.pdf", 1}};
  f.dialog = "Properties(Fonts)";
  // 0.5 has an exact binary form, so the float still equals the double it is compared with below;
  // 0.1f would not equal 0.1.
  f.progress = ProgressText{"Saving", 0.5f};
  f.dark = true;
  // Set apart from `dark`, because the state reports both: the theme showing is "Dark" while the
  // preference stays "System".
  f.theme_preference = Theme::System;
  f.tools_on_right = true;
  f.combine.list_view = true;
  f.combine.preview = CombineFacts::Preview{"c.pdf", 0, "ready"};
  const json state = host.state();
  EXPECT_FALSE(state.at("home").get<bool>());
  EXPECT_EQ(state.at("dialog"), "Properties(Fonts)");
  EXPECT_EQ(state.at("theme"), "Dark");
  EXPECT_EQ(state.at("theme_preference"), "System");
  EXPECT_EQ(state.at("tools_side"), "right");
  EXPECT_EQ(state.at("progress"), (json{{"fraction", 0.5}, {"label", "Saving"}}));
  // Pages and comments count from 1 on the wire.
  const json& active = state.at("active");
  EXPECT_EQ(active.at("doc"), 7);
  EXPECT_EQ(active.at("fit"), "Page");
  EXPECT_EQ(active.at("layout"), "TwoUp");
  EXPECT_EQ(active.at("page"), 3);
  EXPECT_EQ(active.at("selected_pages"), (json{1, 4}));
  EXPECT_EQ(active.at("selected_comment"), (json{{"index", 1}, {"page", 5}}));
  EXPECT_EQ(active.at("zoom_percent"), 33);
  ASSERT_EQ(state.at("documents").size(), 2u);
  EXPECT_FALSE(state.at("documents")[0].at("active").get<bool>());
  EXPECT_TRUE(state.at("documents")[0].at("path").is_null());
  EXPECT_TRUE(state.at("documents")[1].at("active").get<bool>());
  EXPECT_EQ(state.at("documents")[1].at("path"), "/tmp/b.pdf");
  EXPECT_EQ(state.at("combine").at("view"), "list");
  EXPECT_EQ(state.at("combine").at("preview"),
            (json{{"file", "c.pdf"}, {"page", 1}, {"render", "ready"}}));
}

TEST(ControlWindow, QuitAndCommandsReachTheWindow) {
  ChannelOnlyWindow window;
  loom_ui::gui::Harness h;
  Host host(window);
  // A single tab with unsaved work is enough to hold the quit back: the window is told to ask and
  // stays open.
  window.unsaved = {false, true};
  EXPECT_FALSE(host.quit(h.ctx()));
  EXPECT_TRUE(window.asked_before_closing);
  EXPECT_FALSE(window.closed);
  // `asked_before_closing` is still true from the first attempt, so only `closed` and the returned
  // value tell the second one apart.
  window.unsaved = {false, false};
  EXPECT_TRUE(host.quit(h.ctx()));
  EXPECT_TRUE(window.closed);

  // Taking the id from the table ties the test to no particular command, but the table must not be
  // empty.
  const std::string id(folium_ui::commands::table().front().id);
  ASSERT_TRUE(host.command(id));
  EXPECT_EQ(window.ran, std::vector<std::string>{id});
  window.enabled = false;
  EXPECT_EQ(host.command(id).error(), id + " is disabled right now");
  // Still the one run from before: the refused command never reached `execute`.
  EXPECT_EQ(window.ran.size(), 1u);
  EXPECT_EQ(host.memory(h.ctx()).at("tabs"), 2);
}

TEST(ControlWindow, RequestsAreAnsweredInTheFrameOverTheWindow) {
  ChannelOnlyWindow window;
  loom_ui::gui::Harness h;
  window.slot = attach();
  window.slot->frames.handle = with_dock_methods(dispatch);
  // The request is queued first and the frame run afterwards on this same thread, so waiting for
  // the reply before the frame would find no answer. The reply is returned unread because a
  // screenshot needs a further frame.
  const auto ask = [&](const json& request) {
    auto reply = send(*window.slot->frames.shared, request);
    h.frame(1, [&](loom_ui::gui::Ui&) { frame_step(window, h.ctx()); });
    return reply;
  };
  // A wait of 0 only picks up an answer that is already there. The outer check says that one came,
  // the inner that it is a result and not an error.
  const auto state = ask(json{{"method", "ui.state"}})->wait(0);
  ASSERT_TRUE(state && *state);
  EXPECT_TRUE((**state).at("home").get<bool>());
  const auto docked = ask(json{{"method", "ui.dock.reset"}, {"params", json::object()}})->wait(0);
  ASSERT_TRUE(docked && *docked);
  EXPECT_EQ(**docked, (json{{"reset", true}}));
  // A screenshot is asked of the window and answered once it delivers one.
  const auto shot = ask(json{{"method", "ui.screenshot"}});
  ASSERT_EQ(window.asked_shots, std::vector<std::uint64_t>{1});
  EXPECT_FALSE(shot->wait(0));
  // Carries the number 1 that the window was asked for; 16 bytes are 2 x 2 pixels at four bytes
  // each.
  window.delivered.push_back({1, {2, 2, std::vector<std::uint8_t>(16, 255)}});
  h.frame(2, [&](loom_ui::gui::Ui&) { frame_step(window, h.ctx()); });
  const auto image = shot->wait(0);
  // The message is evaluated only on failure, so `error()` is not read from an answer that holds a
  // result.
  ASSERT_TRUE(image && *image) << (image ? image->error() : "");
  EXPECT_EQ((**image).at("width"), 2);
  EXPECT_TRUE(window.slot.has_value());
}

}  // namespace
}  // namespace folium_ui::control
