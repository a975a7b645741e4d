/*
 * Converts bytes to padded base64 text and back. Both decoders share one strict reader, which
 * checks symbols, then length, then padding before it builds bytes, and the leftover bits last.
 * decode_spaced passes on the exact fault, while decode turns any fault into an empty optional.
 */
#include "folium/platform/base64.hpp"

#include <string>
#include <utility>

namespace folium_platform::base64 {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for everything outside the alphabet, '=' included, so padding in the middle of the text
// is reported as a bad symbol.
int value_of(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

std::string encode(std::span<const std::uint8_t> bytes) {
  // Filling with '=' up front lets the tail code write only its real symbols: 1 byte gives 4
  // characters, 4 bytes give 8, none gives an empty string.
  std::string out((bytes.size() + 2) / 3 * 4, '=');
  char* o = out.data();
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3, o += 4) {
    const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) |
                            bytes[i + 2];
    o[0] = kAlphabet[(n >> 18) & 63];
    o[1] = kAlphabet[(n >> 12) & 63];
    o[2] = kAlphabet[(n >> 6) & 63];
    o[3] = kAlphabet[n & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // A lone byte 0x4D becomes 0x4D0000, whose top two groups are 19 and 16: "TQ==".
    std::uint32_t n = std::uint32_t{bytes[i]} << 16;
    if (rest == 2) n |= std::uint32_t{bytes[i + 1]} << 8;
    o[0] = kAlphabet[(n >> 18) & 63];
    o[1] = kAlphabet[(n >> 12) & 63];
    if (rest == 2) o[2] = kAlphabet[(n >> 6) & 63];
  }
  return out;
}

namespace {

// The bytes of `text`, white space left out first when `skip_space`, or its first fault.
std::expected<std::vector<std::uint8_t>, Fault> read(std::string_view text, bool skip_space) {
  std::string kept;
  if (skip_space) {
    kept.reserve(text.size());
    for (const char c : text)
      if (!(c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ')) kept.push_back(c);
    text = kept;
  }
  std::size_t data = text.size();
  while (data > 0 && text[data - 1] == '=') --data;
  for (std::size_t i = 0; i < data; ++i)
    if (value_of(text[i]) < 0)
      return std::unexpected(
          Fault{Fault::Kind::Symbol, i, static_cast<std::uint8_t>(text[i]), 0});
  // One leftover symbol holds 6 bits, too few for a byte; two or three leftover symbols need 2 or
  // 1 '='.
  if (data % 4 == 1) return std::unexpected(Fault{Fault::Kind::Length, 0, 0, data});
  const std::size_t need = data % 4 == 0 ? 0 : 4 - data % 4;
  if (text.size() - data != need) return std::unexpected(Fault{Fault::Kind::Padding, 0, 0, 0});
  std::vector<std::uint8_t> out;
  out.reserve(data * 3 / 4);
  std::uint32_t acc = 0;
  int bits = 0;
  for (std::size_t i = 0; i < data; ++i) {
    acc = (acc << 6) | static_cast<std::uint32_t>(value_of(text[i]));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>(acc >> bits));
      acc &= (1u << bits) - 1;
    }
  }
  // Bits left over after the last byte must be zero: "TQ==" gives 0x4D, but "TR==" leaves a 1 and
  // is refused.
  if (acc != 0)
    return std::unexpected(
        Fault{Fault::Kind::LastSymbol, data - 1, static_cast<std::uint8_t>(text[data - 1]), 0});
  return out;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, Fault> decode_spaced(std::string_view text) {
  return read(text, true);
}

std::optional<std::vector<std::uint8_t>> decode(std::string_view text) {
  auto bytes = read(text, false);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

}  // namespace folium_platform::base64
