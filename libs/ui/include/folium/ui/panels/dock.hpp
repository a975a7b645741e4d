#pragma once
// The panel workspace's own state and the object that keeps it: the layout kept in the
// settings, whether the tools dock and the inspector show (and on which tab), the
// inspector's tab kept for Read mode, whether the user closed the Comments tab and the
// panels to bring to the front once the workspace is drawn; the per-frame showing and
// hiding and the dock command through which every change from the dock surface, the
// commands and the control channel arrives. Built from the narrow services; the tables
// made once for every application reach the application's one through the function
// below; the object binds its settings itself.

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "folium/ui/app/services.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/panels/docking.hpp"

namespace folium_ui::docking {

struct DockState {
  Workspace workspace = Workspace::defaults();
  bool left_open = true;
  std::optional<RightPanel> right;
  // The inspector's tab while the Read mode hides it, shown again when Read mode ends.
  std::optional<RightPanel> read_right;
  // The user closed the Comments tab: a comment tool no longer brings it up.
  bool comments_closed = false;
  std::vector<Panel> pending_reveals;
  // What the left dock's tools panel shows, and whether it is drawn this frame.
  LeftPanel left_panel;
  bool tools_panel_visible = false;
  // The All tools list shows every group (not written to the settings).
  bool all_tools_expanded = false;
  // The inspector's width, kept once dragged (260 to 520).
  float inspector_width = 330;
};

class Dock : services::Uses<services::Documents, services::Notices, services::Workspace> {
 public:
  Dock(services::Services& services, DockState& state)
      : Uses(services), state_(state) {}
  Dock(const Dock&) = delete;
  Dock& operator=(const Dock&) = delete;

  DockState& state() { return state_; }
  const DockState& state() const { return state_; }
  // Binds the workspace's settings (panels/settings.cpp) to this object's state.
  void register_settings(settings::Registry& registry);

  /// Draws the workspace for one frame: brings it in line with the panel flags (the
  /// default, with a notice, when it cannot be used), draws it and runs what the user did
  /// on the dock through `apply_action`.
  void show(loom_ui::gui::Ui& ui, const Bodies& bodies);
  /// Runs the dock surface's actions through `apply_action`; a refusal becomes the notice
  /// "Panel move was not applied: {error}". On Home a split resize is mapped onto the
  /// saved workspace's split (`displayed` is the layout the surface drew).
  void run_actions(std::vector<Action> actions, const Layout& displayed);
  /// One docking change on the workspace as the panel flags leave it, checked before and
  /// after; the workspace is kept unchanged when it is refused.
  Result apply_action(Action action);
  /// The default workspace, with the inspector shown as the panel flags say.
  Result reset();
  /// Empties the reveal queue, bringing each queued panel that is shown to the front.
  void drain_reveals(Workspace& workspace);
  /// Copies which panels the layout shows back into the panel flags.
  void publish_visibility(const Layout& layout);
  /// Changes the workspace by a request (see the dock command's members); answers
  /// {"docking": workspace} or the refusal. `reset` starts from the default.
  /// The control channel's form: a refusal is said in English, as its answers are.
  std::expected<nlohmann::json, std::string> command(bool reset_first, const nlohmann::json& request);

 private:
  Result follow_flags(Workspace& w) const;
  // The workspace as the panel flags leave it, checked: the copy a change is made on.
  std::expected<Workspace, LayoutError> checked() const;
  // Takes `workspace` as the workspace and the panel flags from it.
  void adopt(Workspace workspace);

  DockState& state_;
};

}  // namespace folium_ui::docking

namespace folium_ui::settings {
// The family's keys, which `Dock::register_settings` binds.
std::span<const Key> panel_keys();
}  // namespace folium_ui::settings
