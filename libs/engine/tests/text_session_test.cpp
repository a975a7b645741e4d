// The session's text queries: the paragraphs of one page are kept per document version.

#include <gtest/gtest.h>

#include <string>

#include "folium/engine/document.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "helpers.hpp"

namespace folium_engine::test {
namespace {

std::string two_pages() {
  const std::string one = "BT /F1 10 Tf 100 700 Td (first page) Tj ET";
  const std::string two = "BT /F1 10 Tf 100 700 Td (second) Tj ET BT /F1 10 Tf 100 600 Td (page) Tj ET";
  const auto stream = [](const std::string& data) {
    return folium_testing::stream_object(data);
  };
  const std::string page = "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 5 0 R >> >> /Contents ";
  return folium_testing::write_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                                    page + "6 0 R >>", page + "7 0 R >>",
                                    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", stream(one), stream(two)});
}

Editor editor_of(const std::string& bytes) {
  Editor editor;
  editor.store = *Store::open(buffer_of(bytes));
  return editor;
}

TEST(TextSession, BlocksOfOnePageAreKeptPerVersion) {
  Editor editor = editor_of(two_pages());
  const auto first = editor.text_blocks(0);
  ASSERT_TRUE(first);
  ASSERT_EQ((*first)->size(), 1u);
  EXPECT_EQ((*first)->at(0).flow_text, "first page");
  EXPECT_EQ(*editor.text_blocks(0), *first);  // the same shared list

  // Another page replaces the one entry; the first page is then computed again.
  const auto second = editor.text_blocks(1);
  ASSERT_TRUE(second);
  EXPECT_EQ((*second)->size(), 2u);
  const auto again = editor.text_blocks(0);
  EXPECT_NE(*again, *first);
  EXPECT_EQ(**again, **first);

  // A new version of the document (new bytes) computes again, even for the same page.
  editor.store = *Store::open(buffer_of(two_pages()));
  EXPECT_NE(*editor.text_blocks(0), *again);
}

TEST(TextSession, PendingChangesBypassTheCache) {
  Editor editor = editor_of(two_pages());
  const auto cached = *editor.text_blocks(0);
  editor.store.set(5, 0, folium_cos::object::Object(folium_cos::object::Dict{}));
  const auto pending = *editor.text_blocks(0);
  EXPECT_NE(pending, cached);
  EXPECT_NE(*editor.text_blocks(0), pending);  // every call computes while changes are pending
  editor.store.slots.clear();
  EXPECT_EQ(*editor.text_blocks(0), cached);  // and the entry stayed as it was
  EXPECT_FALSE(editor.blocks_cache.poisoned());
}

TEST(TextSession, DocumentQueriesAreEmptyOnFailure) {
  Session s = test_session();
  const DocId id = open_ok(s, two_pages());
  const Document* doc = s.get(id);
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->editor);
  EXPECT_EQ(doc->text_blocks(1).size(), 2u);
  ASSERT_EQ(doc->text_lines(1).size(), 2u);
  EXPECT_EQ(doc->text_lines(1)[1].text, "page");
  EXPECT_TRUE(doc->text_blocks(2).empty());
  EXPECT_TRUE(doc->text_lines(2).empty());

  const auto missing = doc->editor->text_blocks(2);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "page 3 does not exist");
}

}  // namespace
}  // namespace folium_engine::test
