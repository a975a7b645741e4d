#pragma once
// One entry of the recent files: the home screen lists them, the File menu offers them and
// opening a document puts it first; the settings keep them between runs.

#include <cstdint>
#include <string>

namespace folium_ui {

struct RecentFile {
  std::string name;
  std::string path;
  std::uint64_t pages = 0;
  std::uint64_t size = 0;
  friend bool operator==(const RecentFile&, const RecentFile&) = default;
};

}  // namespace folium_ui
