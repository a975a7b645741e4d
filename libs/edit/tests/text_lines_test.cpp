// The content interpreter's runs and the editing line builder's lines.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "folium/edit/text.hpp"
#include "folium/testing/cos_documents.hpp"
#include "text_fixture.hpp"

namespace {

namespace text = folium_edit::text;
using folium_content::Op;
using folium_cos::object::Object;
using text_fixture::runs;

// The three letters in reading order. The ActualText case expects them so, while the plain line
// that shows the codes A, B and C in F3 expects them reversed.
const std::string kAlefBetGimel = "\u05D0\u05D1\u05D2";

// At size 10 an adjustment of -250 opens 2.5 units and reads as a space, while -150 opens 1.5 and
// does not. An array of numbers alone, a show before any font is set and an empty string each
// leave no run at all.
TEST(TextInterpreter, KerningRunsAndIgnoredShows) {
  const auto doc = text_fixture::page({});
  struct Case {
    std::string content;
    std::vector<std::string> texts;
  };
  const std::vector<Case> cases = {
      {"BT /F1 10 Tf [(A) -250 (B)] TJ ET", {"A B"}},
      {"BT /F1 10 Tf [(A) -150 (B)] TJ ET", {"AB"}},
      {"BT /F1 10 Tf [-500 -300] TJ ET", {}},
      {"BT 100 700 Td (A) Tj ET", {}},
      {"BT /F1 10 Tf () Tj ET", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (const auto& r : runs(doc, c.content)) got.push_back(r.text);
    EXPECT_EQ(got, c.texts) << c.content;
  }
}

// A code's text is read from its own font however often the page shows it: text of two
// bytes, a code without text, and the same codes in fonts that read them otherwise.
TEST(TextInterpreter, EachCodeReadsItsOwnFontsTextEveryTimeItIsShown) {
  // F1 is plain Courier, F3 adds a ToUnicode map and F4 swaps the glyphs of codes 65 and 66. The
  // same byte therefore has three readings, and text remembered for one font would show up as a
  // wrong letter in another.
  const auto doc = folium_testing::open_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R /F3 5 0 R "
      "/F4 7 0 R >> >> >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /ToUnicode 6 0 R >>",
      text_fixture::stream("", text_fixture::kHebrewMap),
      "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding << /Differences [65 /B /A] >> >>",
  });
  // The fonts alternate and come back, so that codes are read again after another font has used
  // them. The byte 1 at the end of two strings has no text in its font.
  const auto shown = runs(doc, "BT /F1 10 Tf (ABD\001) Tj /F4 10 Tf (ABD) Tj /F3 10 Tf (ABD) Tj (DBA\001) Tj "
                               "/F1 10 Tf (AB) Tj /F4 10 Tf (BA) Tj /F3 10 Tf (DA) Tj ET");
  // Each pair holds the run's text and whether all its codes had text. F4 turns ABD into BAD; a
  // code without text adds no character but makes the flag false, as in the first and fourth runs.
  const std::vector<std::pair<std::string, bool>> expected = {
      {"ABD", false}, {"BAD", true}, {"\u05D0\u05D1D", true}, {"D\u05D1\u05D0", false},
      {"AB", true},   {"AB", true},  {"D\u05D0", true},
  };
  // The count has to be settled first, because the loop indexes both lists by the same number.
  ASSERT_EQ(shown.size(), expected.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].text, expected[i].first) << "run " << i;
    EXPECT_EQ(shown[i].all_mapped, expected[i].second) << "run " << i;
  }
}

// Shows that leave no run may still matter to the next one, depending on whether a font was set.
TEST(TextInterpreter, MatrixMovesWhereNoRunIsRecorded) {
  const auto doc = text_fixture::page({});
  // A TJ of numbers only moves the text matrix by 1 em; text before Tf does not move it.
  const auto moved = runs(doc, "BT /F1 10 Tf 100 700 Td [-1000] TJ (B) Tj ET");
  // At size 10 the number -1000 moves the pen 10 units to the right, from 100 to 110, and the 6
  // unit wide B then ends at 116.
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_DOUBLE_EQ(moved[0].start, 110);
  EXPECT_DOUBLE_EQ(moved[0].end, 116);
  const auto unmoved = runs(doc, "BT 100 700 Td (AAAA) Tj /F1 10 Tf (B) Tj ET");
  // Without a font the four letters have no widths to advance by, so B starts at 100, where Td
  // left the pen.
  ASSERT_EQ(unmoved.size(), 1u);
  EXPECT_DOUBLE_EQ(unmoved[0].start, 100);
  EXPECT_DOUBLE_EQ(unmoved[0].baseline, 700);
  EXPECT_DOUBLE_EQ(unmoved[0].size, 10);
}

