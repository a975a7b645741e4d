// Lines grouped into paragraphs, the reading walk through forms, coincident lines and the
// spans of an edited paragraph.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "folium/edit/text.hpp"
#include "text_fixture.hpp"

namespace {

namespace text = folium_edit::text;
using folium_cos::object::Object;

std::vector<std::string> flow_texts(const std::vector<text::TextBlock>& blocks) {
  std::vector<std::string> out;
  for (const auto& b : blocks) out.push_back(b.flow_text);
  return out;
}

// EXPECT is used because the ASSERT macros return without a value and so don't compile in a
// function that returns one. On failure the test is marked as failed and goes on with an empty
// list, so callers that index the result must check its size first.
std::vector<text::TextBlock> editing(const std::vector<std::string>& streams) {
  const auto doc = text_fixture::page(streams);
  auto blocks = text::text_blocks(doc, 0);
  EXPECT_TRUE(blocks);
  return blocks ? *blocks : std::vector<text::TextBlock>{};
}
// Goes through reading_blocks, which also takes in the text of forms and groups some lines
// differently from text_blocks.
std::vector<text::TextBlock> reading(const std::vector<std::string>& streams) {
  const auto doc = text_fixture::page(streams);
  auto blocks = text::reading_blocks(doc, 0);
  EXPECT_TRUE(blocks);
  return blocks ? *blocks : std::vector<text::TextBlock>{};
}

TEST(TextRecords, BlockStyleEqualityIsExact) {
  text::BlockStyle a;
  EXPECT_EQ(a, text::BlockStyle{});
  // NaN is not equal to itself, so even an exact copy compares unequal. Code that looks for a
  // changed style by comparing would see a change each time.
  a.size = std::numeric_limits<double>::quiet_NaN();
  const text::BlockStyle copy = a;
  EXPECT_NE(a, copy);
  text::BlockStyle b;
  b.ranges.push_back(text::RangeStyle{.size = 9, .start = 0, .end = 3});
  text::BlockStyle c = b;
  EXPECT_EQ(b, c);
  c.ranges[0].end = 4;
  EXPECT_NE(b, c);
  b.extra = text::Rgb{1, 1, 1};
  EXPECT_NE(b, text::BlockStyle{});
}

TEST(TextBlocks, RowsAndBlocks) {
  struct Case {
    const char* what;
    std::string content;
    std::vector<std::string> editing;  // flow texts of the editing blocks
    std::vector<std::string> reading;
  };
  // Character spacing on the second text object keeps its line apart from the first, so
  // that the rows are made of two lines.
  const std::vector<Case> cases = {
      {"a 0.5 em gap is one row with a space",
       "BT /F1 10 Tf 100 700 Td (one) Tj ET BT 0.1 Tc /F1 10 Tf 123 700 Td (two) Tj ET", {"one two"},
       {"one two"}},
      {"gap 0 across text objects is two blocks",
       "BT /F1 10 Tf 100 700 Td (one) Tj ET BT 0.1 Tc /F1 10 Tf 118 700 Td (two) Tj ET", {"one", "two"},
       {"one", "two"}},
      {"a space at the junction makes one row",
       "BT /F1 10 Tf 100 700 Td (one ) Tj ET BT 0.1 Tc /F1 10 Tf 124 700 Td (two) Tj ET", {"one two"},
       {"one two"}},
      {"18 pt over 10 pt joins in editing mode only",
       "BT /F1 18 Tf 100 720 Td (Title) Tj ET BT /F1 10 Tf 100 700 Td (body) Tj ET", {"Title body"},
       {"Title", "body"}},
      {"three sizes down opens a block",
       "BT /F1 10 Tf 100 700 Td (one) Tj ET BT /F1 10 Tf 100 670 Td (two) Tj ET", {"one", "two"}, {"one", "two"}},
      {"a line below joins",
       "BT /F1 10 Tf 100 700 Td (one) Tj ET BT /F1 10 Tf 100 688 Td (two) Tj ET", {"one two"}, {"one two"}},
      {"a hyphen joins the rows without a space",
       "BT /F1 10 Tf 100 700 Td (inter-) Tj ET BT /F1 10 Tf 100 688 Td (national) Tj ET", {"international"},
       {"international"}},
      {"invisible text stays apart in editing mode",
       "BT /F1 10 Tf 100 700 Td (seen) Tj ET BT 3 Tr /F1 10 Tf 100 688 Td (hidden) Tj ET", {"seen", "hidden"},
       {"seen hidden"}},
      {"rotated lines group only with their rotation",
       "BT /F1 10 Tf 100 700 Td (flat) Tj ET BT /F1 10 Tf 0 1 -1 0 100 688 Tm (up) Tj ET", {"flat", "up"},
       {"flat", "up"}},
  };
  for (const auto& c : cases) {
    // Each content goes through both modes, since the same lines may group differently: the large
    // title and the invisible text are each joined in one mode and kept apart in the other.
    EXPECT_EQ(flow_texts(editing({c.content})), c.editing) << c.what;
    EXPECT_EQ(flow_texts(reading({c.content})), c.reading) << c.what;
  }
}

TEST(TextBlocks, BlockRecordsItsRowsAndSpans) {
  const auto blocks = editing({"BT /F1 10 Tf 100 700 Td (inter-) Tj ET BT /F1 10 Tf 100 688 Td (nat) Tj ET "
                               "BT 0.1 Tc /F1 10 Tf 123 688 Td (ional) Tj ET"});
  ASSERT_EQ(blocks.size(), 1u);
  const auto& b = blocks[0];
  // The plain text keeps the hyphen and the line feed between rows, and the flow text below drops
  // both to rejoin the word. The space in "nat ional" comes from the gap between 118, where "nat"
  // ends, and 123.
  EXPECT_EQ(b.text, "inter-\nnat ional");
  EXPECT_EQ(b.flow_text, "internat ional");
  EXPECT_EQ(b.lines, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(b.rows, (std::vector<std::vector<std::size_t>>{{0}, {1, 2}}));
  // A span is start, end and line, with the end left out. Index 6, the line feed, and index 10,
  // the space put in between two lines, belong to no span.
  EXPECT_EQ(b.spans, (std::vector<text::Span>{{0, 6, 0}, {7, 10, 1}, {11, 16, 2}}));
  EXPECT_EQ(b.base_font, "Courier");
  EXPECT_DOUBLE_EQ(b.size, 10);
  EXPECT_DOUBLE_EQ(b.angle, 0);
  EXPECT_FALSE(b.invisible);
  EXPECT_DOUBLE_EQ(b.bbox[0], 100);
  // The last line starts at 123 and has five characters of 6 plus 0.1 spacing each: 123 + 5 * 6.1
  // = 153.5. The spacing after the final character counts as well.
  EXPECT_DOUBLE_EQ(b.bbox[2], 153.5);
  // A page without content streams gives an empty list and not an error.
  EXPECT_TRUE(editing({}).empty());
}

TEST(TextBlocks, RightToLeftLinesKeepTheirOrderInReading) {
  const std::string content = "BT /F3 10 Tf 100 700 Td (ABC) Tj ET";
  // The font maps A, B and C to alef, bet and gimel, drawn from left to right. Hebrew is read from
  // the right, so the editing text starts with gimel, the last one drawn. Reading blocks keep the
  // drawing order.
  EXPECT_EQ(flow_texts(editing({content})), std::vector<std::string>{"\u05D2\u05D1\u05D0"});
  EXPECT_EQ(flow_texts(reading({content})), std::vector<std::string>{"\u05D0\u05D1\u05D2"});
}

// The extra entries go into the form's dictionary, which is how tests give a form its own
// /Resources or /Matrix.
std::string form(const std::string& content, const std::string& extra = "") {
  return text_fixture::stream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] " + extra, content);
}

TEST(TextReading, FormsAreReadAtTheirDo) {
  // The form is object 8, so /Me makes it draw itself. The page cases don't use that name; it
  // matters in the last case.
  const std::string fonts = "/Resources << /Font << /F1 4 0 R >> /XObject << /Me 8 0 R >> >>";
  struct Case {
    const char* what;
    std::string page;
    std::string form;
    std::vector<std::string> lines;
    // The expected stream number of each line. The page's own lines have 0, and each entry into a
    // form takes the next number, so a form drawn twice gives 1 and 2 though it is one object.
    std::vector<std::size_t> streams;
  };
  const std::vector<Case> cases = {
      {"A, form B, C", "BT /F1 10 Tf 100 700 Td (A) Tj ET /Fm Do BT /F1 10 Tf 112 700 Td (C) Tj ET",
       "BT /F1 10 Tf 106 700 Td (B) Tj ET", {"A", "B", "C"}, {0, 1, 0}},
      {"a form drawn twice gives its lines twice", "/Fm Do 1 0 0 1 0 -20 cm /Fm Do",
       "BT /F1 10 Tf 100 700 Td (B) Tj ET", {"B", "B"}, {1, 2}},
      {"a form drawing itself is entered once", "/Fm Do", "BT /F1 10 Tf 100 700 Td (B) Tj ET /Me Do", {"B"}, {1}},
  };
  for (const auto& c : cases) {
    const auto doc = text_fixture::page({c.page}, "/Fm 8 0 R", {form(c.form, fonts)});
    const auto found = text::page_dict(doc, 0);
    const auto resources = *doc.dict(*found->dict.get("Resources"));
    text::reading_lines::LineWalk walk;
    walk.document = &doc;
    // Numbering of forms starts at 1 because 0 already stands for the page's stream.
    walk.next_stream = 1;
    text::Carry carry;
    const auto ops = folium_content::parse(c.page).ops;
    text::reading_lines::walk(walk, ops, resources, carry, 0);
    std::vector<std::size_t> streams;
    for (const auto& l : walk.lines) streams.push_back(l.stream);
    EXPECT_EQ(text_fixture::texts(walk.lines), c.lines) << c.what;
    EXPECT_EQ(streams, c.streams) << c.what;
    // The editing lines never hold a form's text.
    const auto lines = text::text_lines(doc, 0);
    for (const auto& l : *lines) EXPECT_NE(l.text, "B") << c.what;
  }
}

TEST(TextReading, RunsJoinIntoLinesInTheWalk) {
  struct Case {
    const char* what;
    std::string content;
    // In the two gap cases A ends at 106 and B starts at 131, a gap of 25 or 2.5 times the font
    // size. The same gap gives one line with a space inside a text object and two lines across two
    // of them.
    std::vector<std::string> lines;
  };
  // Courier: every character 6 wide at size 10. The walk keeps blank lines and reorders nothing.
  const std::vector<Case> cases = {
      {"a space-only run joins in another font", "BT /F1 10 Tf 100 700 Td (A) Tj /F2 10 Tf ( ) Tj /F1 10 Tf (B) Tj ET",
       {"A B"}},
      {"2.5 m within one text object", "BT /F1 10 Tf 1 0 0 1 100 700 Tm (A) Tj 1 0 0 1 131 700 Tm (B) Tj ET", {"A B"}},
      {"2.5 m across text objects",
       "BT /F1 10 Tf 1 0 0 1 100 700 Tm (A) Tj ET BT /F1 10 Tf 1 0 0 1 131 700 Tm (B) Tj ET", {"A", "B"}},
      {"a blank line stays", "BT /F1 10 Tf 100 700 Td (   ) Tj ET", {"   "}},
      {"plain Hebrew stays in drawing order", "BT /F3 10 Tf 100 700 Td (ABC) Tj ET", {"\u05D0\u05D1\u05D2"}},
  };
  for (const auto& c : cases) {
    // The page has no content and just supplies the fonts. Each case's operators are handed
    // straight to the walk, which shows the lines before any later step drops blanks or reorders
    // text.
    const auto doc = text_fixture::page({});
    const auto found = text::page_dict(doc, 0);
    text::reading_lines::LineWalk walk;
    walk.document = &doc;
    text::Carry carry;
    text::reading_lines::walk(walk, folium_content::parse(c.content).ops, *doc.dict(*found->dict.get("Resources")),
                              carry, 0);
    EXPECT_EQ(text_fixture::texts(walk.lines), c.lines) << c.what;
  }
}

TEST(TextReading, FormsShareThePageBudget) {
  const std::string content = "BT /F1 10 Tf 100 700 Td (B) Tj ET";
  const auto doc = text_fixture::page({"/Fm Do"}, "/Fm 8 0 R", {form(content)});
  const auto found = text::page_dict(doc, 0);
  const auto resources = *doc.dict(*found->dict.get("Resources"));
  // A budget equal to the form's length is enough, and one byte less is not. A form that doesn't
  // fit is left out whole, not cut at the limit, as part of an operator could be read as something
  // else.
  for (const std::size_t budget : {content.size(), content.size() - 1}) {
    text::reading_lines::LineWalk walk;
    walk.document = &doc;
    walk.budget = budget;
    text::Carry carry;
    text::reading_lines::walk(walk, folium_content::parse("/Fm Do").ops, resources, carry, 0);
    // A form past the budget is entered with no content.
    EXPECT_EQ(walk.lines.size(), budget == content.size() ? 1u : 0u);
    // The form counts as entered even when the budget left it empty, so skipped content still uses
    // up the limit on the number of forms.
    EXPECT_EQ(walk.forms_entered, 1u);
  }
}

TEST(TextReading, FormMatrixRules) {
  const auto doc = text_fixture::page({});
  using folium_cos::object::Array;
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    Object value;
    std::optional<folium_content::Matrix> want;
  };
  // What counts is how many numbers are left after other values are dropped. The array with a name
  // in it has seven entries but six numbers, so it is accepted as 2 0 0 2 5 6.5. Five or seven
  // numbers, an infinite one, or a value that isn't an array give no matrix.
  const std::vector<Case> cases = {
      {Array{1, 0, 0, 1, 5, 6}, folium_content::Matrix{1, 0, 0, 1, 5, 6}},
      {Array{1, 0, 0, 1, 5}, std::nullopt},
      {Array{1, 0, 0, 1, 5, 6, 7}, std::nullopt},
      {Array{1, 0, 0, 1, 5, inf}, std::nullopt},
      {Array{2, Object::name("N"), 0, 0, 2, 5, 6.5}, folium_content::Matrix{2, 0, 0, 2, 5, 6.5}},
      {Object(7), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(text::form_matrix(doc, &c.value), c.want);
  // A five-number matrix is entered with the matrix in force; six are multiplied in.
  const auto five = text_fixture::page({"2 0 0 2 0 0 cm /Fm Do"}, "/Fm 8 0 R",
                                       {form("BT /F1 10 Tf 10 20 Td (B) Tj ET", "/Matrix [1 0 0 1 5]")});
  const auto six = text_fixture::page({"2 0 0 2 0 0 cm /Fm Do"}, "/Fm 8 0 R",
                                      {form("BT /F1 10 Tf 10 20 Td (B) Tj ET", "/Matrix [1 0 0 1 5 5]")});
  const auto line_of = [](const folium_cos::document::Document& d) {
    const auto blocks = text::reading_blocks(d, 0);
    EXPECT_EQ(blocks->size(), 1u);
    return blocks->at(0).bbox;
  };
  // Without a usable matrix just the page's scale of 2 applies, and 10 becomes 20. In the next
  // check the form's own shift comes first: (10 + 5) * 2 = 30. Multiplying in the other order
  // would give 25.
  EXPECT_DOUBLE_EQ(line_of(five)[0], 20);
  EXPECT_DOUBLE_EQ(line_of(six)[0], 30);
}

TEST(TextReading, FormDepthAndCountAreBounded) {
  // A chain of 14 forms, each showing X and drawing the next: 12 are entered.
  std::vector<std::string> forms;
  // Form i is object 8 + i and draws object 9 + i. Each X is 20 lower than the one before, so the
  // lines have separate places. The last form names object 22, which doesn't exist, but the walk
  // stops at its depth limit before getting there.
  for (int i = 0; i < 14; ++i) {
    const std::string next = "/N " + std::to_string(9 + i) + " 0 R";
    forms.push_back(form("BT /F1 10 Tf 100 " + std::to_string(700 - 20 * i) + " Td (X) Tj ET /N Do",
                         "/Resources << /Font << /F1 4 0 R >> /XObject << " + next + " >> >>"));
  }
  const auto chain = text_fixture::page({"/Fm Do"}, "/Fm 8 0 R", forms);
  const auto found = text::page_dict(chain, 0);
  const auto resources = *chain.dict(*found->dict.get("Resources"));
  text::reading_lines::LineWalk walk;
  walk.document = &chain;
  text::Carry carry;
  text::reading_lines::walk(walk, folium_content::parse("/Fm Do").ops, resources, carry, 0);
  EXPECT_EQ(walk.lines.size(), text::MAX_FORM_DEPTH);
  EXPECT_EQ(walk.forms_entered, text::MAX_FORM_DEPTH);
  // Stopping at the limit must still unwind fully: once the walk returns, no form may be left in
  // this list.
  EXPECT_TRUE(walk.forms.empty());

  // One form drawn 5,000 times: 4,096 are entered.
  std::string page;
  for (int i = 0; i < 5000; ++i) page += "/Fm Do ";
  const auto many = text_fixture::page({}, "/Fm 8 0 R",
                                       {form("BT /F1 10 Tf 100 700 Td (X) Tj ET", "/Resources << /Font << /F1 4 0 R >> >>")});
  const auto many_page = text::page_dict(many, 0);
  // A new walk is needed because the counts are kept in it, and the 12 forms of the chain would
  // otherwise be part of this total.
  text::reading_lines::LineWalk count;
  count.document = &many;
  text::Carry carry2;
  text::reading_lines::walk(count, folium_content::parse(page).ops,
                            *many.dict(*many_page->dict.get("Resources")), carry2, 0);
  EXPECT_EQ(count.forms_entered, text::MAX_FORMS);
  // All the copies of X fall on the same place and still give one line each, so the walk doesn't
  // merge duplicates.
  EXPECT_EQ(count.lines.size(), text::MAX_FORMS);
}

TEST(TextBlocks, CoincidentLines) {
  text::TextLine a;
  a.bbox = {0, 0, 10, 10};
  a.ops = {1, 2};
  text::TextLine b;
  b.bbox = {6, 0, 16, 10};  // shifted by more than half its width
  b.ops = {3};
  // A line without height has no area, so no share of it can be covered. Even a box equal to its
  // own, in the fifth case, finds nothing.
  text::TextLine flat;
  flat.bbox = {0, 5, 10, 5};
  flat.ops = {4};
  const std::vector<text::TextLine> lines = {a, b, flat};
  struct Case {
    std::vector<text::Box> boxes;
    std::vector<std::size_t> want;
  };
  // A line's operators are returned when a box covers more than half of it. The box from 0 to 10
  // covers all of the first line but just 4 of the 10 units of the second, so it gives 1 and 2.
  // Several boxes add up their finds in line order, and a NaN edge matches nothing.
  const std::vector<Case> cases = {
      {{{0, 0, 10, 10}}, {1, 2}},
      {{{-5, 0, 5, 10}}, {}},  // exactly half: not more than half
      {{{6, 0, 16, 10}}, {3}},
      {{{0, 0, 10, 10}, {6, 0, 16, 10}}, {1, 2, 3}},
      {{{0, 5, 10, 5}}, {}},
      {{{0, 0, std::numeric_limits<double>::quiet_NaN(), 10}}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(text::coincident_ops(lines, c.boxes), c.want);
}

TEST(TextBlocks, EditedSpans) {
  text::TextBlock block;
  block.text = "ab\ncd";
  block.lines = {4, 7};
  block.spans = {{0, 2, 4}, {3, 5, 7}};
  struct Case {
    const char* what;
    std::string edited;
    std::vector<text::Span> want;
  };
  const std::vector<Case> cases = {
      // The line feed between two lines keeps the look of the line after it.
      {"unchanged", "ab\ncd", {{0, 2, 4}, {2, 5, 7}}},
      {"appended", "ab\ncdef", {{0, 2, 4}, {2, 7, 7}}},
      {"inserted in the first line", "aXb\ncd", {{0, 3, 4}, {3, 6, 7}}},
      {"inserted at the start", "Xab\ncd", {{0, 3, 4}, {3, 6, 7}}},
      {"inserted after the line feed", "ab\nXcd", {{0, 2, 4}, {2, 6, 7}}},
      {"everything deleted", "", {}},
      {"replaced by a text sharing no end", "zz", {{0, 2, 4}}},
      {"a line break typed", "a\nb\ncd", {{0, 3, 4}, {3, 6, 7}}},
  };
  for (const auto& c : cases) EXPECT_EQ(block.edited_spans(c.edited), c.want) << c.what;

  // One character over the limit gives a single span over the whole text in the first line's look,
  // so a very long text still gets a valid result.
  const std::string huge(text::MAX_EDITED_TEXT + 1, 'x');
  EXPECT_EQ(block.edited_spans(huge), (std::vector<text::Span>{{0, huge.size(), 4}}));
  text::TextBlock empty;
  // A block with no spans has no look to pass on, so new text gets line index 0. Code using that
  // index must not assume that such a line exists in the block.
  EXPECT_EQ(empty.edited_spans("new"), (std::vector<text::Span>{{0, 3, 0}}));
}

}  // namespace
