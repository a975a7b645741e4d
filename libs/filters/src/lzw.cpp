// LZWDecode: variable-width codes (9 to 12 bits, most significant bit first).

#include <folium/filters/filters.hpp>

#include <algorithm>
#include <array>
#include <memory>

#include "src/detail.hpp"

namespace folium_filters::lzw {
namespace {

constexpr std::string_view kName = "LZWDecode";
constexpr unsigned kClear = 256;
constexpr unsigned kEnd = 257;
constexpr unsigned kFirstFree = 258;
constexpr unsigned kTableSize = 4096;

// Each entry knows its predecessor, last and first byte and length, so a string is
// written back to front straight into the output without a scratch stack.
struct Table {
  std::array<std::uint16_t, kTableSize> prefix;
  std::array<std::uint8_t, kTableSize> last;
  std::array<std::uint8_t, kTableSize> first;
  std::array<std::uint16_t, kTableSize> length;

  // Sets up the 256 single-byte strings only. Later entries stay uninitialised until decode writes
  // them, so a code at or above `next` must not be looked up before its entry is made.
  Table() {
    for (unsigned i = 0; i < 256; ++i) {
      prefix[i] = 0;
      last[i] = first[i] = static_cast<std::uint8_t>(i);
      length[i] = 1;
    }
  }
};

// With early change the width grows one code sooner: when `next` is 511 the following code is read
// with 10 bits, otherwise only when `next` is 512. A full table stays at 12 bits.
unsigned width_for(unsigned next, bool early) {
  const unsigned t = next + (early ? 1 : 0);
  if (t < 512) return 9;
  if (t < 1024) return 10;
  if (t < 2048) return 11;
  return 12;
}

}  // namespace

std::expected<ByteVec, Failure> decode(ByteView data, std::size_t limit,
                                       std::int64_t early_change) {
  const bool early = early_change != 0;
  auto table = std::make_unique<Table>();
  ByteVec out;
  out.reserve(std::min(limit, data.size() > SIZE_MAX / 2 ? SIZE_MAX : 2 * data.size()));

  unsigned next = kFirstFree;
  unsigned width = 9;
  int prev = -1;
  std::uint32_t bits = 0;
  unsigned nbits = 0;

  for (const std::uint8_t byte : data) {
    bits = (bits << 8) | byte;
    nbits += 8;
    while (nbits >= width) {
      const unsigned code = (bits >> (nbits - width)) & ((1u << width) - 1);
      nbits -= width;
      // Used bits are cleared at once. At most 11 remain when the next byte is shifted in, so 32
      // bits are ample.
      bits &= (1u << nbits) - 1;

      if (code == kClear) {
        // The old entries need no wiping: resetting `next` puts them out of reach until they are
        // overwritten.
        next = kFirstFree;
        width = 9;
        prev = -1;
        continue;
      }
      if (code == kEnd) return out;

      unsigned entry = code;
      if (prev < 0) {
        if (code > 255) {
          return detail::corrupt(kName, "code " + std::to_string(code) + " before any table entry",
                                 std::move(out));
        }
      } else if (code < next) {
        // Once the table is full, known codes still decode, but nothing is added until a clear
        // code arrives.
        if (next < kTableSize) {
          table->prefix[next] = static_cast<std::uint16_t>(prev);
          table->last[next] = table->first[code];
          table->first[next] = table->first[prev];
          table->length[next] = static_cast<std::uint16_t>(table->length[prev] + 1);
          ++next;
        }
      } else if (code == next) {
        // The code names the entry being made right now, so its string is the previous one plus
        // that string's own first byte: 65 followed by 258 in a fresh table gives "A" and then
        // "AA". A 12-bit code is at most 4095, so `next` is within the table here.
        table->prefix[next] = static_cast<std::uint16_t>(prev);
        table->last[next] = table->first[prev];
        table->first[next] = table->first[prev];
        table->length[next] = static_cast<std::uint16_t>(table->length[prev] + 1);
        ++next;
      } else {
        return detail::corrupt(
            kName,
            "code " + std::to_string(code) + " not in table (next " + std::to_string(next) + ")",
            std::move(out));
      }

      const std::size_t len = table->length[entry];
      if (out.size() + len > limit) return detail::over_limit(limit);
      const std::size_t start = out.size();
      out.resize(start + len);
      for (std::size_t i = start + len; i > start; --i) {
        out[i - 1] = table->last[entry];
        entry = table->prefix[entry];
      }
      // `entry` has been walked back along the prefixes by now, so the code itself is what the
      // next entry must extend.
      prev = static_cast<int>(code);
      width = width_for(next, early);
    }
  }
  // Many writers omit the end-of-data code; running out of input ends the data too.
  return out;
}

}  // namespace folium_filters::lzw
