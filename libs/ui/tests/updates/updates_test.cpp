/*
 * Checks how release tags are read and compared, how an update check runs on a worker, and what
 * the dialog shows for its outcome. `check_for_updates` puts the state into `Checking` and has the
 * source called in the background; `poll`, called from the frame side, turns it into `Done` once
 * the result is in. The dialog draws whichever state it finds and clears `show_updates` when it is
 * closed. The dialog tests set the state directly, with no worker, and read the result from the
 * widget registry and the draw list.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <stdexcept>
#include <thread>

#include "folium/ui/look/modal.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/updates/updates.hpp"
#include "ui_harness.hpp"

namespace folium_ui::updates {
namespace {

using Triple = std::array<std::uint64_t, 3>;

TEST(Parse, VersionTexts) {
  struct Row {
    const char* text;
    std::optional<Triple> want;
  };
  const Row rows[] = {
      {"0.7.1", Triple{0, 7, 1}},
      {"  v0.7.1\t", Triple{0, 7, 1}},
      {"V0.7.1", Triple{0, 7, 1}},
      {" vv0.7.1 ", Triple{0, 7, 1}},
      {"0.8.0-beta.2", Triple{0, 8, 0}},
      {"0.8.0+build.5", Triple{0, 8, 0}},
      {"vV2.0", std::nullopt},
      {"1", std::nullopt},
      {"1.2", std::nullopt},
      {"1.2.3.4", std::nullopt},
      {"1..3", std::nullopt},
      {"1.2.3.", std::nullopt},
      {"1.2.x", std::nullopt},
      {"1.2. 3", std::nullopt},
      {"0.7.2-rc1", Triple{0, 7, 2}},
      {"1.2.3+build.7", Triple{1, 2, 3}},
      {"18446744073709551615.0.0", Triple{UINT64_MAX, 0, 0}},
      {"18446744073709551616.0.0", std::nullopt},
      {"0.7.1.1", std::nullopt},
      {"0.7.", std::nullopt},
      {"0..1", std::nullopt},
      {"latest", std::nullopt},
      {"", std::nullopt},
      {"v", std::nullopt},
      {"-1", std::nullopt},
      {"1.x", std::nullopt},
      {"+1.0", std::nullopt},
  };
  for (const Row& r : rows) EXPECT_EQ(parse(r.text), r.want) << r.text;
}

// With one argument the tag is compared with the running version, 0.7.1 here. A suffix doesn't
// count, so "0.7.2-rc1" is newer and "0.7.1-beta" is not. A tag that can't be read, such as "0.8",
// is never newer.
TEST(Parse, NewerOnlyWhenBothReadAndGreater) {
  for (const char* tag : {"v1.0.0", "0.7.2-rc1", "0.8.0-beta.2", "vv2.0.0"})
    EXPECT_TRUE(is_newer(tag)) << tag;
  for (const char* tag :
       {"0.7.1", "v0.7.1", "0.7.1-beta", "0.7.1.1", "0.7.", "0.8", "latest", "0.6.9", ""})
    EXPECT_FALSE(is_newer(tag)) << tag;
  EXPECT_FALSE(is_newer("0.8.0-beta.2", "0.8.0"));
  // The parts compare as numbers: 10 is above 9, although as text "0.10.0" would sort before
  // "0.9.9".
  EXPECT_TRUE(is_newer("0.10.0", "0.9.9"));
  EXPECT_FALSE(is_newer("1.0.0", "1.0.0"));
}

// Unlike the comparison, the shown text keeps its suffix.
TEST(Parse, ShownVersionDropsLeadingVAndInvisibleCharacters) {
  EXPECT_EQ(shown_version("vv2.0"), "2.0");
  EXPECT_EQ(shown_version("V1.0.0-rc1"), "1.0.0-rc1");
  // The literal is split because a hex escape takes in every hex digit after it, and the "e" of
  // "evil" is one.
  EXPECT_EQ(shown_version("1.0\xE2\x80\xAE"
                          "evil\x07\xE2\x81\xA6x"),
            "1.0evilx");
}

// The frame logic's poll, repeated until the worker's result is in (bounded).
void wait_done(UpdateFields& app) {
  // Only `poll` moves the state on, so waiting without calling it would never end. The bound is
  // 2000 rounds of at least 1 ms, about two seconds or more.
  for (int i = 0; i < 2000 && std::holds_alternative<Checking>(app.updates); ++i) {
    poll(app);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(std::holds_alternative<Done>(app.updates));
}

TEST(Check, WithoutSourceOpensTheReleasePageOnly) {
  folium_engine::jobs::Jobs jobs;  // the application's service in the program
  UpdateFields app;
  std::vector<std::string> opened;
  app.open_url = [&](const std::string& u) { opened.push_back(u); };
  // An earlier result is put in place to show that a check without a source leaves it untouched.
  app.updates = Done{std::unexpected(UpdateError::of(UpdateError::Kind::NoRelease))};
  check_for_updates(app, jobs);
  EXPECT_EQ(opened, std::vector<std::string>{std::string(release_page())});
  EXPECT_FALSE(app.show_updates);
  EXPECT_EQ(std::get<Done>(app.updates).result.error().message(), "no release found");
}

TEST(Check, RunningCheckIsNotDoubledAndANewOneReplacesTheOldResult) {
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  std::atomic<int> calls = 0;
  std::atomic<int> wakes = 0;
  // Declared after the mutex, the condition and the counters, which the source captures by
  // reference, so that they outlive the service.
  folium_engine::jobs::Jobs jobs;  // the application's service in the program
  UpdateFields app;
  app.update_source = std::make_shared<const Source>([&]() -> CheckResult {
    // The call's number goes into the tag, so "v9.1" and "v9.2" tell which call a result came
    // from.
    int n = ++calls;
    std::unique_lock lock(m);
    // Holds the first check in `Checking` for as long as the test needs. On the second check
    // `release` is still true and the source returns without waiting.
    cv.wait(lock, [&] { return release; });
    return Release{"v9." + std::to_string(n), "page"};
  });
  app.waker = std::make_shared<Waker>([&] { ++wakes; });
  check_for_updates(app, jobs);
  EXPECT_TRUE(app.show_updates);
  ASSERT_TRUE(std::holds_alternative<Checking>(app.updates));
  // Hidden by hand, so that the next call has to bring the dialog back.
  app.show_updates = false;
  check_for_updates(app, jobs);  // during the check: the dialog again, no second worker
  EXPECT_TRUE(app.show_updates);
  poll(app);
  EXPECT_TRUE(std::holds_alternative<Checking>(app.updates));
  {
    // Set under the mutex: otherwise the change could fall between the worker's test of `release`
    // and its sleep, and the notification would be lost.
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  wait_done(app);
  EXPECT_EQ(calls.load(), 1);
  EXPECT_EQ(std::get<Done>(app.updates).result->tag, "v9.1");
  EXPECT_GE(wakes.load(), 1);

  check_for_updates(app, jobs);  // after Done: a new check, the old result gone at once
  // Holds even if the worker has already finished, since no `poll` has run yet.
  EXPECT_TRUE(std::holds_alternative<Checking>(app.updates));
  wait_done(app);
  EXPECT_EQ(calls.load(), 2);
  EXPECT_EQ(std::get<Done>(app.updates).result->tag, "v9.2");
}

// The exception must not leave the worker. It becomes an ordinary `Done` with a fixed message, and
// "boom" is not shown.
TEST(Check, ASourceThatThrowsEndsTheCheckWithAnError) {
  folium_engine::jobs::Jobs jobs;  // the application's service in the program
  UpdateFields app;
  app.update_source =
      std::make_shared<const Source>([]() -> CheckResult { throw std::runtime_error("boom"); });
  check_for_updates(app, jobs);
  wait_done(app);
  EXPECT_EQ(std::get<Done>(app.updates).result.error().message(), "the update check stopped unexpectedly");
}

TEST(Check, AWakerAfterShutdownIsInert) {
  int wakes = 0;
  Waker w([&] { ++wakes; });
  w.wake();
  w.shutdown();
  w.wake();
  EXPECT_EQ(wakes, 1);
}

// An open dialog with its own harness, recording the addresses it asks to open. The `open_url`
// callback holds `this`, so a rig must stay where it was built.
struct DialogRig {
  Harness h{{1000, 700}};
  UpdateFields app;
  std::vector<std::string> opened;
  DialogRig() {
    icons::install_decoder(h.ctx());
    app.show_updates = true;
    app.open_url = [this](const std::string& u) { opened.push_back(u); };
  }
  // Takes two frames, at `now` and 1 ms later, so later calls to `again` need a greater time.
  void draw(double now = 1.0) {
    testing::settle(h, now, [&](loom_ui::gui::Ui& ui) { dialog(app, ui); });
  }
  void again(double now) {
    testing::frame(h, now, [&](loom_ui::gui::Ui& ui) { dialog(app, ui); });
  }
  std::vector<std::string> labels(Role role) {
    std::vector<std::string> out;
    for (const auto& n : h.ctx().registry().last_frame())
      if (n.role == role && !n.label.empty()) out.push_back(n.label);
    return out;
  }
  bool shows(std::string_view text) {
    for (const auto& l : labels(Role::Label))
      if (l == text) return true;
    return false;
  }
  // Finds the button in the last frame, so `draw` must have run before. The queued click takes
  // effect in the frame that `again` draws.
  void press(std::string_view button, double now) {
    auto node = h.ctx().registry().find(Role::Button, button);
    ASSERT_TRUE(node.has_value()) << button;
    h.ctx().registry().queue({node->id, loom_ui::gui::ActionKind::Click, {}});
    again(now);
  }
};

TEST(Dialog, BodiesAndButtonsOfEveryState) {
  const std::string up_to_date = "Folium 0.7.1 is up to date.";
  struct Row {
    Updates state;
    std::vector<std::string> texts;
    std::vector<std::string> buttons;
  };
  auto done = [](const char* tag) { return Done{Release{tag, "https://example/page"}}; };
  std::vector<Row> rows;
  rows.push_back({Idle{}, {"No check has run yet."}, {"Close"}});
  // Nothing writes to this channel and the tests never poll it, so the state stays `Checking`.
  rows.push_back(
      {Checking{std::make_shared<Channel>()}, {"Checking for a newer version…"}, {"Close"}});
  rows.push_back(
      {Done{std::unexpected(UpdateError::of(UpdateError::Kind::NoRelease))},
       {"Couldn't check for updates: no release found",
        "You have version 0.7.1. All releases are listed at " + std::string(release_page()) + "."},
       {"Close"}});
  rows.push_back({done("v1.0.0"),
                  {"Folium 1.0.0 is available.",
                   "You have version 0.7.1. Download the new version from its release page."},
                  {"Download", "Later"}});
  rows.push_back({done("0.7.2-rc1"), {"Folium 0.7.2-rc1 is available."}, {"Download", "Later"}});
  rows.push_back({done("vv2.0.0"), {"Folium 2.0.0 is available."}, {"Download", "Later"}});
  // Tags that can't be read count as not newer, so they give the same body as the current version.
  for (const char* tag : {"0.7.1", "v0.7.1", "0.7.1-beta", "0.7.1.1", "0.7.", "latest"})
    rows.push_back({done(tag), {up_to_date}, {"Close"}});
  for (const Row& r : rows) {
    DialogRig rig;
    rig.app.updates = r.state;
    rig.draw();
    for (const auto& text : r.texts) EXPECT_TRUE(rig.shows(text)) << text;
    EXPECT_TRUE(rig.shows(
        "Asks GitHub for the latest release. Nothing is downloaded or installed automatically."));
    // The texts above need only be present, but the buttons must match as a whole list, in order,
    // so an extra one fails too.
    EXPECT_EQ(rig.labels(Role::Button), r.buttons) << r.texts.front();
    EXPECT_TRUE(rig.app.show_updates);
  }
}

TEST(Dialog, FrameIs420WideInsideItsMargins) {
  DialogRig rig;
  rig.draw();
  std::vector<ImDrawVert> vertices;
  // One more frame, to reach the modal's own layer while it is being drawn. The vertices are
  // copied out because the draw list belongs to the toolkit and is refilled each frame.
  testing::frame(rig.h, 1.1, [&](loom_ui::gui::Ui& ui) {
    dialog(rig.app, ui);
    ImDrawList* list =
        ui.ctx().layer_ui("modal:updates", ui.ctx().content_rect()).painter().draw_list();
    vertices.assign(list->VtxBuffer.begin(), list->VtxBuffer.end());
  });
  // The backdrop covers the window in black at alpha 100.
  testing::Painted painted{vertices};
  auto backdrop = painted.bounds_of({0, 0, 0, 100});
  EXPECT_EQ(backdrop, (Rect{0, 0, 1000, 700}));
  EXPECT_TRUE(painted.has(theme::Tokens::light_set().border_strong));
  // The cloud: an image 22 × 22 tinted with the accent (image corners carry UVs 0 and 1).
  const ImU32 accent = loom_ui::gui::to_straight(theme::Tokens::light_set().accent);
  // Starts inside out, so the first matching vertex sets all four sides.
  Rect icon{1e9f, 1e9f, -1e9f, -1e9f};
  for (const auto& v : vertices) {
    // Glyphs in the accent colour take their UVs from inside the font atlas, so this test leaves
    // them out of the bounds.
    bool corner = (v.uv.x == 0 || v.uv.x == 1) && (v.uv.y == 0 || v.uv.y == 1);
    if (v.col != accent || !corner) continue;
    icon = {std::min(icon.x0, v.pos.x), std::min(icon.y0, v.pos.y), std::max(icon.x1, v.pos.x),
            std::max(icon.y1, v.pos.y)};
  }
  EXPECT_FLOAT_EQ(icon.width(), 22);
  EXPECT_FLOAT_EQ(icon.height(), 22);
  auto rect = widgets::modal_frame_rect(rig.h.ctx(), loom_ui::gui::derive_id(0, "modal:updates"));
  // The content's 420 plus a margin of 20 on either side. The frame sits in the middle of the 1000
  // × 700 window, at 500 and 350.
  EXPECT_FLOAT_EQ(rect.width(), 420 + 40);
  EXPECT_FLOAT_EQ((rect.x0 + rect.x1) / 2, 500);
  EXPECT_NEAR((rect.y0 + rect.y1) / 2, 350, 0.5);
}

TEST(Dialog, OnlyDownloadOpensThePageAndOnlyOnce) {
  Updates newer = Done{Release{"v1.0.0", "https://example/releases/tag/v1.0.0"}};
  {
    DialogRig rig;
    rig.app.updates = newer;
    rig.draw();
    rig.press("Download", 2);
    EXPECT_FALSE(rig.app.show_updates);
    // A further frame after closing, to show that the page isn't opened a second time.
    rig.again(3);
    EXPECT_EQ(rig.opened, std::vector<std::string>{"https://example/releases/tag/v1.0.0"});
    EXPECT_TRUE(std::holds_alternative<Done>(rig.app.updates));
  }
  {
    DialogRig rig;
    rig.app.updates = newer;
    rig.draw();
    rig.press("Later", 2);
    EXPECT_FALSE(rig.app.show_updates);
    EXPECT_TRUE(rig.opened.empty());
  }
  {
    DialogRig rig;
    rig.app.updates = newer;
    rig.draw();
    rig.h.key(loom_ui::gui::Key::Escape);
    rig.again(2);
    EXPECT_FALSE(rig.app.show_updates);
    EXPECT_TRUE(rig.opened.empty());
  }
  {
    DialogRig rig;
    rig.app.updates = newer;
    rig.draw();
    // Well outside the frame, which is 460 wide around x = 500 and so starts at 270.
    rig.h.click({10, 10});  // the backdrop; a click spans two frames
    rig.again(2);
    rig.again(2.1);
    EXPECT_FALSE(rig.app.show_updates);
    EXPECT_TRUE(rig.opened.empty());
  }
  {
    DialogRig rig;  // a click inside the frame but on no button keeps it open
    rig.app.updates = newer;
    rig.draw();
    auto rect = widgets::modal_frame_rect(rig.h.ctx(), loom_ui::gui::derive_id(0, "modal:updates"));
    rig.h.click({rect.x0 + 5, rect.y0 + 5});
    rig.again(2);
    rig.again(2.1);
    EXPECT_TRUE(rig.app.show_updates);
  }
}

// The rig opens the dialog when built, so the flag is cleared before the first frame. An empty
// registry means that not even the backdrop left a widget.
TEST(Dialog, HiddenDialogDrawsNothing) {
  DialogRig rig;
  rig.app.show_updates = false;
  rig.draw();
  EXPECT_TRUE(rig.h.ctx().registry().last_frame().empty());
}

}  // namespace
}  // namespace folium_ui::updates
