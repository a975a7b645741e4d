// What an applied edit tells those who show the document, read from its type's traits:
// the pages to redraw, where the pages it added or moved now stand, and the comment it
// added or removed.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "folium/engine/edit_effects.hpp"

// A named namespace: the test files of this library are compiled in batches.
namespace edit_effects_test {

using namespace folium_engine;
using E = Edit;
using Placed = std::optional<std::vector<std::uint64_t>>;

Placed placed(std::initializer_list<std::uint64_t> pages) {
  return std::vector<std::uint64_t>(pages);
}

struct Row {
  const char* name;
  Edit edit;
  std::uint64_t pages;  // the document's page count afterwards
  Redraw redraw;
  std::optional<std::uint64_t> page;
  Placed placed;
  CommentChange comments = CommentChange::None;
  std::optional<std::uint64_t> font_page;
};

E::AddAnnotation note_on(std::size_t page) {
  E::AddAnnotation add;
  add.annotation.page = page;
  add.annotation.shape = folium_annot::Shape::Note{};
  return add;
}

E::UpdateContent update_on(std::size_t page) {
  E::UpdateContent update;
  update.item.page = page;
  return update;
}

TEST(EditEffects, EachEditSaysWhatItsReadersFollow) {
  const std::vector<Row> rows = {
      {"rotate", E::RotatePages{{0}}, 3, Redraw::Document, {}, {}},
      {"delete pages", E::DeletePages{{0, 1}}, 1, Redraw::Document, {}, placed({})},
      // Repeated pages move once; the block stops at the end of the document.
      {"move pages", E::MovePages{{0, 2, 0}, 9}, 4, Redraw::Document, {}, placed({2, 3})},
      {"move to the start", E::MovePages{{3}, 0}, 4, Redraw::Document, {}, placed({0})},
      {"move more than there are", E::MovePages{{0, 1, 2}, 0}, 2, Redraw::Document, {}, placed({})},
      {"blank page", E::InsertBlankPage{1}, 3, Redraw::Document, {}, placed({1})},
      {"blank page past the end", E::InsertBlankPage{7}, 3, Redraw::Document, {}, placed({2})},
      {"new comment", note_on(4), 6, Redraw::Page, 4, {}, CommentChange::Added},
      {"deleted comment",
       E::DeleteAnnotation{2, 1},
       6,
       Redraw::Page,
       2,
       {},
       CommentChange::Removed},
      {"comment text", E::SetContents{3, 0, "x"}, 6, Redraw::Page, 3, {}},
      // The stamp edit redraws every page.
      {"stamp", E::AddStamp{.page = 5}, 6, Redraw::Document, {}, {}},
      {"added item", update_on(3), 6, Redraw::Page, 3, {}},
      {"field value", E::SetFieldValue{}, 6, Redraw::Fields, {}, {}},
      {"reset form", E::ResetForm{}, 6, Redraw::Fields, {}, {}},
      {"document font",
       E::LoadDocumentFont{.page = 1},
       6,
       Redraw::Document,
       {},
       {},
       CommentChange::None,
       1},
      {"batch", E::Batch{"two", {E::DeletePages{{0}}, note_on(0)}}, 6, Redraw::Document, {}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const EditEffects effects = effects_of(row.edit, row.pages);
    EXPECT_EQ(effects.redraw, row.redraw);
    EXPECT_EQ(effects.page, row.page);
    EXPECT_EQ(effects.placed_pages, row.placed);
    EXPECT_EQ(effects.comments, row.comments);
    EXPECT_EQ(effects.font_page, row.font_page);
    EXPECT_EQ(effects.added_comment != nullptr, row.comments == CommentChange::Added);
  }
}

TEST(EditEffects, AnAddedCommentIsTheEditsOwn) {
  const Edit edit = note_on(2);
  const EditEffects effects = effects_of(edit, 3);
  ASSERT_NE(effects.added_comment, nullptr);
  EXPECT_EQ(effects.added_comment, &edit.get_if<E::AddAnnotation>()->annotation);
}

}  // namespace edit_effects_test
