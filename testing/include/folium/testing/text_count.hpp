#pragma once
// How often a piece of text stands in a larger one, for tests that check a writer put a
// mark, an operator or a line in exactly so many places. Header-only and free of GoogleTest.

#include <cstddef>
#include <string_view>

namespace folium_testing {

// The places `what` starts in `text`, overlapping ones included ("aa" stands twice in
// "aaa").
inline std::size_t occurrences(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace folium_testing
