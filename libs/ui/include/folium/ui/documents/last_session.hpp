#pragma once
// The files open at the last close, remembered to open again at the next start.

#include <string>
#include <string_view>
#include <vector>

#include "folium/ui/documents/last_session_record.hpp"

namespace folium_ui {
class FoliumApp;
}  // namespace folium_ui

namespace folium_ui::last_session {

// The most tabs the record keeps.
inline constexpr std::size_t kMaxFiles = 64;

// The absolute form of a path (relative to the current folder; links are not resolved
// and the file need not exist). An empty path, or one that cannot be made absolute,
// comes back unchanged.
std::string absolute(std::string_view path);

// Opens the files of the last session again.
void reopen_last_files(FoliumApp& app, const std::vector<std::string>& paths);
// The open tabs as the last session.
last_session::LastSession open_session(const FoliumApp& app);

}  // namespace folium_ui::last_session
