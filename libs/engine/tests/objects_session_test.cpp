// Page objects through the session: the listing the object tool reads and a group move as one
// undo step.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "folium/edit/added.hpp"
#include "folium/edit/objects.hpp"
#include "folium/engine/edit.hpp"
#include "helpers.hpp"
#include "folium/testing/bbox_words.hpp"

namespace folium_engine::test {
namespace {

using folium_edit::objects::ObjectTarget;

std::string page_with_paragraph() {
  const std::string text = "BT /F1 12 Tf 72 600 Td (Hello world) Tj ET";
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Resources << /Font << /F1 4 0 R >> "
      ">> /Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      folium_testing::stream_object(text),
  });
}

std::vector<folium_edit::objects::EditableObject> listed(Session& s, DocId id) {
  auto objects = s.get(id)->editable_objects(0);
  EXPECT_TRUE(objects) << objects.error().message();
  return objects ? *objects : std::vector<folium_edit::objects::EditableObject>{};
}

// A text box added on the first page beside what the page already holds: one more object to
// list and move with the others.
bool add_box(Session& s, DocId id) {
  folium_edit::added::TextContent box;
  box.text = "Box";
  box.rect = {100, 100, 200, 150};
  return s.apply(id, Edit::AddText{0, box}).has_value();
}

TEST(ObjectsSession, GroupMoveIsOneUndoStep) {
  Session s;
  const DocId id = open_ok(s, page_with_paragraph());
  ASSERT_TRUE(add_box(s, id));
  const auto before = listed(s, id);
  ASSERT_EQ(before.size(), 2u);
  EXPECT_EQ(before[0].target(), (ObjectTarget{0, 0}));
  EXPECT_EQ(before[1].kind, 1);
  EXPECT_EQ(s.get(id)->editable_objects(1).error().message(), "page 2 does not exist");

  std::vector<ObjectTarget> both{before[0].target(), before[1].target()};
  ASSERT_TRUE(s.apply(id, Edit::MoveObjects{0, both, {10, -20}}));
  const auto after = listed(s, id);
  ASSERT_EQ(after.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i)
    for (std::size_t k = 0; k < 4; ++k)
      EXPECT_NEAR(after[i].rect[k], before[i].rect[k] + (k % 2 == 0 ? 10 : -20), 0.01);
  // The added items are read again, so the session's record follows the box.
  ASSERT_EQ(s.get(id)->added.size(), 1u);
  EXPECT_NEAR(s.get(id)->added[0].rect[0], 110, 0.01);

  auto label = s.undo(id);
  ASSERT_TRUE(label) << label.error().message();
  EXPECT_EQ(label->text(), "Move objects");
  EXPECT_EQ(listed(s, id), before);

  // A refused move changes nothing and adds no undo step.
  EXPECT_FALSE(s.apply(id, Edit::MoveObjects{0, {before[0].target(), before[0].target()}, {5, 0}}));
  EXPECT_EQ(listed(s, id), before);
  auto again = s.undo(id);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->text(), "Add text");
}

// A paragraph at x 72, a picture drawn by the page and an added text box, as a user selects
// them with one marquee.
std::string page_with_three_objects() {
  const std::string text =
      "BT /F1 12 Tf 72 600 Td (Hello world) Tj ET q 100 0 0 50 300 400 cm /Im0 Do Q";
  const std::string pixel = "FF0000>";
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Resources << /Font << /F1 4 0 R >> "
      "/XObject << /Im0 6 0 R >> >> /Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      folium_testing::stream_object(text),
      "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceRGB "
      "/BitsPerComponent 8 /Filter /ASCIIHexDecode /Length " +
          std::to_string(pixel.size()) + " >>\nstream\n" + pixel + "\nendstream",
  });
}

// The words pdftotext reads on the first page.
using ReadWord = folium_testing::BoxWord;
std::vector<ReadWord> words_read(const std::string& pdf) {
  const folium_testing::TempDir dir;
  folium_testing::write_file(dir / "moved.pdf", pdf);
  const auto run = folium_testing::run_tool({"pdftotext", "-bbox", "-f", "1", "-l", "1",
                                             (dir / "moved.pdf").string(), "-"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return folium_testing::bbox_words(run.out);
}

const ReadWord* word(const std::vector<ReadWord>& words, std::string_view text) {
  const auto it = std::ranges::find(words, text, &ReadWord::text);
  return it == words.end() ? nullptr : &*it;
}

// A drag that would take the paragraph past the left edge moves the whole group by the
// offset that keeps the group's box on the page: every member's offset is the same, and the
// saved file reads the moved words where the objects went.
TEST(ObjectsSession, GroupMoveIsShortenedForTheGroupAsOne) {
  FOLIUM_REQUIRE_TOOL("pdftotext");
  Session s;
  const DocId id = open_ok(s, page_with_three_objects());
  ASSERT_TRUE(add_box(s, id));
  const auto before = listed(s, id);
  ASSERT_EQ(before.size(), 3u);
  std::vector<int> kinds;
  double left = 1e9, bottom = 1e9;
  for (const auto& o : before) {
    kinds.push_back(o.kind);
    left = std::min(left, o.rect[0]);
    bottom = std::min(bottom, o.rect[1]);
  }
  std::ranges::sort(kinds);
  ASSERT_EQ(kinds, (std::vector<int>{0, 1, 2}));
  const auto words_before = words_read(text_of(*s.save_bytes(id)));

  struct Case {
    double dx, dy;        // the drag, in user space
    double want_dx, want_dy;
  };
  // Left past the edge, down past the bottom, both, and a move that fits.
  const std::vector<Case> cases = {
      {-106, -85, -left, -85},
      {10, -1000, 10, -bottom},
      {-500, -500, -left, -bottom},
      {25, 30, 25, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
    const auto [dx, dy] = s.get(id)->group_move_offset(0, before, c.dx, c.dy);
    EXPECT_NEAR(dx, c.want_dx, 1e-9);
    EXPECT_NEAR(dy, c.want_dy, 1e-9);
    std::vector<ObjectTarget> targets;
    for (const auto& o : before) targets.push_back(o.target());
    ASSERT_TRUE(s.apply(id, Edit::MoveObjects{0, targets, {dx, dy}}));
    const auto after = listed(s, id);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
      const auto match = std::ranges::find(after, before[i].target(), &folium_edit::objects::EditableObject::target);
      ASSERT_NE(match, after.end());
      for (std::size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(match->rect[k] - before[i].rect[k], k % 2 == 0 ? dx : dy, 0.01)
            << "kind " << int(before[i].kind) << " coordinate " << k;
    }
    // pdftotext measures from the top of the page: a move down is a larger y.
    const auto words_after = words_read(text_of(*s.save_bytes(id)));
    for (const char* w : {"Hello", "world", "Box"}) {
      const ReadWord* was = word(words_before, w);
      const ReadWord* now = word(words_after, w);
      ASSERT_TRUE(was && now) << w;
      EXPECT_NEAR(now->x0 - was->x0, dx, 0.05) << w;
      EXPECT_NEAR(now->y0 - was->y0, -dy, 0.05) << w;
    }
    ASSERT_TRUE(s.undo(id));
  }
}

}  // namespace
}  // namespace folium_engine::test
