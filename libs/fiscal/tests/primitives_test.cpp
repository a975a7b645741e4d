// The drawing primitives' exact bytes and number formats, the character-count text
// helpers, the key's grouping and the page tree that pages are appended to.

#include <gtest/gtest.h>

#include "folium/cos/document.hpp"
#include "folium/fiscal/danfe_pdf.hpp"

namespace {

using namespace folium_fiscal::danfe_pdf;

// The primitives append to the buffer, so it is cleared before each comparison. Number formats
// differ by role: coordinates, line widths and the fill's colour have two decimals, font sizes
// have one, and text colours are written as short as possible (0, 0.15, 1).
TEST(DanfePrimitives, OperatorsAndNumberFormats) {
  Buffer out;
  draw_line(out, 20, 778, 575.28, 185.0933, 0.3);
  EXPECT_EQ(out, "0.30 w 0 0 0 RG 20.00 778.00 m 575.28 185.09 l S\n");
  out.clear();
  // The result is -1.00 and not -1.01 because the double nearest to 1.005 lies slightly below it.
  draw_rect(out, 20, 668, 230, -1.005);
  EXPECT_EQ(out, "0.50 w 0 0 0 RG 20.00 668.00 230.00 -1.00 re S\n");
  out.clear();
  // Only the bottom edge and the height are passed. The left edge is fixed at 20 and the width at
  // 555.28, which ends the band at 575.28.
  draw_rect_fill(out, 430, 12, 0.9, 0.9, 0.9);
  EXPECT_EQ(out, "0.90 0.90 0.90 rg 20.00 430.00 555.28 12.00 re f\n");
  out.clear();
  draw_text(out, 353, 717, "/F2", 7, "(x)", 0, 0.15, 1);
  EXPECT_EQ(out, "BT /F2 7.0 Tf 0 0.15 1 rg 1 0 0 1 353.00 717.00 Tm (\\(x\\)) Tj ET\n");
  out.clear();
  // Text is converted from UTF-8 to WinAnsi: the euro sign becomes the byte 0x80, a character the
  // encoding lacks becomes "?", and a backslash is doubled so that it does not escape the closing
  // parenthesis.
  draw_text(out, 1, 2, "/F1", 5.5, "€ 中\\", 0.3, 0.3, 0.3);
  EXPECT_EQ(out, "BT /F1 5.5 Tf 0.3 0.3 0.3 rg 1 0 0 1 1.00 2.00 Tm (\x80 ?\\\\) Tj ET\n");
}

// A cell is a box 22 high, then its label, then its value. The label is written even when empty,
// the value only when it has text. Both start 3 to the right of the box; the label sits 14.5 above
// its bottom edge (644 gives 658.50) and the value 3.5 above it (584 gives 587.50).
TEST(DanfePrimitives, CellsWriteTheValueOnlyWhenThereIsOne) {
  Buffer empty;
  draw_cell(empty, 20, 644, 335, "NATUREZA", "", false);
  EXPECT_EQ(empty,
            "0.50 w 0 0 0 RG 20.00 644.00 335.00 22.00 re S\n"
            "BT /F1 5.0 Tf 0.25 0.25 0.25 rg 1 0 0 1 23.00 658.50 Tm (NATUREZA) Tj ET\n");
  Buffer bold;
  draw_cell(bold, 20, 584, 345, "", "Ana", true);
  EXPECT_NE(bold.find("BT /F1 5.0 Tf 0.25 0.25 0.25 rg 1 0 0 1 23.00 598.50 Tm () Tj ET\n"),
            std::string::npos);
  EXPECT_NE(bold.find("BT /F2 8.5 Tf 0 0 0 rg 1 0 0 1 23.00 587.50 Tm (Ana) Tj ET\n"),
            std::string::npos);
  // The flag changes the size as well as the font: bold values start at 8.5 in F2, plain ones at
  // 7.5 in F1.
  Buffer plain;
  draw_cell(plain, 20, 584, 345, "", "Ana", false);
  EXPECT_NE(plain.find("BT /F1 7.5 Tf 0 0 0 rg"), std::string::npos);
}

// Lengths count characters, not bytes. A cut text fills the limit exactly, ellipsis included: 12
// letters at a limit of 10 keep 9. Wrapping splits at runs of blanks, and a line may be exactly as
// long as the limit.
TEST(DanfePrimitives, TextIsCutAndWrappedByCharacters) {
  EXPECT_EQ(truncate_text("abcdefghijkl", 10), "abcdefghi\u2026");
  EXPECT_EQ(truncate_text("abcdefghij", 10), "abcdefghij");
  EXPECT_EQ(truncate_text("áéíóúáéíóúáé", 10), "áéíóúáéíó\u2026");
  EXPECT_EQ(truncate_text("áéíóúáéíóúáé", 12), "áéíóúáéíóúáé");

  using Lines = std::vector<std::string>;
  EXPECT_EQ(wrap_text("um dois  tres", 7), (Lines{"um dois", "tres"}));
  EXPECT_EQ(wrap_text("a b", 3), (Lines{"a b"}));
  const std::string word(40, 'x');
  // A word longer than the limit is neither split nor dropped, so a line can be wider than asked
  // for.
  EXPECT_EQ(wrap_text(word, 30), (Lines{word}));
  EXPECT_EQ(wrap_text("   \n\t ", 30), Lines{});
  EXPECT_EQ(wrap_text("\u00a0ação\ncoração ", 8), (Lines{"ação", "coração"}));
}

// A full key becomes eleven groups of four. With 43 digits the text comes back as it was, and with
// no digits at all an em dash takes its place, so the caller always has something to print.
TEST(DanfePrimitives, TheKeyIsGroupedOnlyWhenItHas44Digits) {
  const std::string digits = "35240112345678000190550010000012341000012345";
  const std::string grouped = "3524 0112 3456 7800 0190 5500 1000 0012 3410 0001 2345";
  EXPECT_EQ(formatar_chave_acesso(digits), grouped);
  EXPECT_EQ(formatar_chave_acesso("NFe" + digits), grouped);
  EXPECT_EQ(formatar_chave_acesso(digits.substr(1)), digits.substr(1));
  EXPECT_EQ(formatar_chave_acesso("NFeCTe"), "\u2014");
  EXPECT_EQ(formatar_chave_acesso(""), "\u2014");
  // Non-ASCII digits are not digits of a key.
  EXPECT_EQ(formatar_chave_acesso("١٢٣"), "\u2014");
}

// Three pages share one font dictionary, and the test follows the references from the root through
// the catalog to the page tree to check that the count and the order of the kids agree with the
// pages added.
TEST(DanfePrimitives, PagesAppendToTheTreeInOrder) {
  auto doc = folium_cos::document::Document::new_empty();
  const auto resources = font_resources(doc);
  std::vector<folium_cos::object::ObjRef> added;
  for (int i = 0; i < 3; ++i) {
    auto page = add_page_to_doc(doc, resources, "0 0 m\n");
    ASSERT_TRUE(page);
    added.push_back(*page);
  }
  const auto tree =
      doc.dict(*doc.get(doc.dict(*doc.get(doc.root()->num))->reference("Pages")->num));
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->integer("Count"), 3);
  const auto& kids = *tree->get("Kids")->as_array();
  ASSERT_EQ(kids.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(kids[i].as_ref(), added[i]);
  const auto page = doc.dict(*doc.get(added[0].num));
  EXPECT_EQ(page->name("Type"), "Page");
  const auto& box = *page->get("MediaBox")->as_array();
  EXPECT_EQ(box[2].as_f64(), 595.28);
  EXPECT_EQ(box[3].as_f64(), 841.89);
  // The content stream was stored before its page.
  EXPECT_LT(page->reference("Contents")->num, added[0].num);
  const auto font = doc.dict(
      *doc.get(page->get("Resources")->as_dict()->get("Font")->as_dict()->reference("F2")->num));
  EXPECT_EQ(font->name("BaseFont"), "Helvetica-Bold");
  EXPECT_EQ(font->name("Encoding"), "WinAnsiEncoding");

  auto broken = folium_cos::document::Document::new_empty();
  // A number in place of the Root reference leaves no catalog to reach, so adding a page must
  // return an error and not follow it.
  broken.trailer.set("Root", folium_cos::object::Object(3));
  const auto refused = add_page_to_doc(broken, resources, "");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "the document has no page tree");
}

