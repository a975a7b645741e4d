#pragma once
// The window's built-in icon: a 256 × 256 PNG with alpha, embedded by the build from
// assets/icon.png.

#include <cstddef>

namespace folium {
extern const unsigned char kAppIconPng[];
extern const std::size_t kAppIconPngSize;
}  // namespace folium
