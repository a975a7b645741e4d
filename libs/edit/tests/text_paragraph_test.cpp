// Rewriting a whole paragraph: its lines broken, measured, placed and encoded, the choice
// between the plain and the styled rewrite, the operators written into the page, and the
// layout the editor shows while the text is typed.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "folium/content/content.hpp"
#include "folium/cos/names.hpp"
#include "folium/edit/text.hpp"
#include "folium/edit/text_paragraph.hpp"
#include "folium/edit/text_source.hpp"
#include "folium/edit/text_type3.hpp"
#include "folium/fonts/metrics.hpp"
#include "folium/testing/cos_documents.hpp"
#include "text_fixture.hpp"

namespace {

namespace text = folium_edit::text;
using folium_content::Op;
using namespace folium_cos::names;

using text_fixture::page_content;

// Parses the content as it stands at the call, so the tests call it after a rewrite to see the
// operators written.
std::vector<Op> ops_of(const Document& doc) {
  return folium_content::parse(page_content(doc)).ops;
}

// The operators as "operands operator" lines, for looking for a sequence.
std::string paragraph_listing(const Document& doc) {
  std::string out;
  for (const Op& op : ops_of(doc)) {
    std::vector<std::uint8_t> bytes;
    folium_content::write_op(op, bytes);
    out.append(bytes.begin(), bytes.end());
    // Every operator ends its line, so searches can include the line feed: "Q\n" or "(H) Tj\n"
    // then matches up to the end of an operator.
    if (out.back() != '\n') out += '\n';
  }
  return out;
}

// The page must have both Resources and Font, because the results are dereferenced without a
// check. It suits the fixtures here, which all name a font.
Dict page_fonts(const Document& doc) {
  const auto page = text::page_dict(doc, 0);
  const auto resources = doc.dict(*page->dict.get("Resources"));
  return *doc.dict(*resources->get("Font"));
}

// A missing resource name, an entry that is no dictionary and a font without BaseFont all give
// nullopt, so a test comparing names fails with a message instead of stopping the program.
std::optional<std::string> base_font_of(const Document& doc, const std::string& resource) {
  const Dict fonts = page_fonts(doc);
  const Object* entry = fonts.get(resource);
  if (!entry) return std::nullopt;
  const auto dict = doc.dict(*entry);
  if (!dict) return std::nullopt;
  const auto name = dict->name("BaseFont");
  return name ? std::optional<std::string>(std::string(*name)) : std::nullopt;
}

// Collects word spacing from the first Tm up to the next ET. A Tw set before that Tm belongs to
// the state set up for the paragraph and is left out, as is one after the text object, so the list
// holds the values set while lines are shown.
std::vector<double> tw_operands(const Document& doc) {
  std::vector<double> out;
  bool after_tm = false;
  for (const Op& op : ops_of(doc)) {
    if (op.operator_ == "Tm") after_tm = true;
    if (after_tm && op.operator_ == "ET") break;
    if (after_tm && op.operator_ == "Tw") out.push_back(*op.operands[0].as_f64());
  }
  return out;
}

// The tests below see these values written as /FLEdHelvetica, while {true, 1, false} ends up as
// Times-Bold.
const text::StandardFont kHelvetica{false, 0, false};

// ---- Breaking, measuring, placing ----

TEST(ParagraphLines, WrapBreaksGreedilyAtWhiteSpace) {
  // Counts bytes, which equals characters only for ASCII, so it is used just for the plain English
  // case.
  const text::LineMeasure six = [](std::string_view s) { return 6.0 * static_cast<double>(s.size()); };
  // Counts 6 for each character by skipping UTF-8 continuation bytes, whose top two bits are 10.
  // U+3042 takes three bytes but measures 6, not 18.
  const text::LineMeasure per_char = [](std::string_view s) {
    double n = 0;
    for (const unsigned char c : s) n += (c & 0xC0) != 0x80 ? 6 : 0;
    return n;
  };
  // With 6 per character, "the quick" is 54 and fits in 60, while adding " brown" makes 90 and
  // breaks. The long word has 500 / 6 + 1 = 84 letters, 504 wide against a limit of 100, and stays
  // whole on its own line. Text without words still gives one empty line, so there is always a
  // line to place.
  const struct {
    const char* what;
    std::string text;
    double max;
    std::vector<std::string> want;
  } cases[] = {
      {"two lines of 54", "the quick brown fox", 60, {"the quick", "brown fox"}},
      {"empty", "", 60, {""}},
      {"all white space", " \t\n ", 60, {""}},
      {"a long word alone", std::string(500 / 6 + 1, 'w') + " a", 100, {std::string(84, 'w'), "a"}},
      {"runs of white space are one break", "a  \n\tb", 60, {"a b"}},
      {"no-break space and ideographic space break and vanish", "one\u00A0two\u3000three", 1000,
       {"one two three"}},
  };
  for (const auto& c : cases) EXPECT_EQ(text::wrap(c.text, c.max, per_char), c.want) << c.what;
  EXPECT_EQ(text::wrap("the quick brown fox", 60, six), (std::vector<std::string>{"the quick", "brown fox"}));
}

TEST(ParagraphLines, StandardMeasures) {
  // At size 10 a glyph of 600 thousandths is 6 wide. For Helvetica, "Hello" adds up to 722 + 556 +
  // 222 + 222 + 556 = 2278 thousandths, so 22.78.
  text::LineParams p;
  p.size = 10;
  text::ParagraphFont regular;
  text::ParagraphFont bold;
  bold.bold = true;
  // Each measures in its own standard font: Helvetica, Helvetica-Bold, Times-Roman.
  EXPECT_NEAR(text::line_width(regular, p, "Hello"), 22.78, 1e-9);
  EXPECT_NEAR(text::line_width(bold, p, "Hello"), 24.45, 1e-9);
  text::ParagraphFont times;
  times.family = text::Family::Times;
  EXPECT_NEAR(text::line_width(times, p, "Hello"), 22.22, 1e-9);
  text::ParagraphFont courier;
  courier.family = text::Family::Courier;
  EXPECT_DOUBLE_EQ(text::line_width(courier, p, "Hello"), 30);
  // Spacing counts after every character, the last one included: five letters add 10, not 8.
  p.char_spacing = 2;
  EXPECT_DOUBLE_EQ(text::line_width(courier, p, "Hello"), 30 + 5 * 2);
  // Both scales multiply the text-space width.
  p.horizontal_scale = 0.5;
  // The character spacing is scaled along with the glyphs: (30 + 10) * 0.5 * 3 = 60.
  p.scale = 3;
  EXPECT_DOUBLE_EQ(text::line_width(courier, p, "Hello"), 40 * 0.5 * 3);

  // The advances are in ems and keyed by code point. Two of 1.0 and one of 0.5 at size 10 give 25,
  // and the spacing adds 3 because it counts three characters, not the text's seven bytes.
  text::Type3Fallback fallback;
  fallback.advances = {{U'\u3042', 1.0}, {U'a', 0.5}};
  text::ParagraphFont type3;
  type3.kind = text::ParagraphFont::Kind::Type3;
  // The font keeps a pointer, so the fallback has to outlive every measurement made with it.
  type3.fallback = &fallback;
  text::LineParams q;
  q.size = 10;
  q.char_spacing = 1;
  EXPECT_DOUBLE_EQ(text::line_width(type3, q, "\u3042a\u3042"), 2 * 10 + 5 + 3 * 1);
}

TEST(ParagraphLines, Offsets) {
  using text::line_offset;
  // The offset is the free room divided by the scale, as it is written in text space. Here 100 -
  // 60 leaves 40, half of it is 20, and a scale of 2 makes that 10; right alignment below uses the
  // full 40 and gives 20.
  EXPECT_DOUBLE_EQ(line_offset(text::ALIGN_CENTRE, 100, 60, 2, false), 10);
  EXPECT_DOUBLE_EQ(line_offset(text::ALIGN_LEFT, 100, 60, 2, false), 0);
  EXPECT_DOUBLE_EQ(line_offset(text::ALIGN_NONE, 100, 60, 2, false), 0);
  EXPECT_DOUBLE_EQ(line_offset(text::ALIGN_RIGHT, 100, 60, 2, false), 20);
  // Justified text starts at the left edge, or in a right-to-left paragraph at the right one,
  // where the free 40 becomes the offset.
  EXPECT_DOUBLE_EQ(line_offset(text::ALIGN_JUSTIFY, 100, 60, 1, false), 0);
  EXPECT_DOUBLE_EQ(line_offset(text::ALIGN_JUSTIFY, 100, 60, 1, true), 40);
  // A line wider than the paragraph is not pushed left...
  EXPECT_DOUBLE_EQ(line_offset(text::ALIGN_RIGHT, 100, 160, 1, false), 0);
  // ...except a one-line right-to-left paragraph kept at its right edge.
  EXPECT_DOUBLE_EQ(line_offset(text::ALIGN_RIGHT, 500, 160, 2, true, 100.0), -30);
}

TEST(ParagraphLines, ComplexAndMixed) {
  for (const char* complex : {"a\u05D0", "\u0915", "\u0E01", "x\u200Dy", "one\ntwo", "e\u0301", "\u1780",
                              "\u202Bx", "\u2067x"})
    EXPECT_TRUE(text::complex_text("Helvetica", complex)) << complex;
  for (const char* plain : {"plain text", "caf\u00E9", "\u3042", "tab\there"})
    EXPECT_FALSE(text::complex_text("Helvetica", plain)) << plain;

  std::vector<text::TextLine> lines(3);
  lines[0].font = lines[1].font = lines[2].font = "F1";
  lines[0].size = lines[1].size = 12;
  lines[2].size = 14;
  text::TextBlock one;
  one.lines = {0};
  EXPECT_FALSE(text::mixed_style(one, lines));
  text::TextBlock same;
  same.lines = {0, 1};
  EXPECT_FALSE(text::mixed_style(same, lines));
  text::TextBlock mixed;
  mixed.lines = {0, 2};
  EXPECT_TRUE(text::mixed_style(mixed, lines));
  lines[1].color[1] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(text::mixed_style(same, lines));
}

TEST(ParagraphLines, EncodersAndRestore) {
  // The encoder returns runs of a resource name with the bytes to show. The two UTF-8 bytes of the
  // accented letter become the single WinAnsi byte E9.
  EXPECT_EQ(*text::standard_encoder("FLEdHelv")("caf\u00E9"), (std::vector<text::FontRun>{{"FLEdHelv", "caf\xE9"}}));
  // WinAnsi reaches beyond Latin-1: the euro sign is in it, though its code point is above 255.
  EXPECT_TRUE(text::win_ansi_shows("what? caf\u00E9 \u20AC"));
  EXPECT_FALSE(text::win_ansi_shows("\u3042"));

  text::TextState none;
  // Tf can't be written without a font name and size, so a state that has no font yet must restore
  // none.
  for (const Op& op : text::restore_ops(none)) EXPECT_NE(op.operator_, "Tf");
  text::TextState with = none;
  with.font = std::pair{std::string("F1"), 12.0};
  EXPECT_EQ(text::restore_ops(with).front().operator_, "Tf");
}

// ---- Choosing the rewrite ----

constexpr const char* kThree =
    "BT /F2 12 Tf 72 700 Td (One) Tj ET BT /F2 12 Tf 72 500 Td (Two) Tj ET BT /F2 12 Tf 72 300 Td (Three) Tj ET";

TEST(ParagraphRewrite, RefusalsLeaveThePage) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A range with its default values formats nothing, which is enough to choose the styled rewrite
  // and then be refused by it.
  text::BlockStyle ranged;
  ranged.ranges.push_back(text::RangeStyle{});
  // The width may not be below one em or above 14400. At size 20000 one em is already past the
  // upper limit, so no width fits, although 500 would be fine by itself.
  text::BlockStyle huge;
  huge.size = 20000;
  huge.width = 500;
  text::BlockStyle endless;
  endless.width = inf;
  text::BlockStyle far;
  far.offset = std::array<double, 2>{nan, 0};
  text::BlockStyle nan_size;
  nan_size.size = nan;
  text::BlockStyle line_feed;
  // An empty message means the rewrite must succeed. Blocks count from 0 and messages from 1, so
  // index 3 is reported as paragraph 4. The Hebrew case carries the same empty range as the one
  // before it but gets the message about right-to-left text, so that check comes first. In the
  // flattened space y is scaled by 1e-13, too little for a move on the page to be turned into one
  // inside it.
  const struct {
    const char* what;
    std::string content;
    std::size_t block;
    std::optional<std::string> text;
    text::BlockStyle style;
    std::string message;
  } cases[] = {
      {"past the last paragraph", kThree, 3, "x", {}, "page 1 has no paragraph 4"},
      // The styled rewrite takes these: a line feed is written as rows, an empty range refused.
      {"a line feed takes the styled rewrite", kThree, 0, "one\ntwo", line_feed, ""},
      {"ranges take the styled rewrite", kThree, 0, "x", ranged,
       "text style ranges must be disjoint UTF-8 boundaries with finite formatting (at most 1024 ranges)"},
      {"Hebrew with ranges", "BT /F3 12 Tf 300 700 Td (ABC) Tj ET", 0, "\u05D0\u05D1", ranged,
       "formatting part of right-to-left (Hebrew) text, or choosing a document font for it, isn't supported yet"},
      {"one em wider than the widest", kThree, 0, "x", huge, "the paragraph's width must be a number"},
      {"an endless width", kThree, 0, "x", endless, "the paragraph's width must be a number"},
      {"a move that is no number", kThree, 0, "x", far, "the paragraph can't be moved that far"},
      {"a size that is no number", kThree, 0, "x", nan_size, "the paragraph's formatting must use finite numbers"},
      // Lines of font size 0 never group into one paragraph, so such a paragraph is one line
      // and leads by 1.2 em: nothing infinite, and nothing to refuse.
      {"a font size of 0 leads by nothing", "BT /F2 0 Tf 72 700 Td (a) Tj 0 -14 Td (b) Tj ET", 0, "x",
       text::BlockStyle{.standard_font = kHelvetica}, ""},
      {"a move in a flattened space", "q 1 0 0 1e-13 0 0 cm BT /F2 12 Tf 72 700 Td (One) Tj ET Q", 0, "x",
       text::BlockStyle{.offset = std::array<double, 2>{5, 5}}, "the paragraph is drawn in a space it can't be moved in"},
  };
  for (const auto& c : cases) {
    auto doc = text_fixture::page({c.content});
    const std::string before = page_content(doc);
    const auto done = text::rewrite_block(doc, 0, c.block, c.text, c.style);
    // A success has to write usable numbers: infinity or NaN has no form in a content stream, so
    // every numeric operand on the page is checked, not just those of the new paragraph.
    if (c.message.empty()) {
      EXPECT_TRUE(done) << c.what;
      for (const Op& op : ops_of(doc))
        for (const Object& operand : op.operands)
          if (const auto v = operand.as_f64()) {
            EXPECT_TRUE(std::isfinite(*v)) << c.what << " " << op.operator_;
          }
      continue;
    }
    ASSERT_FALSE(done) << c.what;
    EXPECT_EQ(done.error().message(), c.message) << c.what;
    // A refusal must come before anything is written, so the content has to match byte for byte.
    EXPECT_EQ(page_content(doc), before) << c.what;
  }
}

