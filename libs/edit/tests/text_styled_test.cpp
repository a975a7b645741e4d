// Rewriting a paragraph with its looks kept: the checks on the text and its ranges, the fonts
// chosen per character, the rows, their placement and leading, shaped runs written glyph by
// glyph behind their ActualText, where the new text object goes, and the measuring helpers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "folium/content/content.hpp"
#include "folium/cos/names.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/edit/text.hpp"
#include "folium/edit/text_paragraph.hpp"
#include "folium/edit/text_styled.hpp"
#include "folium/edit/text_type3.hpp"
#include "folium/fonts/embedding.hpp"
#include "folium/fonts/loom.hpp"
#include "folium/fonts/metrics.hpp"
#include "folium/fonts/script.hpp"
#include "folium/testing/cos_documents.hpp"
#include "folium/testing/tools.hpp"
#include "text_fixture.hpp"

namespace {

namespace text = folium_edit::text;
namespace regions = folium_edit::text::regions;
using folium_content::Op;
using namespace folium_cos::names;

// Tests that need this face skip, or leave out that part, when the file is absent.
const char* const kStyledArabicFace = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";

using text_fixture::page_content;

std::vector<Op> styled_ops(const Document& doc) {
  return folium_content::parse(page_content(doc)).ops;
}

// One text object as written: its Tm and the bytes its shows carry.
struct Drawn {
  // Empty when the text object sets no Tm. Otherwise elements 4 and 5 are the x and y of the
  // start, which the layout tests read as row start and baseline.
  std::vector<double> tm;
  std::string font;
  std::string shown;
};

// Walks the operators once and opens a new record at each BT. Tm, Tf, Tj and TJ count only between
// BT and ET, so a font set outside a text object is not recorded. Several shows in one object are
// joined into one string, and the spacing numbers of a TJ are dropped.
std::vector<Drawn> text_objects(const Document& doc) {
  std::vector<Drawn> out;
  bool in = false;
  for (const Op& op : styled_ops(doc)) {
    if (op.operator_ == "BT") {
      in = true;
      out.push_back({});
    } else if (op.operator_ == "ET") {
      in = false;
    } else if (in && op.operator_ == "Tm") {
      // An operand that is not a number becomes NaN instead of being left out, so the later
      // elements keep their positions and a comparison with it fails.
      for (const Object& o : op.operands) out.back().tm.push_back(o.as_f64().value_or(NAN));
    } else if (in && op.operator_ == "Tf" && !op.operands.empty()) {
      if (const auto n = op.operands[0].as_name()) out.back().font = std::string(*n);
    } else if (in && op.operator_ == "Tj" && !op.operands.empty()) {
      if (const auto s = op.operands[0].as_string()) out.back().shown += s->bytes;
    } else if (in && op.operator_ == "TJ" && !op.operands.empty()) {
      if (const auto a = op.operands[0].as_array())
        for (const Object& o : *a)
          if (const auto s = o.as_string()) out.back().shown += s->bytes;
    }
  }
  return out;
}

// The written text objects that show something (the kept state's BT at the end shows nothing).
std::vector<Drawn> shown_objects(const Document& doc) {
  std::vector<Drawn> out;
  // text_objects returns a temporary that lives until the loop ends, so its records can be moved
  // out.
  for (Drawn& d : text_objects(doc))
    if (!d.tm.empty() && !d.shown.empty()) out.push_back(std::move(d));
  return out;
}

Dict styled_fonts(const Document& doc) { return text_fixture::fonts(doc); }

// Blocks and the lines they were grouped from travel together, because rewrite_styled_block takes
// a block along with the line list of the same reading.
struct Paragraph {
  std::vector<text::TextLine> lines;
  std::vector<text::TextBlock> blocks;
};

Paragraph read(const Document& doc) {
  auto lines = text::text_lines(doc, 0);
  EXPECT_TRUE(lines);
  Paragraph p;
  // If the lines cannot be read, the expectation above has already failed and the grouping runs on
  // an empty list.
  if (lines) p.lines = *lines;
  p.blocks = regions::group_layout(p.lines, true);
  return p;
}

// Calls the styled rewrite directly instead of going through rewrite_block, on lines and blocks
// read afresh from the document as it is now.
std::expected<std::optional<std::string>, folium_edit::EditError> styled(Document& doc, std::size_t block,
                                                                         const std::optional<std::string>& t,
                                                                         const text::BlockStyle& style) {
  const Paragraph p = read(doc);
  EXPECT_LT(block, p.blocks.size());
  // A missing block also gives an error result, since EXPECT_LT does not stop the function and the
  // index below would run past the end. The message counts paragraphs from 1.
  if (block >= p.blocks.size())
    return std::unexpected(folium_edit::EditError::refused(
        folium_edit::EditErrorKind::NoParagraph, {{"page", "1"}, {"paragraph", std::to_string(block + 1)}}));
  return regions::rewrite_styled_block(doc, 0, p.blocks[block], p.lines, t, style);
}

// Offsets are bytes of the UTF-8 text and the end is exclusive. Without further fields set, the
// range asks for no change of look.
text::RangeStyle range(std::size_t start, std::size_t end) {
  text::RangeStyle r;
  r.start = start;
  r.end = end;
  return r;
}

// A page whose fonts also hold `copies` embeddings of Noto Sans Arabic, their resource names
// given back; none when the face is not installed.
std::optional<std::vector<std::string>> with_arabic(Document& doc, int copies) {
  if (!std::filesystem::exists(kStyledArabicFace)) return std::nullopt;
  const std::string bytes = folium_testing::read_file(kStyledArabicFace);
  const std::vector<std::uint8_t> face(bytes.begin(), bytes.end());
  Dict fonts = styled_fonts(doc);
  std::vector<std::string> names;
  // Every pass embeds the same face once more and collects the name it got, so two copies give two
  // resources with identical glyphs.
  for (int i = 0; i < copies; ++i) {
    auto name = folium_fonts::embedding::embed(doc, fonts, face, "NotoSansArabic");
    EXPECT_TRUE(name);
    if (!name) return std::nullopt;
    names.push_back(*name);
  }
  const auto page = text::page_dict(doc, 0);
  Dict resources = *doc.dict(*page->dict.get("Resources"));
  // `fonts` is a copy until this point; the new entries reach the page only through this update.
  resources.set("Font", Object(std::move(fonts)));
  EXPECT_TRUE(doc.update_dict(page->reference.num, page->reference.gen,
                              [&](Dict& d) { d.set("Resources", Object(std::move(resources))); }));
  return names;
}

// One message stands for every refusal in the table below: order, boundaries, empty ranges, size
// limits and the number of ranges.
const std::string kRangeMessage =
    "text style ranges must be disjoint UTF-8 boundaries with finite formatting (at most 1024 ranges)";

// ---- The checks on the text and its ranges ----

TEST(StyledRewrite, RangesAndSizesAreCheckedAtTheirEdges) {
  std::vector<text::RangeStyle> many;
  // Range i covers the single byte 2i, so no two touch. The last one, 2048 to 2049, still lies
  // within the 2050-byte text, which leaves the count as the only reason to refuse 1,025 of them.
  for (std::size_t i = 0; i < 1025; ++i) many.push_back(range(2 * i, 2 * i + 1));
  std::vector<text::RangeStyle> most(many.begin(), many.begin() + 1024);
  const std::string long_text(2050, 'a');
  const auto sized = [](double size) {
    auto r = range(0, 3);
    r.size = size;
    return std::vector{r};
  };
  // In the two-byte cases the letter takes bytes 1 and 2, so an end of 2 cuts it in half and an
  // end of 3 falls just after it. Sizes must be above 0 and at most 14400.
  const struct {
    const char* what;
    std::string text;
    std::vector<text::RangeStyle> ranges;
    bool accepted;
  } cases[] = {
      {"touching ranges", "abcdefghi", {range(0, 5), range(5, 9)}, true},
      {"overlapping ranges", "abcdefghi", {range(0, 5), range(4, 9)}, false},
      {"overlapping ranges given out of order", "abcdefghi", {range(4, 9), range(0, 5)}, false},
      {"a range ending inside a two-byte character", "a\xC3\xA9z", {range(0, 2)}, false},
      {"a range ending after a two-byte character", "a\xC3\xA9z", {range(0, 3)}, true},
      {"an empty range", "abc", {range(1, 1)}, false},
      {"a range past the text", "abc", {range(1, 4)}, false},
      {"1,024 ranges", long_text, most, true},
      {"1,025 ranges", long_text, many, false},
      {"size 14400", "abc", sized(14400), true},
      {"size 14400.5", "abc", sized(14400.5), false},
      {"size 0", "abc", sized(0), false},
  };
  for (const auto& c : cases) {
    // Every case gets a new page, since an accepted rewrite changes the content that the next case
    // would start from.
    auto doc = text_fixture::page({"BT /F2 12 Tf 72 700 Td (Hello world) Tj ET"});
    const std::string before = page_content(doc);
    text::BlockStyle style;
    style.ranges = c.ranges;
    const auto done = text::rewrite_block(doc, 0, 0, c.text, style);
    if (c.accepted) {
      EXPECT_TRUE(done) << c.what << ": " << (done ? "" : done.error().message());
      continue;
    }
    ASSERT_FALSE(done) << c.what;
    EXPECT_EQ(done.error().message(), kRangeMessage) << c.what;
    // A refusal must leave the page byte for byte as it was.
    EXPECT_EQ(page_content(doc), before) << c.what;
  }
}

TEST(StyledRewrite, TheSameTextWithNoStyleChangesNothing) {
  // Two fonts in one paragraph: the styled rewrite's own paragraph.
  const std::string content = "BT /F2 12 Tf 72 700 Td (One) Tj ET BT /F1 12 Tf 72 686 Td (Two) Tj ET";
  auto doc = text_fixture::page({content});
  const Paragraph p = read(doc);
  ASSERT_FALSE(p.blocks.empty());
  const text::TextBlock& block = p.blocks.front();
  // The paragraph has two readings, with and without its row breaks. They must differ here, or the
  // loop would test the same string twice.
  ASSERT_NE(block.text, block.flow_text);
  for (const std::string& same : {block.text, block.flow_text}) {
    const auto done = regions::rewrite_styled_block(doc, 0, block, p.lines, same, {});
    ASSERT_TRUE(done) << same;
    // Success with an empty optional: nothing was substituted, so there is no note.
    EXPECT_FALSE(*done) << same;
    EXPECT_EQ(page_content(doc), content) << same;
  }
  // 4,000,000 bytes pass the size check (and fail on the empty range after it); one more does not.
  text::BlockStyle bad_range;
  // The range is invalid on purpose, so both calls fail and the message tells which check was
  // reached. It also ends the accepted size before any layout of four million characters.
  bad_range.ranges = {range(0, 0)};
  const auto largest = regions::rewrite_styled_block(doc, 0, block, p.lines, std::string(4'000'000, 'a'), bad_range);
  ASSERT_FALSE(largest);
  EXPECT_EQ(largest.error().message(), kRangeMessage);
  const auto too_large =
      regions::rewrite_styled_block(doc, 0, block, p.lines, std::string(4'000'001, 'a'), bad_range);
  ASSERT_FALSE(too_large);
  EXPECT_EQ(too_large.error().message(), "the replacement text is too large");
  EXPECT_EQ(page_content(doc), content);
}

// ---- Fonts per character ----

TEST(StyledRewrite, FontsAreChosenPerCharacter) {
  // Bold Times over Helvetica goes under its own standard resource.
  {
    auto doc = text_fixture::page({"BT /F2 12 Tf 72 700 Td (Hello world) Tj ET"});
    text::BlockStyle style;
    auto r = range(0, 5);
    // The middle value picks the family: 1 is Times here, while 0 gives Helvetica and 2 Courier in
    // the other tests.
    r.standard_font = text::StandardFont{true, 1, false};
    style.ranges = {r};
    const auto done = text::rewrite_block(doc, 0, 0, "Hello world", style);
    ASSERT_TRUE(done) << done.error().message();
    // The font was asked for, not substituted, so there is no note to give back.
    EXPECT_FALSE(*done);
    const auto font = doc.dict(*styled_fonts(doc).get("FLRangeTimesBold"));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->name("Subtype"), std::optional<std::string_view>("Type1"));
    EXPECT_EQ(font->name("BaseFont"), std::optional<std::string_view>("Times-Bold"));
    EXPECT_EQ(font->name("Encoding"), std::optional<std::string_view>("WinAnsiEncoding"));
    const auto drawn = shown_objects(doc);
    // The text is split where the look changes, giving one text object per font. The space lies
    // outside the range, so it goes with the second piece.
    ASSERT_EQ(drawn.size(), 2U);
    EXPECT_EQ(drawn[0].font, "FLRangeTimesBold");
    EXPECT_EQ(drawn[0].shown, "Hello");
    EXPECT_EQ(drawn[1].font, "F2");
    EXPECT_EQ(drawn[1].shown, " world");
  }
  // A named document font that cannot show a character refuses it by code point.
  {
    auto doc = text_fixture::page({"BT /F2 12 Tf 72 700 Td (Hello world) Tj ET"});
    const std::string before = page_content(doc);
    text::BlockStyle style;
    auto r = range(0, 2);
    // The range covers the two bytes of the first character. A font named by its resource is
    // binding: a character it lacks is an error, not a reason to fall back on another font.
    r.font = "F2";
    style.ranges = {r};
    const auto done = text::rewrite_block(doc, 0, 0, "\xCE\xA9x", style);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().message(), "the selected font resource F2 cannot show U+03A9");
    EXPECT_EQ(page_content(doc), before);
  }
  // A character neither the line's font nor anything else shows goes to a standard font,
  // which the note names. F4 is a composite font that maps only "A".
  {
    // Maps the code 0001 to "A" and nothing else, so "B" has no code in this font.
    const std::string cmap =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange <0000> <FFFF> "
        "endcodespacerange 1 beginbfchar <0001> <0041> endbfchar endcmap end end";
    // The objects are numbered from 1 in list order: the font is 4, its descendant 5, the map 6
    // and the content 7.
    auto doc = folium_testing::open_objects({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F4 4 0 R >> >> "
        "/Contents 7 0 R >>",
        "<< /Type /Font /Subtype /Type0 /BaseFont /Odd /Encoding /Identity-H /DescendantFonts [5 0 R] "
        "/ToUnicode 6 0 R >>",
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Odd /CIDSystemInfo << /Registry (Adobe) /Ordering "
        "(Identity) /Supplement 0 >> /DW 600 >>",
        text_fixture::stream("", cmap),
        text_fixture::stream("", "BT /F4 12 Tf 72 700 Td <0001> Tj ET"),
    });
    text::BlockStyle style;
    style.ranges = {range(0, 1)};
    const auto done = text::rewrite_block(doc, 0, 0, "AB", style);
    ASSERT_TRUE(done) << done.error().message();
    // The outer value is success, the inner one the note; both have to be there before the name is
    // read.
    ASSERT_TRUE(*done);
    EXPECT_EQ(**done, "Helvetica");
    const auto drawn = shown_objects(doc);
    ASSERT_EQ(drawn.size(), 2U);
    // The substitute is used only for the character that needs it; "A" stays in the page's own
    // font.
    EXPECT_EQ(drawn[0].font, "F4");
    EXPECT_EQ(drawn[1].font, "FLEdHelvetica");
    EXPECT_EQ(drawn[1].shown, "B");
  }
}

