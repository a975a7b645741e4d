// Added text boxes and pictures through the session: each change is one undo step with its
// label, pictures are embedded and placed, and refusals leave the document as it was.

#include <gtest/gtest.h>

#include <filesystem>

#include "folium/edit/added.hpp"
#include "folium/engine/edit.hpp"
#include "folium/fonts/loom.hpp"
#include "folium/testing/bmp.hpp"
#include "helpers.hpp"

namespace folium_engine::test {
namespace {

using folium_edit::added::Content;
using folium_edit::added::PictureContent;
using folium_edit::added::TextContent;

std::string page_600_by_800() {
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] >>",
  });
}

// A BMP of one red at 72 dots per inch, so that a pixel is a point.
Buffer bmp(std::uint32_t width, std::uint32_t height, std::uint8_t red) {
  return buffer_of(folium_testing::bmp_of_colour(width, height, red, 0, 0));
}

TextContent hello() {
  TextContent t;
  t.text = "Hello world";
  t.rect = {72, 700, 272, 720};
  return t;
}

std::string undone(Session& s, DocId id) {
  auto label = s.undo(id);
  EXPECT_TRUE(label) << label.error().message();
  if (!label) return {};
  EXPECT_TRUE(s.redo(id));
  return label->text();
}

TEST(AddedSession, ItemsAreAddedChangedReplacedAndDeletedAsUndoSteps) {
  Session s;
  const DocId id = open_ok(s, page_600_by_800());
  ASSERT_TRUE(s.apply(id, Edit::AddText{0, hello()}));
  EXPECT_EQ(undone(s, id), "Add text");
  ASSERT_EQ(s.get(id)->added.size(), 1u);

  // Without a rectangle a picture is centred and never enlarged.
  ASSERT_TRUE(s.apply(id, Edit::AddImage{0, std::nullopt, "a.bmp", bmp(200, 100, 255)}));
  EXPECT_EQ(undone(s, id), "Add image");
  ASSERT_EQ(s.get(id)->added.size(), 2u);
  const auto placed = s.get(id)->added[1];
  EXPECT_TRUE(placed.picture);
  EXPECT_EQ(placed.rect, (std::array<double, 4>{200, 350, 400, 450}));

  // Moving the text box keeps its stream.
  const auto text_id = s.get(id)->added[0].id;
  const Content moved =
      folium_edit::added::with_rect(s.get(id)->added[0].content, 100, 500, 300, 520);
  ASSERT_TRUE(s.apply(id, Edit::UpdateContent{{0, 0}, moved}));
  EXPECT_EQ(undone(s, id), "Edit content");
  EXPECT_EQ(s.get(id)->added[0].id, text_id);
  EXPECT_EQ(s.get(id)->added[0].rect[0], 100);

  // A new picture keeps the item's box; the item points at it.
  auto& pic = std::get<PictureContent>(s.get(id)->added[1].content.form);
  const auto old_image = pic.image;
  ASSERT_TRUE(s.apply(id, Edit::ReplaceAddedImage{{0, 1}, "b.bmp", bmp(10, 10, 0)}));
  EXPECT_EQ(undone(s, id), "Replace image");
  const auto& replaced = std::get<PictureContent>(s.get(id)->added[1].content.form);
  EXPECT_NE(replaced.image, old_image);
  EXPECT_EQ(s.get(id)->added[1].rect, (std::array<double, 4>{200, 350, 400, 450}));

  ASSERT_TRUE(s.apply(id, Edit::DeleteContent{{0, 0}}));
  EXPECT_EQ(undone(s, id), "Delete content");
  ASSERT_EQ(s.get(id)->added.size(), 1u);
  EXPECT_TRUE(s.get(id)->added[0].picture);
  const std::string saved = text_of(*s.save_bytes(id));
  EXPECT_EQ(qpdf_check(saved), "");
  EXPECT_NE(saved.find("/FLAdded"), std::string::npos);
}

TEST(AddedSession, RefusalsArriveWholeAndChangeNothing) {
  Session s;
  // Saves carry the time they were made: one clock reading for all, so that the bytes
  // compared differ only by what the edits did.
  s.clock = [] { return std::int64_t{1767225600}; };
  const DocId id = open_ok(s, page_600_by_800());
  ASSERT_TRUE(s.apply(id, Edit::AddText{0, hello()}));
  const std::string before = text_of(*s.save_bytes(id));
  TextContent spaces = hello();
  spaces.text = "  ";
  PictureContent picture;
  picture.rect = {0, 0, 50, 50};
  struct Case {
    Edit edit;
    std::string message;
  };
  const std::vector<Case> cases = {
      {Edit::AddText{0, spaces}, "type some text first"},
      {Edit::AddText{4, hello()}, "page 5 does not exist"},
      {Edit::UpdateContent{{0, 0}, Content{picture}},
       "an item can't change between text and image"},
      {Edit::DeleteContent{{0, 3}}, "page 1 has no added item 4"},
      {Edit::ReplaceAddedImage{{0, 0}, "b.bmp", bmp(10, 10, 0)}, "that item is not an image"},
  };
  for (const Case& c : cases) {
    const auto done = s.apply(id, c.edit);
    ASSERT_FALSE(done) << c.message;
    EXPECT_EQ(done.error().message(), c.message);
    EXPECT_EQ(text_of(*s.save_bytes(id)), before) << c.message;
  }
}

// A build with no faces of its own draws Arabic and Thai text boxes with the machine's
// Debian faces, and outside readers read the words back.
TEST(AddedSession, ArabicAndThaiBoxesUseTheMachinesFaces) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("pdftotext");
  if (folium_fonts::loom::table_generation() != 0) GTEST_SKIP() << "a face table was installed in this run";
  struct Case {
    const char* file;
    std::string text;
    // pdftotext gives the glyphs of an Arabic word in the order they are drawn, right to left.
    std::vector<std::string> read;
  };
  const std::vector<Case> cases = {
      {"/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf",
       "\u0633\u0644\u0627\u0645 \u0639\u0644\u064a\u0643\u0645",
       {"\u0645\u0627\u0644\u0633", "\u0645\u0643\u064a\u0644\u0639"}},
      {"/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf", "\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35",
       {"\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    if (!std::filesystem::exists(c.file)) GTEST_SKIP() << c.file << " is not installed (fonts-noto-core)";
    Session s;
    const DocId id = open_ok(s, page_600_by_800());
    TextContent box = hello();
    box.text = c.text;
    const auto added = s.apply(id, Edit::AddText{0, box});
    ASSERT_TRUE(added) << added.error().message();
    const std::string saved = text_of(*s.save_bytes(id));
    EXPECT_EQ(qpdf_check(saved), "");
    const folium_testing::TempDir dir;
    folium_testing::write_file(dir / "box.pdf", saved);
    const auto read = folium_testing::run_tool({"pdftotext", (dir / "box.pdf").string(), "-"});
    ASSERT_EQ(read.exit_code, 0) << read.err;
    for (const auto& word : c.read) EXPECT_NE(read.out.find(word), std::string::npos) << read.out;
  }
}

}  // namespace
}  // namespace folium_engine::test
