// ASCII85Decode: groups of five base-85 digits to four bytes, "z" for four zeros.

#include <folium/filters/filters.hpp>

#include <algorithm>

#include "src/detail.hpp"

namespace folium_filters::ascii85 {
namespace {

constexpr std::string_view kName = "ASCII85Decode";
constexpr std::uint64_t kMaxGroup = 0xFFFFFFFFull;

// Writes the top `count` bytes of a 32-bit value, highest first; `count` may be at most 4, or the
// shift 24 - 8 * k would wrap.
void append_be(ByteVec& out, std::uint64_t value, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k) {
    out.push_back(static_cast<std::uint8_t>(value >> (24 - 8 * k)));
  }
}

}  // namespace

std::expected<ByteVec, Failure> decode(ByteView data, std::size_t limit) {
  std::size_t skip = 0;
  while (skip < data.size() && detail::is_pdf_whitespace(data[skip])) ++skip;
  // The opening "<~" is optional and has to go before the loop, where '<' would count as a digit
  // and '~' would end the data.
  if (data.size() - skip >= 2 && data[skip] == '<' && data[skip + 1] == '~') skip += 2;
  const ByteView body = data.subspan(skip);

  ByteVec out;
  out.reserve(std::min(limit, body.size() / 5 * 4 + 4));
  // Five digits reach 85^5 - 1 = 4437053124, more than 32 bits hold, so a group is gathered in 64
  // bits and checked before it is written.
  std::uint64_t group = 0;
  std::size_t digits = 0;

  for (std::size_t i = 0; i < body.size(); ++i) {
    const std::uint8_t b = body[i];
    if (b >= '!' && b <= 'u') {
      group = group * 85 + (b - '!');
      if (++digits == 5) {
        if (group > kMaxGroup) {
          return detail::corrupt(kName, "group ending at " + std::to_string(i) + " exceeds 2^32",
                                 std::move(out));
        }
        if (out.size() + 4 > limit) return detail::over_limit(limit);
        append_be(out, group, 4);
        group = 0;
        digits = 0;
      }
    } else if (detail::is_pdf_whitespace(b)) {
      continue;
    } else if (b == 'z') {
      if (digits != 0) {
        return detail::corrupt(kName, "'z' inside a group at " + std::to_string(i), std::move(out));
      }
      if (out.size() + 4 > limit) return detail::over_limit(limit);
      out.insert(out.end(), 4, 0);
    } else if (b == '~') {
      break;
    } else {
      return detail::corrupt(
          kName, "invalid character 0x" + detail::hex_byte(b) + " at " + std::to_string(i),
          std::move(out));
    }
  }

  if (digits == 1)
    return detail::corrupt(kName, "final group has a single character", std::move(out));
  if (digits > 1) {
    const std::size_t n = digits;
    // A short group of n digits gives n - 1 bytes. Padding with the highest digit, 84, makes up
    // for the digits cut off: "5l" is 20 and 75, which pads to 0x41028C2F and yields 0x41, where
    // padding with zeros would yield 0x40.
    for (; digits < 5; ++digits) group = group * 85 + 84;
    if (group > kMaxGroup)
      return detail::corrupt(kName, "final group exceeds 2^32", std::move(out));
    if (out.size() + (n - 1) > limit) return detail::over_limit(limit);
    append_be(out, group, n - 1);
  }
  return out;
}

}  // namespace folium_filters::ascii85