TEST(StyledRewrite, TypeThreeFallbacksStopAt240Glyphs) {
  const auto face = text::system_japanese_face();
  if (!face) GTEST_SKIP() << "Noto Sans CJK JP (fonts-noto-cjk) is not installed";
  // The installed faces are state shared by the whole test program. The guard below empties the
  // list again on every way out, including an ASSERT that returns early, so later tests do not see
  // this face.
  folium_fonts::loom::install_faces_for_testing({*face});
  struct Restore {
    ~Restore() { folium_fonts::loom::install_faces_for_testing({}); }
  } restore;
  const auto ideographs = [](std::size_t n) {
    std::string out;
    // Consecutive code points from U+4E00 are all different, so n characters need n different
    // glyphs and the count tests the limit itself.
    for (std::size_t i = 0; i < n; ++i) folium_cos::utf8::append_utf8(out, static_cast<char32_t>(0x4E00 + i));
    return out;
  };
  text::BlockStyle style;
  // Three bytes, which is exactly the first ideograph in UTF-8.
  style.ranges = {range(0, 3)};
  {
    auto doc = text_fixture::page({"BT /F2 12 Tf 72 700 Td (Hello) Tj ET"});
    const auto done = text::rewrite_block(doc, 0, 0, ideographs(240), style);
    ASSERT_TRUE(done) << done.error().message();
    EXPECT_TRUE(*done);
  }
  {
    auto doc = text_fixture::page({"BT /F2 12 Tf 72 700 Td (Hello) Tj ET"});
    const std::string before = page_content(doc);
    const auto done = text::rewrite_block(doc, 0, 0, ideographs(241), style);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().message(), "the replacement has too many fallback glyphs");
    EXPECT_EQ(page_content(doc), before);
  }
}

