/*
 * Checks how text is turned into the single bytes of the standard PDF fonts, then measured, broken
 * into lines and written as PDF strings. One block compares the byte table with ICU's windows-1252
 * converter, and the others use literal expected values. The tests share no state, so each can run
 * alone. A character without a byte is met in several ways here: replaced by a question mark,
 * reported as the first offender, named in a message, or recorded in a dictionary. The last block
 * covers the multi-byte encodings chosen by CMap name.
 */
#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include "folium/fonts/win_ansi.hpp"
#include "font_fixtures.hpp"

namespace ff = folium_fonts;
using namespace folium_cos::object;
using Lines = std::vector<std::string>;

TEST(WinAnsi, BytesMatchIcuCodePage1252) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* cnv = ucnv_open("windows-1252", &status);
  ASSERT_TRUE(U_SUCCESS(status));
  int agreed = 0;
  for (char32_t c = 0; c < 0x3000; ++c) {
    // Surrogates are halves of a UTF-16 pair and not characters by themselves.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    // ICU calls return at once when handed a failed status, so without this reset the first
    // unmappable character would make every later one look unmappable too.
    status = U_ZERO_ERROR;
    ucnv_reset(cnv);
    // ICU's default callback writes a substitution byte for an unmappable character, which would
    // pass for a real mapping. Stopping turns it into an error, and `icu` stays empty.
    ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // One UTF-16 unit is enough because the loop ends below 0x3000.
    const UChar in[1] = {static_cast<UChar>(c)};
    char out[8];
    const int32_t n = ucnv_fromUChars(cnv, out, 8, in, 1, &status);
    std::optional<std::uint8_t> icu;
    if (U_SUCCESS(status) && n == 1) icu = static_cast<std::uint8_t>(out[0]);
    // Controls (and the holes ICU fills with C1 controls) are never written.
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    if (control) {
      EXPECT_EQ(ff::win_ansi_byte(c), std::nullopt) << std::hex << std::uint32_t(c);
    } else {
      EXPECT_EQ(ff::win_ansi_byte(c), icu) << std::hex << std::uint32_t(c);
      agreed += icu.has_value();
    }
  }
  ucnv_close(cnv);
  // 95 characters from 0x20 to 0x7E, 96 from 0xA0 to 0xFF, and 27 that have bytes between 0x80 and
  // 0x9F. The total keeps the loop from passing when ICU maps nothing and both sides are empty.
  EXPECT_EQ(agreed, 95 + 96 + 27);
}

TEST(WinAnsi, EncodingAndFirstUnwritable) {
  EXPECT_EQ(ff::win_ansi_byte(0x20AC), 0x80);
  EXPECT_EQ(ff::win_ansi_byte(0x2122), 0x99);
  EXPECT_EQ(ff::win_ansi_byte(0x0153), 0x9C);
  EXPECT_EQ(ff::win_ansi_byte(0x00E9), 0xE9);
  EXPECT_EQ(ff::win_ansi_byte(0x007F), std::nullopt);
  EXPECT_EQ(ff::win_ansi_byte(0x0081), std::nullopt);
  EXPECT_EQ(ff::win_ansi_byte(0x0154), std::nullopt);
  // Tab has no byte of its own, yet it counts as encodable because `win_ansi` writes it as a
  // space. A line feed has no such replacement.
  EXPECT_TRUE(ff::win_ansi_encodable('\t'));
  EXPECT_FALSE(ff::win_ansi_encodable('\n'));

  EXPECT_EQ(ff::win_ansi("a\tb"), "a b");
  EXPECT_EQ(ff::win_ansi("a\nb"), "a?b");
  EXPECT_EQ(ff::win_ansi(""), "");
  // Replacement goes by character, not by byte: the three-byte and the four-byte sequence at the
  // end give one question mark each.
  EXPECT_EQ(ff::win_ansi("\xE2\x82\xAC \xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"), "\x80 \xE9??");
  EXPECT_EQ(ff::win_ansi("\xFF"), "?");  // a malformed byte is one unwritable character

  // Line breaks and tabs only move the pen, so `first_undrawable` passes over them, while
  // `first_non_win_ansi` reports the line feed.
  EXPECT_EQ(ff::first_undrawable("line one\nline two\r\tend"), std::nullopt);
  EXPECT_EQ(ff::first_non_win_ansi("line one\nline two"), U'\n');
  EXPECT_EQ(ff::first_non_win_ansi("tab\there"), std::nullopt);
  // The first offender in reading order is returned, so U+4E2D wins over the later U+0416.
  EXPECT_EQ(ff::first_undrawable("caf\xC3\xA9 \xE4\xB8\xAD \xD0\x96"), U'\u4E2D');
}

