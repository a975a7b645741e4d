// Replacing a line's text and moving paragraphs, both spliced into the page's content: only the
// rewritten operators change, and a refusal leaves the page as it was.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "folium/cos/names.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/edit/text.hpp"
#include "folium/edit/text_edit.hpp"
#include "folium/edit/text_type3.hpp"
#include "folium/fonts/loom.hpp"
#include "folium/testing/cos_documents.hpp"
#include "text_fixture.hpp"

namespace {

namespace text = folium_edit::text;
namespace loom = folium_fonts::loom;
using namespace folium_cos::names;

using text_fixture::page_content;

// Returns a copy of the page's dictionary, so a value taken before an edit can be compared with
// the one after it. An accepted move changes this dictionary, which is why the refusal tests take
// an equal one as proof that nothing was written.
Dict page_object(const Document& doc) { return text::page_dict(doc, 0)->dict; }

// A page whose /F1 is a subset that shows only H, e, l and o, named `base`, its resources
// in object 4 so that a test can see the old object stay as it was.
Document subset_page(const std::string& base, const std::string& content, const std::string& resource = "F1") {
  // The array needs one entry for each code from 72 to 111, forty in all, so the codes without a
  // glyph get 0 rather than being left out. The letter i (105) is one of them, which is what makes
  // "Hi" impossible in this font.
  std::string widths;
  for (int code = 72; code <= 111; ++code)
    widths += (code == 72 || code == 101 || code == 108 || code == 111) ? "600 " : "0 ";
  // Objects are numbered from 1 by their place in this list, so the references 2 to 6 hold only
  // while the order stays. `resource` is pasted in as PDF source, so it may carry # escapes.
  return folium_testing::open_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources 4 0 R /Contents 6 0 R >>",
      "<< /Font << /" + resource + " 5 0 R >> /ProcSet [/PDF /Text] >>",
      "<< /Type /Font /Subtype /TrueType /BaseFont /" + base +
          " /FirstChar 72 /LastChar 111 /Encoding /WinAnsiEncoding /Widths [" + widths + "] >>",
      text_fixture::stream("", content),
  });
}

TEST(TextReplace, OwnFontChangesOnlyTheShow) {
  const struct {
    const char* what;
    std::string content;
    std::size_t line;
    std::string text;
    std::string want;
  } cases[] = {
      {"one Tj", "BT /F2 12 Tf 72 700 Td (Hello) Tj ET", 0, "World", "BT /F2 12 Tf 72 700 Td (World) Tj\n ET"},
      {"a line break is a space", "BT /F2 12 Tf 72 700 Td (Hello) Tj ET", 0, "Hi\nthere\r\nyou",
       "BT /F2 12 Tf 72 700 Td (Hi there  you) Tj\n ET"},
      {"' keeps its move", "BT /F2 12 Tf 14 TL 72 700 Td (a) Tj (Hello) ' ET", 1, "Bye",
       "BT /F2 12 Tf 14 TL 72 700 Td (a) Tj T*\n(Bye) Tj\n ET"},
      {"\" keeps its spacing", "BT /F2 12 Tf 14 TL 72 700 Td (a) Tj 2 1 (Hello) \" ET", 1, "Bye",
       "BT /F2 12 Tf 14 TL 72 700 Td (a) Tj 2 Tw\n1 Tc\nT*\n(Bye) Tj\n ET"},
      {"a duplicate 0.2 pt off goes too",
       "BT /F2 12 Tf 72 700 Td (Hello) Tj ET BT /F2 12 Tf 72.2 700 Td (Hello) Tj ET", 0, "Bye",
       "BT /F2 12 Tf 72 700 Td (Bye) Tj\n ET BT /F2 12 Tf 72.2 700 Td  ET"},
  };
  for (const auto& c : cases) {
    auto doc = text_fixture::page({c.content});
    const Dict before = page_object(doc);
    const auto done = text::replace_line(doc, 0, c.line, c.text);
    ASSERT_TRUE(done) << c.what << ": " << done.error().message();
    // The optional holds the label of a font brought in for the text; it is empty when the line's
    // own font was used.
    EXPECT_EQ(*done, std::nullopt) << c.what;
    EXPECT_EQ(page_content(doc), c.want) << c.what;
    // Equal resources show that no font entry was added.
    EXPECT_EQ(*page_object(doc).get("Resources"), *before.get("Resources")) << c.what;
  }
}