// ---- Where the new text object goes ----

TEST(StyledRewrite, AParagraphInsideATextObjectClosesAndReopensIt) {
  // Both words share one text object but lie 300 units apart, so they are separate paragraphs and
  // only the second is rewritten.
  auto doc = text_fixture::page({"BT /F1 12 Tf 72 700 Td (Kept) Tj /F2 12 Tf 300 0 Td (Para) Tj ET"});
  const Paragraph p = read(doc);
  std::optional<std::size_t> para;
  for (std::size_t i = 0; i < p.blocks.size(); ++i)
    if (p.blocks[i].flow_text == "Para") para = i;
  ASSERT_TRUE(para);
  text::BlockStyle style;
  style.ranges = {range(0, 3)};
  const auto done = styled(doc, *para, "New", style);
  ASSERT_TRUE(done) << done.error().message();
  const auto ops = styled_ops(doc);
  std::size_t q = 0;
  while (q < ops.size() && ops[q].operator_ != "q") ++q;
  ASSERT_LT(q, ops.size());
  ASSERT_GT(q, 0U);
  // PDF does not allow q inside a text object, so the open one has to be closed first.
  EXPECT_EQ(ops[q - 1].operator_, "ET");
  std::size_t last_q = ops.size();
  for (std::size_t i = 0; i < ops.size(); ++i)
    if (ops[i].operator_ == "Q") last_q = i;
  ASSERT_LT(last_q, ops.size());
  std::size_t bt = last_q + 1;
  while (bt < ops.size() && ops[bt].operator_ != "BT") ++bt;
  ASSERT_LT(bt + 1, ops.size());
  // BT resets the text matrix to the identity. The reopened object must therefore set its Tm at
  // once, or whatever the page shows next would land at the origin.
  EXPECT_EQ(ops[bt + 1].operator_, "Tm");
  // The kept word is still shown before the new text object.
  const auto drawn = shown_objects(doc);
  ASSERT_GE(drawn.size(), 1U);
  EXPECT_NE(page_content(doc).find("(Kept) Tj"), std::string::npos);
}