// The 300 sequences are left open on purpose: the carry then still holds the tracked ones when the
// content ends. Past the bound text is still shown, and it belongs to the innermost sequence that
// was tracked, operator 255 counted from zero.
TEST(TextInterpreter, MarkedContentIsTrackedToItsBound) {
  const auto doc = text_fixture::page({});
  std::string content;
  for (int i = 0; i < 300; ++i) content += "/P <<>> BDC ";
  content += "BT /F1 10 Tf (A) Tj ET";
  text::Carry carry;
  const auto shown = runs(doc, content, &carry);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].block, 255u);  // the 256th BDC, the last one tracked
  EXPECT_EQ(carry.structure.size(), text::MAX_MARKED_CONTENT);
}

// One replacement text covers three shows on two baselines, so the result has to be a single run
// that still knows every operator it stands for.
TEST(TextInterpreter, ActualTextFoldsItsRunsIntoOne) {
  const auto doc = text_fixture::page({});
  const std::string content =
      "/Span << /ActualText <FEFF05E905DC05D505DD> >> BDC BT /F1 10 Tf 100 700 Td (A) Tj 20 0 Td (B) Tj "
      "0 -20 Td (C) Tj ET EMC";
  const auto shown = runs(doc, content);
  ASSERT_EQ(shown.size(), 1u);
  const auto& r = shown[0];
  EXPECT_EQ(r.text, "\u05E9\u05DC\u05D5\u05DD");
  EXPECT_TRUE(r.rtl_actual);
  EXPECT_TRUE(r.actual_text);
  // Counting from zero, BDC is 0, BT 1, Tf 2, the first Td 3 and the first Tj 4. The run takes its
  // place from that first show.
  EXPECT_EQ(r.op, 4u);
  // The other two shows come first, at 6 and 8, then the BDC and EMC that enclose them, at 0 and
  // 10. The order is part of what is compared.
  EXPECT_EQ(r.merged_ops, (std::vector<std::size_t>{6, 8, 0, 10}));
  // The box spans all three letters: A starts at 100, B and C start at 120 and are 6 wide, which
  // gives 126. Vertically it reaches from below the baseline at 680 to above the one at 700.
  EXPECT_DOUBLE_EQ(r.bbox[0], 100);
  EXPECT_DOUBLE_EQ(r.bbox[2], 126);
  EXPECT_LT(r.bbox[1], 680);
  EXPECT_GT(r.bbox[3], 700);
  EXPECT_DOUBLE_EQ(r.start, 100);
  EXPECT_DOUBLE_EQ(r.end, 126);
  // A digit-only ActualText is no right-to-left text; past its bound the text is not used.
  const auto digits = runs(doc, "/Span << /ActualText (\u0661) >> BDC BT /F1 10 Tf (A) Tj ET EMC");
  ASSERT_EQ(digits.size(), 1u);
  EXPECT_TRUE(digits[0].actual_text);
  // The bound itself is still accepted. One byte more and the replacement is dropped as a whole,
  // not cut, so the run falls back to the text of its own codes.
  const std::string at_limit(text::MAX_ACTUAL_TEXT, 'x');
  const std::string past_limit(text::MAX_ACTUAL_TEXT + 1, 'x');
  const auto limited = runs(doc, "/Span << /ActualText (" + at_limit + ") >> BDC BT /F1 10 Tf (A) Tj ET EMC");
  ASSERT_EQ(limited.size(), 1u);
  EXPECT_EQ(limited[0].text.size(), text::MAX_ACTUAL_TEXT);
  const auto beyond = runs(doc, "/Span << /ActualText (" + past_limit + ") >> BDC BT /F1 10 Tf (A) Tj ET EMC");
  ASSERT_EQ(beyond.size(), 1u);
  EXPECT_EQ(beyond[0].text, "A");
  EXPECT_FALSE(beyond[0].actual_text);
}

