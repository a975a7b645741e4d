// Page marks and flattening through the session: the edits reach the page-editing library,
// its refusals arrive whole, and a refused edit leaves the document as it was.

#include <gtest/gtest.h>

#include "folium/edit/marks.hpp"
#include "folium/engine/edit.hpp"
#include "helpers.hpp"

namespace folium_engine::test {
namespace {

using folium_edit::MarkKind;

std::string three_pages() {
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [6 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
      "<< /Type /Annot /Subtype /Square /Rect [10 10 60 60] /C [1 0 0] >>",
  });
}

Edit footer(Pages pages) {
  folium_edit::HeaderFooter hf;
  hf.texts[4] = "Page <<1>> of <<n>>";
  return Edit::SetHeaderFooter{std::move(pages), hf, false};
}

Edit watermark(std::string text, Pages pages) {
  return Edit::SetWatermark{std::move(pages), std::move(text), std::nullopt, {}, false};
}

TEST(MarksSession, MarksAreAddedListedAndRemoved) {
  Session s;
  const DocId id = open_ok(s, three_pages());
  ASSERT_TRUE(s.apply(id, footer({0, 1, 2})));
  ASSERT_TRUE(s.apply(id, watermark("DRAFT", {1})));
  ASSERT_TRUE(s.apply(id, Edit::SetBackground{{2}, std::nullopt, {}, false}));
  EXPECT_EQ(s.get(id)->marks,
            (std::vector<MarkKind>{MarkKind::HeaderFooter, MarkKind::Watermark, MarkKind::Background}));
  const std::string saved = text_of(*s.save_bytes(id));
  EXPECT_NE(saved.find("/HeaderFooter"), std::string::npos);

  ASSERT_TRUE(s.apply(id, Edit::RemoveMarks{MarkKind::Watermark}));
  const auto again = s.apply(id, Edit::RemoveMarks{MarkKind::Watermark});
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message(), "there is nothing to remove");
  EXPECT_EQ(s.get(id)->marks,
            (std::vector<MarkKind>{MarkKind::HeaderFooter, MarkKind::Background}));
}

TEST(MarksSession, ARefusedEditLeavesTheFileAsItWas) {
  Session s;
  // A fixed clock: each save stamps its modification date, and two saves a second apart
  // would differ in it alone.
  s.clock = [] { return std::int64_t{1777939200}; };
  const DocId id = open_ok(s, three_pages());
  ASSERT_TRUE(s.apply(id, footer({0})));
  const std::string before = text_of(*s.save_bytes(id));
  struct Case {
    Edit edit;
    std::string message;
  };
  const Case cases[] = {
      {watermark("\u0394", {0, 1}), folium_edit::undrawable(U'\u0394').message()},
      {watermark("DRAFT", {0, 3}), "page 4 does not exist"},
      {footer({1, 2, 3}), "page 4 does not exist"},
  };
  for (const Case& c : cases) {
    const auto refused = s.apply(id, c.edit.clone());
    ASSERT_FALSE(refused) << c.message;
    EXPECT_EQ(refused.error().kind(), EditError::Kind::Editing) << c.message;
    EXPECT_EQ(refused.error().message(), c.message);
    EXPECT_EQ(text_of(*s.save_bytes(id)), before) << c.message;
  }
}

TEST(MarksSession, FlatteningDrawsTheCommentsIntoThePage) {
  Session s;
  const DocId id = open_ok(s, three_pages());
  ASSERT_TRUE(s.apply(id, Edit::Flatten{true, false}));
  const auto& store = s.get(id)->editor->store;
  const auto page = store.dict(folium_cos::object::Object(folium_cos::object::ObjRef{3, 0}));
  EXPECT_FALSE(page->contains("Annots"));
  EXPECT_NE(text_of(*s.save_bytes(id)).find("/Flattened"), std::string::npos);
}

}  // namespace
}  // namespace folium_engine::test
