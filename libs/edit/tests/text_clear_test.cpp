// Clearing a paragraph for the editing preview and revealing an invisible paragraph.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "folium/edit/text.hpp"
#include "folium/edit/text_clear.hpp"
#include "text_fixture.hpp"

namespace {

namespace text = folium_edit::text;
using folium_content::Op;
using folium_cos::object::Object;

using text_fixture::page_content;

// Returns the index of the first paragraph on page 0 whose text equals `words` exactly. When none
// matches, ADD_FAILURE marks the test as failed but lets it run on, so the 0 returned only gives
// the caller an index to carry on with. An ASSERT could not be used here, as it returns without a
// value.
std::size_t block_with(const folium_cos::document::Document& doc, const std::string& words) {
  const auto blocks = text::text_blocks(doc, 0);
  for (std::size_t i = 0; i < blocks->size(); ++i)
    if ((*blocks)[i].text == words) return i;
  ADD_FAILURE() << "no paragraph " << words;
  return 0;
}

// Checks the exact bytes left after clearing. A TJ number is a thousandth of the font size and is
// subtracted, so an advance of 30 at size 10 is -30 x 1000 / 10 = -3000. With Tc 1 the advance is
// 35, giving -3500; the Tw of 2 adds nothing because "Hello" has no space. The ' and " shows also
// set the line position and spacing, so those effects are written out as T*, Tw and Tc before the
// move.
TEST(TextClear, RunsBecomeTheSameMoveWithoutPaint) {
  struct Case {
    const char* what;
    std::string content;
    std::string want;  // the cleared content
  };
  // Courier: "Hello" at size 10 advances 30.
  const std::vector<Case> cases = {
      {"after a space", "BT /F1 10 Tf 100 700 Td (Hello) Tj ET", "BT /F1 10 Tf 100 700 Td [-3000] TJ\n ET"},
      {"after a token byte", "BT/F1 10 Tf 100 700 Td(Hello)Tj ET", "BT/F1 10 Tf 100 700 Td\n[-3000] TJ\n ET"},
      {"single quote keeps its line move", "BT /F1 10 Tf 12 TL 100 700 Td (Hello) ' ET",
       "BT /F1 10 Tf 12 TL 100 700 Td T*\n[-3000] TJ\n ET"},
      // Tc 1 adds 1 after each of the five codes.
      {"double quote keeps its spacing", "BT /F1 10 Tf 12 TL 100 700 Td 2 1 (Hello) \" ET",
       "BT /F1 10 Tf 12 TL 100 700 Td 2 Tw\n1 Tc\nT*\n[-3500] TJ\n ET"},
      {"a coincident duplicate goes too",
       "BT /F1 10 Tf 100 700 Td (Hello) Tj ET BT /F1 10 Tf 100 700 Td (Hello) Tj ET",
       "BT /F1 10 Tf 100 700 Td [-3000] TJ\n ET BT /F1 10 Tf 100 700 Td [-3000] TJ\n ET"},
      {"size 0 without advance", "BT /F1 0 Tf 100 700 Td (Hello) Tj ET", "BT /F1 0 Tf 100 700 Td [0] TJ\n ET"},
  };
  for (const auto& c : cases) {
    auto doc = text_fixture::page({c.content});
    // Index 0 is enough even for the duplicate case: both coincident shows belong to that one
    // paragraph, so one call clears them both.
    ASSERT_TRUE(text::clear_block(doc, 0, 0)) << c.what;
    EXPECT_EQ(page_content(doc), c.want) << c.what;
    // The TJ that remains moves the text position but shows no glyph, so the page reads as having
    // no lines.
    EXPECT_TRUE(text::text_lines(doc, 0)->empty()) << c.what;
  }
}

// "Hello" runs from 100 to 130 and the -20000 adjustment adds 200, so "World" starts at 330. It
// has no position operator of its own: if clearing dropped the advance of "Hello", it would slide
// left by 30.
TEST(TextClear, LaterTextStaysWhereItWas) {
  auto doc = text_fixture::page({"BT /F1 10 Tf 100 700 Td (Hello) Tj [-20000] TJ (World) Tj ET"});
  const auto before = text::text_lines(doc, 0);
  ASSERT_EQ(text_fixture::texts(*before), (std::vector<std::string>{"Hello", "World"}));
  ASSERT_TRUE(text::clear_block(doc, 0, block_with(doc, "Hello")));
  const auto after = text::text_lines(doc, 0);
  ASSERT_EQ(text_fixture::texts(*after), (std::vector<std::string>{"World"}));
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(after->at(0).bbox[i], before->at(1).bbox[i], 1e-9);
}

// With size 0 and Tc 1, "Hello" still advances 5 through character spacing, but a TJ number is
// scaled by the size, so none can stand for that advance. Without Tc the advance is 0 and `[0] TJ`
// does, as the size 0 case above shows. Modes 4 to 7 of Tr, here 5, add the glyphs to the clipping
// path, so taking the text out would change what is painted later.
TEST(TextClear, Refusals) {
  struct Case {
    const char* what;
    std::string content;
    std::size_t block;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"no such paragraph", "BT /F1 10 Tf 100 700 Td (Hello) Tj ET", 1, "the paragraph no longer exists"},
      {"clipping text", "BT /F1 10 Tf 5 Tr 100 700 Td (Hello) Tj ET", 0,
       "text used as a clipping path cannot be previewed for editing"},
      {"size 0 with an advance", "BT /F1 0 Tf 1 Tc 100 700 Td (Hello) Tj ET", 0,
       "the paragraph's text advance cannot be previewed"},
  };
  for (const auto& c : cases) {
    auto doc = text_fixture::page({c.content});
    const auto done = text::clear_block(doc, 0, c.block);
    ASSERT_FALSE(done) << c.what;
    EXPECT_EQ(done.error().message(), c.want) << c.what;
  }
}