// The subset font lacks the i of "Hi", so a standard font is chosen from its base name with the
// part up to the plus sign left out. The content selects the new font for the one show and then
// sets /F1 back at the same size, so that text after it keeps its font.
TEST(TextReplace, StandardFontStandsIn) {
  const struct {
    const char* base;
    std::string name;
    std::string label;
  } cases[] = {
      {"ABCDEF+Helvetica", "FLEdHelvetica", "Helvetica"},
      {"ABCDEF+Arial-BoldMT", "FLEdHelveticaBold", "Helvetica-Bold"},
      {"ABCDEF+TimesNewRomanPSMT", "FLEdTimesRoman", "Times-Roman"},
  };
  for (const auto& c : cases) {
    auto doc = subset_page(c.base, "BT /F1 12 Tf 72 700 Td (Hello) Tj ET");
    // Copied before the edit, to be compared with object 4 once the page has moved to resources of
    // its own.
    const Object old_resources = *doc.get(4);
    const auto done = text::replace_line(doc, 0, 0, "Hi");
    ASSERT_TRUE(done) << c.base << ": " << done.error().message();
    EXPECT_EQ(*done, c.label) << c.base;
    EXPECT_EQ(page_content(doc),
              "BT /F1 12 Tf 72 700 Td /" + c.name + " 12 Tf\n(Hi) Tj\n/F1 12 Tf\n ET")
        << c.base;
    // The page holds its resources directly now; the shared object is left alone.
    const Dict page = page_object(doc);
    // `as_dict` is called on the entry itself, without looking up a reference, so a result here
    // means the dictionary is written directly in the page.
    const auto* resources = page.get("Resources")->as_dict();
    ASSERT_NE(resources, nullptr) << c.base;
    EXPECT_TRUE(resources->contains("ProcSet")) << c.base;
    const auto* fonts = resources->get("Font")->as_dict();
    ASSERT_NE(fonts, nullptr) << c.base;
    // /F1 must survive the copy, because the content still selects it both before and after the
    // new show.
    EXPECT_TRUE(fonts->contains("F1")) << c.base;
    const auto* font = fonts->get(c.name)->as_dict();
    ASSERT_NE(font, nullptr) << c.base;
    std::vector<std::string> keys;
    for (const auto& [k, v] : *font) keys.push_back(k);
    // The font has no /Widths or /FontDescriptor. That is allowed for the standard 14 fonts, whose
    // metrics a reader has to know.
    EXPECT_EQ(keys, (std::vector<std::string>{"Type", "Subtype", "BaseFont", "Encoding"})) << c.base;
    EXPECT_EQ(font->name("Subtype"), "Type1");
    EXPECT_EQ(font->name("BaseFont"), c.label);
    EXPECT_EQ(font->name("Encoding"), "WinAnsiEncoding");
    EXPECT_EQ(*doc.get(4), old_resources) << c.base;
    // The page reads back with the new text.
    const auto lines = text::text_lines(doc, 0);
    ASSERT_TRUE(lines);
    EXPECT_EQ(text_fixture::texts(*lines), std::vector<std::string>{"Hi"}) << c.base;
  }
}

// The name /F#FF is the single byte FF, which is not valid UTF-8. If it were turned into text on
// the way, the Tf written after the show would name a font that the resources don't have, so it
// has to come back out as the same bytes, escaped again.
TEST(TextReplace, AFontNameThatIsNotUtf8IsSetBackAsItWas) {
  auto doc = subset_page("ABCDEF+Helvetica", "BT /F#FF 12 Tf 72 700 Td (Hello) Tj ET", "F#FF");
  const auto done = text::replace_line(doc, 0, 0, "Hi");
  ASSERT_TRUE(done) << done.error().message();
  EXPECT_EQ(page_content(doc),
            "BT /F#FF 12 Tf 72 700 Td /FLEdHelvetica 12 Tf\n(Hi) Tj\n/F#FF 12 Tf\n ET");
  const auto lines = text::text_lines(doc, 0);
  ASSERT_TRUE(lines);
  EXPECT_EQ(text_fixture::texts(*lines), std::vector<std::string>{"Hi"});
}

