/*
 * Tests the reader of CMap programs from its tokens up to whole maps. The first tests check the
 * lexer and the UTF-16 helper alone, the ToUnicode tests check which text a code gets when entries
 * overlap, break off or use up the budget, and the last ones check code spaces and CID ranges.
 * Most inputs are short CMap fragments without the usual header, as the parser acts on the begin
 * and end operators. The budget tests build inputs of around a million entries.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "folium/fonts/cmap.hpp"

namespace fp = folium_fonts::pdf;
using fp::TokKind;

namespace {

fp::Unicode to_unicode(const std::string& body) {
  fp::Unicode u;
  fp::parse_to_unicode(body, u);
  return u;
}

std::optional<std::string> text(const fp::Unicode& u, std::uint32_t code) { return u.text(code); }

// Pads with zeros and keeps just the lowest digits: hex4(0x41, 6) gives 000041, while 0x12345 at
// four digits would give 2345.
std::string hex4(std::uint32_t v, int digits) {
  static const char* d = "0123456789ABCDEF";
  std::string s(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = d[v & 15];
  return s;
}

}  // namespace

// Pins where tokens end. Parentheses nest within a string unless escaped, a stray closing one is a
// word of its own, and a comment runs to a carriage return or a line feed. Hex strings that are
// empty, odd in length, unterminated or hold a non-hex character give one Bad token, and reading
// goes on after it.
TEST(CMapLexer, TokensOfEachKind) {
  struct Case {
    std::string in;
    std::vector<std::pair<TokKind, std::string>> out;  // word text or hex bytes
  };
  const std::vector<Case> cases = {
      {"(a)b)", {{TokKind::Word, "(a)"}, {TokKind::Word, "b"}, {TokKind::Word, ")"}}},
      {"/A/B", {{TokKind::Word, "/A"}, {TokKind::Word, "/B"}}},
      {"<< >> > { }",
       {{TokKind::Word, "<<"},
        {TokKind::Word, ">>"},
        {TokKind::Word, ">"},
        {TokKind::Word, "{"},
        {TokKind::Word, "}"}}},
      {"[<00 41>]",
       {{TokKind::Open, ""}, {TokKind::Hex, std::string("\x00\x41", 2)}, {TokKind::Close, ""}}},
      {"<abCD>", {{TokKind::Hex, "\xAB\xCD"}}},
      {"<123> <> <0G> <12",
       {{TokKind::Bad, ""}, {TokKind::Bad, ""}, {TokKind::Bad, ""}, {TokKind::Bad, ""}}},
      {"<", {{TokKind::Bad, ""}}},
      {"% beginbfchar\r1 %x\n2", {{TokKind::Word, "1"}, {TokKind::Word, "2"}}},
      {"(a\\)b(c)d) e", {{TokKind::Word, "(a\\)b(c)d)"}, {TokKind::Word, "e"}}},
      {"(open", {{TokKind::Word, "(open"}}},
      {"", {}},
  };
  for (const auto& c : cases) {
    fp::Lexer lx(c.in);
    std::vector<std::pair<TokKind, std::string>> got;
    while (auto t = lx.next()) {
      // Word tokens are compared by their text and the other kinds by their decoded bytes, which
      // are empty for brackets and bad tokens.
      got.emplace_back(t->kind, t->kind == TokKind::Word ? std::string(t->word) : t->hex);
    }
    EXPECT_EQ(got, c.out) << c.in;
  }
}

// A number here is an unsigned 32-bit integer with an optional plus sign. 4294967295 is the
// largest accepted, and one more gives no value instead of wrapping round. A decimal point rules a
// token out even in 1.0.
TEST(CMapLexer, NumbersAndCodeValues) {
  const std::vector<std::pair<std::string, std::optional<std::uint32_t>>> cases = {
      {"+12", 12},
      {"0", 0},
      {"4294967295", 4294967295u},
      {"4294967296", std::nullopt},
      {"-1", std::nullopt},
      {"1.5", std::nullopt},
      {"1.0", std::nullopt},
      {"+", std::nullopt},
      {"12a", std::nullopt}};
  for (const auto& [in, want] : cases) {
    fp::Lexer lx(in);
    auto t = lx.next();
    // Stops the test here if there is no token, since the next line dereferences it.
    ASSERT_TRUE(t) << in;
    EXPECT_EQ(fp::number(*t), want) << in;
  }
  fp::Lexer hexes("<0102030405> <41>");
  // A code keeps its last four bytes, so the leading 01 falls away.
  EXPECT_EQ(hexes.next()->code_value(), 0x02030405u);
  EXPECT_EQ(hexes.next()->code_value(), 0x41u);
  // 0x31 is the character 1, but a hex string isn't a number whatever its bytes spell.
  fp::Lexer not_number("<31>");
  EXPECT_EQ(fp::number(*not_number.next()), std::nullopt);
}

// A surrogate without its partner becomes U+FFFD, and an odd last byte is taken as the high half
// of a unit.
TEST(CMapUtf16, OddBytesAndLoneSurrogates) {
  EXPECT_EQ(fp::utf16("\xD8\x00"), "\xEF\xBF\xBD");
  // The explicit length keeps the zero bytes, the first of which would end a plain literal.
  EXPECT_EQ(fp::utf16(std::string("\x00\x41\xD8\x00", 4)), "A\xEF\xBF\xBD");
  EXPECT_EQ(fp::utf16("\xD8\x3D\xDE\x00"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(fp::utf16("\x41"), "\xE4\x84\x80");  // 0x41 alone is the unit 0x4100
  EXPECT_EQ(fp::code_units("\x41"), std::vector<std::uint16_t>{0x4100});
}

// Each case is a fragment and the codes to look up in it. Together they fix that the later entry
// wins, whether char or range, and that a bad entry loses its own codes without harming earlier
// ones. In the overlap case 0x0F gets U+010F from the wide range, 0x1F gets U+0050 from the narrow
// one, and 0x20 falls back to the wide one as U+0120.
TEST(ToUnicode, CodesAndTheirTexts) {
  struct Case {
    const char* name;
    // Codes without an expected text are listed with nullopt, so a case also shows what has to
    // stay unmapped.
    std::string cmap;
    std::vector<std::pair<std::uint32_t, std::optional<std::string>>> want;
  };
  const std::string none = "\x01";  // marker for "no text"
  // A range adds the distance from its first code to the last UTF-16 unit of its destination, so
  // D83DDE00 moves on to D83DDE01. Array destinations go by position instead: a bad member uses up
  // its code, and members beyond the range are ignored. The full 16-bit range is the largest one
  // taken with a single destination; one code more and it's dropped.
  const std::vector<Case> cases = {
      {"full 16-bit range",
       "beginbfrange <0000> <FFFF> <0000> endbfrange",
       {{0x1234, "\xE1\x88\xB4"},
        {0, std::string("\0", 1)},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, std::nullopt}}},
      {"range of 65537 codes dropped",
       "beginbfrange <0000> <10000> <0000> endbfrange",
       {{5, std::nullopt}}},
      {"reversed range dropped",
       "beginbfrange <41> <40> <0061> endbfrange",
       {{0x40, std::nullopt}, {0x41, std::nullopt}}},
      {"array destinations",
       "beginbfrange <0041> <0043> [<0061> <0062>] endbfrange",
       {{0x41, "a"}, {0x42, "b"}, {0x43, std::nullopt}}},
      {"array with bad members takes their codes",
       "beginbfrange <01> <04> [<0061> <123> foo <0064> <0065>] endbfrange",
       {{1, "a"}, {2, std::nullopt}, {3, std::nullopt}, {4, "d"}, {5, std::nullopt}}},
      {"reversed array passed over",
       "beginbfrange <05> <01> [<0061>] <07> <07> <0062> endbfrange",
       {{1, std::nullopt}, {5, std::nullopt}, {7, "b"}}},
      {"single-code range", "beginbfrange <0041> <0041> <0061> endbfrange", {{0x41, "a"}}},
      {"surrogate advances",
       "beginbfrange <0001> <0002> <D83DDE00> endbfrange",
       {{1, "\xF0\x9F\x98\x80"}, {2, "\xF0\x9F\x98\x81"}}},
      {"only the last unit advances",
       "beginbfrange <0041> <0042> <00410300> endbfrange",
       {{0x41, "A\xCC\x80"}, {0x42, "A\xCC\x81"}}},
      {"later range beats earlier char",
       "beginbfchar <0041> <0061> endbfchar beginbfrange <0040> <0042> <0030> endbfrange",
       {{0x41, "1"}, {0x40, "0"}}},
      {"later char beats earlier range",
       "beginbfrange <0040> <0042> <0030> endbfrange beginbfchar <0041> <0061> endbfchar",
       {{0x41, "a"}, {0x42, "2"}}},
      {"later char beats earlier char",
       "beginbfchar <41> <0061> <41> <0062> endbfchar",
       {{0x41, "b"}}},
      {"overlapping ranges",
       "beginbfrange <0000> <00FF> <0100> <0010> <001F> <0041> endbfrange",
       {{0x0F, "\xC4\x8F"}, {0x10, "A"}, {0x1F, "P"}, {0x20, "\xC4\xA0"}}},
      {"odd, spaced and lower-case hex",
       "beginbfchar <123> <0041> <00 42> <0062> <00c3> <00e9> endbfchar",
       {{0x123, std::nullopt}, {0x42, "b"}, {0xC3, "\xC3\xA9"}}},
      {"name destination dropped",
       "beginbfchar <0020> /space <0021> <0021> endbfchar",
       {{0x20, std::nullopt}, {0x21, "!"}}},
      {"broken bfrange ends its block",
       "beginbfrange <01> <02> <0041> xyz <03> <0043> endbfrange beginbfchar <05> <0045> endbfchar",
       {{1, "A"}, {2, "B"}, {3, std::nullopt}, {5, "E"}}},
      {"commented begin",
       "%beginbfchar <41> <0061> endbfchar\n<41> <0062>",
       {{0x41, std::nullopt}}},
      {"lone surrogates",
       "beginbfchar <01> <D800> <02> <0041D800> endbfchar",
       {{1, "\xEF\xBF\xBD"}, {2, "A\xEF\xBF\xBD"}}},
      {"codes above 16 bits",
       "beginbfrange <010000> <010010> <0041> <010008> <010009> <0061> endbfrange beginbfchar "
       "<020000> <0042> endbfchar",
       {{0x10000, "A"},
        {0x10008, "a"},
        {0x10009, "b"},
        {0x1000A, "K"},
        {0x10011, std::nullopt},
        {0x20000, "B"},
        {0xFFFF, std::nullopt}}},
      {"range reaching the last code",
       "beginbfrange <FFFFFFF0> <FFFFFFFF> <0041> endbfrange",
       {{0xFFFFFFFFu, "P"}, {0xFFFFFFEFu, std::nullopt}}},
      {"empty code and destination are bad",
       "beginbfchar <> <0041> <01> <> <02> <0042> endbfchar",
       {{2, "B"}, {1, std::nullopt}}},
  };
  for (const auto& c : cases) {
    const auto u = to_unicode(c.cmap);
    for (const auto& [code, want] : c.want)
      EXPECT_EQ(text(u, code), want) << c.name << " code " << code;
  }
}

// Code 0x41 is in both maps and gets its text from the CMap, while 0x50 is in encoding_map alone
// and falls back to it.
TEST(ToUnicode, EncodingSpeaksOnlyForUncoveredCodes) {
  fp::Unicode u;
  u.encoding_map[0x41] = "X";
  u.encoding_map[0x50] = "Y";
  fp::parse_to_unicode("beginbfchar <41> <0061> endbfchar", u);
  EXPECT_EQ(u.text(0x41), "a");
  EXPECT_EQ(u.text(0x50), "Y");
  EXPECT_EQ(fp::Unicode::make_default().text(0x41), std::nullopt);
}

TEST(ToUnicode, BudgetKeepsTheFirstMillionEntries) {
  // One entry too many, so the last code is the one that must be missing.
  constexpr std::uint32_t n = fp::TO_UNICODE_BUDGET + 1;
  std::string cmap = "beginbfchar\n";
  cmap.reserve(n * 16 + 64);
  // Six digits give each code the same length, even those above 0xFFFF. The one-byte destination
  // 41 reads as the unit 0x4100, hence the three-byte text expected below.
  for (std::uint32_t i = 0; i < n; ++i) cmap += "<" + hex4(i, 6) + "><41>\n";
  cmap += "endbfchar";
  const auto u = to_unicode(cmap);
  EXPECT_EQ(u.explicit_map.size(), fp::TO_UNICODE_BUDGET);
  EXPECT_EQ(u.text(fp::TO_UNICODE_BUDGET - 1), "\xE4\x84\x80");
  EXPECT_EQ(u.text(fp::TO_UNICODE_BUDGET), std::nullopt);
  // The bit table mustn't grow with the codes, which run far past 16 bits here.
  EXPECT_LE(u.explicit_bits.size(), 1024u);
}

// A range costs two units, so half the budget's number of ranges uses it up.
TEST(ToUnicode, BudgetCountsRangesDouble) {
  std::string ranges = "beginbfrange\n";
  const std::uint32_t n = fp::TO_UNICODE_BUDGET / 2 + 1;
  for (std::uint32_t i = 0; i < n; ++i) {
    // Ranges of two codes that don't touch, so each stays an entry of its own.
    const std::uint32_t lo = i * 2;
    ranges += "<" + hex4(lo, 6) + "><" + hex4(lo + 1, 6) + "><0041>\n";
  }
  ranges += "endbfrange";
  const auto r = to_unicode(ranges);
  EXPECT_EQ(r.ranges.size(), fp::TO_UNICODE_BUDGET / 2);
  // The second code of the last range kept, so it gets B, one past the destination A. The next
  // line asks for the first code of the range that was dropped.
  EXPECT_EQ(r.text(2 * (n - 2) + 1), "B");
  EXPECT_EQ(r.text(2 * (n - 1)), std::nullopt);
  EXPECT_LE(r.range_table.size(), 0x10000u);

  // After 1,048,575 single entries a range (cost 2) no longer fits and reading stops.
  std::string mixed = "beginbfchar\n";
  for (std::uint32_t i = 0; i < fp::TO_UNICODE_BUDGET - 1; ++i)
    mixed += "<" + hex4(i, 6) + "><41>\n";
  // The char entry after the range costs one and would still fit. It has to be missing all the
  // same, which shows that reading stops at the first entry over budget and doesn't just pass it
  // by.
  mixed +=
      "endbfchar beginbfrange <F00000> <F00001> <0041> endbfrange beginbfchar <F10000> <0041> "
      "endbfchar";
  const auto m = to_unicode(mixed);
  EXPECT_EQ(m.explicit_map.size(), fp::TO_UNICODE_BUDGET - 1);
  EXPECT_TRUE(m.ranges.empty());
  EXPECT_EQ(m.text(0xF10000), std::nullopt);
}

// Feeds in cut-off, deeply repeated and heavily overlapping input, and checks that tables stay
// within their limits and that the time does too.
TEST(ToUnicode, HostileInputsEndBounded) {
  std::string nested;
  for (int i = 0; i < 2000; ++i) nested += "beginbfrange beginbfchar ";
  nested += "<01> <0041>";
  std::string huge = "beginbfrange\n";
  // Pairs a range over all 32-bit codes with an array that is never closed, 2,000 times over, so
  // work per code or a rescan for each open bracket would show in the time.
  for (int i = 0; i < 2000; ++i)
    huge += "<00000000> <FFFFFFFF> <0041>\n<0000> <FFFF> [" + std::string(50, ' ') + "\n";
  std::string wide_array = "beginbfrange <00> <FFFFFFFF> [";
  for (int i = 0; i < 1000; ++i) wide_array += "<0041>";
  std::string many_overlaps = "beginbfrange\n";
  for (std::uint32_t i = 0; i < 20000; ++i)
    many_overlaps +=
        "<" + hex4(i, 4) + "> <" + hex4(i + 40000 > 0xFFFF ? 0xFFFF : i + 40000, 4) + "> <0041>\n";
  const std::vector<std::string> inputs = {
      "beginbfchar <41> <0061",  // unterminated
      "beginbfrange <41> <42> [<0061>",
      "beginbfrange <00> <FF> [<0061> <0062",
      "beginbfchar <> <> <",
      "beginbfrange <41",
      "(((((((((",
      std::string(100000, '<'),
      std::string(100000, '['),
      nested,
      huge,
      wide_array,
      many_overlaps,
  };
  const auto t0 = std::chrono::steady_clock::now();
  for (const auto& in : inputs) {
    const auto u = to_unicode(in);
    EXPECT_LE(u.range_table.size(), 0x10000u);
    // The same cost rule as in the budget tests: one for a char, two for a range.
    EXPECT_LE(u.explicit_map.size() + 2 * u.ranges.size(), fp::TO_UNICODE_BUDGET);
    (void)u.text(0x41);
    (void)u.text(0x123456);
    (void)fp::parse_cmap(in);
  }
  // A wide limit, meant to catch work that grows out of proportion and not small slowdowns.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20));
  const auto wide = to_unicode(wide_array);
  // The array has 1,000 members, so codes 0 to 999 have text although the range claims far more.
  EXPECT_EQ(wide.text(999), "A");
  EXPECT_EQ(wide.text(1000), std::nullopt);
  const auto overlaps = to_unicode(many_overlaps);
  // Range i covers i to i+40000; the last range that covers a code serves it.
  EXPECT_EQ(overlaps.text(0x4000), "A");
  EXPECT_EQ(overlaps.text(25000), "\xE1\x8F\x8A");  // U+0041 + (25000 - 19999)
  EXPECT_EQ(overlaps.text(59999), "\xE9\xB2\x81");  // U+0041 + 40000, from range 19999
}

// Mixes good and bad entries to show that a bad one is dropped alone. The code space with ends of
// one and two bytes goes, as do the CID range with -1 and the CID char with a word for its number.
TEST(EncodingCMap, CodeSpaceAndCidRanges) {
  const auto r = fp::parse_cmap(
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Test def\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 6 >> def\n"
      "2 begincodespacerange <8140> <9FFC> <00> <80> <00> <FFFF> endcodespacerange\n"
      "2 begincidrange <0000> <00FF> 1 <10> <20> -1 <30> <20> 7 endcidrange\n"
      "2 begincidchar <0100> 500 <0101> x endcidchar endcmap");
  // Ordered by code length, so the one-byte range comes first although it was written second.
  const std::vector<fp::CodeSpaceRange> want_space = {{1, std::string("\x00", 1), "\x80"},
                                                      {2, "\x81\x40", "\x9F\xFC"}};
  EXPECT_EQ(r.code_space, want_space);
  // The reversed range 30 to 20 is kept as written, unlike a reversed bfrange. A single cidchar
  // becomes a range whose two ends are equal.
  const std::vector<fp::CidRange> want_cids = {{0, 255, 1}, {0x30, 0x20, 7}, {256, 256, 500}};
  EXPECT_EQ(r.cid_ranges, want_cids);
}

// Offers five entries more than the limit to each list.
TEST(EncodingCMap, ListsStopAtTheirLimit) {
  std::string cmap = "begincodespacerange\n";
  for (std::uint32_t i = 0; i < fp::CMAP_LIST_LIMIT + 5; ++i)
    cmap += "<" + hex4(i, 6) + "><" + hex4(i, 6) + ">\n";
  cmap += "endcodespacerange begincidchar\n";
  for (std::uint32_t i = 0; i < fp::CMAP_LIST_LIMIT + 5; ++i) cmap += "<" + hex4(i, 6) + "> 1\n";
  cmap += "endcidchar";
  const auto r = fp::parse_cmap(cmap);
  EXPECT_EQ(r.code_space.size(), fp::CMAP_LIST_LIMIT);
  EXPECT_EQ(r.cid_ranges.size(), fp::CMAP_LIST_LIMIT);
  // The last CID entry kept has the code one below the limit, so it's the first entries that stay
  // and the later ones that are dropped.
  EXPECT_EQ(r.cid_ranges.back().first, fp::CMAP_LIST_LIMIT - 1);
}