TEST(ParagraphRewrite, PlainPathOperators) {
  // /F1 and /F3 advance 0.6 em, so 7.2 at size 12, and the expected numbers follow from that. A
  // width capped at 14400 less 14.4 for "Hi" gives an offset of 14385.6; a width raised to one em
  // less 7.2 for "H" gives 4.8. The Hebrew takes the place of three letters with two, leaving 7.2
  // on the left. The 120 x's are 864 wide, so the y's must go to the next line, 1.2 * 12 = 14.4
  // lower.
  const struct {
    const char* what;
    std::string content;
    std::size_t block;
    std::optional<std::string> text;
    text::BlockStyle style;
    std::vector<std::string> present;  // in this order in the listing
  } cases[] = {
      {"own font, numbers as integers and reals", "BT /F2 12 Tf 72 700 Td (Hello) Tj ET", 0, "Hello there",
       {.char_spacing = 2.0 / 3.0},
       {"q\n", "BT\n", "/F2 12 Tf\n", "0.6667 Tc\n", "1 0 0 1 72 700 Tm\n", "(Hello there) Tj\n", "ET\n", "Q\n"}},
      {"a line feed becomes a space with a standard font", "BT /F2 12 Tf 72 700 Td (Hello) Tj ET", 0,
       "one\ntwo", {.standard_font = kHelvetica}, {"/FLEdHelvetica 12 Tf\n", "(one two) Tj\n"}},
      {"a one-line paragraph leads by 1.2 em", "BT /F1 12 Tf 72 700 Td (Hi) Tj ET", 0,
       std::string(120, 'x') + " " + std::string(10, 'y'), {}, {"0 -14.4 Td\n", "(yyyyyyyyyy) Tj\n"}},
      {"an empty text shows nothing", "BT /F2 12 Tf 72 700 Td (Hello) Tj ET", 0, "", {}, {"() Tj\n", "ET\n"}},
      {"a width of 100000 is 14400", "BT /F1 12 Tf 72 700 Td (Hi) Tj ET", 0, "Hi",
       {.width = 100000.0, .align = text::ALIGN_RIGHT}, {"14385.6 0 Td\n", "(Hi) Tj\n"}},
      {"a width below one em is one em", "BT /F1 12 Tf 72 700 Td (Hi) Tj ET", 0, "H",
       {.width = 1.0, .align = text::ALIGN_RIGHT}, {"4.8 0 Td\n", "(H) Tj\n"}},
      {"a move is a cm before BT", "BT /F2 12 Tf 72 700 Td (Hello) Tj ET", 0, "Hello",
       {.offset = std::array<double, 2>{10, -5}}, {"q\n", "1 0 0 1 10 -5 cm\n", "BT\n"}},
      {"a colour replaces the fill", "0 0 1 rg BT /F2 12 Tf 72 700 Td (Hello) Tj ET", 0, "Hello",
       {.color = text::Rgb{1, 0, 0}}, {"BT\n", "1 0 0 rg\n", "Tm\n", "ET\n", "Q\n", "0 0 1 rg\n"}},
      {"underline strokes in the style colour", "BT /F2 12 Tf 72 700 Td (Hello) Tj ET", 0, "Hello",
       {.color = text::Rgb{0, 1, 0}, .underline = true},
       {"ET\n", "q\n", "1 0 0 1 72 700 cm\n", "0 1 0 RG\n", "0.72 w\n", "0 -1.44 m\n", "S\n", "Q\n", "Q\n"}},
      {"underline strokes an sc fill with SC", "/DeviceRGB cs 0 0 1 sc BT /F2 12 Tf 72 700 Td (Hello) Tj ET", 0,
       "Hello", {.underline = true}, {"ET\n", "q\n", "/DeviceRGB CS\n", "0 0 1 SC\n", "S\n"}},
      {"Hebrew is right-aligned and shown in visual order", "BT /F3 12 Tf 300 700 Td (ABC) Tj ET", 0,
       "\u05D0\u05D1", {}, {"7.2 0 Td\n", "(BA) Tj\n"}},
  };
  for (const auto& c : cases) {
    auto doc = text_fixture::page({c.content});
    const auto done = text::rewrite_block(doc, 0, c.block, c.text, c.style);
    ASSERT_TRUE(done) << c.what << ": " << done.error().message();
    const std::string list = paragraph_listing(doc);
    // Each search starts after the previous match, so the strings must appear in order, though
    // other operators may stand between them. A missing one leaves the position alone, so the rest
    // are still looked for.
    std::size_t at = 0;
    for (const auto& want : c.present) {
      const std::size_t found = list.find(want, at);
      EXPECT_NE(found, std::string::npos) << c.what << ": no " << want << " after " << at << " in\n" << list;
      if (found != std::string::npos) at = found + want.size();
    }
  }
}

