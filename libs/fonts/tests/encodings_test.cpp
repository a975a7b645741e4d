/*
 * Checks the one-byte encoding tables, the lookup of glyph names and the reading of a font's
 * /Encoding entry. The tables are first held against ICU as an independent source and then against
 * hand-written codes where they differ from each other or from ASCII. The last test builds font
 * dictionaries from PDF text, lets a MapResolver answer their references and looks into the map
 * that read_encoding fills.
 */
#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <set>

#include "folium/cos/utf8.hpp"
#include "folium/fonts/encodings.hpp"
#include "font_fixtures.hpp"

namespace enc = folium_fonts::encodings;
using font_fixtures::MapResolver;
using font_fixtures::pdf;
using font_fixtures::pdf_dict;

namespace {

// What ICU's converter gives for one byte, or 0 when it has no character for it.
std::uint32_t icu_byte(const char* converter, unsigned char b) {
  // ICU functions return at once when status already holds a failure, so a single variable can run
  // through all the calls and be tested after the last one.
  UErrorCode status = U_ZERO_ERROR;
  UConverter* cnv = ucnv_open(converter, &status);
  EXPECT_TRUE(U_SUCCESS(status)) << converter;
  // EXPECT_TRUE records the failure but goes on, so this return keeps a null converter out of the
  // calls below.
  if (!U_SUCCESS(status)) return 0;
  // By default ICU writes a substitute character for a byte it cannot map, which would look like a
  // real mapping. With the stop callback such a byte becomes an error and ends up as 0.
  ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  UChar out[4];
  const char in[1] = {static_cast<char>(b)};
  const int32_t n = ucnv_toUChars(cnv, out, 4, in, 1, &status);
  ucnv_close(cnv);
  // Only a single UTF-16 unit can be handed back as the code point, so any other length counts as
  // no character.
  if (!U_SUCCESS(status) || n != 1) return 0;
  return out[0];
}

std::string utf8(char32_t c) {
  std::string s;
  folium_cos::utf8::append_utf8(s, static_cast<char32_t>(c));
  return s;
}

// Keeps a code without an entry (nullopt) apart from a code with text, since some cases require
// that a code is absent.
std::optional<std::string> mapped(const folium_fonts::pdf::Unicode& u, std::uint32_t code) {
  const auto it = u.encoding_map.find(code);
  if (it == u.encoding_map.end()) return std::nullopt;
  return it->second;
}

}  // namespace

TEST(BaseEncodings, AgreeWithIcuCodePages) {
  // Where our tables deliberately leave a code empty, ICU gives a control character
  // (0x7F, and the holes of code page 1252 in its best-fit table) or nothing.
  auto control = [](std::uint32_t c) { return c == 0 || c == 0x7F || (c >= 0x80 && c <= 0x9F); };
  // Starts at 0x20 because ICU maps the lower bytes to control characters that the lambda does not
  // cover. The last loop checks those codes on their own.
  for (int b = 0x20; b < 256; ++b) {
    const auto win = icu_byte("windows-1252", static_cast<unsigned char>(b));
    if (control(win)) {
      EXPECT_EQ(enc::WIN_ANSI[b], 0u) << std::hex << b;
    } else {
      EXPECT_EQ(enc::WIN_ANSI[b], win) << std::hex << b;
    }
    const auto mac = icu_byte("macintosh", static_cast<unsigned char>(b));
    if (b == 0xDB) {
      EXPECT_EQ(enc::MAC_ROMAN[b], 0x20ACu);  // ICU may still give the older currency sign
    } else if (control(mac)) {
      EXPECT_EQ(enc::MAC_ROMAN[b], 0u) << std::hex << b;
    } else {
      EXPECT_EQ(enc::MAC_ROMAN[b], mac) << std::hex << b;
    }
  }
  // The OR of the three entries is 0 only when each of them is 0.
  for (int b = 0; b < 0x20; ++b) {
    EXPECT_EQ(enc::STANDARD[b] | enc::WIN_ANSI[b] | enc::MAC_ROMAN[b], 0u) << b;
  }
}

