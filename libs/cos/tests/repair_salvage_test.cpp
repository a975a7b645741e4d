// Damaged dictionary objects are read with their broken tokens left out, so that a
// catalog with one mangled reference still opens; streams and non-dictionaries are not.

#include <gtest/gtest.h>

#include <folium/cos/document.hpp>
#include <folium/cos/parser.hpp>

#include "folium/testing/buffers.hpp"
#include "document_fixtures.hpp"

namespace {

using folium_cos::document::Document;
using folium_cos::object::Object;
using namespace doc_fixtures;

Object parsed(const std::string& text) {
  folium_cos::parser::Lexer lx{std::string_view(text)};
  auto o = lx.object();
  EXPECT_TRUE(o.has_value()) << text;
  return o ? *o : Object();
}

std::vector<Obj> with_object_3(const std::string& body) {
  return {{1, 0, "<< /Type /Catalog /Pages 2 0 R >>"},
          {2, 0, "<< /Type /Pages /Kids [] /Count 0 >>"},
          {3, 0, body}};
}

TEST(DamagedObjects, BrokenTokensAreLeftOut) {
  struct Case {
    const char* damaged;
    const char* read_as;
  };
  const Case cases[] = {
      // A reference that lost its generation: the number stays, the R goes.
      {"<< /OpenAction [26  R /FitH null] /Pages 2 0 R >>",
       "<< /OpenAction [26 /FitH null] /Pages 2 0 R >>"},
      // A reference glued to the next number.
      {"<< /Fields [7 0 R 17  R18 0 R 19 0 R] >>", "<< /Fields [7 0 R 17 0 19 0 R] >>"},
      // A value that is no object drops with its key, also inside a nested dictionary.
      {"<< /A ) /B 1 >>", "<< /B 1 >>"},
      {"<< /AA << /O ) /K 1 >> /Z true >>", "<< /AA << /K 1 >> /Z true >>"},
      // Junk where a key belongs is skipped.
      {"<< /A 1 junk 5 /B 2 >>", "<< /A 1 /B 2 >>"},
      // Cut short: what was read is kept, open arrays and dictionaries are closed.
      {"<< /A [1 0 R R << /B 2", "<< /A [1 0 R << /B 2 >>] >>"},
  };
  for (const auto& c : cases) {
    auto d = Document::open(folium_testing::buffer_of(classic_pdf(with_object_3(c.damaged), "/Root 1 0 R")));
    ASSERT_TRUE(d.has_value()) << c.damaged << ": " << d.error().message();
    auto got = d->try_get(3);
    ASSERT_TRUE(got.has_value()) << c.damaged << ": " << got.error().message();
    EXPECT_EQ(**got, parsed(c.read_as)) << c.damaged;
  }
}

TEST(DamagedObjects, StreamsOtherKindsAndHopelessObjectsStayUnreadable) {
  std::string many_bad = "<< /Pages 2 0 R /A [";
  for (int i = 0; i < 40; ++i) many_bad += " R";
  many_bad += "] >>";
  for (const std::string& damaged :
       {std::string("<< /Filter [/A R] /Length 4 >>\nstream\nabcd\nendstream"),
        std::string("[1 R]"), many_bad}) {
    auto d = Document::open(folium_testing::buffer_of(classic_pdf(with_object_3(damaged), "/Root 1 0 R")));
    ASSERT_TRUE(d.has_value()) << damaged;
    auto got = d->try_get(3);
    ASSERT_FALSE(got.has_value()) << damaged;
    EXPECT_EQ(got.error().kind(), folium_cos::CosError::Kind::MissingObject) << damaged;
  }
}

// A damaged file whose only catalog has a mangled reference: the rebuild finds the
// trailer's /Root through the lenient reading, so the pages are reachable.
TEST(DamagedObjects, CatalogWithBrokenTokenOpensAfterRebuild) {
  std::string f =
      "%PDF-1.7\n1 0 obj\n<< /Type /Catalog /OpenAction [2  R /Fit] /Pages 2 0 R >>\nendobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n"
      "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n999\n%%EOF\n";
  auto d = Document::open(folium_testing::buffer_of(f));
  ASSERT_TRUE(d.has_value()) << d.error().message();
  ASSERT_EQ(d->root(), (folium_cos::object::ObjRef{1, 0}));
  auto root = d->get(1);
  ASSERT_NE(root->as_dict(), nullptr);
  EXPECT_EQ(root->as_dict()->reference("Pages"), (folium_cos::object::ObjRef{2, 0}));
  EXPECT_EQ(d->repairs().back(), "rebuilt cross-reference index from 2 object headers");
}

}  // namespace
