#pragma once
// The pointer tool the application state keeps, apart from the frame's other records.

#include <cstdint>

namespace folium_ui {

// The tool the pointer works with on the page, as the keyboard switches it.
enum class PointerTool : std::uint8_t { Select, Hand, Other };

}  // namespace folium_ui