// ---- Rows, placement and leading ----

TEST(StyledLayout, RowsBreakAtLineFeedsAndWords) {
  // Courier characters are 7.2 wide at 12 points, so a width of 30 holds four of them (28.8) and
  // not a fifth (36). Rows are 18 apart, 1.5 times the size; the empty middle row takes its step
  // as well, which puts "cd" at 700 - 36 = 664.
  const struct {
    const char* what;
    std::string text;
    std::optional<double> width;
    std::vector<std::string> rows;  // what each shown row holds
    std::vector<double> baselines;
  } cases[] = {
      {"two line breaks give three rows, the middle one empty", "ab\n\ncd", std::nullopt, {"ab", "cd"}, {700, 664}},
      {"a trailing line break adds no row", "ab\n", std::nullopt, {"ab"}, {700}},
      {"a word wider than the row overflows on its own", "abcdefghijklmnop", 10.0, {"abcdefghijklmnop"}, {700}},
      {"spaces before a word that moves down go", "aaaa     bbbb", 30.0, {"aaaa", "bbbb"}, {700, 682}},
      {"spaces after a line break stay", "a\n  b", std::nullopt, {"a", "  b"}, {700, 682}},
  };
  for (const auto& c : cases) {
    auto doc = text_fixture::page({"BT /F1 12 Tf 72 700 Td (Hello) Tj ET"});
    text::BlockStyle style;
    style.width = c.width;
    // Covers only the first byte, so the first row is written in more than one piece whenever it
    // holds more than that.
    style.ranges = {range(0, 1)};
    const auto done = styled(doc, 0, c.text, style);
    ASSERT_TRUE(done) << c.what << ": " << done.error().message();
    // Pieces of one row split by the range are joined back by baseline.
    std::vector<std::pair<double, std::string>> rows;
    for (const Drawn& d : shown_objects(doc)) {
      // Exact comparison is enough, as pieces of one row are expected to carry the same written
      // baseline. shown_objects has dropped every object without a Tm, so index 5 exists.
      if (!rows.empty() && rows.back().first == d.tm[5])
        rows.back().second += d.shown;
      else
        rows.emplace_back(d.tm[5], d.shown);
    }
    ASSERT_EQ(rows.size(), c.rows.size()) << c.what;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].second, c.rows[i]) << c.what << " row " << i;
      EXPECT_DOUBLE_EQ(rows[i].first, c.baselines[i]) << c.what << " row " << i;
    }
  }
}