TEST(BaseEncodings, TellingCodes) {
  struct Case {
    const enc::Table* table;
    int code;
    std::uint32_t cp;
  };
  const Case cases[] = {
      {&enc::STANDARD, 0x27, 0x2019},  {&enc::STANDARD, 0x60, 0x2018},
      {&enc::STANDARD, 0xA4, 0x2044},  {&enc::STANDARD, 0xA9, 0x0027},
      {&enc::STANDARD, 0xC1, 0x0060},  {&enc::STANDARD, 0xFB, 0x00DF},
      {&enc::STANDARD, 0xA0, 0},       {&enc::STANDARD, 0x7F, 0},
      {&enc::STANDARD, 0xE1, 0x00C6},  {&enc::WIN_ANSI, 0xA0, 0x00A0},
      {&enc::WIN_ANSI, 0xAD, 0x00AD},  {&enc::WIN_ANSI, 0x81, 0},
      {&enc::WIN_ANSI, 0x7F, 0},       {&enc::WIN_ANSI, 0x80, 0x20AC},
      {&enc::MAC_ROMAN, 0xCA, 0x00A0}, {&enc::MAC_ROMAN, 0xDB, 0x20AC},
      {&enc::MAC_ROMAN, 0xF0, 0xF8FF}, {&enc::MAC_ROMAN, 0xBD, 0x03A9},
      {&enc::MAC_ROMAN, 0xC6, 0x2206}, {&enc::MAC_ROMAN, 0x7F, 0},
  };
  for (const auto& c : cases) EXPECT_EQ((*c.table)[c.code], c.cp) << std::hex << c.code;
}

TEST(GlyphNames, SortedCompleteAndCoveringTheBaseTables) {
  EXPECT_TRUE(std::is_sorted(enc::GLYPH_NAMES.begin(), enc::GLYPH_NAMES.end(),
                             [](const auto& a, const auto& b) { return a.name < b.name; }));
  // A set of code points, because several names may stand for one character and only its presence
  // matters here.
  std::set<std::uint32_t> named;
  for (const auto& g : enc::GLYPH_NAMES) named.insert(g.code_point);
  // Every character of StandardEncoding and code page 1252 has its glyph name here.
  for (int b = 0; b < 256; ++b) {
    // 0 marks an empty code, which needs no name.
    if (enc::STANDARD[b]) {
      EXPECT_TRUE(named.count(enc::STANDARD[b])) << "standard " << std::hex << b;
    }
    if (enc::WIN_ANSI[b]) {
      EXPECT_TRUE(named.count(enc::WIN_ANSI[b])) << "win " << std::hex << b;
    }
  }
}

// Besides listed names, "uni" takes exactly four digits and "u" at least four, in either letter
// case, and a plus sign before the digits is accepted. Surrogates, values above 0x10FFFF, suffixes
// such as ".alt" and a capital "Uni" give nothing.
TEST(GlyphNames, Lookup) {
  const std::vector<std::pair<std::string, std::optional<char32_t>>> cases = {
      {"quoteright", 0x2019},
      {"quoteleft", 0x2018},
      {"quotesingle", 0x27},
      {"grave", 0x60},
      {"hyphen", 0x2D},
      {"sfthyphen", 0xAD},
      {"nbspace", 0xA0},
      {"minus", 0x2212},
      {"mu", 0xB5},
      {"fi", 0xFB01},
      {"fl", 0xFB02},
      {"fraction", 0x2044},
      {"florin", 0x192},
      {"dotlessi", 0x131},
      {"circumflex", 0x2C6},
      {"tilde", 0x2DC},
      {"asciicircum", 0x5E},
      {"asciitilde", 0x7E},
      {"periodcentered", 0xB7},
      {"bullet", 0x2022},
      {"Euro", 0x20AC},
      {"Adieresis", 0xC4},
      {"A", 0x41},
      {"zero", 0x30},
      {"uni0041", 0x41},
      {"u0041", 0x41},
      {"uni20ac", 0x20AC},
      {"uni+041", 0x41},
      {"u+0041", 0x41},
      {"u1F600", 0x1F600},
      {"u10FFFF", 0x10FFFF},
      {"u110000", std::nullopt},
      {"uniD800", std::nullopt},
      {"uD800", std::nullopt},
      {"uni00410042", std::nullopt},
      {"a.sc", std::nullopt},
      {"A.alt", std::nullopt},
      {"uni004G", std::nullopt},
      {"u041", std::nullopt},
      {"", std::nullopt},
      {"foo", std::nullopt},
      {"Uni0041", std::nullopt},
  };
  for (const auto& [name, want] : cases) EXPECT_EQ(enc::glyph_unicode(name), want) << name;
}

