#pragma once
// The program's own version: what the About dialog shows and what the update check compares
// a release's tag with.

#include <string_view>

namespace folium_ui {

inline constexpr std::string_view kProgramVersion = "0.7.1";

}  // namespace folium_ui
