// ASCIIHexDecode: pairs of hexadecimal digits, whitespace skipped, ">" ends the data.

#include <folium/filters/filters.hpp>

#include <algorithm>

#include "src/detail.hpp"

namespace folium_filters::ascii_hex {
namespace {

constexpr std::string_view kName = "ASCIIHexDecode";

int hex_value(std::uint8_t b) {
  if (b >= '0' && b <= '9') return b - '0';
  if (b >= 'a' && b <= 'f') return b - 'a' + 10;
  if (b >= 'A' && b <= 'F') return b - 'A' + 10;
  return -1;
}

}  // namespace

std::expected<ByteVec, Failure> decode(ByteView data, std::size_t limit) {
  ByteVec out;
  out.reserve(std::min(limit, data.size() / 2 + 1));
  int high = -1;  // the pending first digit of a pair
  for (std::size_t i = 0; i < data.size(); ++i) {
    const std::uint8_t b = data[i];
    if (detail::is_pdf_whitespace(b)) continue;
    if (b == '>') break;
    const int v = hex_value(b);
    if (v < 0) {
      return detail::corrupt(
          kName, "invalid character 0x" + detail::hex_byte(b) + " at offset " + std::to_string(i),
          std::move(out));
    }
    if (high < 0) {
      high = v;
      continue;
    }
    if (out.size() >= limit) return detail::over_limit(limit);
    out.push_back(static_cast<std::uint8_t>(high << 4 | v));
    high = -1;
  }
  if (high >= 0) {
    // A lone last digit stands for its high nibble.
    if (out.size() >= limit) return detail::over_limit(limit);
    out.push_back(static_cast<std::uint8_t>(high << 4));
  }
  return out;
}

}  // namespace folium_filters::ascii_hex