// In the first case the old rows are 144 and 64.8 wide, with centres at 172 and 172.4, so they
// count as centred. The new first row of ten characters is 72 wide and starts at 172 - 36 = 136.
// In the second case the centres are 172 and 136.4, so the left edges are kept instead.
TEST(StyledLayout, CentredSourcesStayCentredAndBaselinesAreKept) {
  // Courier: every character 7.2 units wide at 12 points.
  const struct {
    const char* what;
    std::string content;
    // Every text differs from the page's, in most cases by one letter, because the same text with
    // an empty style would change nothing.
    std::string text;
    text::BlockStyle style;
    std::vector<double> starts;
    // Without a size or spacing the old baselines stay, uneven steps included. A size alone leads
    // by 1.5 times it: 12 gives 18. The spacing factor is held between 0.5 and 5, so at size 10 a
    // factor of 10 gives a step of 50 and 0.1 gives 5.
    std::vector<double> baselines;
  } cases[] = {
      {"left edges 100 and 140, both centred", "BT /F1 12 Tf 100 700 Td (abcdefghijklmnopqrst) Tj ET "
       "BT /F1 12 Tf 140 686 Td (abcdefghi) Tj ET", "abcdefghij\nabcdefghi", {}, {136, 140}, {700, 686}},
      {"left edges 100 and 104", "BT /F1 12 Tf 100 700 Td (abcdefghijklmnopqrst) Tj ET "
       "BT /F1 12 Tf 104 686 Td (abcdefghi) Tj ET", "abcdefghijklmnopqrsx\nabcdefghi", {}, {100, 104}, {700, 686}},
      {"irregular baselines kept without size or spacing", "BT /F1 12 Tf 100 700 Td (abc) Tj ET "
       "BT /F1 12 Tf 100 686 Td (def) Tj ET BT /F1 12 Tf 100 660 Td (ghi) Tj ET", "abx\ndef\nghi", {},
       {100, 100, 100}, {700, 686, 660}},
      {"a size leads by it", "BT /F1 12 Tf 100 700 Td (abc) Tj ET "
       "BT /F1 12 Tf 100 686 Td (def) Tj ET BT /F1 12 Tf 100 660 Td (ghi) Tj ET", "abx\ndef\nghi",
       {.size = 12.0}, {100, 100, 100}, {700, 682, 664}},
      {"spacing 10 is 5", "BT /F1 12 Tf 100 700 Td (abc) Tj ET BT /F1 12 Tf 100 686 Td (def) Tj ET", "abx\ndef",
       {.size = 10.0, .line_spacing = 10.0}, {100, 100}, {700, 650}},
      {"spacing 0.1 is 0.5", "BT /F1 12 Tf 100 700 Td (abc) Tj ET BT /F1 12 Tf 100 686 Td (def) Tj ET", "abx\ndef",
       {.size = 10.0, .line_spacing = 0.1}, {100, 100}, {700, 695}},
  };
  for (const auto& c : cases) {
    auto doc = text_fixture::page({c.content});
    const auto done = text::rewrite_block(doc, 0, 0, c.text, c.style);
    ASSERT_TRUE(done) << c.what << ": " << done.error().message();
    const auto drawn = shown_objects(doc);
    ASSERT_EQ(drawn.size(), c.starts.size()) << c.what;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      EXPECT_NEAR(drawn[i].tm[4], c.starts[i], 1e-3) << c.what << " row " << i;
      EXPECT_NEAR(drawn[i].tm[5], c.baselines[i], 1e-3) << c.what << " row " << i;
    }
  }
}

