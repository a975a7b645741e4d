#pragma once
// The application's side of the chrome (app/chrome_host.cpp): what the tab strip, the
// mode bar, the rail and the menus ask of the window beyond the narrow services, over the
// application's own state.

#include "app/over_app.hpp"
#include "folium/ui/chrome/family.hpp"

namespace folium_ui {

class ChromeHost final : public chrome::Host, OverApp {
 public:
  explicit ChromeHost(FoliumApp& app) : OverApp(app) {}

  std::optional<std::size_t> active_tab() const override;
  bool execute(std::string_view id) override;
  void open_dialog() override;
  Mode mode() const override;
  void switch_mode(Mode mode) override;
  std::optional<RightPanel> right_panel() const override;
  void choose_right_panel(std::optional<RightPanel> panel) override;
  widgets::Clipboard clipboard() const override;
  const std::vector<RecentFile>& recent_files() const override;
  bool has_unsaved_work(std::size_t tab) const override;
  void ask_before_closing(std::size_t tab) override;
  void close_tab(std::size_t tab) override;
  void reveal(const std::string& path) override;
  bool combine_open() const override;
  bool combine_showing() const override;
  bool combine_can_undo() const override;
  bool combine_can_redo() const override;
  void show_combine() override;
  void leave_combine() override;
  void close_combine() override;
  bool xml_viewer_open() const override;
  void toggle_xml_viewer() override;
};

}  // namespace folium_ui
