// Search over page text and the case folding it uses.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "folium/render/text/page_text.hpp"
#include "folium/render/text/search.hpp"

namespace {

namespace t = folium_render::text;
using t::GlyphRange;
using t::PageText;
using Hits = std::vector<GlyphRange>;

// One glyph per character of each word; words separated by word breaks, lines by '\n'.
PageText page_of(std::string_view text) {
  PageText page;
  std::uint32_t line = 0;
  bool space = false;
  float x = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[pos]);
    if (c == '\n') {
      ++line;
      space = false;
      ++pos;
      continue;
    }
    if (c == ' ') {
      space = true;
      ++pos;
      continue;
    }
    std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    t::TextGlyph g;
    g.text = std::string(text.substr(pos, len));
    g.rect = t::Rect{x, line * 20.0F, x + 10, line * 20.0F + 12};
    x += 10;
    page.push(std::move(g), line, space);
    space = false;
    pos += len;
  }
  return page;
}

TEST(FoldCase, Table) {
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"Hello, World 42!", "hello, world 42!"},
      {"\xce\xa3\xce\x9f\xce\xa6\xce\x9f\xce\xa3", "\xcf\x83\xce\xbf\xcf\x86\xce\xbf\xcf\x83"},
      {"\xcf\x83\xce\xbf\xcf\x86\xce\xbf\xcf\x82", "\xcf\x83\xce\xbf\xcf\x86\xce\xbf\xcf\x83"},
      {"I\xc4\xb0\xc4\xb1i", "iiii"},  // I, U+0130, U+0131, i
      {"STRA\xc3\x9f"
       "E",
       "stra\xc3\x9f"
       "e"},                                       // U+00DF is kept
      {"\xc3\x89t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},  // no accent is removed
      {"\xe2\x84\xaa", "k"},                       // KELVIN SIGN, 3 bytes to 1
      {"\xc8\xba", "\xe2\xb1\xa5"},                // U+023A to U+2C65, 2 bytes to 3
      {"\xc3\x80\xc3\x9e\xc3\xbf", "\xc3\xa0\xc3\xbe\xc3\xbf"},
      {"\xd0\x9c\xd0\x98\xd0\xa0", "\xd0\xbc\xd0\xb8\xd1\x80"},  // Cyrillic
      {"\xf0\x90\x90\x80", "\xf0\x90\x90\xa8"},                  // Deseret, outside the BMP
      {"\xc2\xb5\xc2\xaa", "\xc2\xb5\xc2\xaa"},                  // below U+00C0 only A..Z change
      {"a\xffZ", "a\xef\xbf\xbdz"},                              // malformed bytes read as U+FFFD
      {"\xe1\xbe\x88", "\xe1\xbe\x80"},                          // U+1F88 lowers to one character
  };
  for (const auto& c : cases) EXPECT_EQ(t::fold_case(c.in), c.out) << c.in;
}