// Serializes the operators one at a time and drops the line end after each, so that a failed
// comparison points at a single operator.
std::vector<std::string> written(const std::vector<Op>& ops) {
  std::vector<std::string> out;
  for (const auto& op : ops) {
    const auto bytes = folium_content::serialize_ops(std::span<const Op>(&op, 1));
    out.emplace_back(bytes.begin(), bytes.end() - 1);
  }
  return out;
}

// The three heights cover both ends of the padding: 0.5, 1 and 2 fit a tenth of the height held
// between 0.5 and 2. For the first line, 10 to 50 by 100 to 104 grows to 9.5 to 50.5 by 99.5 to
// 104.5.
TEST(TextClear, RevealOperators) {
  std::vector<text::TextLine> lines(3);
  lines[0].bbox = {10, 100, 50, 104};  // 4 high: pad 0.5
  lines[1].bbox = {10, 80, 50, 90};    // 10 high: pad 1
  lines[2].bbox = {10, 20, 50, 60};    // 40 high: pad 2
  text::TextBlock block;
  block.lines = {0, 1, 2};
  text::BlockStyle white;
  white.extra = text::Rgb{1, 1, 1};

  text::TextBlock visible = block;
  visible.invisible = false;
  // A paragraph that already shows yields success with no operators, even when a cover colour is
  // set.
  EXPECT_TRUE(text::reveal_ops(visible, lines, 3, white, {})->empty());
  EXPECT_EQ(written(*text::reveal_ops(block, lines, 3, {}, {})), (std::vector<std::string>{"0 Tr"}));
  // All the rectangles go into one path and are painted by a single f. The q and Q keep the cover
  // colour from reaching the text, and `0 Tr` has to follow Q, since the text rendering mode is
  // part of the graphics state that Q restores.
  EXPECT_EQ(written(*text::reveal_ops(block, lines, 3, white, {})),
            (std::vector<std::string>{"q", "1 1 1 rg",
                                      "9.5 99.5 m", "50.5 99.5 l", "50.5 104.5 l", "9.5 104.5 l", "h",
                                      "9 79 m", "51 79 l", "51 91 l", "9 91 l", "h",
                                      "8 18 m", "52 18 l", "52 62 l", "8 62 l", "h",
                                      "f", "Q", "0 Tr"}));
  // Lines past the count are left out; the rectangles are mapped back into a scaled space.
  const auto halved = text::reveal_ops(block, lines, 1, white, text::Matrix{2, 0, 0, 2, 0, 0});
  // The padding is added before the mapping: 9.5 / 2 = 4.75 and 104.5 / 2 = 52.25.
  EXPECT_EQ(written(*halved), (std::vector<std::string>{"q", "1 1 1 rg", "4.75 49.75 m", "25.25 49.75 l",
                                                        "25.25 52.25 l", "4.75 52.25 l", "h", "f", "Q", "0 Tr"}));

  struct Refusal {
    std::optional<text::Rgb> cover;
    text::Matrix matrix;
    std::string want;
  };
  // NaN has to be refused as well as values out of range. The zero matrix has no inverse, so no
  // rectangle can be mapped back through it. The last matrix has a determinant of about 1e300,
  // neither zero nor infinite, and is refused for the area instead.
  const std::vector<Refusal> refusals = {
      {text::Rgb{1.5, 0, 0}, {}, "the cover colour must be RGB values from 0 to 1"},
      {text::Rgb{std::nan(""), 0, 0}, {}, "the cover colour must be RGB values from 0 to 1"},
      {text::Rgb{1, 1, 1}, text::Matrix{0, 0, 0, 0, 0, 0}, "the paragraph is drawn in a space it can't be covered in"},
      {text::Rgb{1, 1, 1}, text::Matrix{1e-8, 0, 0, 1e308, 0, 0}, "the paragraph's area can't be covered"},
  };
  for (const auto& r : refusals) {
    text::BlockStyle style;
    style.extra = r.cover;
    const auto ops = text::reveal_ops(block, lines, 3, style, r.matrix);
    ASSERT_FALSE(ops) << r.want;
    EXPECT_EQ(ops.error().message(), r.want);
  }
}

}  // namespace
