/*
 * Turns the text of a password into the bytes used for key derivation. AES-256 takes the SASLprep
 * form without padding; the older algorithms take PDFDocEncoding bytes, at most 32, filled up to
 * 32 with the padding string.
 */
#include "folium/crypt/password.hpp"

#include <algorithm>

#include "folium/crypt/key_derivation.hpp"
#include "src/utf8.hpp"

namespace folium_crypt {

namespace {

struct HighByte {
  char32_t c;
  std::uint8_t byte;
};

// The PDFDocEncoding bytes whose characters are not Latin-1: the accents at 0x18-0x1F,
// the typographic block at 0x80-0x9E and the euro sign at 0xA0.
constexpr HighByte HIGH_BYTES[] = {
    {0x02D8, 0x18}, {0x02C7, 0x19}, {0x02C6, 0x1A}, {0x02D9, 0x1B}, {0x02DD, 0x1C}, {0x02DB, 0x1D},
    {0x02DA, 0x1E}, {0x02DC, 0x1F}, {0x2022, 0x80}, {0x2020, 0x81}, {0x2021, 0x82}, {0x2026, 0x83},
    {0x2014, 0x84}, {0x2013, 0x85}, {0x0192, 0x86}, {0x2044, 0x87}, {0x2039, 0x88}, {0x203A, 0x89},
    {0x2212, 0x8A}, {0x2030, 0x8B}, {0x201E, 0x8C}, {0x201C, 0x8D}, {0x201D, 0x8E}, {0x2018, 0x8F},
    {0x2019, 0x90}, {0x201A, 0x91}, {0x2122, 0x92}, {0xFB01, 0x93}, {0xFB02, 0x94}, {0x0141, 0x95},
    {0x0152, 0x96}, {0x0160, 0x97}, {0x0178, 0x98}, {0x017D, 0x99}, {0x0131, 0x9A}, {0x0142, 0x9B},
    {0x0153, 0x9C}, {0x0161, 0x9D}, {0x017E, 0x9E}, {0x20AC, 0xA0},
};

}  // namespace

std::optional<std::uint8_t> pdfdoc_byte(char32_t c) {
  if (c < 0x100) {
    // These ranges differ from Latin-1: byte 0xA0, for one, is the euro sign, so U+00A0 has no
    // byte.
    if ((c >= 0x18 && c <= 0x1F) || (c >= 0x80 && c <= 0xA0)) return std::nullopt;
    return static_cast<std::uint8_t>(c);
  }
  for (const HighByte& h : HIGH_BYTES)
    if (h.c == c) return h.byte;
  return std::nullopt;
}

Bytes legacy_password(std::string_view password) {
  Bytes out;
  for (char32_t c : detail::decode_utf8(password)) {
    if (out.size() == 32) break;
    // A character without a byte is left out and does not count towards the 32.
    if (auto b = pdfdoc_byte(c)) out.push_back(*b);
  }
  return out;
}

Bytes effective_password(Algorithm algorithm, std::string_view password) {
  if (algorithm == Algorithm::Aes256) return sasl_password(password);
  Bytes out = legacy_password(password);
  // The cap of 32 in legacy_password() keeps this count from going below zero; an empty password
  // becomes 32 bytes of padding.
  out.insert(out.end(), PASSWORD_PADDING, PASSWORD_PADDING + (32 - out.size()));
  return out;
}

}  // namespace folium_crypt