TEST(ParagraphRewrite, NumbersAsContentTakesThem) {
  // Whole values become integers and others are rounded to four decimals, so 2/3 is written as
  // 0.6667. 1e16 is whole too, but stays a real.
  EXPECT_EQ(text::op_number(12), Object(std::int64_t{12}));
  EXPECT_EQ(text::op_number(14.4), Object(14.4));
  EXPECT_EQ(text::op_number(2.0 / 3.0), Object(0.6667));
  EXPECT_EQ(text::op_number(1e16).kind(), Object(1.5).kind());
}

TEST(ParagraphRewrite, FontsThatStandIn) {
  // /F1 here is a subset that shows only H, e, l and o.
  std::string widths;
  // Only H, e, l and o get a width, so "Help" lacks its p and "Held" its d. One missing letter is
  // enough to need another font.
  for (int code = 72; code <= 111; ++code) widths += (code == 72 || code == 101 || code == 108 || code == 111) ? "600 " : "0 ";
  // Each block below opens its own document, because a rewrite adds fonts to the page and would
  // change which names are free for the next.
  const auto subset = [&] {
    return folium_testing::open_objects({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> "
        "/Contents 6 0 R >>",
        "null",
        "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Arial /FirstChar 72 /LastChar 111 "
        "/Encoding /WinAnsiEncoding /Widths [" + widths + "] >>",
        text_fixture::stream("", "BT /F1 12 Tf 72 700 Td (Hello) Tj ET"),
    });
  };
  {
    auto doc = subset();
    // The returned name tells the caller which font stood in for the paragraph's own. The resource
    // /FLEdHelv is the entry added for it, and the size of 12 is kept.
    const auto done = text::rewrite_block(doc, 0, 0, std::string("Help"), {});
    ASSERT_TRUE(done) << done.error().message();
    EXPECT_EQ(*done, std::optional<std::string>("Helvetica"));
    EXPECT_EQ(base_font_of(doc, "FLEdHelv"), std::optional<std::string>("Helvetica"));
    EXPECT_NE(paragraph_listing(doc).find("/FLEdHelv 12 Tf\n"), std::string::npos);
  }
  {
    auto doc = subset();
    const auto done = text::rewrite_block(doc, 0, 0, std::string("Help"),
                                          {.standard_font = text::StandardFont{true, 1, false}});
    ASSERT_TRUE(done) << done.error().message();
    EXPECT_EQ(*done, std::nullopt);
    EXPECT_EQ(base_font_of(doc, "FLEdTimesBold"), std::optional<std::string>("Times-Bold"));
  }
  // The Type3 glyphs are taken from Japanese faces on the machine, so without any the block is
  // skipped rather than failed.
  if (!text::japanese_faces().empty()) {
    // Text beyond WinAnsi is drawn in Type3 fonts made for it.
    auto doc = subset();
    const auto done = text::rewrite_block(doc, 0, 0, std::string("\u3042\u3044 \u3046"), {});
    ASSERT_TRUE(done) << done.error().message();
    ASSERT_TRUE(*done);
    EXPECT_TRUE((*done)->ends_with(" Type3")) << **done;
    const std::string list = paragraph_listing(doc);
    EXPECT_NE(list.find("/FLJp 12 Tf\n"), std::string::npos) << list;
    // Reading the line back shows that the new fonts still map their codes to the right
    // characters, the space between the words included.
    const auto lines = text::text_lines(doc, 0);
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 1u);
    EXPECT_EQ((*lines)[0].text, "\u3042\u3044 \u3046");
  }
  {
    // A bold heading rewritten after a regular paragraph takes a name of its own.
    auto doc = subset();
    ASSERT_TRUE(text::rewrite_block(doc, 0, 0, std::string("Help"), {}));
    // /FLEdHelv is taken by the regular Helvetica. Replacing that entry would turn any text
    // already using it bold, so the bold font has to go in under /FLEdHelv1 and both must remain.
    const auto done = text::rewrite_block(doc, 0, 0, std::string("Held"), {.bold = true});
    ASSERT_TRUE(done) << done.error().message();
    EXPECT_EQ(base_font_of(doc, "FLEdHelv"), std::optional<std::string>("Helvetica"));
    EXPECT_EQ(base_font_of(doc, "FLEdHelv1"), std::optional<std::string>("Helvetica-Bold"));
  }
}

