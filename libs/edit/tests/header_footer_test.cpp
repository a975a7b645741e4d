// Headers and footers: placeholders, where the lines sit, and the refusals.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/edit/marks.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "folium/testing/bbox_words.hpp"
#include "folium/testing/cos_documents.hpp"
#include "folium/testing/tools.hpp"
#include "marks_fixtures.hpp"

namespace {

using folium_edit::HeaderFooter;
using marks_fixtures::pages_doc;
using marks_fixtures::tagged_data;

// Year, month, day. Both month and day have one digit and differ, so the cases tell m from mm and
// a day put first from a month put first.
const folium_edit::Date kDate{2024, 3, 5};

// Slot 4 is the middle of the footer. The tests below show slots 0, 1 and 2 as the header's left,
// centre and right, and 5 as the footer's right.
HeaderFooter footer(std::string text) {
  HeaderFooter hf;
  hf.texts[4] = std::move(text);
  return hf;
}

// The placement tests further down rely on these margins without setting them, for example in 612
// - 72 for a right edge, so a changed default shows up there too.
TEST(HeaderFooter, TheDefaultsOfANewHeader) {
  const HeaderFooter hf;
  EXPECT_EQ(hf.font_size, 8);
  EXPECT_EQ(hf.margin_top, 36);
  EXPECT_EQ(hf.margin_bottom, 36);
  EXPECT_EQ(hf.margin_left, 72);
  EXPECT_EQ(hf.margin_right, 72);
  EXPECT_EQ(hf.first_number, 1u);
  EXPECT_FALSE(hf.underline);
}

TEST(HeaderFooter, PlaceholdersExpand) {
  // page is the number printed and bates the number already worked out for that page. expand does
  // not take it from the start field inside the token.
  struct Case {
    std::string text;
    std::uint64_t page, bates;
    folium_edit::Date date;
    std::string expanded;
  };
  // In a Bates token the first field is the number of digits: 8 turns 100 into 00000100, set
  // between the prefix ABC- and the suffix -X. A width of 20 is held to 15 digits, 0 leaves the
  // bare number, and -3 gives the same six digits as a token with no fields. Months outside 1 to
  // 12 are held to January and December. A token that is unknown or not closed stays as typed.
  const std::vector<Case> cases = {
      {"Page <<1>> of <<n>>", 2, 1, kDate, "Page 2 of 7"},
      {"<<1/n>> <<1 of n>> <<Page 1>> <<Page 1 of n>>", 3, 1, kDate, "3/7 3 of 7 Page 3 Page 3 of 7"},
      {"<<Bates Number#8#100#ABC-#-X>>", 1, 100, kDate, "ABC-00000100-X"},
      {"<<Bates Number>>", 1, 1, kDate, "000001"},
      {"<<Bates Number#20#5##>>", 1, 5, kDate, "000000000000005"},
      {"<<Bates Number#0#5##>>", 1, 5, kDate, "5"},
      {"<<Bates Number#-3#5##>>", 1, 5, kDate, "000005"},
      {"<<mmmm d, yyyy>>", 1, 1, kDate, "March 5, 2024"},
      {"<<m/d/yy>>", 1, 1, kDate, "3/5/24"},
      {"<<yyyy-mm-dd>>", 1, 1, kDate, "2024-03-05"},
      {"<<dd/mm/yyyy>>", 1, 1, kDate, "05/03/2024"},
      {"<<m/d/yy>>", 1, 1, {2005, 12, 31}, "12/31/05"},
      {"<<mmmm d, yyyy>>", 1, 1, {2024, 0, 1}, "January 1, 2024"},
      {"<<mmmm d, yyyy>>", 1, 1, {2024, 13, 1}, "December 1, 2024"},
      {"<<foo>> and <<page>>", 1, 1, kDate, "<<foo>> and <<page>>"},
      {"a <<1 b", 4, 1, kDate, "a <<1 b"},
  };
  // The 7 is the total that n stands for in these cases.
  for (const auto& c : cases)
    EXPECT_EQ(folium_edit::expand(c.text, c.page, 7, c.bates, c.date), c.expanded) << c.text;
}

// Builds the expected refusal around the token exactly as typed, its angle brackets included.
std::string bates_refusal(std::string_view token) {
  return "the Bates number \"" + std::string(token) +
         "\" can't be read: write it as <<Bates Number#digits#start#prefix#suffix>>, with whole "
         "numbers for the digits and the start";
}

// A refused call must leave the document as it was, so each case checks the list of modified
// objects besides the message.
TEST(HeaderFooter, RefusalsComeBeforeAnyChange) {
  struct Case {
    HeaderFooter hf;
    std::vector<std::size_t> pages;
    std::string message;
  };
  auto late = footer("x");
  // The largest 32-bit number. With two pages the second would need 4294967296, which does not
  // fit.
  late.first_number = 4294967295u;
  auto big = footer("x");
  // Just over the limit: the accepted case below uses 200 exactly.
  big.font_size = 200.5;
  auto margin = footer("x");
  margin.margin_left = -1;
  auto greek = footer("\u03b1");
  // Text of spaces and line breaks counts as no text. Among the Bates tokens, one has a field too
  // many and one is merely misspelt; both are refused, not printed as they stand.
  const std::vector<Case> cases = {
      {late, {0, 1}, "the header start number 4294967295 leaves no room for 2 pages (page "
                     "numbers stop at 4294967295)"},
      {big, {0}, "invalid font size or margins"},
      {margin, {0}, "invalid font size or margins"},
      {HeaderFooter{}, {0}, "type the header or footer text first"},
      {footer(" \n "), {0}, "type the header or footer text first"},
      {greek, {0}, folium_edit::undrawable(U'\u03b1').message()},
      {footer("x"), {2}, "page 3 does not exist"},
      {footer("n. <<Bates Number#abc#-5#>>"), {0}, bates_refusal("<<Bates Number#abc#-5#>>")},
      {footer("<<Bates Number#6#x##>>"), {0}, bates_refusal("<<Bates Number#6#x##>>")},
      {footer("<<Bates Number#6#1#A#B#C>>"), {0}, bates_refusal("<<Bates Number#6#1#A#B#C>>")},
      {footer("<<Bates Numbers>>"), {0}, bates_refusal("<<Bates Numbers>>")},
  };
  for (const auto& c : cases) {
    // A fresh document for each case, so that a change made by one cannot be blamed on another.
    auto doc = pages_doc(2);
    const auto refused = folium_edit::add_header_footer(doc, c.pages, c.hf, true, kDate);
    ASSERT_FALSE(refused) << c.message;
    EXPECT_EQ(refused.error().message(), c.message);
    EXPECT_TRUE(doc.modified_objects().empty()) << c.message;
  }
  // The accepted side of the same limits: the largest start number with a single page, which needs
  // no number after it, the size 200, and a margin of negative zero, which does not compare as
  // less than 0.
  auto edge = footer("x");
  edge.first_number = 4294967295u;
  edge.font_size = 200;
  edge.margin_top = -0.0;
  auto doc = pages_doc(2);
  EXPECT_TRUE(folium_edit::add_header_footer(doc, {1}, edge, false, kDate));
  // Well-formed Bates numbers, the bare one and those with empty fields, are taken.
  for (const char* text : {"<<Bates Number>>", "<<Bates Number#6#1##>>", "<<Bates Number#8#+100#A-#-X>>",
                           "<<Bates Number#4#>>", "<<Bates Number##7##>>"}) {
    // Trailing fields may be left off, as in "#4#", and the start may carry a plus sign, as in
    // "+100".
    auto fine = pages_doc(1);
    EXPECT_TRUE(folium_edit::add_header_footer(fine, {0}, footer(text), false, kDate)) << text;
  }
}

// Centred and right-set lines are placed by the widths they are drawn with: pdftotext,
// which measures Helvetica by its own metrics, finds a centred line about the page's middle
// and a right-set one ending at the margin (narrow letters made the old table miss).
TEST(HeaderFooter, CentredAndRightLinesMeetTheirMarksAsDrawn) {
  FOLIUM_REQUIRE_TOOL("pdftotext");
  auto doc = pages_doc(1);
  HeaderFooter hf;
  // Three words in the header's centre and three at the footer's right make the six words counted
  // below. Their many narrow letters magnify an error in the assumed widths.
  hf.font_size = 12;
  hf.texts[1] = "Wild lilies fill";
  hf.texts[5] = "il lit hill";
  ASSERT_TRUE(folium_edit::add_header_footer(doc, {0}, hf, false, kDate));
  const folium_testing::TempDir dir;
  const auto file = dir / "marked.pdf";
  folium_testing::write_file(file, folium_testing::saved(doc));
  const auto r = folium_testing::run_tool({"pdftotext", "-bbox", file.string(), "-"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto words = folium_testing::bbox_words(r.out);
  // The word indexes below depend on this count, so the test stops here if it is off.
  ASSERT_EQ(words.size(), 6u) << r.out;
  // Top-down: the header's three words come first.
  EXPECT_NEAR((words[0].x0 + words[2].x1) / 2, 306, 0.01) << r.out;
  // The right margin keeps its default of 72, so the last word must end at 540.
  EXPECT_NEAR(words[5].x1, 612 - hf.margin_right, 0.01) << r.out;
}

// At size 10 the lines are 12 apart. A header grows downwards from 748, a footer upwards from its
// last line at 36, so "one" lies at 48 and "two" at 36.
TEST(HeaderFooter, LinesSitAtTheMargins) {
  auto doc = pages_doc(3);
  HeaderFooter hf;
  hf.font_size = 10;
  hf.texts[0] = "\nTitle";
  hf.texts[2] = "right";
  hf.texts[4] = "Page <<1>> of <<n>>";
  hf.texts[5] = "one\ntwo";
  hf.underline = true;
  ASSERT_TRUE(folium_edit::add_header_footer(doc, {0, 1, 2}, hf, false, kDate));
  // Index 1 is the second page, which is why the text looked for reads Page 2 of 3.
  const auto data = tagged_data(doc, 1, "HeaderFooter");
  // The slots of a page share a single marked block.
  ASSERT_EQ(data.size(), 1u);
  // A plain substring search, so the checks below fix what is written and where it is placed but
  // not the order of the parts.
  const auto has = [&](const std::string& part) {
    return data[0].find(part) != std::string::npos;
  };
  // Measures with the same font and size the lines are set in; the 10 has to follow hf.font_size.
  const auto w = [](std::string_view text) { return folium_fonts::standard_text_width("Helvetica", text, 10); };
  EXPECT_TRUE(has("/Subtype /HeaderFooter /FLMark /Header>> BDC\n"));
  EXPECT_TRUE(has("BT\n/FLHelv 10 Tf\n0 0 0 rg\n"));
  EXPECT_TRUE(has(folium_edit::text_op(72, 748, "")));
  // The empty first line of "\nTitle" keeps its place, which pushes the title down to 736.
  EXPECT_TRUE(has(folium_edit::text_op(72, 736, "Title")));
  EXPECT_TRUE(has(folium_edit::text_op(612 - 72 - w("right"), 748, "right")));
  EXPECT_TRUE(has(folium_edit::text_op((612 - w("Page 2 of 3")) * 0.5, 36, "Page 2 of 3")));
  EXPECT_TRUE(has(folium_edit::text_op(612 - 72 - w("one"), 48, "one")));
  EXPECT_TRUE(has(folium_edit::text_op(612 - 72 - w("two"), 36, "two")));
  // The fill colour is set again after the text ends, for the underlines, which are filled
  // rectangles.
  EXPECT_TRUE(has("ET\n0 0 0 rg\n"));
  // The underline is as wide as its text, starts 1.5 below the baseline at 36 and is 0.6 high.
  EXPECT_TRUE(has(folium_edit::n(612 - 72 - w("two")) + " 34.5 " + folium_edit::n(w("two")) +
                  " 0.6 re f\n"));
}

TEST(HeaderFooter, NumbersFollowTheListedPages) {
  auto doc = pages_doc(10);
  // Indexes 1 and 4 are numbered 1 and 2: the count runs over the listed pages, while the total
  // stays the 10 pages of the document. The Bates number goes up by one in step with it.
  ASSERT_TRUE(folium_edit::add_header_footer(doc, {1, 4}, footer("Page <<1>> of <<n>> "
                                                                  "<<Bates Number#6#1##>>"),
                                             false, kDate));
  EXPECT_NE(tagged_data(doc, 1, "HeaderFooter")[0].find("(Page 1 of 10 000001) Tj"),
            std::string::npos);
  EXPECT_NE(tagged_data(doc, 4, "HeaderFooter")[0].find("(Page 2 of 10 000002) Tj"),
            std::string::npos);
  EXPECT_TRUE(tagged_data(doc, 0, "HeaderFooter").empty());
}

// Slot 1 sets the start of 30, so the second page has 31 in both slots and the 900 of slot 3 is
// not used. The digits still belong to each token: 0031 with four and 031 with three.
TEST(HeaderFooter, BatesStartsFromTheFirstSlotThatHasOne) {
  auto doc = pages_doc(2);
  HeaderFooter hf;
  hf.texts[1] = "<<Bates Number#4#30##>>";
  hf.texts[3] = "<<Bates Number#3#900##>>";
  ASSERT_TRUE(folium_edit::add_header_footer(doc, {0, 1}, hf, false, kDate));
  const auto second = tagged_data(doc, 1, "HeaderFooter")[0];
  EXPECT_NE(second.find("(0031) Tj"), std::string::npos);
  EXPECT_NE(second.find("(031) Tj"), std::string::npos);
}

TEST(HeaderFooter, ReadersSeeTheFooters) {
  if (!folium_testing::have_tool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  auto doc = pages_doc(3);
  ASSERT_TRUE(folium_edit::add_header_footer(doc, {0, 1, 2}, footer("Page <<1>> of <<n>>"),
                                             false, kDate));
  const folium_testing::TempDir dir;
  folium_testing::write_file(dir / "footers.pdf", marks_fixtures::saved(doc));
  const auto result = folium_testing::run_tool({"pdftotext", (dir / "footers.pdf").string(), "-"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  std::vector<std::string> found;
  for (const std::string line : {"Page 1 of 3", "Page 2 of 3", "Page 3 of 3"})
    if (result.out.find(line) != std::string::npos) found.push_back(line);
  EXPECT_EQ(found.size(), 3u) << result.out;
  // Finding the three lines does not prove their order, so the first must also come before the
  // last.
  EXPECT_LT(result.out.find("Page 1 of 3"), result.out.find("Page 3 of 3"));
}

// The words of the placeholders are the stamping user's; words Helvetica cannot draw fall
// back to English rather than to a refusal or to boxes.
TEST(HeaderFooter, PlaceholderWordsInTheUsersLanguage) {
  folium_edit::MarkWords portuguese;
  portuguese.page = "P\u00e1gina {p}";
  portuguese.page_of = "P\u00e1gina {p} de {n}";
  portuguese.of = "{p} de {n}";
  portuguese.long_date = "{d} de {month} de {yyyy}";
  // The months are counted from 0, so index 2 is March, month 3 in kDate.
  portuguese.months[2] = "mar\u00e7o";
  EXPECT_EQ(folium_edit::expand("<<Page 1 of n>> | <<Page 1>> | <<1 of n>> | <<mmmm d, yyyy>>",
                                1, 4, 1, kDate, portuguese),
            "P\u00e1gina 1 de 4 | P\u00e1gina 1 | 1 de 4 | 5 de mar\u00e7o de 2024");
  // A word form without its value keeps the braces it does not know.
  folium_edit::MarkWords odd;
  // Traced for page 9: {x} is unknown and stays, {p} becomes 9, and the lone brace at the end is
  // copied, giving "{x}9{".
  odd.page = "{x}{p}{";
  EXPECT_EQ(folium_edit::expand("<<Page 1>>", 9, 9, 1, kDate, odd), "{x}9{");

  // The skip comes after the checks on expand, so those still run where the tool is not installed.
  if (!folium_testing::have_tool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  struct Case {
    const char* what;
    folium_edit::MarkWords words;
    std::string first, last;
  };
  folium_edit::MarkWords russian;
  russian.page_of = "\u0421\u0442\u0440\u0430\u043d\u0438\u0446\u0430 {p} \u0438\u0437 {n}";
  // The second case expects the English words, since the Cyrillic ones have no place in
  // Helvetica's encoding.
  const Case cases[] = {
      {"Portuguese", portuguese, "P\u00e1gina 1 de 4", "P\u00e1gina 4 de 4"},
      {"a script Helvetica lacks", russian, "Page 1 of 4", "Page 4 of 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto doc = pages_doc(4);
    HeaderFooter hf = footer("<<Page 1 of n>>");
    hf.words = c.words;
    // This must succeed for the Russian words too. The Greek letter in the refusal test was typed
    // as the footer's own text and is refused; words filled in for a placeholder give way to
    // English instead.
    ASSERT_TRUE(folium_edit::add_header_footer(doc, {0, 1, 2, 3}, hf, false, kDate));
    const folium_testing::TempDir dir;
    folium_testing::write_file(dir / "words.pdf", marks_fixtures::saved(doc));
    const auto result = folium_testing::run_tool({"pdftotext", (dir / "words.pdf").string(), "-"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.out.find(c.first), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(c.last), std::string::npos) << result.out;
  }
}

}  // namespace
