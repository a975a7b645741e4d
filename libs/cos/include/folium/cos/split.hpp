#pragma once
// Text cut at each of one separator, for the dotted, comma- and tab-separated forms files
// and settings use. The pieces borrow from the text.

#include <cstddef>
#include <string_view>
#include <vector>

namespace folium_cos::text {

// The pieces of `text` between its `sep` bytes, empty ones kept: one more piece than there
// are separators, so an empty text is one empty piece.
inline std::vector<std::string_view> split_at(std::string_view text, char sep) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(sep, start);
    if (at == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

}  // namespace folium_cos::text