TEST(ParagraphRewrite, KeptTextBeforeItInOneTextObject) {
  // All three lines share one text object, and each Td counts from the line before: baselines 700,
  // 400 and 300. Taking out the middle one must not shift the last.
  auto doc = text_fixture::page({"BT /F2 12 Tf 72 700 Td (Kept) Tj 0 -300 Td (Edited) Tj 0 -100 Td (Later) Tj ET"});
  const auto before = text::text_lines(doc, 0);
  ASSERT_TRUE(before);
  const auto blocks = text::text_blocks(doc, 0);
  ASSERT_TRUE(blocks);
  // Starts as the block count, which stands for not found; the assertion below rejects it before
  // it is used as an index.
  std::size_t edited = blocks->size();
  for (std::size_t i = 0; i < blocks->size(); ++i)
    if ((*blocks)[i].text == "Edited") edited = i;
  ASSERT_LT(edited, blocks->size());
  ASSERT_TRUE(text::rewrite_block(doc, 0, edited, std::string("Changed"), {}));
  const std::string list = paragraph_listing(doc);
  // Each search starts at the previous hit, and one that starts at npos finds nothing. A missing
  // or misplaced step therefore carries through to the single check on the last position.
  const std::size_t kept = list.find("(Kept) Tj\n");
  const std::size_t et = list.find("ET\n", kept);
  const std::size_t changed = list.find("(Changed) Tj\n", et);
  // The reopened text object starts at 72 400, where the edited line stood, because the following
  // 0 -100 Td still counts from there to reach 300. Without this Tm it would count from the
  // origin.
  const std::size_t reopen = list.find("BT\n1 0 0 1 72 400 Tm\n", changed);
  const std::size_t later = list.find("(Later) Tj\n", reopen);
  EXPECT_NE(later, std::string::npos) << list;
  const auto after = text::text_lines(doc, 0);
  ASSERT_TRUE(after);
  for (const auto& line : *after) {
    if (line.text != "Later" && line.text != "Kept") continue;
    bool matched = false;
    for (const auto& old : *before)
      if (old.text == line.text) matched = std::abs(old.baseline - line.baseline) < 1e-6 && std::abs(old.bbox[0] - line.bbox[0]) < 1e-6;
    EXPECT_TRUE(matched) << line.text;
  }
}