TEST(WinAnsi, UndrawableMessage) {
  const std::vector<std::tuple<char32_t, std::string, std::string>> cases = {
      {U'\u4E2D', "the text (line 3)",
       "the standard fonts can't draw \"\xE4\xB8\xAD\" (U+4E2D) in the text (line 3); only Western "
       "European characters can be written there for now"},
      {U'\n', "the field",
       "the standard fonts can't draw \"\\n\" (U+000A) in the field; only Western European "
       "characters can be written there for now"},
      {0x1F600, "x",
       "the standard fonts can't draw \"\xF0\x9F\x98\x80\" (U+1F600) in x; only Western European "
       "characters can be written there for now"},
  };
  for (const auto& [c, where, want] : cases) EXPECT_EQ(ff::undrawable_message(c, where), want);

  // The escaped form alone, between the quotation marks of the message.
  auto shown = [](char32_t c) {
    const std::string m = ff::undrawable_message(c, "");
    // The apostrophe in "can't" is no double quote, so the first one found opens the quotation.
    // Searching backwards for the closing quote together with " (U+" keeps the case of an escaped
    // quote from ending too early.
    const auto a = m.find('"');
    const auto b = m.rfind("\" (U+");
    return m.substr(a + 1, b - a - 1);
  };
  // Characters that would be invisible or ambiguous in a message are escaped: controls, unusual
  // spaces, joiners, a lone combining accent, private-use and unassigned code points. The braces
  // hold lowercase hex without padding, unlike the U+ form.
  const std::vector<std::pair<char32_t, std::string>> escapes = {
      {0, "\\0"},
      {'\t', "\\t"},
      {'\r', "\\r"},
      {'\\', "\\\\"},
      {'"', "\\\""},
      {'\'', "\\'"},
      {0x01, "\\u{1}"},
      {0x85, "\\u{85}"},
      {0xA0, "\\u{a0}"},
      {0x200B, "\\u{200b}"},
      {0x200D, "\\u{200d}"},
      {0x0301, "\\u{301}"},
      {0xE000, "\\u{e000}"},
      {0x0378, "\\u{378}"},
      {0x2028, "\\u{2028}"},
      {0x3000, "\\u{3000}"},
      {0xFEFF, "\\u{feff}"},
      {0x10FFFD, "\\u{10fffd}"},
      {' ', " "},
      {0x0394, "\xCE\x94"},
      {0xE9, "\xC3\xA9"},
  };
  for (const auto& [c, want] : escapes) EXPECT_EQ(shown(c), want) << std::hex << std::uint32_t(c);
}

TEST(WinAnsi, UndrawnMark) {
  Dict d;
  d.set("A", 1);
  // Clearing a mark that was never set leaves the other entries alone.
  ff::set_undrawn_mark(d, std::nullopt);
  EXPECT_EQ(d.size(), 1u);
  EXPECT_EQ(ff::undrawn_mark(d), std::nullopt);

  ff::set_undrawn_mark(d, U'\u4E2D');
  d.set("B", 2);
  // "B" was added after the first mark, so the check of index 1 below shows that a new mark
  // overwrites the value without moving the key to the end.
  ff::set_undrawn_mark(d, 0x1F600);
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d.iter()[1].first, "FLUndrawn");  // kept its place
  EXPECT_EQ(ff::undrawn_mark(d), 0x1F600u);
  EXPECT_EQ(*d.get("FLUndrawn")->as_string(), PdfString::text("\xF0\x9F\x98\x80"));

  Dict odd;
  // A value of the wrong type reads as no mark, and setting a mark replaces it.
  odd.set("FLUndrawn", Object::name("X"));
  EXPECT_EQ(ff::undrawn_mark(odd), std::nullopt);
  ff::set_undrawn_mark(odd, U'A');
  EXPECT_EQ(ff::undrawn_mark(odd), U'A');
  odd.set("FLUndrawn", PdfString{});
  EXPECT_EQ(ff::undrawn_mark(odd), std::nullopt);
  odd.set("FLUndrawn", PdfString::text("xyz"));
  EXPECT_EQ(ff::undrawn_mark(odd), U'x');
  Dict near;
  near.set("FLUndrawnX", PdfString::text("x"));
  EXPECT_EQ(ff::undrawn_mark(near), std::nullopt);
  ff::set_undrawn_mark(odd, std::nullopt);
  EXPECT_TRUE(odd.empty());
}

