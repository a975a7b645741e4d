// Outside readers judge the files with added items: qpdf checks their structure and shows
// the tags, pdftotext reads the added text, MuPDF draws the picture cropped and turned.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "folium/cos/utf8.hpp"
#include "folium/edit/added.hpp"
#include "folium/fonts/loom.hpp"
#include "folium/fonts/shaping.hpp"
#include "folium/testing/tools.hpp"
#include "marks_fixtures.hpp"

namespace {

using folium_edit::added::Content;
using folium_edit::added::PictureContent;
using folium_edit::added::TextContent;

// One document gets both kinds of item and is saved once, and each tool then reads that same file.
// The text box lies at y 150 to 170 and the picture at y 0 to 100, so neither can cover the other
// in the drawn page.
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
  // The reference is the picture's place in the object list above, counted from one; an object put
  // in before it would shift the number.
  picture.image = folium_cos::object::ObjRef{5, 0};
  picture.crop = {0.45, 0, 0, 0};
  picture.quarter_turns = 1;
  ASSERT_TRUE(folium_edit::added::add_content(doc, 0, Content{picture}));

  const std::string path = (dir / "added.pdf").string();
  folium_testing::write_file(path, marks_fixtures::saved(doc));
  // qpdf exits with 3 for warnings alone, so a zero here also rules out damage that it could
  // repair by itself.
  const auto checked = folium_testing::run_tool({"qpdf", "--check", path});
  EXPECT_EQ(checked.exit_code, 0) << checked.out << checked.err;
  const auto json = folium_testing::run_tool({"qpdf", "--json=2", "--json-key=qpdf", path});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  // Version 2 of qpdf's JSON writes names as strings with their slash, which is why the quotes and
  // slashes are part of the searched text.
  EXPECT_NE(json.out.find("\"/FLMark\": \"/Added\""), std::string::npos);
  EXPECT_NE(json.out.find("\"/FLAdded\""), std::string::npos);
  const auto read = folium_testing::run_tool({"pdftotext", path, "-"});
  ASSERT_EQ(read.exit_code, 0) << read.err;
  EXPECT_NE(read.out.find("Hello world"), std::string::npos) << read.out;

  // At 72 dots per inch one point is one pixel, so the 200-point page gives 200 × 200 pixels and
  // page coordinates can be used directly below.
  const auto drawn = folium_testing::run_tool({"mutool", "draw", "-q", "-r", "72", "-c", "rgb",
                                               "-o", (dir / "page.pnm").string(), path, "1"});
  ASSERT_EQ(drawn.exit_code, 0) << drawn.err;
  const std::string pixels = folium_testing::read_file(dir / "page.pnm");
  ASSERT_GT(pixels.size(), 200u * 200 * 3);
  // The header's length is found by counting back from the end: the pixels are the last 200 × 200
  // × 3 = 120000 bytes, so the header need not be parsed.
  const std::size_t header = pixels.size() - 200 * 200 * 3;
  // Image rows run from the top while PDF coordinates run from the bottom, hence 199 - y_up. For
  // (150, 3) the row is 196 and the offset past the header is (196 × 200 + 150) × 3 = 118050.
  const auto at = [&](int x, int y_up) {
    return pixels.substr(header + (static_cast<std::size_t>(199 - y_up) * 200 + x) * 3, 3);
  };
  // The explicit length is needed because a zero byte would otherwise end the string early.
  const std::string red("\xff\x00\x00", 3), blue("\x00\x00\xff", 3);
  // Red should fill 0.05 / 0.55 of 100 points, about 9.1, from the bottom. Without the crop it
  // would reach y = 50 and fail the check at 30; turned the other way it would sit at the top and
  // fail the check at 90. The last point lies left of the box and must stay white.
  EXPECT_EQ(at(150, 3), red);
  EXPECT_EQ(at(150, 30), blue);
  EXPECT_EQ(at(150, 90), blue);
  EXPECT_EQ(at(50, 30), std::string("\xff\xff\xff", 3));
}

}  // namespace

namespace {

// Shaped Arabic text with the Debian Naskh face standing in for a built-in shaping face.
class ArabicFace : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path file =
        "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf";
    // Skipping here leaves saved_ empty. GoogleTest still calls TearDown after a skipped SetUp, so
    // that method has to cope with nothing having been saved.
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "fonts-noto-core is not installed";
    saved_ = folium_fonts::loom::faces();
    const std::string bytes = folium_testing::read_file(file);
    folium_fonts::loom::LoomFont face;
    face.family = "Noto Naskh Arabic";
    face.style = "Regular";
    face.scripts = {"Arab"};
    face.data = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    // This replaces the whole table, so the Arabic face is the only one in it while a test of this
    // fixture runs.
    folium_fonts::loom::install_faces_for_testing({face});
  }
  void TearDown() override {
    if (saved_) folium_fonts::loom::install_faces_for_testing(*saved_);
  }

 private:
  // The optional tells "nothing was saved" from "the saved table was empty"; only the second is
  // put back.
  std::optional<std::vector<folium_fonts::loom::LoomFont>> saved_;
};

