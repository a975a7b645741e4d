#pragma once
// The maker's name and web page; the address is set when the program is built.

#include <string_view>

namespace folium_ui {

inline constexpr std::string_view kMakerName = "Tessaly";
std::string_view maker_address();

}  // namespace folium_ui
