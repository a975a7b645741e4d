#pragma once
// The folders pinned to the home screen as the application keeps them: the pins, their
// listings and the scan under way, with the operations that pin, unpin and rescan them
// (home/folders.cpp). The application owns one.

#include <string_view>

#include "folium/ui/app/records.hpp"

namespace folium_ui {

class FoliumApp;

class PinnedFolders {
 public:
  explicit PinnedFolders(FoliumApp& app) : app(app) {}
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
  FoliumApp& app;
};

}  // namespace folium_ui