TEST(TextReplace, RefusalsLeaveThePage) {
  // With no faces installed the Japanese case is refused on any machine, whatever fonts it has.
  loom::install_faces_for_testing({});
  const struct {
    const char* what;
    std::size_t line;
    std::string text;
    std::string message;
  } cases[] = {
      {"past the last line", 3, "x", "page 1 has no line 4"},
      {"Japanese without a face", 0, "\xE3\x81\x82", text::no_japanese_font().message()},
      {"Hebrew", 0, "\xD7\xA9", "this text needs Folium's Hebrew fallback font (Noto Sans Hebrew), which this "
                                "build doesn't include (to build it in, set LOOM_FONTS_DIR to a loom-fonts "
                                "checkout that has it)"},
  };
  for (const auto& c : cases) {
    auto doc = text_fixture::page({"BT /F2 12 Tf 72 700 Td (one) Tj 0 -20 Td (two) Tj 0 -20 Td (three) Tj ET"});
    ASSERT_EQ(text::text_lines(doc, 0)->size(), 3u);
    const Dict before = page_object(doc);
    const auto done = text::replace_line(doc, 0, c.line, c.text);
    ASSERT_FALSE(done) << c.what;
    EXPECT_EQ(done.error().message(), c.message) << c.what;
    EXPECT_EQ(page_object(doc), before) << c.what;
  }
  auto empty = text_fixture::page({""});
  // The document has one page, so index 1 is refused as page 2.
  EXPECT_EQ(text::replace_line(empty, 1, 0, "x").error().message(), "page 2 does not exist");
}

// A caller can tell refusals apart by `kind` and read the numbers from `values` without parsing
// the message. The values are strings and already count from 1: line index 1 is given as "2".
TEST(TextReplace, ARefusalQuotingValuesKeepsItsKindAndValues) {
  auto doc = text_fixture::page({"BT /F2 12 Tf 72 700 Td (one) Tj ET"});
  const auto done = text::replace_line(doc, 0, 1, "x");
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().kind(), folium_edit::EditError::Kind::NoLine);
  EXPECT_EQ(done.error().values,
            (std::vector<std::pair<std::string, std::string>>{{"page", "1"}, {"line", "2"}}));
  // Braces in the user's text are not holes.
  const auto quoted = folium_edit::EditError::refused(folium_edit::EditError::Kind::LineCannotBeShown,
                                                      {{"line", "{line}"}});
  EXPECT_EQ(quoted.message(), "\"{line}\" can't be shown");
  // A refusal can be made without values, and the list is then empty.
  EXPECT_TRUE(folium_edit::EditError::refused(folium_edit::EditError::Kind::PageContentChanged).values.empty());
}

TEST(TextReplace, JapaneseTextInType3Fonts) {
  const auto face = text::system_japanese_face();
  // The test needs a real font from the system, so a machine without it skips the test rather than
  // failing.
  if (!face) GTEST_SKIP() << "Noto Sans CJK JP (fonts-noto-cjk) is not installed";
  // The face has to be installed before `replace_line` is called, which finds its fallback among
  // the installed faces.
  loom::install_faces_for_testing({*face});
  auto doc = text_fixture::page({"BT /F2 12 Tf 72 700 Td (Hello) Tj ET"});
  const std::string japanese = "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF";  // konnichiwa
  const auto done = text::replace_line(doc, 0, 0, japanese);
  ASSERT_TRUE(done) << done.error().message();
  EXPECT_EQ(*done, "Noto Sans CJK JP Type3");
  const std::string content = page_content(doc);
  // The 36 characters end just after the < that opens the string. The codes inside it are left out
  // of the comparison, and the text read back below checks them instead.
  EXPECT_EQ(content.substr(0, 36), "BT /F2 12 Tf 72 700 Td /FLJp 12 Tf\n<") << content;
  EXPECT_TRUE(content.ends_with("> Tj\n/F2 12 Tf\n ET")) << content;
  const Dict page = page_object(doc);
  const auto* fonts = page.get("Resources")->as_dict()->get("Font")->as_dict();
  EXPECT_EQ(fonts->get("FLJp")->as_dict()->name("Subtype"), "Type3");
  const auto lines = text::text_lines(doc, 0);
  ASSERT_TRUE(lines);
  // The codes in the content are the font's own, so getting the same text back shows that the new
  // font also says which characters they stand for.
  EXPECT_EQ(text_fixture::texts(*lines), std::vector<std::string>{japanese});
  // Takes the face out again, so that tests run later in the same process don't find it.
  loom::install_faces_for_testing({});
}

