/*
 * Logs the paths that later starts hand over and draws nothing. The creator marks the run as
 * created, links the server's inbox to the window when there is a server, and gives the resulting
 * drain to the app, which calls it in each logic pass.
 */
#include <memory>

#include "app_logger.hpp"
#include "app.hpp"
#include "folium/platform/log.hpp"

namespace folium {

namespace {

class StandInApp final : public App {
 public:
  explicit StandInApp(std::function<std::vector<std::vector<std::string>>()> drain)
      : drain_(std::move(drain)) {}
  void logic(Frame&) override {
    if (!drain_) return;
    for (const auto& batch : drain_()) {
      for (const auto& path : batch) folium_platform::log::info(kLogTarget, "handed over: " + path);
    }
  }
  void ui(Frame&) override {}

 private:
  std::function<std::vector<std::vector<std::string>>()> drain_;
};

}  // namespace

AppCreator stand_in_creator(StartupState& state) {
  // The creator holds `state` by reference, so `state` must still exist when the shell calls it.
  return [&state](CreationContext& creation) -> std::expected<std::unique_ptr<App>, std::string> {
    // First act: from here on a failure is the application's, and no second run with
    // OpenGL follows.
    state.launch.created->store(true);
    std::function<std::vector<std::vector<std::string>>()> drain;
    if (state.server) {
      loom_ui::gui::Context* gui = &creation.gui;
      drain = state.server->connect([gui] { gui->request_repaint(); }, creation.bring_forward);
    }
    return std::make_unique<StandInApp>(std::move(drain));
  };
}

}  // namespace folium