TEST(WinAnsi, WidthsAreTheStandardFontsOwn) {
  struct Case {
    const char* font;
    std::string text;
    double size;
    double want;
  };
  // Advances are in thousandths of the font size. "Hello" in Helvetica is 722 + 556 + 222 + 222 +
  // 556 = 2278, which at size 10 gives 22.78.
  const std::vector<Case> cases = {
      {"Helvetica", "Hello", 10, 22.78},
      {"Helvetica", "", 10, 0},
      {"Helvetica", "il", 1000, 444},              // 222 each, not a shared narrow class
      {"Helvetica-Oblique", "Hello", 10, 22.78},  // the slant keeps the advances
      {"Helvetica-Bold", "Name", 10, 27.23},
      {"Helvetica-BoldOblique", "Name", 10, 27.23},
      {"Times-Roman", "Name", 10, 23.88},
      {"Times-Bold", "Name", 10, 24.99},
      {"Times-Italic", "Name", 10, 23.33},
      {"Courier", "abcde", 10, 30},
      {"Courier-Bold", "\xC3\xA9t\xC3\xA9", 10, 18},  // characters, not bytes
      {"Helvetica", "\t", 1000, 278},                 // written as a space
      {"Helvetica", "\xE4\xB8\xAD", 1000, 556},       // drawn as "?"
      {"Helvetica", "\xE2\x82\xAC", 1000, 556},       // the euro at 0x80
      {"Arial", "Hello", 10, 22.78},                  // not a standard font: as Helvetica
  };
  for (const auto& c : cases)
    EXPECT_NEAR(ff::standard_text_width(c.font, c.text, c.size), c.want, 1e-9) << c.font << " " << c.text;
  // An ideograph is as wide as the font size and a halfwidth katakana half of that. Latin letters
  // keep Helvetica's advance, so "A" is 667 * 12 / 1000 = 8.004.
  EXPECT_DOUBLE_EQ(ff::cjk_width("\xE6\x97\xA5\xE6\x9C\xAC", 12), 24);
  EXPECT_DOUBLE_EQ(ff::cjk_width("\xEF\xBD\xB1", 12), 6);
  EXPECT_NEAR(ff::cjk_width("A", 12), 8.004, 1e-9);
  EXPECT_NEAR(ff::cjk_width("\xF0\xA0\x80\x80\xEA\xB0\x80 ", 10), 22.78, 1e-9);  // U+20000, U+AC00, space
  EXPECT_EQ(ff::standard_font_name(ff::StandardFamily::helvetica, true, true), "Helvetica-BoldOblique");
  EXPECT_EQ(ff::standard_font_name(ff::StandardFamily::times, false, false), "Times-Roman");
  EXPECT_EQ(ff::standard_font_name(ff::StandardFamily::times, true, true), "Times-BoldItalic");
  EXPECT_EQ(ff::standard_font_name(ff::StandardFamily::courier, false, true), "Courier-Oblique");
}

