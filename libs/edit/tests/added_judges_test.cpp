// Outside readers judge the files with added items: qpdf checks their structure and shows
// the tags, pdftotext reads the added text, MuPDF draws the picture cropped and turned.

#include <gtest/gtest.h>

#include <string>

#include "folium/edit/added.hpp"
#include "folium/testing/tools.hpp"
#include "marks_fixtures.hpp"

namespace {

using folium_edit::added::Content;
using folium_edit::added::PictureContent;
using folium_edit::added::TextContent;

TEST(AddedJudged, TextAndPictureAreCheckedReadAndDrawn) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("pdftotext");
  FOLIUM_REQUIRE_TOOL("mutool");
  const folium_testing::TempDir dir;
  // A 200 × 200 page and a 2 × 1 picture, red on the left and blue on the right.
  auto doc = folium_testing::open_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
      "<< /Length 8 >>\nstream\n0 0 m\nS\n\nendstream",
      "<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB "
      "/BitsPerComponent 8 /Filter /ASCIIHexDecode /Length 14 >>\nstream\nFF00000000FF>\n"
      "endstream",
  });
  TextContent text;
  text.text = "Hello world";
  text.rect = {10, 150, 190, 170};
  ASSERT_TRUE(folium_edit::added::add_content(doc, 0, Content{text}));
  // Cut 45 % from the left: the red column keeps 0.05 / 0.55 of the width; one turn then
  // puts it at the bottom of the box.
  PictureContent picture;
  picture.rect = {100, 0, 200, 100};
  picture.image = folium_cos::object::ObjRef{5, 0};
  picture.crop = {0.45, 0, 0, 0};
  picture.quarter_turns = 1;
  ASSERT_TRUE(folium_edit::added::add_content(doc, 0, Content{picture}));

  const std::string path = (dir / "added.pdf").string();
  folium_testing::write_file(path, marks_fixtures::saved(doc));
  const auto checked = folium_testing::run_tool({"qpdf", "--check", path});
  EXPECT_EQ(checked.exit_code, 0) << checked.out << checked.err;
  const auto json = folium_testing::run_tool({"qpdf", "--json=2", "--json-key=qpdf", path});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_NE(json.out.find("\"/FLMark\": \"/Added\""), std::string::npos);
  EXPECT_NE(json.out.find("\"/FLAdded\""), std::string::npos);
  const auto read = folium_testing::run_tool({"pdftotext", path, "-"});
  ASSERT_EQ(read.exit_code, 0) << read.err;
  EXPECT_NE(read.out.find("Hello world"), std::string::npos) << read.out;

  const auto drawn = folium_testing::run_tool({"mutool", "draw", "-q", "-r", "72", "-c", "rgb",
                                               "-o", (dir / "page.pnm").string(), path, "1"});
  ASSERT_EQ(drawn.exit_code, 0) << drawn.err;
  const std::string pixels = folium_testing::read_file(dir / "page.pnm");
  ASSERT_GT(pixels.size(), 200u * 200 * 3);
  const std::size_t header = pixels.size() - 200 * 200 * 3;
  const auto at = [&](int x, int y_up) {
    return pixels.substr(header + (static_cast<std::size_t>(199 - y_up) * 200 + x) * 3, 3);
  };
  const std::string red("\xff\x00\x00", 3), blue("\x00\x00\xff", 3);
  EXPECT_EQ(at(150, 3), red);
  EXPECT_EQ(at(150, 30), blue);
  EXPECT_EQ(at(150, 90), blue);
  EXPECT_EQ(at(50, 30), std::string("\xff\xff\xff", 3));
}

}  // namespace