TEST(StyledLayout, JustifyIsWrittenAsLeft) {
  std::string written[2];
  // The two passes differ in the alignment alone, so any difference in the content would come from
  // it.
  for (int i = 0; i < 2; ++i) {
    auto doc = text_fixture::page({"BT /F2 12 Tf 72 700 Td (Hello) Tj ET BT /F2 12 Tf 72 686 Td (world) Tj ET"});
    text::BlockStyle style;
    style.align = i == 0 ? text::ALIGN_JUSTIFY : text::ALIGN_LEFT;
    // In Helvetica at 12 points the text is about 201 wide, just over this width, so it takes two
    // rows and the first is one that justification could stretch.
    style.width = 200;
    style.ranges = {range(0, 3)};
    ASSERT_TRUE(text::rewrite_block(doc, 0, 0, "one two three four five six seven eight", style));
    written[i] = page_content(doc);
  }
  EXPECT_EQ(written[0], written[1]);
}

TEST(StyledLayout, ShapedRunsAreWrittenGlyphByGlyph) {
  auto doc = text_fixture::page({"BT /F2 12 Tf 72 700 Td (Hello) Tj ET"});
  // Two embeddings of one face, so that the second part can cross a font boundary without changing
  // the glyphs available.
  const auto names = with_arabic(doc, 2);
  if (!names) GTEST_SKIP() << "Noto Sans Arabic is not installed";
  // Three letters that join but form no ligature: three glyphs.
  const std::string beh3 = "\xD8\xA8\xD8\xA8\xD8\xA8";
  {
    // Each part works on its own copy, so the second starts from the page the first one started
    // from.
    Document copy = doc;
    text::BlockStyle style;
    style.font = (*names)[0];
    const auto done = text::rewrite_block(copy, 0, 0, beh3, style);
    ASSERT_TRUE(done) << done.error().message();
    const auto ops = styled_ops(copy);
    std::size_t bdc = 0;
    while (bdc < ops.size() && ops[bdc].operator_ != "BDC") ++bdc;
    ASSERT_LT(bdc, ops.size());
    EXPECT_EQ(ops[bdc].operands[0].as_name(), std::optional<std::string_view>("Span"));
    const auto marked = ops[bdc].operands[1].as_dict();
    ASSERT_TRUE(marked);
    // ActualText holds the letters in reading order. The codes inside the span are private to the
    // glyph font, so this is where a reader gets the text from.
    EXPECT_EQ(marked->get("ActualText")->as_string()->to_text(), beh3);
    std::vector<std::string> codes;
    std::size_t k = bdc + 1;
    for (; k < ops.size() && ops[k].operator_ != "EMC"; ++k)
      if (ops[k].operator_ == "Tj") codes.push_back(ops[k].operands[0].as_string()->bytes);
    ASSERT_LT(k, ops.size());
    // The three letters take their initial, middle and final forms, which are different glyphs.
    // Each gets its own two-byte code, counted from 1 in the order drawn.
    EXPECT_EQ(codes, (std::vector<std::string>{std::string("\0\1", 2), std::string("\0\2", 2), std::string("\0\3", 2)}));
  }
  // Arabic across two fonts cannot be shaped as one row.
  {
    Document copy = doc;
    const std::string before = page_content(copy);
    text::BlockStyle style;
    style.font = (*names)[0];
    // The first letter alone, two bytes, goes to the other embedding. That cuts a joined run in
    // two, and neither font could shape its part knowing the neighbours in the other.
    auto r = range(0, 2);
    r.font = (*names)[1];
    style.ranges = {r};
    const auto done = text::rewrite_block(copy, 0, 0, beh3, style);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().message(),
              "contextual/bidi text across font or style boundaries needs a uniform full-face row; mixed "
              "contextual runs are not yet supported");
    EXPECT_EQ(page_content(copy), before);
  }
}

