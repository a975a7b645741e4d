// Search over page text and the case folding it uses.

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "folium/render/raster/job.hpp"
#include "folium/render/text/extract.hpp"
#include "folium/render/text/page_text.hpp"
#include "folium/render/text/queries.hpp"
#include "folium/render/text/search.hpp"
#include "folium/testing/tools.hpp"
#include "render_pdf_writer.hpp"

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

// Arabic as shaping fonts draw it: many files map each shaped glyph to its presentation
// form (initial, medial, final, isolated, the lam-alef ligature) rather than to the letter a
// user types, and justified lines stretch words with tatweels.
TEST(Search, ArabicFormsMatchTheLetters) {
  const std::string marhaban = "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7";  // مرحبا
  // ﻣ ﺮ ﺣ ﺒ ﺎ: meem initial, reh final, hah initial, beh medial, alef final.
  const std::string forms = "\xef\xbb\xa3\xef\xba\xae\xef\xba\xa3\xef\xba\x92\xef\xba\x8e";
  // ﺍ ﻟ ﺴ ﻼ ﻡ: السلام with the lam-alef ligature as one glyph.
  const std::string salam_forms =
      "\xef\xba\x8d\xef\xbb\x9f\xef\xba\xb4\xef\xbb\xbc\xef\xbb\xa1";
  const std::string salam = "\xd8\xa7\xd9\x84\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85";
  const std::string lam_alef = "\xd9\x84\xd8\xa7";
  // مـرحبا with a tatweel after the meem.
  const std::string stretched = "\xd9\x85\xd9\x80\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7";
  struct Case {
    std::string page, query;
    bool match_case;
    Hits hits;
  };
  const std::vector<Case> cases = {
      {forms, marhaban, false, {{0, 5}}},
      {forms, marhaban, true, {{0, 5}}},
      {"x " + forms + " y", marhaban, false, {{1, 6}}},
      {marhaban, forms, false, {{0, 5}}},
      {salam_forms, salam, false, {{0, 5}}},
      {salam_forms, lam_alef, false, {{3, 4}}},
      {stretched, marhaban, false, {{0, 6}}},
      {stretched, marhaban, true, {{0, 6}}},
      {marhaban, salam, false, {}},
      // ﹰ (a spaced mark's form) is the mark alone, without the space its mapping starts with.
      {"\xef\xb9\xb0", "\xd9\x8b", false, {{0, 1}}},
      {"a\xef\xb9\xb0", "a\xd9\x8b", false, {{0, 2}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(t::find_opts(page_of(c.page), c.query, c.match_case, false), c.hits)
        << c.page << " / " << c.query << (c.match_case ? " cased" : "");
  }
  EXPECT_EQ(t::find_opts(page_of("x " + forms + " y"), marhaban, false, true), (Hits{{1, 6}}));
  // A query of tatweels alone is blank.
  EXPECT_TRUE(t::find_opts(page_of(stretched), "\xd9\x80", false, false).empty());
}

// A glyph as the shaper gives it: its id in the font, the index of the character it came from
// and its advance.
struct ShapedGlyph {
  std::string name;
  unsigned id = 0;
  std::size_t cluster = 0;
  int advance = 0;
};

// hb-shape's glyphs for `text` in `font`, in drawing order (left to right).
std::vector<ShapedGlyph> shaped(const std::filesystem::path& font, const std::string& text) {
  const auto read = [&](bool names) {
    std::vector<std::string> argv = {"hb-shape", "--no-glyph-names", font.string(), text};
    if (names) argv.erase(argv.begin() + 1);
    std::string out = folium_testing::run_tool(argv).out;
    std::vector<std::string> items;
    std::stringstream in(out.substr(out.find('[') + 1, out.rfind(']') - out.find('[') - 1));
    for (std::string item; std::getline(in, item, '|');) items.push_back(item);
    return items;
  };
  std::vector<ShapedGlyph> glyphs;
  const auto named = read(true);
  const auto numbered = read(false);
  if (named.size() != numbered.size()) return glyphs;
  // Each item reads glyph=cluster+advance.
  for (std::size_t i = 0; i < named.size(); ++i) {
    const std::string& item = numbered[i];
    ShapedGlyph g;
    g.name = named[i].substr(0, named[i].find('='));
    g.id = static_cast<unsigned>(std::stoul(item.substr(0, item.find('='))));
    g.cluster = std::stoul(item.substr(item.find('=') + 1));
    g.advance = std::stoi(item.substr(item.find('+') + 1));
    glyphs.push_back(g);
  }
  return glyphs;
}

std::string hex4(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
  return buf;
}

// A page showing مرحبا in an embedded CIDFontType2 font, its glyphs in drawing order as a
// shaping producer writes them, the ToUnicode map giving each glyph's letter or its
// presentation form.
std::string arabic_page(const std::string& font_bytes, const std::vector<ShapedGlyph>& glyphs,
                        bool forms) {
  const std::u32string letters = U"\u0645\u0631\u062D\u0628\u0627";
  std::string shown;
  std::string map;
  std::string widths;
  for (const ShapedGlyph& g : glyphs) {
    shown += hex4(g.id);
    widths += std::to_string(g.id) + " [" + std::to_string(g.advance) + "] ";
    // The shaper names these glyphs after their presentation forms, uniFEE3 and the like.
    const unsigned code = forms && g.name.rfind("uni", 0) == 0
                              ? static_cast<unsigned>(std::stoul(g.name.substr(3), nullptr, 16))
                              : static_cast<unsigned>(letters.at(g.cluster));
    map += "<" + hex4(g.id) + "> <" + hex4(code) + ">\n";
  }
  const std::string cmap =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CIDSystemInfo << "
      "/Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def /CMapName /Adobe-Identity-UCS def "
      "/CMapType 2 def 1 begincodespacerange <0000> <FFFF> endcodespacerange " +
      std::to_string(glyphs.size()) + " beginbfchar\n" + map +
      "endbfchar endcmap CMapName currentdict /CMap defineresource pop end end";
  render_tests::PdfWriter w;
  const int file = w.add_stream("/Length1 " + std::to_string(font_bytes.size()), font_bytes);
  const int to_unicode = w.add_stream("", cmap);
  const int descriptor = w.add(
      "<< /Type /FontDescriptor /FontName /NotoSansArabic /Flags 4 /FontBBox [-500 -500 1500 "
      "1200] /ItalicAngle 0 /Ascent 1000 /Descent -300 /CapHeight 700 /StemV 80 /FontFile2 " +
      std::to_string(file) + " 0 R >>");
  const int cid = w.add(
      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /NotoSansArabic /CIDSystemInfo << "
      "/Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
      std::to_string(descriptor) + " 0 R /CIDToGIDMap /Identity /W [" + widths + "] >>");
  const int font = w.add("<< /Type /Font /Subtype /Type0 /BaseFont /NotoSansArabic /Encoding "
                         "/Identity-H /DescendantFonts [" +
                         std::to_string(cid) + " 0 R] /ToUnicode " + std::to_string(to_unicode) +
                         " 0 R >>");
  return render_tests::one_page_with_font(w, font, "BT /F1 40 Tf 100 100 Td <" + shown + "> Tj ET",
                                          "[0 0 400 200]");
}

TEST(SearchPdf, FindsAnArabicWordInItsEmbeddedFont) {
  FOLIUM_REQUIRE_TOOL("hb-shape");
  FOLIUM_REQUIRE_TOOL("pdftotext");
  const std::filesystem::path font = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";
  if (!std::filesystem::exists(font)) GTEST_SKIP() << font << " is not installed";
  const std::string marhaban = "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7";
  const auto glyphs = shaped(font, marhaban);
  ASSERT_EQ(glyphs.size(), 5U);
  for (const bool forms : {false, true}) {
    SCOPED_TRACE(forms ? "mapped to presentation forms" : "mapped to letters");
    const std::string pdf = arabic_page(folium_testing::read_file(font), glyphs, forms);
    folium_testing::TempDir dir;
    folium_testing::write_file(dir / "arabic.pdf", pdf);
    // The page shows the word: poppler reads its five glyphs back.
    const auto judged =
        folium_testing::run_tool({"pdftotext", "-q", "-enc", "UTF-8", (dir / "arabic.pdf").string(), "-"});
    ASSERT_EQ(judged.exit_code, 0);
    std::size_t judged_chars = 0;
    for (const unsigned char c : judged.out) judged_chars += (c >= 0xC0) ? 1 : 0;
    EXPECT_GE(judged_chars, 5U) << judged.out;

    auto document = folium_render::raster::parse(render_tests::shared_bytes(pdf), nullptr);
    ASSERT_TRUE(document);
    const auto text = t::extract_page(*document, 0, folium_render::raster::RenderConfig{}.settings());
    ASSERT_TRUE(text);
    ASSERT_EQ(text->size(), 5U) << t::plain_text(*text);
    EXPECT_EQ(t::find_opts(*text, marhaban, false, false), (Hits{{0, 5}})) << t::plain_text(*text);
    EXPECT_EQ(t::find_opts(*text, marhaban, false, true), (Hits{{0, 5}}));
  }
}

}  // namespace
