#pragma once
// SipHash-1-3 (one compression round, three finalisation rounds), 64-bit output.

#include <cstdint>
#include <span>

namespace folium_cos::detail {

std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> data);

}  // namespace folium_cos::detail