TEST(Search, CaseInsensitiveHits) {
  struct Case {
    std::string page, query;
    Hits hits;
  };
  const std::string sigma_final = "\xcf\x83\xce\xbf\xcf\x86\xce\xbf\xcf\x82";  // σοφος
  const std::vector<Case> cases = {
      {"istanbul \xc4\xb0stanbul \xc4\xb1stanbul", "Istanbul", {{0, 8}, {8, 16}, {16, 24}}},
      {"stra\xc3\x9f"
       "e",
       "STRASSE",
       {}},
      {"e", "\xc3\xa9", {}},
      {"aaaa", "aa", {{0, 2}, {2, 4}}},
      {"say hello\nworld now", "  hello   world  ", {{3, 13}}},
      {"say hello\nworld now", "hello world", {{3, 13}}},
      {sigma_final, "\xce\xa3\xce\x9f\xce\xa6\xce\x9f\xce\xa3", {{0, 5}}},
      {sigma_final, "\xcf\x83\xce\xbf\xcf\x86\xce\xbf\xcf\x83", {{0, 5}}},
      {"\xcf\x83\xce\xbf\xcf\x86\xce\xbf\xcf\x83", sigma_final, {{0, 5}}},
      {"abc", "", {}},
      {"abc", " \t ", {}},
      {"", "a", {}},
      {"ab", "abc", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(t::find_opts(page_of(c.page), c.query, false, false), c.hits)
        << c.page << " / " << c.query;
  }
}

TEST(Search, MatchCase) {
  const PageText page = page_of("cat Cat\ncat");
  EXPECT_EQ(t::find_opts(page, "Cat", true, false), (Hits{{3, 6}}));
  EXPECT_EQ(t::find_opts(page, " Cat\t\tcat ", true, false), (Hits{{3, 9}}));
  EXPECT_EQ(t::find_opts(page, "cat", false, false), (Hits{{0, 3}, {3, 6}, {6, 9}}));
}

TEST(Search, WholeWords) {
  struct Case {
    std::string page;
    Hits hits;
  };
  const std::vector<Case> cases = {
      {"cat.", {{0, 3}}},
      {"(cat)", {{1, 4}}},
      {"cats", {}},
      {"concat", {}},
      {"cat and cat", {{0, 3}, {6, 9}}},
      {"\xc3\xa9"
       "cat",
       {}},                 // é is a letter
      {"cat\xd9\xa3", {}},  // an Arabic-Indic digit is a digit
      {"cat\xc2\xbd", {}},  // a vulgar fraction is a number
      {"cat\xe2\x80\x94"
       "dog",
       {{0, 3}}},  // a dash is not
  };
  for (const auto& c : cases) {
    EXPECT_EQ(t::find_opts(page_of(c.page), "cat", false, true), c.hits) << c.page;
  }
  // The needle's own ends are not tested: a query starting with punctuation still matches.
  EXPECT_EQ(t::find_opts(page_of("a .cat"), ".cat", false, true), (Hits{{1, 5}}));
}

TEST(Search, LigatureGlyphTakesPartInSeveralHits) {
  PageText page;
  t::TextGlyph g;
  g.text = "ffi";
  g.rect = t::Rect{0, 0, 20, 12};
  page.push(std::move(g), 0, false);
  EXPECT_EQ(t::find_opts(page, "f", false, false), (Hits{{0, 1}, {0, 1}}));
  EXPECT_EQ(t::find_opts(page, "fi", false, false), (Hits{{0, 1}}));
}

TEST(Search, WhiteSpaceInsideGlyphsCollapses) {
  PageText page;
  for (const std::string text : {"a", " \t",
                                 "\xc2\xa0"
                                 "b"}) {
    t::TextGlyph g;
    g.text = text;
    page.push(std::move(g), 0, true);
  }
  EXPECT_EQ(t::find_opts(page, "a b", false, false), (Hits{{0, 3}}));
}

// One prepared text answers query after query, as the find asks on every keystroke; it
// matches case as it was prepared.
TEST(Search, PreparedTextServesManyQueries) {
  PageText page = page_of("Cat cAT");
  t::TextGlyph space;
  space.text = " ";  // a space drawn as a glyph of its own
  page.push(std::move(space), 0, false);
  t::TextGlyph x;
  x.text = "X";
  page.push(std::move(x), 0, false);
  const t::SearchText folded(page, false);
  const t::SearchText cased(page, true);
  EXPECT_FALSE(folded.match_case());
  EXPECT_TRUE(cased.match_case());
  EXPECT_EQ(folded.size(), 9U);  // "cat cat x"
  struct Case {
    const t::SearchText* text;
    const char* query;
    bool whole_words;
    Hits hits;
  };
  const std::size_t all = std::numeric_limits<std::size_t>::max();
  for (const Case& c : std::vector<Case>{
           {&folded, "cat", false, {{0, 3}, {3, 6}}},
           {&folded, "CAT", false, {{0, 3}, {3, 6}}},
           {&folded, "t c", false, {{2, 4}}},
           {&folded, "t x", false, {{5, 8}}},
           {&folded, "at", true, {}},
           {&folded, "cat", true, {{0, 3}, {3, 6}}},
           {&folded, "x", false, {{7, 8}}},
           {&folded, "  ", false, {}},
           {&cased, "cat", false, {}},
           {&cased, "cAT", false, {{3, 6}}},
           {&cased, "X", false, {{7, 8}}},
           {&cased, "Cat cAT X", false, {{0, 8}}},
       })
    EXPECT_EQ(t::find_in(*c.text, c.query, c.whole_words, all), c.hits)
        << c.query << (c.text->match_case() ? " cased" : "");
  EXPECT_TRUE(t::find_in(folded, "cat", false, 0).empty());
  EXPECT_TRUE(t::find_in(t::SearchText{}, "cat", false, all).empty());
}

TEST(Search, Limit) {
  const PageText page = page_of("ab ab ab");
  EXPECT_TRUE(t::find_opts_limited(page, "ab", false, false, 0).empty());
  EXPECT_EQ(t::find_opts_limited(page, "ab", false, false, 1), (Hits{{0, 2}}));
  EXPECT_EQ(t::find_opts_limited(page, "ab", false, false, 2), (Hits{{0, 2}, {2, 4}}));
  EXPECT_EQ(t::find_opts(page, "ab", false, false).size(), 3U);
}

}  // namespace
