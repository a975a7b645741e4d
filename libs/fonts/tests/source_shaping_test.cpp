// Shaping rows with a document's own font, judged against hb-shape run by run.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "embedding_test_support.hpp"
#include "folium/fonts/sfnt.hpp"
#include "folium/fonts/source_shaping.hpp"

namespace {

namespace ss = folium_fonts::source_shaping;
using font_files::Font;

// Turns success and failure into one string, so a table of cases can list "ok" beside the error
// messages.
std::string outcome(const std::expected<ss::ShapedRun, ss::ShapeError>& r) {
  return r ? std::string("ok") : std::string(ss::message(r.error()));
}

TEST(SourceShaping, RequiredForMarksScriptsAndControls) {
  // One such character anywhere in the row is enough, as in "abc" followed by a direction mark.
  // The last entries fix the edges: U+2069 needs shaping and U+2070 does not, U+0FFF does and
  // U+1000 does not.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", false},         {"Plain Latin, Ελληνικά, Кириллица", false},
      {"e\u0301", true},   {"\u05D0", true},
      {"abc\u200F", true}, {"\u0E01", true},
      {"\u1780", true},    {"\u202A", true},
      {"\u2069", true},    {"\u2070", false},
      {"\u0FFF", true},    {"\u1000", false},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(ss::required(text), want) << text;
}

TEST(SourceShaping, RowsFontsAndTablesGiveTheirMessages) {
  FONT_OR_SKIP(dejavu, font_files::DEJAVU);
  const auto f = font_files::span(dejavu);
  // The table keeps its bytes under another tag, so a lookup of GSUB finds nothing while the rest
  // of the font stays readable.
  const Font no_gsub = font_files::retag(dejavu, "GSUB", "GSUx");
  // The spans point into dejavu and no_gsub, which must outlive the list. Without GSUB the Arabic
  // row is refused and the Latin one passes, so the table is demanded only where the text needs
  // it. The 11-byte font is one byte short of the 12-byte header.
  const std::vector<std::tuple<std::span<const std::uint8_t>, std::string, std::string>> cases = {
      {f, "one\ntwo", "shape one bounded text row at a time"},
      {f, "one\rtwo", "shape one bounded text row at a time"},
      {f, std::string(262145, 'a'), "shape one bounded text row at a time"},
      {f, "", "ok"},
      {f, "Latin \u4E00",
       "the full font lacks a required contextual glyph; choose the complete source face"},
      {font_files::span(no_gsub), "\u0628\u0627",
       "the source subset has no contextual substitution tables; select its full font"},
      {font_files::span(no_gsub), "Latin only", "ok"},
      {std::span(dejavu.data(), 11), "a", "the font program is shorter than a font header"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& [font, text, want] = cases[i];
    EXPECT_EQ(outcome(ss::shape(font, text)), want) << "case " << i;
  }
  const Font ttc = font_files::collection(dejavu);
  EXPECT_EQ(ss::shape(font_files::span(ttc), "a").error(), ss::ShapeError::FontNotSingle);
  // A row of the largest size is not refused for its size (it has too many glyphs).
  auto big = ss::shape(f, std::string(262144, 'a'));
  // The row passes the length check of 262144 and fails on its glyph count instead. 65534 glyphs
  // still fit; the test does not fix where between the two the budget ends.
  ASSERT_FALSE(big);
  EXPECT_EQ(outcome(big), "shaped row exceeds its geometry budget");
  auto fits = ss::shape(f, std::string(65534, 'a'));
  EXPECT_TRUE(fits);
}

// Font units as printed by hb-shape. Clusters are left out because each run is shaped apart and
// its offsets would start again at zero.
struct SourceHbGlyph {
  std::uint32_t glyph;
  double dx, dy, ax;
};

std::vector<SourceHbGlyph> hb_shape(const char* font, const std::string& text,
                                    const char* direction) {
  auto r = folium_testing::run_tool({"hb-shape", "--output-format=json", "--no-glyph-names",
                                     std::string("--direction=") + direction, font, text});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::vector<SourceHbGlyph> out;
  // Only the first line is parsed, and a parse failure yields an empty list, which the size check
  // in compare then reports.
  const auto j = nlohmann::json::parse(r.out.substr(0, r.out.find('\n')), nullptr, false);
  if (!j.is_array()) return out;
  for (const auto& g : j)
    out.push_back({g["g"].get<std::uint32_t>(), g["dx"].get<double>(), g["dy"].get<double>(),
                   g["ax"].get<double>()});
  return out;
}

// Our glyphs against hb-shape's for the visual runs listed left to right.
void compare(const char* path, const std::string& text,
             const std::vector<std::pair<std::string, const char*>>& runs) {
  const Font font = font_files::load(path);
  const double upem = folium_fonts::sfnt::u16(
      *folium_fonts::sfnt::table(font_files::span(font), folium_fonts::sfnt::tag("head")), 18);
  auto ours = ss::shape(font_files::span(font), text);
  ASSERT_TRUE(ours) << outcome(ours);
  std::vector<SourceHbGlyph> want;
  // Each piece is shaped alone in its own direction and appended in visual order. The result must
  // look as if our single call had split the row at the same places.
  for (const auto& [piece, dir] : runs) {
    auto part = hb_shape(path, piece, dir);
    want.insert(want.end(), part.begin(), part.end());
  }
  // The loop below indexes both lists by the same i, so a difference in length has to stop the
  // function here.
  ASSERT_EQ(ours->glyphs.size(), want.size());
  double pen = 0;
  for (std::size_t i = 0; i < want.size(); ++i) {
    // The pen runs on across the runs: if the first one advances 1200 of 1000 units per em, the
    // next starts at 1.2. Positions are relative to the row, not to a run or cluster.
    EXPECT_EQ(ours->glyphs[i].glyph, want[i].glyph) << i;
    EXPECT_NEAR(ours->glyphs[i].x, (pen + want[i].dx) / upem, 1e-9) << i;
    EXPECT_NEAR(ours->glyphs[i].y, want[i].dy / upem, 1e-9) << i;
    pen += want[i].ax;
  }
  EXPECT_NEAR(ours->advance, pen / upem, 1e-9);
}

TEST(SourceShaping, MatchesHbShapeRunByRun) {
  FOLIUM_REQUIRE_TOOL("hb-shape");
  if (!std::filesystem::exists(font_files::NOTO_ARABIC)) GTEST_SKIP();
  // Left-to-right paragraph: the Latin word, then the Arabic word reversed.
  compare(font_files::DEJAVU, "abc \u0645\u0631\u062D\u0628\u0627",
          {{"abc ", "ltr"}, {"\u0645\u0631\u062D\u0628\u0627", "rtl"}});
  // Right-to-left paragraph with digits: the digits stay left to right inside it.
  compare(font_files::NOTO_ARABIC, "\u0633\u0644\u0627\u0645 123",
          {{"123", "ltr"}, {" ", "rtl"}, {"\u0633\u0644\u0627\u0645", "rtl"}});
  FONT_OR_SKIP(dejavu, font_files::DEJAVU);
  // One run with letters a font may join and an accent given both as a separate mark and
  // precomposed, so glyphs need not match characters one to one.
  compare(font_files::DEJAVU, "office e\u0301t\u00E9", {{"office e\u0301t\u00E9", "ltr"}});
}

TEST(SourceShaping, ClusterTextSitsOnTheFirstGlyph) {
  FONT_OR_SKIP(dejavu, font_files::DEJAVU);
  auto run = ss::shape(font_files::span(dejavu), "e\u0301x");
  ASSERT_TRUE(run);
  ASSERT_GE(run->glyphs.size(), 2u);
  std::string joined;
  // Each cluster's text must appear once. Repeating it on every glyph of the cluster would double
  // characters in the joined string.
  for (const auto& g : run->glyphs) joined += g.text;
  EXPECT_EQ(joined, "e\u0301x");
  // A font may draw the letter and its accent as one glyph or as two. Two make three glyphs in
  // all, and the accent's glyph then carries empty text.
  if (run->glyphs.size() == 3) {
    EXPECT_EQ(run->glyphs[0].text, "e\u0301");
    EXPECT_EQ(run->glyphs[1].text, "");
  }
  for (std::size_t i = 1; i < run->glyphs.size(); ++i)
    EXPECT_GE(run->glyphs[i].x, run->glyphs[0].x);
  // Mixed runs continue the pen: x grows across the whole row.
  auto mixed = ss::shape(font_files::span(dejavu), "\u0633\u0644\u0627\u0645 12 abc");
  ASSERT_TRUE(mixed);
  // A step back of up to 0.3 em is allowed, since marks and positioning offsets can place a glyph
  // slightly left of the one before it.
  for (std::size_t i = 1; i < mixed->glyphs.size(); ++i)
    EXPECT_GE(mixed->glyphs[i].x, mixed->glyphs[i - 1].x - 0.3);
  EXPECT_GT(mixed->advance, 0);
}

// Rows are read byte-wise where they are broken: each byte of a cut-short or overlong
// sequence, of a surrogate and of a code past U+10FFFF is a U+FFFD of its own, at its own
// offset, so the clusters of the text around it keep their places.
TEST(SfntText, EachBrokenByteIsItsOwnReplacementAtItsOwnOffset) {
  namespace sfnt = folium_fonts::sfnt;
  using Offsets = std::vector<std::pair<char32_t, std::size_t>>;
  const char32_t bad = 0xFFFD;
  // In the first row the characters take 1, 2, 3 and 4 bytes, which gives the offsets 0, 1, 3 and
  // 6. In the third, E4 announces three bytes but 61 does not continue it: E4 and B8 are replaced
  // one by one, and the letter a keeps offset 2.
  const std::vector<std::pair<std::string, Offsets>> cases = {
      {"a\u00E9\u4E00\U0001F600", {{U'a', 0}, {0xE9, 1}, {0x4E00, 3}, {0x1F600, 6}}},
      {"\xC3", {{bad, 0}}},
      {"\xE4\xB8\x61", {{bad, 0}, {bad, 1}, {U'a', 2}}},
      {"\xC0\x80", {{bad, 0}, {bad, 1}}},
      {"\xED\xA0\x80", {{bad, 0}, {bad, 1}, {bad, 2}}},
      {"\xF4\x90\x80\x80", {{bad, 0}, {bad, 1}, {bad, 2}, {bad, 3}}},
      {"\x80\x62\xFF", {{bad, 0}, {U'b', 1}, {bad, 2}}},
  };
  for (const auto& [text, want] : cases) {
    EXPECT_EQ(sfnt::char_offsets(text), want) << text;
    std::vector<char32_t> chars;
    for (const auto& entry : want) chars.push_back(entry.first);
    // chars must decode broken input just as char_offsets does, or indexes from one would not fit
    // the other.
    EXPECT_EQ(sfnt::chars(text), chars) << text;
  }
}

}  // namespace