// A move up becomes a text rise (Ts) and a move across a TJ adjustment: 5 to the right at size 10
// is -5 x 1000 / 10 = -500. Both are undone after the show. The rise would otherwise stay on for
// the text that follows, and the adjustment would shift a show that continues on the same line.
// The ' and " operators are split up so that the line move and spacing come before the show.
TEST(TextMove, ShowsAreWrappedInRiseAndAdjustments) {
  // B stands 100 lower, far enough to be a paragraph of its own, and its Td depends on the line
  // start that the moved show must leave alone.
  const std::string tail = " 0 -100 Td (B) Tj ET";
  const struct {
    const char* what;
    std::string show;
    double dx, dy;
    std::string want;
  } cases[] = {
      {"both ways", "(A) Tj", 5, 3, "3 Ts\n[-500] TJ\n(A) Tj\n[500] TJ\n0 Ts\n"},
      {"up only", "(A) Tj", 0, 4, "4 Ts\n(A) Tj\n0 Ts\n"},
      {"across only", "(A) Tj", 4, 0, "[-400] TJ\n(A) Tj\n[400] TJ\n"},
      {"'", "(A) '", 0, 4, "4 Ts\nT*\n(A) Tj\n0 Ts\n"},
      {"\"", "1 2 (A) \"", 0, 4, "4 Ts\n1 Tw\n2 Tc\nT*\n(A) Tj\n0 Ts\n"},
      // The full value of -1e-7 x 1000 / 10, never in exponent form.
      {"reals without exponents", "(A) Tj", 1e-7, 1e12,
       "1000000000000 Ts\n[-0.000009999999999999999] TJ\n(A) Tj\n[0.000009999999999999999] TJ\n0 Ts\n"},
  };
  for (const auto& c : cases) {
    const std::string head = "BT /F2 10 Tf 12 TL 72 700 Td ";
    auto doc = text_fixture::page({head + c.show + tail});
    const auto before = text::text_lines(doc, 0);
    ASSERT_EQ(before->size(), 2u) << c.what;
    const auto paragraphs = text::text_blocks(doc, 0);
    ASSERT_EQ(paragraphs->size(), 2u) << c.what;
    const std::size_t blocks[] = {(*paragraphs)[0].lines == std::vector<std::size_t>{0} ? 0u : 1u};
    const auto done = text::translate_blocks(doc, 0, blocks, c.dx, c.dy);
    ASSERT_TRUE(done) << c.what << ": " << done.error().message();
    EXPECT_EQ(page_content(doc), head + c.want + tail) << c.what;
    // At an offset of 1e12 the boxes are too large for the 1e-6 tolerance below, so the operands
    // are checked instead. BT, Tf, TL and Td are operators 0 to 3, which puts Ts at 4 and the
    // first TJ at 5.
    if (std::fabs(c.dy) > 1e6) {
      // Read back, the written numbers are the very values computed.
      const auto ops = folium_content::parse(page_content(doc)).ops;
      EXPECT_EQ(*ops.at(4).operands.at(0).as_f64(), 1e12);
      // The product is computed in this order to get the same rounded double, as the comparison is
      // exact.
      EXPECT_EQ(*ops.at(5).operands.at(0).as_array()->at(0).as_f64(), 1e-7 * -1000.0 / 10);
      continue;
    }
    // The moved line moves by the offset; the line after it in the same text object stays.
    const auto after = text::text_lines(doc, 0);
    ASSERT_EQ(after->size(), 2u) << c.what;
    EXPECT_NEAR((*after)[0].bbox[0], (*before)[0].bbox[0] + c.dx, 1e-6) << c.what;
    EXPECT_NEAR((*after)[0].bbox[1], (*before)[0].bbox[1] + c.dy, 1e-6) << c.what;
    // Exact equality, not a tolerance: the second line's position must not pick up even a rounding
    // error from the move.
    EXPECT_EQ((*after)[1].bbox, (*before)[1].bbox) << c.what;
  }
}

// A page whose /F1 is a Type0 font with the encoding `encoding`; `extra` are objects 6 on.
Document type0_page(const std::string& encoding, const std::vector<std::string>& extra = {}) {
  // Maps the two-byte code 0041 to the letter A. Without text for its code the show might not be
  // listed as a paragraph, and the moves below need one.
  const std::string map =
      "1 begincodespacerange <0000> <FFFF> endcodespacerange 1 beginbfchar <0041> <0041> endbfchar";
  // The shown string holds a zero byte, so the content is built with its length, 33. From a plain
  // literal it would end at that byte, in the middle of the string operand.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type0 /BaseFont /Any /Encoding " + encoding +
          " /DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Any /DW 500 >>] /ToUnicode 99 0 R >>",
      text_fixture::stream("", std::string("BT /F1 10 Tf 72 700 Td (\0A) Tj ET", 33)),
  };
  // These become objects 6, 7 and so on, the numbers that the cases refer to. Nulls then fill the
  // list up to object 98.
  for (const auto& e : extra) objects.push_back(e);
  while (objects.size() < 98) objects.push_back("null");
  // This is object 99, the one /ToUnicode names, however many extra objects came before it.
  objects.push_back(text_fixture::stream("", map));
  return folium_testing::open_objects(objects);
}