TEST(ParagraphRewrite, LineWidthLimits) {
  // Forty words of five letters and a space are far too long for one line, which forces the
  // paragraph out to its limit.
  const std::string many = [] {
    std::string s;
    for (int i = 0; i < 40; ++i) s += "words ";
    return s;
  }();
  {
    // Left to right: grows right up to 36 pt before the crop box, then wraps.
    auto doc = text_fixture::page({"BT /F1 12 Tf 72 700 Td (Hi) Tj ET"});
    ASSERT_TRUE(text::rewrite_block(doc, 0, 0, many, {}));
    const auto lines = text::text_lines(doc, 0);
    ASSERT_TRUE(lines);
    ASSERT_GT(lines->size(), 1u);
    double widest = 0;
    for (const auto& l : *lines) widest = std::max(widest, l.bbox[2]);
    EXPECT_LE(widest, 612 - 36 + 0.5);
    // A greedy line can fall short of the limit by less than one word and its space, 7.2 * 6 =
    // 43.2. Here the room is 576 - 72 = 504: eleven words with ten spaces take 468 and end at 540,
    // while a twelfth would need 511.2.
    EXPECT_GT(widest, 612 - 36 - 7.2 * 6 - 1);
  }
  {
    // Right to left: keeps its right edge and grows left, down to 36 pt after the crop box.
    auto doc = text_fixture::page({"BT /F3 12 Tf 300 700 Td (ABC) Tj ET"});
    std::string hebrew;
    for (int i = 0; i < 40; ++i) hebrew += "\u05D0\u05D1\u05D2 ";
    ASSERT_TRUE(text::rewrite_block(doc, 0, 0, hebrew, {}));
    const auto lines = text::text_lines(doc, 0);
    ASSERT_TRUE(lines);
    ASSERT_GT(lines->size(), 1u);
    for (const auto& l : *lines) {
      // The old text ran from 300 over three letters of 7.2, so its right edge is 321.6, and every
      // new line has to end there.
      EXPECT_NEAR(l.bbox[2], 300 + 3 * 7.2, 0.01) << l.text;
      EXPECT_GE(l.bbox[0], 36 - 0.5) << l.text;
    }
    // The first line must use the room on the left. From 321.6 down to 36 there are 285.6 points:
    // ten words of three letters with nine spaces take 280.8 and start at 40.8.
    EXPECT_LT((*lines)[0].bbox[0], 72);
  }
}

