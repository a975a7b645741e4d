// The text helpers every library above the object layer shares: reading characters, quoting
// for messages and the Unicode white space.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "folium/cos/utf8.hpp"

namespace {

using folium_cos::utf8::is_white_space;
using folium_cos::utf8::next_char;
using folium_cos::utf8::next_utf8;
using folium_cos::utf8::quoted;

std::vector<char32_t> by_bytes(std::string_view s) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) out.push_back(next_char(s, i));
  return out;
}

std::vector<char32_t> by_sequences(std::string_view s) {
  std::vector<char32_t> out;
  bool ok = true;
  for (std::size_t i = 0; i < s.size();) out.push_back(next_utf8(s, i, ok));
  return out;
}

// Valid text reads alike both ways; a broken sequence is one U+FFFD per byte for next_char
// and one per sequence for next_utf8.
TEST(Utf8Reading, BrokenSequencesPerByteOrPerSequence) {
  struct Case {
    std::string_view text;
    std::vector<char32_t> per_byte;
    std::vector<char32_t> per_sequence;
  };
  const Case cases[] = {
      {"a\u20AC\U0001F600", {'a', 0x20AC, 0x1F600}, {'a', 0x20AC, 0x1F600}},
      {"\xE2\x82z", {0xFFFD, 0xFFFD, 'z'}, {0xFFFD, 'z'}},
      {"\xC0\xAF", {0xFFFD, 0xFFFD}, {0xFFFD, 0xFFFD}},
      {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}, {0xFFFD, 0xFFFD, 0xFFFD}},
      {"\xF0\x9F", {0xFFFD, 0xFFFD}, {0xFFFD}},
      {"\xF5\x80", {0xFFFD, 0xFFFD}, {0xFFFD, 0xFFFD}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(by_bytes(c.text), c.per_byte) << quoted(c.text);
    EXPECT_EQ(by_sequences(c.text), c.per_sequence) << quoted(c.text);
    EXPECT_EQ(folium_cos::utf8::to_utf32(c.text),
              std::u32string(c.per_sequence.begin(), c.per_sequence.end()))
        << quoted(c.text);
  }
}

// Whole strings back to UTF-8: valid text comes back byte for byte, and what UTF-8 cannot
// hold (a lone surrogate, a value past U+10FFFF) is written as U+FFFD.
TEST(Utf8Reading, WholeStringsBackToUtf8) {
  using folium_cos::utf8::from_utf32;
  using folium_cos::utf8::to_utf32;
  EXPECT_EQ(from_utf32(to_utf32("a\u20AC\U0001F600")), "a\u20AC\U0001F600");
  EXPECT_EQ(from_utf32(U""), "");
  EXPECT_EQ(from_utf32(std::u32string{'a', 0xD800, 0x110000, 'z'}), "a\uFFFD\uFFFDz");
  EXPECT_EQ(from_utf32(to_utf32("\xE2\x82z")), "\uFFFDz");
}

TEST(Utf8Quoted, DebugForm) {
  EXPECT_EQ(quoted(""), "\"\"");
  EXPECT_EQ(quoted("a\"b\\c\nd\te\x01"), "\"a\\\"b\\\\c\\nd\\te\\u{1}\"");
  EXPECT_EQ(quoted("Öffnen"), "\"Öffnen\"");
  EXPECT_EQ(quoted("a\u0085b"), "\"a\\u{85}b\"");
  // NUL, DEL and carriage return by name or number; a broken sequence as one U+FFFD.
  EXPECT_EQ(quoted(std::string_view("a\0b\x7f\r", 5)), "\"a\\0b\\u{7f}\\r\"");
  EXPECT_EQ(quoted("a\xE2\x82z\xFF"), "\"a\xEF\xBF\xBDz\xEF\xBF\xBD\"");
}

TEST(Utf8WhiteSpace, TheUnicodeWhiteSpaceCharacters) {
  for (char32_t c :
       std::initializer_list<char32_t>{0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680,
                                       0x2000, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000})
    EXPECT_TRUE(is_white_space(c)) << std::hex << static_cast<unsigned>(c);
  for (char32_t c : std::initializer_list<char32_t>{0x00, 0x08, 0x0E, 0x1F, 0x21, 0x84, 0x180E,
                                                    0x200B, 0x2027, 0x202A, 0xFEFF})
    EXPECT_FALSE(is_white_space(c)) << std::hex << static_cast<unsigned>(c);
}

}  // namespace
