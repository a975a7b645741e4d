// Page objects through the session: the listing the object tool reads and a group move as one
// undo step.

#include <gtest/gtest.h>

#include "folium/edit/added.hpp"
#include "folium/edit/objects.hpp"
#include "folium/engine/edit.hpp"
#include "helpers.hpp"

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
      "<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream",
  });
}

std::vector<folium_edit::objects::EditableObject> listed(Session& s, DocId id) {
  auto objects = s.get(id)->editable_objects(0);
  EXPECT_TRUE(objects) << objects.error().message();
  return objects ? *objects : std::vector<folium_edit::objects::EditableObject>{};
}

TEST(ObjectsSession, GroupMoveIsOneUndoStep) {
  Session s;
  const DocId id = open_ok(s, page_with_paragraph());
  folium_edit::added::TextContent box;
  box.text = "Box";
  box.rect = {100, 100, 200, 150};
  ASSERT_TRUE(s.apply(id, Edit::AddText{0, box}));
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

}  // namespace
}  // namespace folium_engine::test
