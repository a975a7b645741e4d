#pragma once
// Base64 with the standard alphabet and "=" padding.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace folium_platform::base64 {

std::string encode(std::span<const std::uint8_t> bytes);
// None for a character outside the alphabet, a length not a multiple of four, or padding
// anywhere but at the end of the last group.
std::optional<std::vector<std::uint8_t>> decode(std::string_view text);

}  // namespace folium_platform::base64
