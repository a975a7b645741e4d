#pragma once
// The application's side of the control channel (app/control_window.cpp): the window the
// channel drives, over the application's own state. It keeps only the application, so one
// is made wherever the channel is served.

#include "folium/ui/control/channel.hpp"
#include "folium/ui/control/frames.hpp"
#include "folium/ui/control/window.hpp"

namespace folium_ui {

class FoliumApp;

// The window's control channel, when it has one, and the screenshots it asked of the
// window shell (by number) and those the shell delivered, which its next pass takes.
struct ControlLink {
  std::optional<control::Control> channel;
  std::vector<std::uint64_t> screenshot_requests;
  std::vector<control::Shot> screenshot_events;
};

// The application's one (app/app.cpp).
ControlLink& control_of(FoliumApp& app);

class ControlWindow final : public control::Window {
 public:
  explicit ControlWindow(FoliumApp& app) : app_(app) {}

  std::optional<control::Control>& channel() override;
  std::vector<control::Shot> take_screenshots() override;
  void ask_screenshot(std::uint64_t number) override;
  bool opening() const override;
  control::WindowFacts facts() const override;
  const folium_engine::Session& session() const override;
  std::vector<control::RasterFacts> tab_images() const override;
  std::expected<void, std::string> set_option(std::string_view name,
                                              std::string_view value) override;
  std::size_t tab_count() const override;
  std::optional<std::size_t> tab_of_file(const std::string& path) const override;
  void open_path(const std::string& path) override;
  bool password_prompt() const override;
  std::optional<std::string> notice() const override;
  bool has_unsaved_work(std::size_t tab) const override;
  void ask_before_closing_window() override;
  void close_window() override;
  bool can_run(const folium_ui::commands::CommandSpec& spec) const override;
  void execute(std::string_view id) override;
  std::expected<nlohmann::json, std::string> dock(bool reset,
                                                  const nlohmann::json& params) override;
  void set_window_size(float width, float height) override;

 private:
  FoliumApp& app_;
};

}  // namespace folium_ui
