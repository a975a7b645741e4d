// Rewritten paragraphs judged by outside programs: qpdf checks the saved files, pdftotext
// reads the new words and not the old, and MuPDF draws every pixel outside the old and new
// paragraphs as it was.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "folium/cos/writer.hpp"
#include "folium/edit/text.hpp"
#include "folium/edit/text_paragraph.hpp"
#include "folium/testing/cos_documents.hpp"
#include "folium/testing/tools.hpp"
#include "text_fixture.hpp"

namespace {

namespace text = folium_edit::text;
using folium_cos::document::Document;

using folium_testing::saved;

// The page drawn by MuPDF at 72 dpi in grey, one byte per point, rows from the top.
std::string paragraph_drawn(const folium_testing::TempDir& dir, const std::string& name,
                            const std::string& pdf) {
  // The name ties the helpers together: words_of later opens the same name + ".pdf" in the same
  // directory, so this must have run first under that name. A repeated name overwrites the earlier
  // PDF and drawing.
  folium_testing::write_file(dir / (name + ".pdf"), pdf);
  const auto check = folium_testing::run_tool({"qpdf", "--check", (dir / (name + ".pdf")).string()});
  EXPECT_EQ(check.exit_code, 0) << name << "\n" << check.out << check.err;
  const auto draw = folium_testing::run_tool({"mutool", "draw", "-q", "-r", "72", "-c", "gray", "-o",
                                              (dir / (name + ".pgm")).string(), (dir / (name + ".pdf")).string(),
                                              "1"});
  EXPECT_EQ(draw.exit_code, 0) << draw.err;
  const std::string pgm = folium_testing::read_file(dir / (name + ".pgm"));
  // A PGM ends with its raster, so the last 612 * 792 = 484704 bytes are the pixels and the header
  // needs no parsing. A shorter file gives an image of zeros in the same size, so callers can
  // index any pixel without a bounds check.
  return pgm.size() >= 612 * 792 ? pgm.substr(pgm.size() - 612 * 792) : std::string(612 * 792, '\0');
}

// Reads the file that paragraph_drawn left under this name and writes nothing itself. The "-"
// sends the words to standard output, where run.out picks them up.
std::string words_of(const folium_testing::TempDir& dir, const std::string& name) {
  const auto run = folium_testing::run_tool({"pdftotext", (dir / (name + ".pdf")).string(), "-"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.out;
}

// Pixels that differ outside `boxes` (user space, grown by two points).
std::size_t changed_outside(const std::string& a, const std::string& b, const std::vector<text::Box>& boxes) {
  std::size_t n = 0;
  for (int y = 0; y < 792; ++y)
    for (int x = 0; x < 612; ++x) {
      // Pixels are tested at their centres, and rows run down while user space runs up: row 0 lies
      // at y = 791.5 and row 791 at y = 0.5. The fixed sizes hold only for a page of 612 by 792
      // points drawn at 72 dpi.
      const double ux = x + 0.5;
      const double uy = 792 - y - 0.5;
      bool inside = false;
      for (const auto& box : boxes)
        inside = inside || (ux >= box[0] - 2 && ux <= box[2] + 2 && uy >= box[1] - 2 && uy <= box[3] + 2);
      // Both images need at least 612 * 792 bytes, which paragraph_drawn provides even when
      // drawing fails.
      const std::size_t i = static_cast<std::size_t>(y) * 612 + x;
      if (!inside && a[i] != b[i]) ++n;
    }
  return n;
}

// Finds a paragraph by its lines joined into one flow, since its index isn't known beforehand. The
// first match wins; unreadable blocks and a missing paragraph both give nullopt.
std::optional<text::Box> box_of(const Document& doc, std::string_view flow) {
  const auto blocks = text::text_blocks(doc, 0);
  if (!blocks) return std::nullopt;
  for (const auto& b : *blocks)
    if (b.flow_text == flow) return b.bbox;
  return std::nullopt;
}

TEST(ParagraphJudged, NewWordsReplaceTheOldAndNothingElseMoves) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("mutool");
  FOLIUM_REQUIRE_TOOL("pdftotext");
  const folium_testing::TempDir dir;
  // Each case rewrites one of the three texts. The other two and the grey rectangle are then the
  // ink that must stay put, so a leaked colour, font or position would show in the pixels.
  const std::string content =
      "0.9 g 40 40 100 100 re f 0 g "
      "BT /F2 14 Tf 72 720 Td (A heading) Tj ET "
      "BT /F2 11 Tf 13 TL 72 680 Td (The first line of a paragraph) Tj T* (that goes on to a second) Tj "
      "T* (and a third line.) Tj ET "
      "BT /F1 10 Tf 72 400 Td (Text after it) Tj ET";
  const struct {
    const char* name;
    std::string old_flow;
    std::string text;
    text::BlockStyle style;
  } cases[] = {
      {"shorter", "The first line of a paragraph that goes on to a second and a third line.", "Quite short now", {}},
      {"longer, justified", "The first line of a paragraph that goes on to a second and a third line.",
       "Replacement words that run on for a good while so that the paragraph needs more lines than it had "
       "before, all of them justified but the last",
       {.align = text::ALIGN_JUSTIFY}},
      {"moved and underlined", "A heading", "Moved title", {.offset = std::array<double, 2>{20, -10}, .underline = true}},
      {"in Times bold", "Text after it", "Other text", {.standard_font = text::StandardFont{true, 1, false}}},
  };
  for (const auto& c : cases) {
    // Each case opens a fresh page, so no rewrite builds on an earlier one.
    auto doc = text_fixture::page({content});
    const std::string before = paragraph_drawn(dir, std::string(c.name) + "-before", saved(doc));
    // The old box has to be taken before the rewrite, because afterwards no block carries the old
    // words.
    const auto old_box = box_of(doc, c.old_flow);
    ASSERT_TRUE(old_box) << c.name;
    const auto blocks = text::text_blocks(doc, 0);
    // This stops at a real block, since box_of has just found the same flow text in the same
    // unchanged document.
    std::size_t index = 0;
    while (index < blocks->size() && (*blocks)[index].flow_text != c.old_flow) ++index;
    const auto done = text::rewrite_block(doc, 0, index, c.text, c.style);
    ASSERT_TRUE(done) << c.name << ": " << done.error().message();
    const std::string after = paragraph_drawn(dir, c.name, saved(doc));
    const std::string words = words_of(dir, c.name);
    // The first new word marks the rewritten paragraph, both in the extracted text and among the
    // blocks. It must therefore not begin any other paragraph on the page.
    const std::string first_new = c.text.substr(0, c.text.find(' '));
    EXPECT_NE(words.find(first_new), std::string::npos) << c.name << "\n" << words;
    // The old paragraph is recognised by its last word, such as "line." or "heading". That word
    // may not occur in the new text or elsewhere on the page, even inside a longer word.
    EXPECT_EQ(words.find(c.old_flow.substr(c.old_flow.rfind(' ') + 1)), std::string::npos) << c.name << "\n" << words;

    std::vector<text::Box> boxes{*old_box};
    const auto lines = text::text_lines(doc, 0);
    ASSERT_TRUE(lines);
    const auto after_blocks = text::text_blocks(doc, 0);
    for (const auto& b : *after_blocks)
      if (b.flow_text.starts_with(first_new)) boxes.push_back(b.bbox);
    // Two boxes mean the old one and exactly one new paragraph. Three would mean the new words
    // were split into blocks or the marker word wasn't unique.
    ASSERT_EQ(boxes.size(), 2u) << c.name;
    // The underline lies just under the new lines.
    if (c.style.underline) boxes.back()[1] -= 3;
    EXPECT_EQ(changed_outside(before, after, boxes), 0u) << c.name;
  }
}

TEST(ParagraphJudged, ALaterRewriteInAnotherFontKeepsEarlierText) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("mutool");
  const folium_testing::TempDir dir;
  // /F1 is a subset that shows only H, e, l and o: new words stand in in Helvetica.
  std::string widths;
  // Codes 72 to 111 take 40 entries, and just H (72), e (101), l (108) and o (111) get a width.
  // The zeros mark the other codes as not shown by the subset.
  for (int code = 72; code <= 111; ++code) widths += (code == 72 || code == 101 || code == 108 || code == 111) ? "600 " : "0 ";
  auto doc = folium_testing::open_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> "
      "/Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Helvetica /FirstChar 72 /LastChar 111 "
      "/Encoding /WinAnsiEncoding /Widths [" + widths + "] >>",
      text_fixture::stream("", "BT /F1 20 Tf 72 700 Td (Hello) Tj ET BT /F1 12 Tf 72 600 Td (Hole) Tj ET"),
  });
  auto paragraph = text::rewrite_block(doc, 0, 1, std::string("A regular paragraph"), {});
  ASSERT_TRUE(paragraph) << paragraph.error().message();
  EXPECT_EQ(*paragraph, std::optional<std::string>("Helvetica"));
  const std::string first = paragraph_drawn(dir, "paragraph", saved(doc));
  // If this rewrite put Helvetica-Bold under the name the first one uses for Helvetica, the
  // paragraph would turn bold too. The pixel comparison below would catch that.
  auto heading = text::rewrite_block(doc, 0, 0, std::string("A bold heading"), {.bold = true});
  ASSERT_TRUE(heading) << heading.error().message();
  EXPECT_EQ(*heading, std::optional<std::string>("Helvetica-Bold"));
  const std::string second = paragraph_drawn(dir, "heading", saved(doc));
  // The paragraph (y 590..620, 58..216 down from the top) is drawn as before.
  for (int y = 165; y <= 210; ++y)
    for (int x = 60; x < 400; ++x)
      ASSERT_EQ(first[y * 612 + x], second[y * 612 + x]) << x << "," << y;
  // And the heading changed.
  std::size_t heading_changed = 0;
  for (int y = 60; y <= 100; ++y)
    for (int x = 60; x < 400; ++x) heading_changed += first[y * 612 + x] != second[y * 612 + x];
  // This also guards the comparison above: two blank or failed drawings would agree everywhere and
  // pass it, but could not differ here.
  EXPECT_GT(heading_changed, 100u);
}

}  // namespace