// The size goes down in tenths of a point until the text fits, and characters are cut only once it
// reaches 4. Twenty bold "W" at 944 thousandths need 100.06 at 5.3 and 98.18 at 5.2, so 5.2 is
// chosen. At 4 points, twelve plain "W" and the ellipsis take 49.31 of 50, and a thirteenth would
// not fit.
TEST(DanfePrimitives, ValuesShrinkToTheirRoomAndAreCutOnlyBelowFourPoints) {
  const struct {
    std::string text;
    bool bold;
    double size, room;
    std::string fitted_text;
    double fitted_size;
  } cases[] = {
      {"ABC", false, 7.5, 100, "ABC", 7.5},
      {std::string(20, 'W'), true, 8.5, 100, std::string(20, 'W'), 5.2},
      {std::string(100, 'W'), false, 7.5, 50, std::string(12, 'W') + "\xe2\x80\xa6", 4},
      // One character too many at the smallest size: the last one gives way to the ellipsis.
      {"iiii@", false, 7.5, 7.6, "iiii\xe2\x80\xa6", 4},
      {"", false, 7.5, 0, "", 7.5},
  };
  for (const auto& c : cases) {
    const FittedText f = fitted(c.text, c.bold, c.size, c.room);
    EXPECT_EQ(f.text, c.fitted_text) << c.text << " in " << c.room;
    EXPECT_DOUBLE_EQ(f.size, c.fitted_size) << c.text << " in " << c.room;
    // Measures the result with the same width function a caller would use, so a cut text must
    // leave room for its ellipsis too.
    EXPECT_LE(text_width(f.text, c.bold, f.size), c.room) << c.text << " in " << c.room;
  }
  // Helvetica's own widths: the digits are 556 thousandths, "i" 222, bold "m" 889.
  EXPECT_DOUBLE_EQ(text_width("10", false, 10), 11.12);
  EXPECT_DOUBLE_EQ(text_width("i", false, 10), 2.22);
  EXPECT_DOUBLE_EQ(text_width("m", true, 10), 8.89);
  // An accented letter is measured as its base letter, 667 thousandths here, and its two UTF-8
  // bytes count as one character.
  EXPECT_DOUBLE_EQ(text_width("\xc3\x89", false, 10), 6.67);  // É as wide as E
}

}  // namespace
