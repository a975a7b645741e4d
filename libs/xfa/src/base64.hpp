#pragma once
// Base64 with the standard alphabet and "=" padding, read strictly: a length that is not a
// multiple of four, a character outside the alphabet, padding anywhere but the end or
// leftover bits that are not zero refuse the text.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace folium_xfa::base64 {

std::optional<std::vector<std::uint8_t>> decode(std::string_view text);
std::string encode(std::span<const std::uint8_t> bytes);

}  // namespace folium_xfa::base64
