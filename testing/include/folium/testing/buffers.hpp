#pragma once
// A text's bytes as the object layer's shared buffer, for the tests and benchmarks that open
// a document, or hand a file's contents to the screens, from a string they wrote.

#include <cstdint>
#include <string_view>
#include <vector>

#include "folium/cos/bytes.hpp"

namespace folium_testing {

// The same bytes as `text`, in a buffer of their own.
inline folium_cos::bytes::Buffer buffer_of(std::string_view text) {
  return folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace folium_testing