TEST(ReadEncoding, BaseTablesAndDifferences) {
  struct Case {
    const char* font;
    std::vector<std::pair<std::uint32_t, std::optional<std::string>>> want;
  };
  // In /Differences a number sets the current code and each name takes it and moves on by one. [65
  // /B /foo /C] gives 65 B, clears 66 because foo is unknown, gives 67 C and leaves 68 to the base
  // table. A negative start counts as 0, and at 4294967295 the code stays put, so /B replaces /A.
  const std::vector<Case> cases = {
      {"<< >>", {{0x27, utf8(0x2019)}, {0x60, utf8(0x2018)}, {0x41, "A"}, {0xA0, std::nullopt}}},
      {"<< /Encoding /StandardEncoding >>", {{0x27, utf8(0x2019)}}},
      {"<< /Encoding /Bogus >>", {{0x27, utf8(0x2019)}}},
      {"<< /Encoding 12 >>", {{0x27, utf8(0x2019)}}},
      {"<< /Encoding /WinAnsiEncoding >>",
       {{0xA0, utf8(0xA0)}, {0xAD, utf8(0xAD)}, {0x81, std::nullopt}, {0x27, "'"}}},
      {"<< /Encoding /MacRomanEncoding >>", {{0xDB, utf8(0x20AC)}, {0xF0, utf8(0xF8FF)}}},
      {"<< /Encoding << /BaseEncoding /WinAnsiEncoding /Differences [65 /B /foo /C] >> >>",
       {{65, "B"}, {66, std::nullopt}, {67, "C"}, {68, "D"}, {0x80, utf8(0x20AC)}}},
      {"<< /Encoding << /Differences [32 /uni20AC /u1F600] >> >>",
       {{32, utf8(0x20AC)}, {33, utf8(0x1F600)}, {0x27, utf8(0x2019)}}},
      {"<< /Encoding << /Differences [300 /A] >> >>", {{300, "A"}}},
      {"<< /Encoding << /Differences [-5 /A] >> >>", {{0, "A"}}},
      {"<< /Encoding << /Differences [4294967295 /A /B] >> >>", {{0xFFFFFFFFu, "B"}}},
      {"<< /Encoding << /Differences [70 (x) 2.5 /B] >> >>", {{70, "B"}}},
      {"<< /Encoding << /BaseEncoding 5 0 R /Differences [66 /uni+041] >> >>",
       {{0x27, utf8(0x2019)}, {66, "A"}}},
      {"<< /Encoding << /BaseEncoding /MacRomanEncoding /Differences 7 0 R >> >>",
       {{0xDB, utf8(0x20AC)}, {0x41, "Z"}}},
      {"<< /Encoding 6 0 R >>", {{0xA0, utf8(0xA0)}}},
  };
  MapResolver doc;
  // A /BaseEncoding given by reference is not followed: the case using object 5 still reads 0x27
  // as U+2019 from StandardEncoding, where WinAnsi would give an apostrophe. References for
  // /Encoding and /Differences are followed.
  doc.put(5, pdf("/WinAnsiEncoding"));
  doc.put(6, pdf("/WinAnsiEncoding"));
  doc.put(7, pdf("[65 /Z]"));
  for (const auto& c : cases) {
    // A fresh object for each case, since read_encoding writes into it and entries of an earlier
    // font could hide a missing one.
    folium_fonts::pdf::Unicode u;
    enc::read_encoding(doc, pdf_dict(c.font), u);
    for (const auto& [code, want] : c.want)
      EXPECT_EQ(mapped(u, code), want) << c.font << " code " << code;
  }
}
