// The faults a test puts in place of what the session cannot provoke itself: a store that
// does not open. Each gives the session's typed error and leaves the document as it was.

#include <gtest/gtest.h>

#include <string>

#include "helpers.hpp"

// A named namespace: the test files of this library are compiled in batches.
namespace faults_test {

using namespace folium_engine;
using folium_engine::test::buffer_of;
using folium_engine::test::fake_session;
using folium_engine::test::open_ok;
using folium_engine::test::simple_pdf;
using folium_engine::test::text_of;

// What a refused change must leave: the same bytes, no undo step, nothing to save.
void expect_unchanged(const Session& s, DocId id, const std::string& before) {
  const Document* doc = s.get(id);
  ASSERT_TRUE(doc);
  EXPECT_EQ(text_of(doc->bytes), before);
  EXPECT_TRUE(doc->editor->undo.empty());
  EXPECT_FALSE(doc->modified);
  EXPECT_EQ(doc->generation, 0u);
}

// The document opened; the file whose pages it takes in then fails to open.
TEST(Faults, AStoreThatFailsToOpenRefusesThePagesItWouldGive) {
  Session s = fake_session();
  const DocId id = open_ok(s, simple_pdf(2));
  const std::string before = text_of(s.get(id)->bytes);
  s.features.open_store = [](Buffer, const std::optional<std::string>&,
                             std::uint64_t) -> std::expected<Store, folium_cos::CosError> {
    return std::unexpected(folium_cos::CosError::syntax("bad xref", 9));
  };
  for (const Edit& edit : {Edit(Edit::ImportPages{"other.pdf", buffer_of(simple_pdf(3)), {}, 1}),
                           Edit(Edit::ReplacePages{{0}, "other.pdf", buffer_of(simple_pdf(3)), {0}})}) {
    auto applied = s.apply(id, edit.clone());
    ASSERT_FALSE(applied) << edit.label().text();
    EXPECT_EQ(applied.error().kind(), EditError::Kind::Source) << edit.label().text();
    EXPECT_NE(applied.error().message().find("other.pdf"), std::string::npos)
        << applied.error().message();
    EXPECT_NE(applied.error().message().find(folium_cos::CosError::syntax("bad xref", 9).message()),
              std::string::npos)
        << applied.error().message();
    expect_unchanged(s, id, before);
  }
}

}  // namespace faults_test