TEST(TextMove, RefusalsLeaveThePage) {
  std::vector<std::string> chain;
  // The stream at object 6 + i uses the one at 7 + i, so the nine occupy objects 6 to 14 without a
  // loop. That keeps this case apart from the cyclic one, where object 6 names itself.
  for (int i = 0; i < 9; ++i) chain.push_back(text_fixture::stream("/UseCMap " + std::to_string(7 + i) + " 0 R", ""));
  const std::size_t first[] = {0};
  // A writing mode can come from the encoding's name, the CMap's dictionary, its data or a CMap it
  // uses, and the cases cover these routes. The encoding "6" is a plain integer, not a reference
  // to object 6. Tr 7 only clips and is refused, while Tr 3 paints nothing, clips nothing and may
  // be moved.
  const struct {
    const char* what;
    Document doc;
    std::string message;  // empty: moved
  } cases[] = {
      {"Identity-V", type0_page("/Identity-V"), "vertical text cannot be moved in a group"},
      {"Identity-H", type0_page("/Identity-H"), ""},
      {"a CMap of writing mode 1", type0_page("6 0 R", {text_fixture::stream("", "/WMode 1 def")}),
       "vertical text cannot be moved in a group"},
      {"a CMap using a vertical one", type0_page("6 0 R", {text_fixture::stream("", "/UniJIS-UCS2-V usecmap")}),
       "vertical text cannot be moved in a group"},
      {"a bad writing mode", type0_page("6 0 R", {text_fixture::stream("/WMode 2", "")}),
       "the text writing mode is invalid"},
      {"a CMap using itself", type0_page("6 0 R", {text_fixture::stream("/UseCMap 6 0 R", "")}),
       "the text encoding is cyclic"},
      {"nine chained CMaps", type0_page("6 0 R", chain), "the text encoding is nested too deeply"},
      {"an encoding of no kind", type0_page("6"), "the text encoding is invalid"},
      {"clipping text", text_fixture::page({"BT /F2 10 Tf 7 Tr 72 700 Td (A) Tj ET"}),
       "text used as a clipping path cannot be moved in a group"},
      {"invisible text", text_fixture::page({"BT /F2 10 Tf 3 Tr 72 700 Td (A) Tj ET"}), ""},
      {"ActualText", text_fixture::page({"BT /F2 10 Tf 72 700 Td /Span << /ActualText (X) >> BDC (A) Tj EMC ET"}),
       "a selected text operation cannot be moved"},
  };
  for (const auto& c : cases) {
    // The cases are const and the move edits its document, so it works on a copy.
    Document doc = c.doc;
    // Makes sure that paragraph 0 exists, so a refusal comes from the text itself and not from a
    // stale index.
    ASSERT_FALSE(text::text_blocks(doc, 0)->empty()) << c.what;
    const Dict before = page_object(doc);
    const auto done = text::translate_blocks(doc, 0, first, 2, 0);
    if (c.message.empty()) {
      EXPECT_TRUE(done) << c.what << ": " << done.error().message();
      // A success alone would not show that anything was written, so the page must differ as well.
      EXPECT_NE(page_object(doc), before) << c.what;
    } else {
      ASSERT_FALSE(done) << c.what;
      EXPECT_EQ(done.error().message(), c.message) << c.what;
      EXPECT_EQ(page_object(doc), before) << c.what;
    }
  }

  auto doc = text_fixture::page({"BT /F2 10 Tf 72 700 Td (A) Tj ET"});
  const Dict before = page_object(doc);
  // An empty selection succeeds and leaves the page untouched, even with an offset that is not
  // zero.
  EXPECT_TRUE(text::translate_blocks(doc, 0, {}, 5, 5));
  EXPECT_EQ(page_object(doc), before);
  // The page has one paragraph, so index 1 stands for a selection made before the page changed. It
  // is refused, not ignored.
  const std::size_t stale[] = {1};
  EXPECT_EQ(text::translate_blocks(doc, 0, stale, 5, 5).error().message(), "a selected paragraph no longer exists");
  EXPECT_EQ(page_object(doc), before);
}

}  // namespace