TEST(WinAnsi, Wrap) {
  struct Case {
    std::string text;
    double max;
    Lines want;
  };
  // Limits taken from the same measuring function make the exact-fit cases true equalities, free
  // of rounding differences.
  const double hello = ff::standard_text_width("Helvetica", "Hello", 10);
  const double world = ff::standard_text_width("Helvetica", "world", 10);
  // Here a carriage return and a line feed each end a line, so "\r\n" leaves an empty line
  // between. In the "WWWW" case each W is 9.44 wide: two take 18.88 and fit in 20, three take
  // 28.32 and don't.
  const std::vector<Case> cases = {
      {"", 100, {""}},
      {"abc\n", 100, {"abc", ""}},
      {"a\r\nb", 100, {"a", "", "b"}},
      {"Hello world", world, {"Hello", "world"}},
      {"Hello", hello, {"Hello"}},    // exactly the width fits
      {"  Hello", 100, {"Hello"}},    // leading spaces dropped
      {"Hello  ", 100, {"Hello  "}},  // trailing spaces that fit stay
      {"a  b", 100, {"a  b"}},
      {"Hello Hello", hello + 1, {"Hello", "Hello"}},  // the space is dropped at the break
      {"WWWW", 20, {"WW", "WW"}},                      // a wide word breaks by character
      {"WWW", 1, {"W", "W", "W"}},                     // narrower than any character
      {"ab\tcd ef", 1000, {"ab\tcd ef"}},              // tabs belong to words
      {"x \xE4\xB8\xAD\xE4\xB8\xAD", 6, {"x", "\xE4\xB8\xAD", "\xE4\xB8\xAD"}},  // whole characters
      {"one two three four", 45, {"one two", "three four"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ff::wrap(c.text, 10, c.max), c.want) << c.text;
  // Candidates are measured whole: a measure that charges per call sees every candidate.
  std::vector<std::string> seen;
  // With one unit per byte and a limit of 3, "ab" fits, "ab cd" measures 5 and is refused, and
  // "cd" is then measured afresh as the start of the next line.
  const auto lines = ff::wrap_with("ab cd", 1, 3, [&](std::string_view t, double) {
    seen.emplace_back(t);
    return static_cast<double>(t.size());
  });
  EXPECT_EQ(lines, (Lines{"ab", "cd"}));
  EXPECT_EQ(seen, (Lines{"ab", "ab cd", "cd"}));
  // Even a negative width places one character on each line, so wrapping still advances and ends.
  EXPECT_EQ(ff::wrap("abc", 10, -1), (Lines{"a", "b", "c"}));
  EXPECT_EQ(ff::wrap(" ", 10, -1), (Lines{""}));
}

// Unlike wrapping, splitting keeps every line as written and makes no line of nothing.
TEST(WinAnsi, SplitLines) {
  using Views = std::vector<std::string_view>;
  const struct {
    std::string text;
    Views want;
  } cases[] = {
      {"", {}},
      {"\n", {""}},
      {"abc\n", {"abc"}},
      {"a\r\nb", {"a", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\rb\r", {"a\rb\r"}},  // a carriage return ends a line only before a line feed
      {"  x  \n y", {"  x  ", " y"}},
  };
  // The results are views, and the texts they are compared over stay alive in `cases`.
  for (const auto& c : cases) EXPECT_EQ(ff::split_lines(c.text), c.want) << c.text;
}

TEST(WinAnsi, Literal) {
  EXPECT_EQ(ff::literal("a(b)\\"), "(a\\(b\\)\\\\)");
  EXPECT_EQ(ff::literal(""), "()");
  // Line feed and carriage return are escaped because a PDF reader turns a raw end-of-line inside
  // a literal string into a single line feed. Tab and high bytes pass through unchanged.
  EXPECT_EQ(ff::literal("\n\r\t\x80)("), "(\\n\\r\t\x80\\)\\()");
  // The explicit lengths keep the zero byte, at which a plain C string would end.
  EXPECT_EQ(ff::literal(std::string("\0x", 2)), std::string("(\0x)", 4));
  // A PDF reader gets the same bytes back.
  const std::string tricky = std::string("a(b))\\c\r\nd\x80\xFF\0e", 14);
  const std::string written = ff::literal(tricky);
  folium_cos::parser::Lexer lx(written);
  auto obj = lx.object();
  ASSERT_TRUE(obj && obj->as_string());
  EXPECT_EQ(obj->as_string()->bytes, tricky);
}

TEST(WinAnsi, UnicodeCMaps) {
  using K = ff::UnicodeCMap::Kind;
  // A name is accepted when it starts with "Uni", ends in "-H" and has an uppercase encoding part
  // set off by hyphens. Vertical names are refused, and extra parts such as "HW" are allowed.
  const std::vector<std::pair<std::string, std::optional<K>>> names = {
      {"UniGB-UTF16-H", K::Utf16},      {"UniJIS-UCS2-HW-H", K::Ucs2},
      {"UniKS-UTF8-H", K::Utf8},        {"UniCNS-UTF32-H", K::Utf32},
      {"UniGB-UTF16-V", std::nullopt},  {"Identity-H", std::nullopt},
      {"Uni-H", std::nullopt},          {"UniJIS-UCS2-HW-V", std::nullopt},
      {"UniGB-utf16-H", std::nullopt},  {"UniUTF16-H", std::nullopt},
      {"Uni\xFF-UTF8-H", std::nullopt}, {"UniX-UTF8-UCS2-H", K::Utf8},
  };
  for (const auto& [name, want] : names) {
    const auto got = ff::UnicodeCMap::from_name(name);
    EXPECT_EQ(got ? std::optional<K>(got->kind) : std::nullopt, want) << name;
  }
  const std::string smile = "\xF0\x9F\x98\x80";
  // Output is big-endian. For U+1F600 in UTF-16, 0x1F600 - 0x10000 = 0xF600, whose upper ten bits
  // 0x3D give D83D and lower ten bits 0x200 give DE00. UCS-2 has no pairs, so it writes a question
  // mark.
  const std::vector<std::tuple<K, std::string, std::string>> enc = {
      {K::Ucs2, smile, std::string("\x00\x3F", 2)},
      {K::Utf16, smile, std::string("\xD8\x3D\xDE\x00", 4)},
      {K::Utf8, smile, smile},
      {K::Utf32, smile, std::string("\x00\x01\xF6\x00", 4)},
      {K::Ucs2, "A\t", std::string("\x00\x41\x00\x20", 4)},
      {K::Utf32, "\t", std::string("\x00\x00\x00\x20", 4)},
      {K::Utf16, "", ""},
  };
  for (const auto& [kind, text, want] : enc) EXPECT_EQ(ff::UnicodeCMap{kind}.encode(text), want);
  EXPECT_EQ(ff::UnicodeCMap{K::Ucs2}.first_unencodable("a" + smile), 0x1F600u);
  EXPECT_EQ(ff::UnicodeCMap{K::Ucs2}.first_unencodable("abc"), std::nullopt);
  EXPECT_EQ(ff::UnicodeCMap{K::Utf16}.first_unencodable(smile), std::nullopt);
}
