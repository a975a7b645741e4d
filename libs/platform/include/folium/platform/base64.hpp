#pragma once
// Base64 as RFC 4648 writes it: the "+" and "/" alphabet, "=" padding, no line breaks. The
// one encoder of the program; readers keep their own decoders, since each has its own rules
// for what it accepts (whitespace in PEM, canonical padding in settings) and its own errors.

#include <cstdint>
#include <span>
#include <string>

namespace folium_platform::base64 {

std::string encode(std::span<const std::uint8_t> bytes);

}  // namespace folium_platform::base64
