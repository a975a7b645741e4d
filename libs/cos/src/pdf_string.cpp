/*
 * Converts PDF text strings between their stored bytes and UTF-8. PdfString::text keeps plain
 * ASCII as it is and writes everything else as UTF-16BE behind a byte-order mark.
 * PdfString::to_text picks a decoder from the leading mark or, without one, from whether the bytes
 * hold valid UTF-8.
 */
#include <array>

#include "folium/cos/object.hpp"
#include "folium/cos/utf8.hpp"

namespace folium_cos::object {
namespace {

// PDFDocEncoding differs from Latin-1 only at 0x18-0x1F and 0x80-0xA0.
constexpr std::array<char16_t, 8> DOC_18_1F = {0x02D8, 0x02C7, 0x02C6, 0x02D9,
                                               0x02DD, 0x02DB, 0x02DA, 0x02DC};
// Indexed by the byte minus 0x80: 0xA0 picks entry 32, U+20AC. 0x9F yields the replacement
// character.
constexpr std::array<char16_t, 33> DOC_80_A0 = {
    0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
    0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
    0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0xFFFD, 0x20AC};

// Control bytes other than tab, LF and CR fail the test, because pdfdoc_to_utf8 would read 0x18 to
// 0x1F back as accents. An empty string passes.
bool plain_ascii(std::string_view s) {
  for (const char ch : s) {
    const auto b = static_cast<std::uint8_t>(ch);
    if (!((b >= 0x20 && b <= 0x7E) || b == 0x09 || b == 0x0A || b == 0x0D)) return false;
  }
  return true;
}

void push_unit(std::string& out, char32_t unit) {
  out.push_back(static_cast<char>((unit >> 8) & 0xFF));
  out.push_back(static_cast<char>(unit & 0xFF));
}

std::string utf16be_to_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  const std::size_t units = s.size() / 2;  // an odd last byte is ignored
  auto unit_at = [&](std::size_t k) -> char32_t {
    return (static_cast<char32_t>(static_cast<std::uint8_t>(s[2 * k])) << 8) |
           static_cast<std::uint8_t>(s[2 * k + 1]);
  };
  for (std::size_t k = 0; k < units;) {
    const char32_t u = unit_at(k);
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (k + 1 < units) {
        const char32_t v = unit_at(k + 1);
        if (v >= 0xDC00 && v <= 0xDFFF) {
          // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
          utf8::append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
          k += 2;
          continue;
        }
      }
      // The unit after an unpaired high surrogate starts the next character.
      utf8::append_utf8(out, 0xFFFD);
      ++k;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      utf8::append_utf8(out, 0xFFFD);
      ++k;
    } else {
      utf8::append_utf8(out, u);
      ++k;
    }
  }
  return out;
}

std::string pdfdoc_to_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (const char ch : s) {
    const auto b = static_cast<std::uint8_t>(ch);
    char32_t c = b;
    if (b >= 0x18 && b <= 0x1F)
      c = DOC_18_1F[b - 0x18];
    else if (b >= 0x80 && b <= 0xA0)
      c = DOC_80_A0[b - 0x80];
    utf8::append_utf8(out, c);
  }
  return out;
}

bool has_high_byte(std::string_view s) {
  for (const char ch : s)
    if (static_cast<std::uint8_t>(ch) >= 0x80) return true;
  return false;
}

}  // namespace

PdfString PdfString::text(std::string_view utf8) {
  PdfString out;
  if (plain_ascii(utf8)) {
    out.bytes = std::string(utf8);
    return out;
  }
  // Two bytes for the mark, then at most two output bytes per UTF-8 byte: ASCII doubles, while a
  // four-byte character stays at four.
  out.bytes.reserve(2 + utf8.size() * 2);
  out.bytes += "\xFE\xFF";
  std::size_t i = 0;
  bool ok = true;
  while (i < utf8.size()) {
    const char32_t c = utf8::next_utf8(utf8, i, ok);
    if (c >= 0x10000) {
      // The reverse of the pairing in utf16be_to_utf8: U+1F600 leaves 0xF600, whose top bits 0x3D
      // and low bits 0x200 give D83D DE00.
      const char32_t v = c - 0x10000;
      push_unit(out.bytes, 0xD800 + (v >> 10));
      push_unit(out.bytes, 0xDC00 + (v & 0x3FF));
    } else {
      push_unit(out.bytes, c);
    }
  }
  return out;
}

std::string PdfString::to_text() const {
  const std::string_view s = bytes;
  std::string out;
  if (s.starts_with("\xFE\xFF")) {
    out = utf16be_to_utf8(s.substr(2));
  } else if (s.starts_with("\xEF\xBB\xBF")) {
    out = utf8::lossy_utf8(s.substr(3));
  } else if (has_high_byte(s) && utf8::valid_utf8(s)) {
    // Unmarked UTF-8 is accepted only with a high byte present. Pure ASCII is valid UTF-8 too, but
    // its bytes 0x18 to 0x1F need the PDFDocEncoding table. A lone 0xE9 is not valid UTF-8 and
    // also goes there.
    out = std::string(s);
  } else {
    out = pdfdoc_to_utf8(s);
  }
  // Producers sometimes write the byte-order mark more than once.
  std::size_t cut = 0;
  while (std::string_view(out).substr(cut).starts_with("\xEF\xBB\xBF")) cut += 3;
  // A second FE FF decodes to EF BB BF in the UTF-8 result, so the one pattern above catches
  // repeats from both marked forms.
  out.erase(0, cut);
  return out;
}

}  // namespace folium_cos::object
