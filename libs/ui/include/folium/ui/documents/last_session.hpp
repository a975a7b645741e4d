#pragma once
// The files open at the last close, remembered to open again at the next start.

#include <string>
#include <string_view>
#include <vector>

#include "folium/ui/documents/last_session_record.hpp"

namespace folium_ui::last_session {

// The most tabs the record keeps.
inline constexpr std::size_t kMaxFiles = 64;

// The absolute form of a path (relative to the current folder; links are not resolved
// and the file need not exist). An empty path, or one that cannot be made absolute,
// comes back unchanged.
std::string absolute(std::string_view path);

}  // namespace folium_ui::last_session
