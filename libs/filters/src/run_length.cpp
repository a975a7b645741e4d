// RunLengthDecode: literal runs and repeat runs, 128 ends the data.

#include <folium/filters/filters.hpp>

#include <algorithm>

#include "src/detail.hpp"

namespace folium_filters::runlength {
namespace {
// Decodes by reading a length byte, then copying literals or repeating one byte, with the limit
// checked before each append so that output never grows past it.
constexpr std::string_view kName = "RunLengthDecode";
}

std::expected<ByteVec, Failure> decode(ByteView data, std::size_t limit) {
  ByteVec out;
  out.reserve(std::min(limit, data.size() > SIZE_MAX / 2 ? SIZE_MAX : 2 * data.size()));
  std::size_t i = 0;
  while (i < data.size()) {
    const unsigned length = data[i++];
    if (length == 128) break;
    if (length < 128) {
      const std::size_t want = length + 1;
      const std::size_t have = std::min(want, data.size() - i);
      // Counts only the bytes present, and comes before the truncation check, so a cut run that
      // also overflows reports the limit.
      if (out.size() + have > limit) return detail::over_limit(limit);
      out.insert(out.end(), data.begin() + i, data.begin() + i + have);
      i += have;
      if (have < want) return detail::corrupt(kName, "truncated literal run", std::move(out));
    } else {
      if (i >= data.size()) return detail::corrupt(kName, "truncated repeat run", std::move(out));
      // Lengths 129 to 255 give 128 down to 2 copies: 0xFE is 254, so 3.
      const std::size_t count = 257 - length;
      if (out.size() + count > limit) return detail::over_limit(limit);
      out.insert(out.end(), count, data[i++]);
    }
  }
  return out;
}

}  // namespace folium_filters::runlength