TEST(ParagraphRewrite, JustifiedLinesSpreadTheirWords) {
  auto doc = text_fixture::page({"BT /F1 12 Tf 72 700 Td (Hi) Tj ET"});
  std::string many;
  // Words of three, two and one letters fill the lines unevenly, so the free room, and with it the
  // word spacing, can differ from line to line.
  for (int i = 0; i < 60; ++i) many += i % 3 == 0 ? "aaa " : i % 3 == 1 ? "bb " : "c ";
  ASSERT_TRUE(text::rewrite_block(doc, 0, 0, many, {.align = text::ALIGN_JUSTIFY}));
  const auto tws = tw_operands(doc);
  // One Tw per justified line (they differ), then 0 for the last.
  ASSERT_GE(tws.size(), 3u) << paragraph_listing(doc);
  for (std::size_t i = 0; i + 1 < tws.size(); ++i) EXPECT_GT(tws[i], 0) << i;
  // Word spacing stays set until it is changed, so the last line needs its own 0 or it would be
  // stretched like the line before it.
  EXPECT_EQ(tws.back(), 0);
  // Each justified line reaches the right edge of the limit.
  const auto lines = text::text_lines(doc, 0);
  // The limit is again 612 - 36 = 576. The last line is left out of the right edge check and only
  // has to start at the old left edge of 72.
  ASSERT_TRUE(lines);
  ASSERT_GE(lines->size(), 2u);
  for (std::size_t i = 0; i + 1 < lines->size(); ++i) EXPECT_NEAR((*lines)[i].bbox[2], 576, 0.5) << i;
  EXPECT_NEAR(lines->back().bbox[0], 72, 1e-6);
}

