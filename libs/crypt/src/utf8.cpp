/*
 * Turns bytes into code points and back into UTF-8. lossy_utf8() encodes what decode_utf8()
 * returns, which holds no surrogates or values above 0x10FFFF, so its output is valid UTF-8
 * whatever the input.
 */
#include "src/utf8.hpp"

namespace folium_crypt::detail {

std::vector<char32_t> decode_utf8(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    auto b0 = static_cast<unsigned char>(text[i]);
    std::size_t len = b0 < 0x80           ? 1
                      : (b0 >> 5) == 0x6  ? 2
                      : (b0 >> 4) == 0xE  ? 3
                      : (b0 >> 3) == 0x1E ? 4
                                          : 0;
    char32_t c = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    // The length is checked before the loop reads the following bytes, so a sequence cut off by
    // the end of the text is invalid.
    bool ok = len != 0 && i + len <= text.size();
    for (std::size_t k = 1; ok && k < len; ++k) {
      auto b = static_cast<unsigned char>(text[i + k]);
      if ((b & 0xC0) != 0x80) ok = false;
      // E2 82 AC builds up as 0x2, 0x82, 0x20AC.
      c = (c << 6) | (b & 0x3F);
    }
    // The smallest value each length may carry, to refuse overlong forms: C0 80 gives 0, which is
    // below 0x80.
    static constexpr char32_t MIN[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (ok && (c < MIN[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
    if (!ok) {
      out.push_back(0xFFFD);
      // Only one byte is skipped, so decoding resumes at the very next one: C0 80 becomes two
      // U+FFFD.
      ++i;
      continue;
    }
    out.push_back(c);
    i += len;
  }
  return out;
}

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  for (char32_t c : decode_utf8(bytes)) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace folium_crypt::detail
