#pragma once
// Base64 with the standard alphabet and "=" padding.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace folium_platform::base64 {

std::string encode(std::span<const std::uint8_t> bytes);

// Why a text is not Base64, and where: the first fault found.
struct Fault {
  enum class Kind : std::uint8_t {
    Symbol,      // `symbol` at `offset` is outside the alphabet (or padding before the end)
    Length,      // `length` characters before the padding cannot end a group
    Padding,     // the padding does not complete the last group of four
    LastSymbol,  // `symbol` at `offset`, the last before the padding, has bits left over
  };
  Kind kind = Kind::Symbol;
  std::size_t offset = 0;  // counted among the characters read (white space left out)
  std::uint8_t symbol = 0;
  std::size_t length = 0;
  friend bool operator==(const Fault&, const Fault&) = default;
};

// The bytes of `text` in the form `encode` writes, with ASCII white space (tab, line feed,
// form feed, carriage return, space) anywhere left out, or the first fault: a character
// outside the alphabet, a length no group of four ends with, padding that does not complete
// the last group, or a last character whose bits past the last byte are not zero.
std::expected<std::vector<std::uint8_t>, Fault> decode_spaced(std::string_view text);

// As `decode_spaced`, white space being a fault too; none where there is a fault.
std::optional<std::vector<std::uint8_t>> decode(std::string_view text);

}  // namespace folium_platform::base64
