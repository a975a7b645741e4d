// Text into and out of PDF strings.
#include <gtest/gtest.h>

#include "folium/cos/object.hpp"
#include "folium/testing/hex.hpp"

using folium_cos::object::PdfString;

namespace {

// The bytes spaced, as the cases list them.
std::string hex(std::string_view bytes) {
  return folium_testing::hex(bytes, folium_testing::HexDigits::Upper, " ");
}

using folium_testing::unhex_text;

}  // namespace

// Printable ASCII, tab, line feed and carriage return take one byte each; a single other
// character, such as 7F, turns the whole string into UTF-16BE behind FE FF. U+1F600 less 10000 is
// F600, which splits into D83D and DE00.
TEST(PdfStringText, EncodingTable) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Hello", "48 65 6C 6C 6F"},
      {"Ol\u00e1", "FE FF 00 4F 00 6C 00 E1"},
      {"\U0001F600", "FE FF D8 3D DE 00"},
      {"a\tb\nc\r", "61 09 62 0A 63 0D"},
      {"a\x7f", "FE FF 00 61 00 7F"},
      {"a\x01", "FE FF 00 61 00 01"},
      {"", ""},
  };
  for (const auto& [text, bytes] : cases) {
    const PdfString s = PdfString::text(text);
    EXPECT_EQ(hex(s.bytes), bytes) << text;
    // The flag stays clear for UTF-16 bytes too.
    EXPECT_FALSE(s.hex);
    EXPECT_EQ(s.to_text(), text) << "round trip of " << bytes;
  }
}

// The leading bytes choose the decoder: FE FF means UTF-16BE, EF BB BF means UTF-8, and unmarked
// bytes are tried as UTF-8 before PDFDocEncoding. A lone surrogate becomes one U+FFFD and the unit
// after it is still read, while an odd last byte is dropped.
TEST(PdfStringText, DecodingTable) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"FE FF 00 41 00", "A"},
      {"FE FF D8 00", "\uFFFD"},
      {"FE FF D8 00 00 41",
       "\uFFFD"
       "A"},
      {"FE FF DC 00 00 41",
       "\uFFFD"
       "A"},
      {"FE FF D8 3D DE 00", "\U0001F600"},
      {"FE FF", ""},
      {"FE FF FE FF 00 41", "A"},
      {"EF BB BF EF BB BF 41", "A"},
      {"EF BB BF 41 FF", "A\uFFFD"},
      {"C3 A9", "\u00e9"},
      {"E9", "\u00e9"},
      {"80", "\u2022"},
      {"9F", "\uFFFD"},
      {"A0", "\u20ac"},
      {"18", "\u02d8"},
      {"1F", "\u02dc"},
      {"7F", "\x7f"},
      {"AD", "\u00ad"},
      {"05", "\x05"},
      {"41 C3", "A\u00c3"},  // invalid UTF-8 falls back to PDFDocEncoding
      {"", ""},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(PdfString{unhex_text(bytes)}.to_text(), text) << bytes;
  }
}
