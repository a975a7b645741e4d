#pragma once
// A window-less app answering the control channel in its frames: the harness, the app with
// its channel attached, the window the frames answer for and the clock the channel reads.
// The control tests build their own asking on it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "folium/ui/app.hpp"
#include "folium/ui/app/control_window.hpp"
#include "folium/ui/control/channel.hpp"
#include "folium/ui/control/frames.hpp"
#include "loom/ui/gui/harness.hpp"

namespace folium_ui::testing {

struct ControlRig {
  loom_ui::gui::Harness h{{800, 600}};
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  ControlWindow window{*app};
  double clock = 10;

  ControlRig() {
    app->attach_control(h.ctx());
    control_of(*app).channel->frames.clock = [this] { return clock; };
  }
  ControlRig(const ControlRig&) = delete;
  ControlRig& operator=(const ControlRig&) = delete;

  control::FrameShared& shared() { return *control_of(*app).channel->frames.shared; }
  // Queues one request, as given or of a method and its parameters, without answering it.
  std::shared_ptr<control::ReplySlot> send_only(const nlohmann::json& request) {
    return control::send(shared(), request);
  }
  std::shared_ptr<control::ReplySlot> send_only(const nlohmann::json& method,
                                                const nlohmann::json& params) {
    return send_only(nlohmann::json{{"method", method}, {"params", params}});
  }
  // One pass at the clock as it stands: the channel's step, then `draw` when given.
  void pass(const std::function<void(loom_ui::gui::Ui&)>& draw = {}) {
    h.frame(clock, [&](loom_ui::gui::Ui& ui) {
      control::frame_step(window, h.ctx());
      if (draw) draw(ui);
    });
  }
};

// The message of a reply that must be an error; empty, failing the test, when it is not one.
inline std::string error_of(const control::Reply& reply, const nlohmann::json& method,
                            const nlohmann::json& params) {
  EXPECT_FALSE(reply) << method << " " << params;
  return reply ? std::string() : reply.error();
}

}  // namespace folium_ui::testing