// Covers both directions: the operators recorded while reading content, and the operators a state
// produces when it is written again.
TEST(TextInterpreter, StateRecordsAndWritesBack) {
  const auto doc = text_fixture::page({});
  const auto shown = runs(doc, "1 0 0 rg /DeviceRGB cs 0 1 0 scn BT /F1 10 Tf 3 Tr (A) Tj 0.5 g (B) Tj ET");
  ASSERT_EQ(shown.size(), 2u);
  const auto names = [](const std::vector<Op>& ops) {
    std::vector<std::string> out;
    for (const auto& op : ops) out.push_back(op.operator_);
    return out;
  };
  // Setting a new colour discards the earlier rg, while cs and the scn that depends on it stay
  // together. For the second run the g replaces both in turn.
  EXPECT_EQ(names(shown[0].state.fill_ops), (std::vector<std::string>{"cs", "scn"}));
  EXPECT_EQ(names(shown[1].state.fill_ops), (std::vector<std::string>{"g"}));
  // The render mode was set before the first show and belongs to the state, not to the colour, so
  // it has its own field.
  EXPECT_EQ(shown[0].state.render_mode, 3);

  text::TextState state;
  // The scale is held as a factor, while Tz takes a percentage: 0.8 is written as 80.
  state.horizontal_scale = 0.8;
  state.char_spacing = 0.25;
  auto ops = state.ops();
  // No font is set yet, so there is no Tf in the list, and Tc comes first.
  EXPECT_EQ(names(ops), (std::vector<std::string>{"Tc", "Tw", "Tz", "TL", "Ts"}));
  // A whole number is written as an integer, a fraction such as 0.25 as a real.
  EXPECT_EQ(ops[2].operands[0], Object(std::int64_t{80}));
  EXPECT_EQ(ops[0].operands[0], Object(0.25));
  state.font = {"F1", 11.999999};
  ops = state.ops();
  // With a font set, Tf moves to the front and shifts the other operators by one.
  ASSERT_EQ(ops[0].operator_, "Tf");
  EXPECT_EQ(ops[0].operands[1], Object(12.0));
  // The size 11.999999 is rounded to 12 but stays a real, unlike the whole-numbered Tz operand
  // above.
  EXPECT_EQ(ops[0].operands[1].kind(), Object::Kind::Real);
}