TEST(StyledShaping, ShapeSourceTriesTheFaceSubsetsInTurn) {
  const auto inter = folium_fonts::script::INTER_REGULAR;
  const std::string inter_data(reinterpret_cast<const char*>(inter.data()), inter.size());
  const auto program = [](const std::string& data) {
    // Length counts the bytes between the stream keywords and Length1 those of the decoded font.
    // They are equal because the data is stored uncompressed.
    return "<< /Length " + std::to_string(data.size()) + " /Length1 " + std::to_string(data.size()) +
           " >>\nstream\n" + data + "\nendstream";
  };
  // Two fonts named Face under different subset prefixes. F1's program is Inter in every part;
  // `second` decides what F2's program holds.
  const auto document = [&](const std::string& second) {
    return folium_testing::open_objects({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
        "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Face /FirstChar 32 /LastChar 126 "
        "/FontDescriptor 5 0 R /Encoding /WinAnsiEncoding >>",
        "<< /Type /FontDescriptor /FontName /ABCDEF+Face /Flags 32 /FontFile2 6 0 R >>",
        program(inter_data),
        "<< /Type /Font /Subtype /TrueType /BaseFont /GHIJKL+Face /FirstChar 32 /LastChar 126 "
        "/FontDescriptor 8 0 R /Encoding /WinAnsiEncoding >>",
        "<< /Type /FontDescriptor /FontName /GHIJKL+Face /Flags 32 /FontFile2 9 0 R >>",
        program(second),
    });
  };
  // The references point at objects 4 and 7 of the document built above, whatever document is
  // passed in.
  const auto fonts_of = [](const Document&) {
    Dict fonts;
    fonts.set("F1", Object(folium_cos::object::ObjRef{4, 0}));
    fonts.set("F2", Object(folium_cos::object::ObjRef{7, 0}));
    return fonts;
  };
  const std::string arabic = "\xD8\xA8\xD8\xAA";
  // Latin needs no shaping, whatever the fonts are.
  {
    const auto doc = document(inter_data);
    // Whether the text needs shaping is decided before the font is looked up: the resource does
    // not exist and still the answer is success with nothing to shape. The Arabic text then fails
    // on the same missing resource.
    const auto none = regions::shape_source(doc, Dict{}, "missing", "Hello");
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
    const auto missing = regions::shape_source(doc, Dict{}, "missing", arabic);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "the shaped text has no font resource");
  }
  // Two subsets without Arabic: the complex-text refusal.
  {
    const auto doc = document(inter_data);
    // F1 is tried first and F2 after it; with Inter in both, neither has the Arabic letters.
    const auto refused = regions::shape_source(doc, fonts_of(doc), "F1", arabic);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(),
              "complex text needs the complete source TrueType/OpenType face; load that font before editing");
  }
  // The other subset of the same face holds the glyphs.
  if (std::filesystem::exists(kStyledArabicFace)) {
    const auto doc = document(folium_testing::read_file(kStyledArabicFace));
    const auto shaped = regions::shape_source(doc, fonts_of(doc), "F1", arabic);
    ASSERT_TRUE(shaped) << shaped.error().message();
    ASSERT_TRUE(*shaped);
    // F1 was asked for, yet the glyphs come from F2's program. There is one glyph for each of the
    // two letters.
    EXPECT_EQ(std::get<1>(**shaped).glyphs.size(), 2U);
  }
  // A malformed program is skipped like one without the glyphs.
  {
    const auto doc = document("not a font at all");
    const auto refused = regions::shape_source(doc, fonts_of(doc), "F1", arabic);
    ASSERT_FALSE(refused);
  }
}

