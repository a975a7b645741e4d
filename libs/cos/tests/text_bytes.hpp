#pragma once
// Bytes written as text for the readers' and writer's tests: a string seen as the bytes a
// reader takes, a piece repeated to build the oversized input that limits are tried on, and
// a string object of given bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "folium/cos/object.hpp"

namespace cos_tests {

inline std::span<const std::uint8_t> span_of(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

inline std::string repeat(std::string_view s, std::size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

inline folium_cos::object::Object str(std::string bytes, bool hex = false) {
  return folium_cos::object::PdfString{std::move(bytes), hex};
}

}  // namespace cos_tests
