// Outside readers judge the files marks and flattening write: qpdf checks their structure and
// shows the tags, MuPDF draws a flattened page as the page looked with its annotations.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "folium/edit/flatten.hpp"
#include "folium/edit/marks.hpp"
#include "folium/testing/tools.hpp"
#include "marks_fixtures.hpp"

namespace {

// A failed check is recorded but does not stop the test: the path comes back either way, so the
// caller can go on to draw the file. qpdf exits with 0 only when it has neither errors nor
// warnings, so a mere warning fails here too.
std::string check(const folium_testing::TempDir& dir, const std::string& name,
                  const std::string& bytes) {
  folium_testing::write_file(dir / name, bytes);
  const auto result = folium_testing::run_tool({"qpdf", "--check", (dir / name).string()});
  EXPECT_EQ(result.exit_code, 0) << name << "\n" << result.out << result.err;
  return (dir / name).string();
}

TEST(MarksJudged, QpdfChecksEveryMarkAndShowsTheTags) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  const folium_testing::TempDir dir;
  auto doc = marks_fixtures::pages_doc(2);
  folium_edit::Watermark w;
  w.text = "DRAFT\nCOPY";
  w.opacity = 0.3;
  w.rotation = 30;
  ASSERT_TRUE(folium_edit::add_watermark(doc, {0, 1}, w, false));
  ASSERT_TRUE(folium_edit::add_background(doc, {1}, {}, false));
  folium_edit::HeaderFooter hf;
  // Parentheses and the backslash have a meaning inside a PDF literal string, and double angle
  // brackets delimit dictionaries, so this text is only drawn as typed if it is escaped on the way
  // into the content stream.
  hf.texts[1] = "(Report) \\ <<1>>";
  hf.underline = true;
  ASSERT_TRUE(folium_edit::add_header_footer(doc, {0, 1}, hf, false, {2024, 3, 5}));
  const std::string path = check(dir, "marked.pdf", marks_fixtures::saved(doc));

  const auto json = folium_testing::run_tool({"qpdf", "--json=2", "--json-key=qpdf", path});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  // qpdf's JSON writes a PDF name as a string that keeps its slash, so the search needs the slash
  // in each tag and the single space after the colon.
  for (const std::string tag : {"/Wrap", "/Watermark", "/Background", "/HeaderFooter"})
    EXPECT_NE(json.out.find("\"/FLMark\": \"" + tag + "\""), std::string::npos) << tag;

  ASSERT_TRUE(folium_edit::remove_marks(doc, {0, 1}, folium_edit::MarkKind::Watermark));
  ASSERT_TRUE(folium_edit::remove_marks(doc, {0, 1}, folium_edit::MarkKind::HeaderFooter));
  check(dir, "unmarked.pdf", marks_fixtures::saved(doc));
  // Index 1 is the second page, the only one given a background. With both overlays removed no
  // Wrap is left around its own stream.
  EXPECT_EQ(marks_fixtures::tags_of(doc, 1), (std::vector<std::string>{"Background", "own"}));
}

// The RGB pixels of page 1 drawn by MuPDF at 72 dpi, without its annotations when `plain`.
std::string drawn_to(const folium_testing::TempDir& dir, const std::string& pdf,
                     const std::string& out) {
  // At 72 dpi one point becomes one pixel, and rgb gives three bytes per pixel; the pixel
  // arithmetic of the caller depends on both.
  const auto result = folium_testing::run_tool(
      {"mutool", "draw", "-q", "-r", "72", "-c", "rgb", "-o", (dir / out).string(), pdf, "1"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  return folium_testing::read_file(dir / out);
}

TEST(MarksJudged, AFlattenedPageLooksAsItDidWithItsComments) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("mutool");
  const folium_testing::TempDir dir;
  // The square's form fits its rectangle without scaling, so its red half covers y 60 to 85. The
  // ink's matrix turns its box to x -10 to 0, y 0 to 10, which is stretched 5 by 10 onto the
  // rectangle: the green half lands on x 125 to 150, y 100 to 200.
  auto doc = folium_testing::open_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
      "/Annots [5 0 R 6 0 R] >>",
      "<< /Length 24 >>\nstream\n0 0 1 rg 0 0 50 50 re f\n\nendstream",
      "<< /Type /Annot /Subtype /Square /Rect [40 60 140 110] /AP << /N 7 0 R >> >>",
      "<< /Type /Annot /Subtype /Ink /Rect [100 100 150 200] /AP << /N 8 0 R >> >>",
      "<< /Type /XObject /Subtype /Form /BBox [0 0 100 50] /Length 24 >>\nstream\n"
      "1 0 0 rg 0 0 100 25 re f\n\nendstream",
      "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Matrix [0 1 -1 0 0 0] /Length 22 >>"
      "\nstream\n0 1 0 rg 0 0 10 5 re f\n\nendstream",
  });
  // Saved before flattening, which changes the same document.
  const std::string before = check(dir, "annotated.pdf", marks_fixtures::saved(doc));
  const auto drawn_count = folium_edit::flatten::flatten_which(doc, {0}, 1, false);
  ASSERT_TRUE(drawn_count);
  EXPECT_EQ(*drawn_count, 2u);
  const std::string after = check(dir, "flattened.pdf", marks_fixtures::saved(doc));
  const std::string with_comments = drawn_to(dir, before, "before.pnm");
  const std::string flattened = drawn_to(dir, after, "after.pnm");
  ASSERT_EQ(with_comments.size(), flattened.size());
  // Bytes are compared as unsigned char, since a signed 0xFF would read as -1 and look almost
  // equal to 0.
  std::size_t differing = 0;
  for (std::size_t i = 0; i < flattened.size(); ++i)
    if (std::abs(static_cast<int>(static_cast<unsigned char>(with_comments[i])) -
                 static_cast<int>(static_cast<unsigned char>(flattened[i]))) > 64)
      ++differing;
  // Edge pixels may be shaded differently; the shapes must be where they were.
  EXPECT_LT(differing, flattened.size() / 200) << differing;
  // The square's red half is there, at its rectangle: rows 115 to 140 from the top.
  const std::size_t header = flattened.size() - 200 * 200 * 3;
  // Row 128, column 90 is about y 72, x 90 on the page, well inside the red half.
  const std::size_t at = header + (128 * 200 + 90) * 3;
  EXPECT_EQ(flattened.substr(at, 3), std::string("\xff\x00\x00", 3));
}

}  // namespace