// ---- Measuring helpers ----

TEST(StyledMeasure, ParametersWidthsBoxesAndTheCentredTest) {
  text::TextLine line;
  line.size = 12;
  line.scale = 2;
  line.text_matrix = folium_content::Matrix{2, 0, 0, 2, 0, 0};
  text::BlockStyle none;
  // The line's size is measured on the page. With the scale and the text matrix both at 2, the
  // size to write is 12 / 2 = 6.
  EXPECT_DOUBLE_EQ(regions::char_params(line, nullptr, none).size, 6);
  auto tiny = range(0, 1);
  tiny.size = 0.05;
  // A size set by a range is taken as it stands: neither divided by the scale nor raised to a
  // minimum.
  EXPECT_DOUBLE_EQ(regions::char_params(line, &tiny, none).size, 0.05);
  auto wide = range(0, 1);
  wide.horizontal_scale = 2000;
  // The style gives percent and the result is a factor held between 0.1 and 10: 2000 percent would
  // be 20 and becomes 10, 5 percent would be 0.05 and becomes 0.1.
  EXPECT_DOUBLE_EQ(regions::char_params(line, &wide, none).horizontal_scale, 10);
  wide.horizontal_scale = 5;
  EXPECT_DOUBLE_EQ(regions::char_params(line, &wide, none).horizontal_scale, 0.1);
  EXPECT_DOUBLE_EQ(regions::char_params(line, nullptr, none).x_scale, 2);

  text::TextLine flat = line;
  flat.ctm = folium_content::Matrix{0, 0, 0, 0, 0, 0};
  // An all-zero matrix gives no usable direction or length, so the line's own scale is the answer.
  EXPECT_DOUBLE_EQ(regions::across(flat), flat.scale);

  regions::CharParams p;
  p.size = 10;
  p.char_spacing = 0.5;
  p.word_spacing = 2;
  // The shaped advance of 1.2 em is 12 at size 10. Character spacing for three characters adds 1.5
  // and word spacing for one space adds 2.
  EXPECT_DOUBLE_EQ(regions::shaped_width(p, 1.2, "a b", 1), 15.5);
  // Without a font there is nothing to measure, and the width is 0 rather than an estimate.
  EXPECT_DOUBLE_EQ(regions::unshaped_width(nullptr, p, 0.33, "abc"), 0);

  std::vector<text::TextLine> lines(10);
  for (std::size_t i = 0; i < lines.size(); ++i)
    lines[i].bbox = {double(i), double(i), double(i) + 5, double(i) + 1};
  const std::vector<std::size_t> both{3, 99};
  const std::vector<std::size_t> outside{99};
  EXPECT_EQ(regions::union_box(lines, both), (text::Box{3, 3, 8, 4}));
  // With no valid index left there is no box at all, not an empty one at the origin.
  EXPECT_FALSE(regions::union_box(lines, outside));
  const std::vector<std::vector<std::size_t>> rows{{99, 100}};
  text::TextLine reference;
  reference.size = 1000;
  // Rows that name no existing line give no evidence of centring, so the answer is no.
  EXPECT_FALSE(regions::rows_centred(lines, rows, 5, reference));
}

}  // namespace