// The last colour operator decides. A count of operands that fits no colour space, such as two,
// gives black, as does an empty list. A single scn operand is read as grey, values are clamped so
// that 2 becomes 1 and -1 becomes 0, and operators such as w are passed over.
TEST(TextInterpreter, FillColours) {
  struct Case {
    std::vector<Op> ops;
    text::Rgb want;
  };
  const auto op = [](const char* name, std::vector<Object> operands) { return Op::create(name, std::move(operands)); };
  const std::vector<Case> cases = {
      {{op("g", {0.5}), op("rg", {1, 0, 0})}, {1, 0, 0}},
      {{op("sc", {0.2, 0.3})}, {0, 0, 0}},
      {{op("k", {0, 0, 0, 1})}, {0, 0, 0}},
      {{op("scn", {0.5})}, {0.5, 0.5, 0.5}},
      {{op("rg", {2, -1, 0.5}), op("w", {3})}, {1, 0, 0.5}},
      {{}, {0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(text::fill_color(c.ops), c.want);
}

TEST(TextInterpreter, FontSizeBefore) {
  const auto ops = folium_content::parse("/F1 9 Tf (a) Tj /F1 /x Tf (b) Tj").ops;
  // The operator at the given index does not count itself, so the Tf at 0 finds nothing before it.
  EXPECT_EQ(text::font_size_before(ops, 0), std::nullopt);
  EXPECT_EQ(text::font_size_before(ops, 1), 9.0);
  EXPECT_EQ(text::font_size_before(ops, 3), std::nullopt);  // the nearest Tf has no number
}

TEST(TextFonts, EncodingFamilyAndMetricsCache) {
  const auto doc = text_fixture::page({});
  const auto courier = std::make_shared<const text::Metrics>(text::Metrics::fallback());
  // Spaces are never encoded; each piece between them must be.
  EXPECT_TRUE(text::source_encodes(*courier, "plain words  here"));
  // An empty text has no piece that could fail.
  EXPECT_TRUE(text::source_encodes(*courier, ""));
  EXPECT_FALSE(text::source_encodes(*courier, "plain \u05D0"));

  text::MetricsCache cache;
  const auto fonts = text_fixture::fonts(doc);
  const auto f1 = cache.get(doc, fonts, "F1");
  EXPECT_EQ(f1->base_font, "Courier");
  // Comparing the pointers shows that the same object came back, not merely an equal one.
  EXPECT_EQ(cache.get(doc, fonts, "F1"), f1);  // read once
  // An unknown name yields the fallback metrics, never a null pointer that the caller would have
  // to test for.
  EXPECT_EQ(cache.get(doc, fonts, "Missing")->base_font, text::Metrics::fallback().base_font);

  // A map keeps the names sorted, which is what makes the choice between F1 and F3 predictable.
  const std::map<std::string, std::shared_ptr<const text::Metrics>> page_fonts = {
      {"F1", f1}, {"F2", cache.get(doc, fonts, "F2")}, {"F3", cache.get(doc, fonts, "F3")}};
  // The page's font is called Courier, so the lower-case name shows that letter case is ignored.
  const auto found = text::font_by_family(page_fonts, "courier", "word");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->first, "F1");  // the first by name of the two Courier fonts
  EXPECT_EQ(text::font_by_family(page_fonts, "Helvetica", "word")->first, "F2");
  // No substitute is offered for a family the page lacks.
  EXPECT_FALSE(text::font_by_family(page_fonts, "Times", "word"));
}

// Distances are measured in font sizes. An A shown at 100 ends at 106, so a B at 108 leaves 0.2 of
// the size and no space, one at 108.5 leaves 0.25 and gets one, and one at 126 leaves 2.0, which
// joins only inside one text object. The overprinted C starts at 102, before the end of AB at 112.
TEST(TextLines, RunsJoinIntoLines) {
  struct Case {
    const char* what;
    // One entry for each content stream of the page, so that a case can split its text across
    // streams.
    std::vector<std::string> streams;
    std::vector<std::string> lines;
  };
  // Courier: every character 6 wide at size 10.
  const std::vector<Case> cases = {
      {"space in another font joins; a blank line goes",
       {"BT /F1 10 Tf 100 700 Td (Hello) Tj /F2 10 Tf ( ) Tj /F1 10 Tf (World) Tj ET "
        "BT /F1 10 Tf 100 600 Td (   ) Tj ET"},
       {"Hello World"}},
      {"2.0 s within one text object", {"BT /F1 10 Tf 1 0 0 1 100 700 Tm (A) Tj 1 0 0 1 126 700 Tm (B) Tj ET"}, {"A B"}},
      {"2.0 s across text objects",
       {"BT /F1 10 Tf 1 0 0 1 100 700 Tm (A) Tj ET BT /F1 10 Tf 1 0 0 1 126 700 Tm (B) Tj ET"},
       {"A", "B"}},
      {"overprint starts a line", {"BT /F1 10 Tf 1 0 0 1 100 700 Tm (AB) Tj 1 0 0 1 102 700 Tm (C) Tj ET"}, {"AB", "C"}},
      {"gap of 0.2 size adds no space", {"BT /F1 10 Tf 1 0 0 1 100 700 Tm (A) Tj 1 0 0 1 108 700 Tm (B) Tj ET"}, {"AB"}},
      {"a wider gap adds one", {"BT /F1 10 Tf 1 0 0 1 100 700 Tm (A) Tj 1 0 0 1 108.5 700 Tm (B) Tj ET"}, {"A B"}},
      {"invisible text splits at 0.6 s",
       {"BT 3 Tr /F1 10 Tf 1 0 0 1 100 700 Tm (A) Tj 1 0 0 1 112 700 Tm (B) Tj ET"},
       {"A", "B"}},
      {"visible text does not", {"BT /F1 10 Tf 1 0 0 1 100 700 Tm (A) Tj 1 0 0 1 112 700 Tm (B) Tj ET"}, {"A B"}},
      {"two streams never share a line",
       {"BT /F1 10 Tf 100 700 Td (A) Tj ET", "BT /F1 10 Tf 106 700 Td (B) Tj ET"},
       {"A", "B"}},
      {"another size starts a line", {"BT /F1 10 Tf 100 700 Td (A) Tj /F1 12 Tf (B) Tj ET"}, {"A", "B"}},
      {"another colour starts a line", {"BT /F1 10 Tf 100 700 Td (A) Tj 1 0 0 rg (B) Tj ET"}, {"A", "B"}},
      {"another paragraph starts a line",
       {"/P <<>> BDC BT /F1 10 Tf 100 700 Td (A) Tj ET EMC /P <<>> BDC BT /F1 10 Tf 106 700 Td (B) Tj ET EMC"},
       {"A", "B"}},
      {"a plain Hebrew line is put into reading order", {"BT /F3 10 Tf 100 700 Td (ABC) Tj ET"},
       {"\u05D2\u05D1\u05D0"}},
      {"a Hebrew ActualText line is not reordered",
       {"/Span << /ActualText <FEFF05D005D105D2> >> BDC BT /F3 10 Tf 100 700 Td (ABC) Tj ET EMC"},
       {kAlefBetGimel}},
  };
  for (const auto& c : cases) {
    const auto doc = text_fixture::page(c.streams);
    const auto lines = text::text_lines(doc, 0);
    ASSERT_TRUE(lines) << c.what;
    EXPECT_EQ(text_fixture::texts(*lines), c.lines) << c.what;
  }
}

// The doubled coordinate system separates the values as written from the values on the page.
TEST(TextLines, LineRecordsTheirRunsAndStreams) {
  const auto doc = text_fixture::page(
      {"q 2 0 0 2 0 0 cm BT /F1 10 Tf 1 0 0 1 50 350 Tm (AB) Tj (C) Tj ET Q", "BT /F2 12 Tf 100 600 Td (x) Tj ET"});
  const auto lines = text::text_lines(doc, 0);
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->size(), 2u);
  const auto& first = (*lines)[0];
  EXPECT_EQ(first.text, "ABC");
  EXPECT_EQ(first.font, "F1");
  EXPECT_EQ(first.base_font, "Courier");
  // The indices count every operator of the stream from zero: q, cm, BT, Tf and Tm come before the
  // two shows.
  EXPECT_EQ(first.ops, (std::vector<std::size_t>{5, 6}));
  EXPECT_EQ(first.bt_op, 2u);
  // Size 10 under a scale of 2 gives 20, and the origin 50, 350 lands at 100, 700 in the same way.
  EXPECT_DOUBLE_EQ(first.size, 20);
  EXPECT_DOUBLE_EQ(first.scale, 2);
  EXPECT_DOUBLE_EQ(first.baseline, 700);
  EXPECT_DOUBLE_EQ(first.start, 100);
  // Three letters, each 6 units wide at size 10 and doubled to 12 by the scale, end at 136.
  EXPECT_DOUBLE_EQ(first.bbox[2], 100 + 3 * 12);
  EXPECT_EQ(first.stream, 0u);
  // The state keeps the size operand as it was written, 10, because the scale applies again
  // wherever the state is replayed under the same matrix.
  EXPECT_EQ(first.state.font, (std::optional<std::pair<std::string, double>>{{"F1", 10.0}}));
  EXPECT_EQ((*lines)[1].stream, 1u);
  EXPECT_EQ((*lines)[1].base_font, "Helvetica");
}

// Callers count pages from zero, messages from one: index 1 is reported as page 2 and index 5 as
// page 6, by both functions.
TEST(TextLines, MissingPageIsNamedFromOne) {
  const auto doc = text_fixture::page({"BT /F1 10 Tf (A) Tj ET"});
  const auto lines = text::text_lines(doc, 1);
  ASSERT_FALSE(lines);
  EXPECT_EQ(lines.error().message(), "page 2 does not exist");
  const auto blocks = text::reading_blocks(doc, 5);
  ASSERT_FALSE(blocks);
  EXPECT_EQ(blocks.error().message(), "page 6 does not exist");
}

// The line is assembled by hand from one run, with only the matrices and the state filled in. A
// shift along the baseline and a different leading are accepted, since neither changes how a word
// looks; a coordinate system moved by just 0.001, another scale, character spacing or colour is
// refused.
TEST(TextLines, CompatibleWordComparesTheWholeTransformation) {
  const auto doc = text_fixture::page({});
  const auto base = runs(doc, "BT /F1 10 Tf (A) Tj ET");
  text::TextLine line;
  line.text_matrix = base[0].text_matrix;
  line.ctm = base[0].state.ctm;
  line.state = text::TextState::of(base[0].state);
  const std::vector<std::pair<std::string, bool>> cases = {
      {"BT /F1 10 Tf 50 0 Td (B) Tj ET", true},
      {"1 0 0 1 0 0.001 cm BT /F1 10 Tf (B) Tj ET", false},
      {"BT /F1 10 Tf 2 0 0 2 0 0 Tm (B) Tj ET", false},
      {"BT /F1 10 Tf 1 Tc (B) Tj ET", false},
      {"0.5 g BT /F1 10 Tf (B) Tj ET", false},
      {"BT /F1 10 Tf 5 TL (B) Tj ET", true},
  };
  for (const auto& [content, want] : cases) {
    const auto r = runs(doc, content);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(text::compatible_word(line, r[0]), want) << content;
  }
}

}  // namespace
