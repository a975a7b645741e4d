// The rewriter's text rules: which characters a mark covers, how a text operation is
// written again without them while the others keep their places, and what counting, the
// crop box and hidden layers do.

#include <gtest/gtest.h>

#include "folium/fonts/metrics.hpp"
#include "interp_support.hpp"

namespace {

using namespace interp_test;
using folium_redact::interp::number;

// Feeds short content strings through the rewriter with marks laid over character positions known
// from the fixture fonts, then compares the rewritten stream, the counts and the flags with values
// worked out by hand. Tests that need only one stream and the standard fonts let the walk helper
// build the document; those with split streams or extra groups pass their own document and
// resources. Count-only walks read the number found, while the others read the new stream text.
constexpr Rect kTall{0, -1000, 0, 1000};

// A band tall enough to pass any height check on these pages, so only the x range decides what is
// covered.
Rect columns(double x0, double x1) { return {x0, -1000, x1, 1000}; }

TEST(Interp, HelloLosesItsCoveredCharactersAndKeepsThePlaceOfTheRest) {
  const Document doc = fonts_doc();
  // Object 4 is the font F1 names, so the expected positions come from the same widths the walk
  // uses.
  const auto helv = folium_fonts::pdf::Metrics::from_dict(doc, *doc.get(4)->as_dict());
  const double h = helv.width('H') * 10, e = helv.width('e') * 10, l = helv.width('l') * 10;
  // Both l characters, not the e before or the o after.
  const Rect mark = columns(100 + h + e + 0.1, 100 + h + e + 2 * l - 0.1);
  const auto w = walk("BT /F1 10 Tf 100 100 Td [(Hello)] TJ ET", {mark});
  // TJ numbers are thousandths of the font size and are subtracted from the position, so a
  // negative one moves right. With l 0.222 wide, the gap is 4.44 at size 10 and the number is
  // -444.
  const auto n = number(-(l + l) * 1000 / 10);
  EXPECT_EQ(w.stream(), "BT\n/F1 10 Tf\n100 100 Td\n[(He) " +
                            std::to_string(*n.as_int()) + " (o)] TJ\nET\n");
  EXPECT_EQ(w.tally.glyphs_removed, 2u);
}

// A character is covered when the overlap exceeds the smaller of 20 % of its width and 1.0. At
// size 5 the limit is 0.5: a mark from 102 overlaps 100 to 102.5 by exactly that and misses. At
// size 20 the width is 10, so 1.0 applies instead of 2. The scaled row spans 50 to 55; unscaled it
// would overlap by only 0.5 and miss.
TEST(Interp, CoveredRuleAtItsThresholds) {
  // The even font: 0.5 wide, so a character at size 5 spans 2.5 from its origin 100.
  struct Row {
    const char* what;
    std::string content;
    Rect mark;
    bool covered;
  } rows[] = {
      {"an overlap of exactly 20 % of the width", "BT /F0 5 Tf 100 100 Td (A) Tj ET",
       columns(102, 200), false},
      {"an overlap just above 20 %", "BT /F0 5 Tf 100 100 Td (A) Tj ET", columns(101.99, 200),
       true},
      {"an overlap of exactly 1.0 on a wide character", "BT /F0 20 Tf 100 100 Td (A) Tj ET",
       columns(109, 200), false},
      {"an overlap above 1.0 on a wide character", "BT /F0 20 Tf 100 100 Td (A) Tj ET",
       columns(108.99, 200), true},
      {"too little height", "BT /F0 5 Tf 100 100 Td (A) Tj ET", Rect{0, 0, 200, 99.0},
       false},
      {"a zero-size character whose origin is on the mark's edge",
       "BT /None 0 Tf 100 100 Td (A) Tj ET", Rect{100, 100, 110, 110}, true},
      {"a zero-size character whose origin is just outside", "BT /None 0 Tf 100 100 Td (A) Tj ET",
       Rect{100.01, 100, 110, 110}, false},
      {"a character behind a scaled text matrix",
       "BT /F0 5 Tf 2 0 0 1 50 100 Tm (A) Tj ET", columns(52, 54.5), true},
      {"a character far from the mark", "BT /F0 5 Tf 300 300 Td (A) Tj ET", columns(0, 200),
       false},
  };
  for (const auto& row : rows) {
    const auto w = walk(row.content, {row.mark}, {.count_only = true});
    EXPECT_EQ(w.out.found, row.covered ? 1u : 0u) << row.what;
  }
}

// The number left behind is the whole lost advance, spacing included, times 1000 over the size. In
// the double quote row B advances 5 plus 1 of Tc, giving -600; in the last row 1.5 plus 1 at size
// 3 gives 2.5 * 1000 / 3 = 833.3333.
TEST(Interp, TextOperationsAreWrittenAgain) {
  struct Row {
    const char* what;
    std::string content;
    Rect mark;
    std::string written;
  } rows[] = {
      {"a quote becomes T* and TJ", "BT /F0 10 Tf 12 TL 100 100 Td (AB) ' ET",
       columns(105.5, 109.5), "BT\n/F0 10 Tf\n12 TL\n100 100 Td\nT*\n[(A) -500] TJ\nET\n"},
      {"a double quote sets its spacing first", "BT /F0 10 Tf 100 100 Td 2 1 (AB) \" ET",
       columns(106.5, 110), "BT\n/F0 10 Tf\n100 100 Td\n2 Tw\n1 Tc\nT*\n[(A) -600] TJ\nET\n"},
      {"a covered number merges with the array's own number",
       "BT /F0 10 Tf 100 100 Td [(AB) -100 (C)] TJ ET", columns(105.5, 109.5),
       "BT\n/F0 10 Tf\n100 100 Td\n[(A) -600 (C)] TJ\nET\n"},
      {"two covered characters at the start give one number",
       "BT /F0 10 Tf 100 100 Td [(ABC)] TJ ET", columns(100.5, 109.5),
       "BT\n/F0 10 Tf\n100 100 Td\n[-1000 (C)] TJ\nET\n"},
      {"an array of numbers only when all is covered", "BT /F0 10 Tf 100 100 Td (A) Tj ET",
       columns(100, 105), "BT\n/F0 10 Tf\n100 100 Td\n[-500] TJ\nET\n"},
      {"a zero-size character goes without a number", "BT /None 0 Tf 100 100 Td (A) Tj ET",
       Rect{99, 99, 101, 101}, "BT\n/None 0 Tf\n100 100 Td\n[] TJ\nET\n"},
      {"a TJ without an array stays", "BT /F0 10 Tf 100 100 Td (A) TJ ET", columns(100, 105),
       "="},
      {"a fractional advance is rounded to four decimals",
       "BT /F0 3 Tf 1 Tc 100 100 Td (ABC) Tj ET", columns(102.6, 104.4),
       "BT\n/F0 3 Tf\n1 Tc\n100 100 Td\n[(A) -833.3333 (C)] TJ\nET\n"},
  };
  for (const auto& row : rows) {
    const auto w = walk(row.content, {row.mark});
    EXPECT_EQ(w.stream(), row.written) << row.what;
  }
}

TEST(Interp, WordSpacingOnlyForTheOneByteSpace) {
  // A one-byte space widened by Tw moves the A past the mark; the two-byte code 0x0020 of a
  // composite font is not widened, so the character after it stays under the mark.
  const auto simple = walk("BT /F0 10 Tf 50 Tw 100 100 Td ( A) Tj ET", {columns(105.5, 109.5)},
                           {.count_only = true});
  EXPECT_EQ(simple.out.found, 0u);
  // The mark lies over the second code when the first advances by 10; widening by 50 would carry
  // it to 160.
  const auto composite = walk("BT /F2 10 Tf 50 Tw 100 100 Td <00200041> Tj ET",
                              {columns(110.5, 119.5)}, {.count_only = true});
  EXPECT_EQ(composite.out.found, 1u);
}

TEST(Interp, CountingChangesNothingAndVerticalWritingIsFlagged) {
  const auto counted = walk("BT /F1 10 Tf 100 100 Td (Hello) Tj ET", {columns(0, 1000)},
                            {.count_only = true});
  EXPECT_EQ(counted.stream(), "=");
  EXPECT_EQ(counted.out.found, 5u);
  EXPECT_EQ(counted.tally.glyphs_removed, 0u);
  EXPECT_FALSE(counted.out.vertical);

  const auto vertical = walk("BT /FV 10 Tf 100 100 Td <0041> Tj ET", {columns(0, 1000)});
  EXPECT_TRUE(vertical.out.vertical);
  // Same text without a mark: a vertical font alone does not raise the flag.
  const auto far = walk("BT /FV 10 Tf 100 100 Td <0041> Tj ET", {});
  EXPECT_FALSE(far.out.vertical);
}

TEST(Interp, AnOperationAcrossTwoStreamsMarksBoth) {
  Document doc = fonts_doc();
  // The string runs over the join, which reads as a newline inside it. The operation is written
  // whole into the second stream, escaped as \n, and the first keeps only what was complete before
  // it.
  const auto w = walk(doc, {"BT /F0 10 Tf 100 100 Td (He", "llo) Tj ET"}, {}, font_resources());
  EXPECT_EQ(w.stream(0), "BT\n/F0 10 Tf\n100 100 Td\n");
  EXPECT_EQ(w.stream(1), "(He\\nllo) Tj\nET\n");
  // Here the break falls between operations, so neither stream is rewritten.
  const auto apart = walk(doc, {"BT /F0 10 Tf", "(A) Tj ET"}, {}, font_resources());
  EXPECT_EQ(apart.stream(0), "=");
  EXPECT_EQ(apart.stream(1), "=");
}

TEST(Interp, TheCropBoxAndTheRenderModeDecideWhatIsHidden) {
  const Rect crop{0, 0, 200, 200};
  struct Row {
    std::string content;
    std::uint64_t hidden;
  } rows[] = {
      {"BT /F0 10 Tf 100 100 Td (A) Tj ET", 0},
      {"BT /F0 10 Tf 300 100 Td (A) Tj ET", 1},
      {"BT /F0 10 Tf 3 Tr 100 100 Td (AB) Tj ET", 2},
      {"BT /F0 10 Tf 7 Tr 100 100 Td (A) Tj ET", 1},
      {"BT /None 0 Tf 300 300 Td (A) Tj ET", 0},
  };
  for (const auto& row : rows) {
    // No marks are given, so whatever is found was counted as hidden.
    const auto w = walk(row.content, {}, {.count_only = true, .crop = crop});
    EXPECT_EQ(w.out.found, row.hidden) << row.content;
  }
  // Without a crop box the same text at x = 300 is not hidden.
  EXPECT_EQ(walk("BT /F0 10 Tf 300 100 Td (A) Tj ET", {}).out.found, 0u);
}

TEST(Interp, HiddenLayersAreTakenOutBeforeTheWalk) {
  // The fixture ends at object 10, so these become 11, which lists both groups, and 12, which
  // lists only group 8.
  Document doc = fonts_doc({"<< /Type /OCMD /OCGs [8 0 R 9 0 R] >>", "<< /Type /OCMD /OCGs 8 0 R >>"});
  Dict properties;
  properties.set("a", Object(ObjRef{8, 0}));
  properties.set("b", Object(ObjRef{9, 0}));
  properties.set("both", Object(ObjRef{11, 0}));
  properties.set("one", Object(ObjRef{12, 0}));
  Dict resources = font_resources();
  resources.set("Properties", Object(std::move(properties)));
  // Only group 8 is off. Content under object 11 stays because group 9 is still visible, and an
  // unknown property name hides nothing.
  const std::vector<ObjRef> hidden = {{8, 0}};
  struct Row {
    std::string content;
    std::string written;
    std::uint64_t removed;
  } rows[] = {
      {"/OC /a BDC 1 0 0 RG EMC q Q", "q\nQ\n", 1},
      {"/OC /b BDC 1 0 0 RG EMC", "=", 0},
      {"/OC /missing BDC 1 0 0 RG EMC", "=", 0},
      {"/OC /both BDC 1 0 0 RG EMC", "=", 0},
      {"/OC /one BDC 1 0 0 RG EMC", "", 1},
      {"/OC /a BDC /X BMC 1 g EMC EMC EMC", "EMC\n", 1},
      {"/Span <</MCID 1>> BDC 1 g EMC", "=", 0},
  };
  for (const auto& row : rows) {
    const auto w = walk(doc, {row.content}, {}, resources, {.hidden = hidden});
    EXPECT_EQ(w.stream(), row.written) << row.content;
    // A section counts once, with whatever is nested in it. In the /X row the inner BMC takes the
    // first EMC, the second closes the hidden section, and the unmatched third is kept.
    EXPECT_EQ(w.hidden_removed, row.removed) << row.content;
  }
  (void)kTall;
}

// Halves round away from zero, so -0.00005 becomes -0.0001. 1e15 is integral yet stays a real, so
// the integer form stops somewhere short of it.
TEST(Interp, NumbersAreIntegersWhenIntegralElseFourDecimals) {
  const std::vector<std::pair<double, Object>> rows = {
      {2.0, Object(std::int64_t{2})},    {-444.0, Object(std::int64_t{-444})},
      {1.23456, Object(1.2346)},         {-0.00005, Object(-0.0001)},
      {1e15, Object(1e15)},              {0.5, Object(0.5)},
  };
  for (const auto& [value, written] : rows) EXPECT_EQ(number(value), written) << value;
}

}  // namespace
