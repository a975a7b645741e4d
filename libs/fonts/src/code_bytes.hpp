#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "folium/fonts/metrics.hpp"

namespace folium_fonts::pdf::internal {

// How many bytes `code` takes when written so that `Metrics::codes` reads it back as
// that same code; nothing when no byte sequence of the code space does (a code above
// 0xFF in a one-byte font, or outside every code-space range).
std::optional<std::size_t> written_length(const Metrics& m, std::uint32_t code);

}  // namespace folium_fonts::pdf::internal
