// The workspace's control methods, sent as a peer sends them and answered in the frame.

#include <gtest/gtest.h>

#include "folium/ui/app.hpp"
#include "folium/ui/app/control_window.hpp"
#include <mutex>
#include <nlohmann/json.hpp>
#include "folium/ui/control/channel.hpp"
#include "folium/ui/control/dock.hpp"
#include "folium/ui/panels/docking.hpp"
#include "loom/ui/gui/harness.hpp"
#include "folium/ui/panels/dock.hpp"

namespace folium_ui::control {
namespace {

using nlohmann::json;

// Sends dock requests through the control channel's queue and checks both the reply and the dock
// state that results. Rig builds an application with a channel whose handler is with_dock_methods
// wrapped around a recording fallback. Its ask() queues one request, runs one frame and collects
// the answer. A request the dock code handles leaves passed_on empty, while one it hands on is
// recorded there and answered "next". The fallback captures this, so a Rig has to stay where it
// was built.
struct Rig {
  loom_ui::gui::Harness h;
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  ControlWindow window{*app};
  std::vector<json> passed_on;
  explicit Rig(bool with_next = true) {
    // A right panel has to be showing at the start, or the first test's check that closing the
    // inspector empties it would prove nothing.
    dock_of(*app).state().right = RightPanel::Comments;
    control_of(*app).channel.emplace();
    Handler next;
    if (with_next)
      next = [this](Window&, loom_ui::gui::Context&, FrameShared&,
                     const json& request) -> Outcome {
        passed_on.push_back(request);
        return AnswerNow{json("next")};
      };
    // With with_next false, next is still an empty Handler here, which is the case the last test
    // covers.
    control_of(*app).channel->frames.handle = with_dock_methods(std::move(next));
  }
  // The lock is held just for the push and let go before the frame runs. wait(0) does not block,
  // so the answer must have been given within that single frame. If it was not, the failure names
  // the request and an error Reply is returned, so callers never dereference an empty optional.
  Reply ask(const json& request) {
    auto slot = std::make_shared<ReplySlot>();
    {
      auto& shared = *control_of(*app).channel->frames.shared;
      std::lock_guard lock(shared.lock);
      shared.requests.push_back({request, slot});
    }
    h.frame(0, [&](loom_ui::gui::Ui&) { frame_step(window, h.ctx()); });
    auto reply = slot->wait(0);
    EXPECT_TRUE(reply) << request.dump();
    return reply ? *reply : Reply(std::unexpected("no answer"));
  }
};

TEST(ControlDock, TheThreeRoadsReachTheDockCommand) {
  Rig rig;
  const json close = {{"operation", "close"}, {"panel", "inspector"}};
  auto closed = rig.ask({{"method", "ui.dock"}, {"params", close}});
  ASSERT_TRUE(closed) << closed.error();
  EXPECT_EQ((*closed)["docking"]["hidden"][0][0], "inspector");
  EXPECT_FALSE(dock_of(*rig.app).state().right);

  // "ui.command" with the id "ui.dock": its "params" member, else the whole parameters.
  auto tools = rig.ask(
      {{"method", "ui.command"},
       {"params", {{"id", "ui.dock"}, {"params", {{"operation", "close"}, {"panel", "tools"}}}}}});
  ASSERT_TRUE(tools) << tools.error();
  EXPECT_FALSE(dock_of(*rig.app).state().left_open);
  auto whole =
      rig.ask({{"method", "ui.command"},
               {"params", {{"id", "ui.dock"}, {"operation", "open"}, {"panel", "tools"}}}});
  ASSERT_TRUE(whole) << whole.error();
  EXPECT_TRUE(dock_of(*rig.app).state().left_open);

  // The reset keeps the inspector hidden: no inspector tab is chosen any more.
  auto reset = rig.ask({{"method", "ui.dock.reset"}});
  ASSERT_TRUE(reset) << reset.error();
  EXPECT_FALSE(dock_of(*rig.app).state().workspace.shows(docking::Panel::Inspector));
  EXPECT_EQ((*reset)["docking"], docking::to_json(dock_of(*rig.app).state().workspace));
  // The fallback was installed, so an empty list shows that all four requests were answered by the
  // dock methods themselves.
  EXPECT_TRUE(rig.passed_on.empty());
}

TEST(ControlDock, RefusalsAreErrorRepliesAndOtherMethodsPassOn) {
  Rig rig;
  // A copy, not a reference: the comparison after the two refusals would otherwise compare the
  // workspace with itself.
  const docking::Workspace before = dock_of(*rig.app).state().workspace;
  EXPECT_EQ(
      rig.ask({{"method", "ui.dock"}, {"params", {{"operation", "close"}, {"panel", "canvas"}}}}),
      Reply(std::unexpected("this panel does not allow the requested docking operation")));
  EXPECT_EQ(rig.ask({{"method", "ui.dock"}}), Reply(std::unexpected("operation is required")));
  EXPECT_EQ(dock_of(*rig.app).state().workspace, before);

  // Requests that are not for the dock, two of them malformed: a method that is a number and a
  // request that is an array. These must reach the fallback unchanged instead of failing in the
  // dock code's own lookup.
  for (const json& other : {json{{"method", "ui.command"}, {"params", {{"id", "file.open"}}}},
                            json{{"method", "ui.state"}}, json{{"method", 3}}, json::array()}) {
    EXPECT_EQ(rig.ask(other), Reply(json("next"))) << other.dump();
  }
  EXPECT_EQ(rig.passed_on.size(), 4u);

  Rig alone(false);
  EXPECT_EQ(alone.ask({{"method", "ui.state"}}),
            Reply(std::unexpected("the control channel has no handler")));
}

}  // namespace
}  // namespace folium_ui::control
