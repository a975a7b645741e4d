#pragma once
// The formats form data is exported in, and the rule that picks one from a file name.

#include <cstdint>
#include <optional>
#include <string_view>

namespace folium_xfdf {

// The case order is the number callers switch on.
enum class Format : std::uint8_t { Xfdf, Fdf, Xml, Csv, Text, Xdp };

// The format of a file name extension (ASCII case folded, nothing trimmed).
std::optional<Format> from_extension(std::string_view extension);

}  // namespace folium_xfdf
