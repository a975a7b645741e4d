#pragma once
// The text blocks of a page as the line editor restyles them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace folium_edit::text {

// The style of a text block; the session fills the two sampled colours.
struct BlockStyle {
  std::string font;
  double size = 12.0;
  std::optional<std::array<double, 3>> color;
  std::optional<std::array<double, 3>> background;
  bool bold = false;
  bool italic = false;
  std::uint8_t alignment = 0;
  double line_spacing = 1.0;
  friend bool operator==(const BlockStyle&, const BlockStyle&) = default;
};

}  // namespace folium_edit::text
