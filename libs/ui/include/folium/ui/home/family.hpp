#pragma once
// The home family: what the central area shows on the home tab (the header, the XML
// viewer's and the recommended tools' cards, the pinned folders, the recently opened files
// and the privacy note), its command and what its settings read back. Built from the narrow
// services, the application's list of recent files and its pinned folders; the tables made
// once for every application (commands, settings) reach the application's one through the
// function below.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "folium/ui/app/services.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/command_table.hpp"

namespace folium_ui {

class PinnedFolders;
struct RecentFile;

class HomeScreen : services::Uses<services::Documents, services::Dialogs, services::Workspace>, public commands::FamilyTable<HomeScreen> {
 public:
  HomeScreen(services::Services& services, std::vector<RecentFile>& recent,
             PinnedFolders& pinned)
      : Uses(services),
        recent_(recent),
        pinned_(pinned) {}

  // The family's commands, in the table's order.
  static std::span<const Entry> entries();
  // Adds the family's commands to `registry`, each run on this object.
  void register_commands(CommandRegistry& registry);
  // Binds the home screen's settings (home/settings.cpp) to this object's state.
  void register_settings(settings::Registry& registry);

  // Draws the home screen into `ui`, one scrolling column; clicks are carried out once the
  // block they were made in has been drawn.
  void show(loom_ui::gui::Ui& ui);
  // Asks for a folder with the system's picker and pins it.
  void pin_folder();

  // The recently opened files, newest first, and the pinned folders.
  const std::vector<RecentFile>& recent() const { return recent_; }
  std::vector<RecentFile>& recent() { return recent_; }
  PinnedFolders& pinned() { return pinned_; }
  const PinnedFolders& pinned() const { return pinned_; }
  // Takes read-back recent files in place of the list, dropping those gone from disk.
  void restore_recent(std::vector<RecentFile> files);

 private:
  float recent_block(loom_ui::gui::Ui& ui, float y);
  std::vector<RecentFile>& recent_;
  PinnedFolders& pinned_;
};

}  // namespace folium_ui

namespace folium_ui::settings {
// The family's keys, which `HomeScreen::register_settings` binds.
std::span<const Key> home_keys();
}  // namespace folium_ui::settings