// The text is followed from layout through the page's stream to the saved file, and then the item
// is deleted again. Arabic letters, a space and digits in brackets share one line, so both
// directions occur in it.
TEST_F(ArabicFace, ShapedTextIsDrawnInGeneratedFontsAndReadBack) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("pdftotext");
  const folium_testing::TempDir dir;
  auto doc = marks_fixtures::pages_doc(1);
  TextContent text;
  text.text = "\u0633\u0644\u0627\u0645 \u0639\u0644\u064a\u0643\u0645 (12)";
  text.rect = {72, 700, 400, 720};
  ASSERT_EQ(folium_edit::added::first_undrawable(text), std::nullopt);
  const auto lines = folium_edit::added::wrapped(text);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].right_to_left);
  ASSERT_TRUE(folium_edit::added::add_content(doc, 0, Content{text}));
  const auto data = marks_fixtures::tagged_data(doc, 0, "Added");
  ASSERT_EQ(data.size(), 1u);
  // ActualText is UTF-16 in hexadecimal: the byte order mark FEFF, then 0633, the first letter in
  // reading order. Glyphs drawn from left to right would begin with the other end of the text.
  EXPECT_NE(data[0].find("/Span <</ActualText <FEFF0633"), std::string::npos) << data[0];
  EXPECT_NE(data[0].find("/FLAr"), std::string::npos);
  const auto item = folium_edit::added::find(doc, 0, 0);
  ASSERT_TRUE(item);
  // An empty list here would let the loop after the deletion pass without checking a single name.
  EXPECT_FALSE(folium_edit::added::own_fonts(doc, item->id.num).empty());

  const std::string path = (dir / "arabic.pdf").string();
  folium_testing::write_file(path, marks_fixtures::saved(doc));
  const auto checked = folium_testing::run_tool({"qpdf", "--check", path});
  EXPECT_EQ(checked.exit_code, 0) << checked.out << checked.err;
  const auto read = folium_testing::run_tool({"pdftotext", path, "-"});
  ASSERT_EQ(read.exit_code, 0) << read.err;
  // pdftotext gives the glyphs of each word in the order they are drawn, right to left.
  for (const char* word : {"\u0645\u0627\u0644\u0633", "\u0645\u0643\u064a\u0644\u0639"})
    EXPECT_NE(read.out.find(word), std::string::npos) << read.out;

  // Deleting the item takes its fonts off the page.
  const auto owned = folium_edit::added::own_fonts(doc, item->id.num);
  // The font names are collected before this call, because afterwards the item's stream can no
  // longer be asked for them.
  ASSERT_TRUE(folium_edit::added::delete_content(doc, 0, 0));
  const auto page = marks_fixtures::page_at(doc, 0);
  const auto fonts = doc.dict(*doc.dict(*page.dict.get("Resources"))->get("Font"));
  for (const auto& name : owned) EXPECT_FALSE(fonts->contains(name)) << name;
  // A name that own_fonts does not report has to survive, so clearing the page's whole font
  // dictionary would fail here.
  EXPECT_TRUE(fonts->contains("FLFHelvetica"));
}

TEST_F(ArabicFace, The241stDistinctClusterStartsASecondFont) {
  auto doc = marks_fixtures::pages_doc(1);
  // 240 Arabic characters the face draws, each alone between spaces: 240 distinct
  // clusters and the space, 241 in all.
  std::string text;
  std::size_t count = 0;
  // The first three ranges hold at most 42 + 10 + 99 = 151 characters, so the presentation forms
  // of the last range are needed to reach 240.
  const std::pair<char32_t, char32_t> ranges[] = {
      {0x0621, 0x064A}, {0x0660, 0x0669}, {0x0671, 0x06D3}, {0xFE80, 0xFEFC}};
  for (const auto& [first, last] : ranges)
    for (char32_t c = first; c <= last && count < 240; ++c) {
      if (!folium_fonts::shaping::arabic_has(c)) continue;
      // The space keeps neighbouring letters from joining, which would change their shapes and the
      // number of distinct clusters.
      if (!text.empty()) text += ' ';
      folium_cos::utf8::append_utf8(text, c);
      ++count;
    }
  // The counts expected at the end hold only for exactly 240 characters, so a face that draws
  // fewer stops the test here.
  ASSERT_EQ(count, 240u);
  TextContent box;
  box.text = text;
  box.rect = {10, 780, 600, 790};
  box.font_size = 6;
  ASSERT_TRUE(folium_edit::added::add_content(doc, 0, Content{box}));
  const auto page = marks_fixtures::page_at(doc, 0);
  const auto fonts = doc.dict(*doc.dict(*page.dict.get("Resources"))->get("Font"));
  std::vector<std::int64_t> last_chars;
  // A font without LastChar is recorded as 0 and so fails the comparison instead of being passed
  // over.
  for (const auto& [name, value] : *fonts)
    if (name.starts_with("FLAr")) last_chars.push_back(doc.dict(value)->integer("LastChar").value_or(0));
  // The first font is full with 240 codes, and the one cluster left over gets code 1 in the
  // second. The order of the two numbers is the order of the font names in the dictionary.
  EXPECT_EQ(last_chars, (std::vector<std::int64_t>{240, 1}));
}

}  // namespace