// ---- The editor's layout ----

TEST(ParagraphLayout, NewLinesAgainstTheOldBox) {
  // The middle paragraph is edited, so text above and below it would widen the bounds if it were
  // counted by mistake.
  auto doc = text_fixture::page({kThree});
  const auto blocks = text::text_blocks(doc, 0);
  ASSERT_TRUE(blocks);
  // The layout is only a preview: it may rewrite a copy, but this document's content must be the
  // same after all the calls below.
  const std::string before = page_content(doc);
  {
    // Unchanged text with no style gives back the old box exactly, so opening the editor without
    // typing moves nothing and reports no overflow.
    const auto same = text::text_edit_layout(doc, 0, 1, (*blocks)[1].text, {});
    ASSERT_TRUE(same) << same.error().message();
    EXPECT_EQ(same->bounds, std::optional<text::Box>((*blocks)[1].bbox));
    EXPECT_EQ(same->before, (*blocks)[1].bbox);
    EXPECT_FALSE(same->overflows);
  }
  {
    // The style alone changes: the paragraph is rewritten, twice as large.
    const auto larger = text::text_edit_layout(doc, 0, 1, (*blocks)[1].text, {.size = 24.0});
    ASSERT_TRUE(larger) << larger.error().message();
    ASSERT_TRUE(larger->bounds);
    // Going from size 12 to 24 should about double the height; 1.5 leaves room for how the box is
    // measured and still fails if the size were ignored.
    EXPECT_GT((*larger->bounds)[3] - (*larger->bounds)[1], 1.5 * ((*blocks)[1].bbox[3] - (*blocks)[1].bbox[1]));
    EXPECT_TRUE(larger->overflows);
  }
  {
    // Only the new paragraph's lines count, not the other paragraphs the copy still has.
    const auto longer = text::text_edit_layout(doc, 0, 1, "Two and more", {});
    ASSERT_TRUE(longer) << longer.error().message();
    ASSERT_TRUE(longer->bounds);
    // The bottom stays at the old one, so the paragraph at 300 isn't counted, and the top below
    // 600 shows that the one at 700 isn't either.
    EXPECT_NEAR((*longer->bounds)[1], (*blocks)[1].bbox[1], 0.01);
    EXPECT_GT((*longer->bounds)[2], (*blocks)[1].bbox[2]);
    EXPECT_LT((*longer->bounds)[3], 600);
  }
  // A missing paragraph is an error here too, but with a message of its own, without the page and
  // paragraph numbers that rewrite_block gives.
  const auto missing = text::text_edit_layout(doc, 0, 3, "x", {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "text block does not exist");
  EXPECT_EQ(page_content(doc), before);
}

TEST(ParagraphLayout, ReachingPastTheOldBox) {
  const text::Box old{100, 100, 200, 120};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Half a point of tolerance applies on each side: 0.4 beyond the old box is still inside, 0.6 is
  // past it, and one side is enough. A NaN edge counts as past, so bounds that can't be compared
  // are never reported as fitting.
  const struct {
    text::Box bounds;
    bool past;
  } cases[] = {
      {old, false},
      {{99.6, 99.6, 200.4, 120.4}, false},
      {{100, 99.4, 200, 120}, true},
      {{100, 100, 200.6, 120}, true},
      {{nan, 100, 200, 120}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(text::reaches_past(c.bounds, old), c.past) << c.bounds[0] << " " << c.bounds[1];
}

}  // namespace
