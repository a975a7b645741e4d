#pragma once
// The record of the files open at the last close: each file's path and page, and the one
// in front.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace folium_ui::last_session {

struct LastFile {
  std::string path;
  std::uint64_t page = 0;
  friend bool operator==(const LastFile&, const LastFile&) = default;
};

struct LastSession {
  std::vector<LastFile> files;
  std::optional<std::string> active;
  friend bool operator==(const LastSession&, const LastSession&) = default;
};

}  // namespace folium_ui::last_session
