#pragma once
// The folders pinned to the home screen: the pins, their listings and the scan under way,
// with the operations that pin, unpin and rescan them (home/folders.cpp). Built from the
// narrow services: the notice tells how a pin went, the folder picker asks for one, and the
// scans run on the jobs service. The application owns one.

#include <string_view>

#include "folium/ui/home/folder_records.hpp"
#include "folium/ui/app/services.hpp"

namespace folium_ui {

class PinnedFolders {
 public:
  explicit PinnedFolders(services::Services& services);
  PinnedFolders(const PinnedFolders&) = delete;
  PinnedFolders& operator=(const PinnedFolders&) = delete;

  // Pins a typed or picked folder; the notification says how it went.
  void pin(std::string_view text);
  // Unpins a folder, its listing and its expanded mark; silent.
  void unpin(std::string_view path);
  // Called while the home screen is drawn, with the UI time: takes a finished scan and
  // starts the next when one is due (at once after a change, else every 5 s).
  void refresh(double now);
  // Takes a finished scan's result, keeping only the folders still pinned.
  void poll();
  // Asks for a folder with the system's picker and pins it.
  void pin_dialog();

  folders_ui::PinnedFolders state;

 private:
  services::Notices& notices_;
  services::Jobs& jobs_;
  services::Dialogs& dialogs_;
};

}  // namespace folium_ui
