// Combining files: page order, one bookmark per part, renamed fields, the print standard
// carried only when every part agrees, judged by qpdf and pdftotext.

#include <gtest/gtest.h>

#include "combine_fixtures.hpp"
#include "folium/organize/combine.hpp"
#include "folium/organize/info.hpp"

namespace folium_organize::test {
namespace {

using import::CombineItem;
using import::Combiner;
using import::combine_grouped_with;

// One page with the word and a text field named `field` on it.
Document field_doc(const std::string& word, const std::string& field) {
  // With one word, word_objects uses numbers 1 to 5 (catalog, tree, font, page 4, content 5), so
  // the widget passed in `more` becomes object 6, which is 4 + 2 * 1. /Fields, /Annots and /P all
  // rely on that; a second word would push the widget to 8 and leave these references pointing at
  // the wrong objects.
  return open_objects(word_objects(
      {word}, "/AcroForm << /Fields [6 0 R] >>",
      {"<< /Type /Annot /Subtype /Widget /FT /Tx /T (" + field +
       ") /Rect [72 600 200 620] /P 4 0 R >>"},
      "/Annots [6 0 R]"));
}

// The version goes into a PDF literal string unescaped, so it must not hold backslashes or
// unbalanced parentheses.
Document with_info(const std::vector<std::string>& words, const std::string& version) {
  return with_info_object(word_objects(words), "<< /GTS_PDFXVersion (" + version + ") >>");
}

TEST(CombineGrouped, ImportsASourceOnceAndPlacesItsPagesWhereEachItemStands) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  const Document a = word_doc({"alpha", "beta", "gamma"});
  const Document b = word_doc({"delta"});
  // The number after the document is the source key: the first and third items share 0 and so
  // count as one source, although B stands between them. Page indexes count from 0, and nullopt
  // takes the whole file.
  const std::vector<CombineItem> items{{"A", &a, 0, std::vector<std::size_t>{0, 1}},
                                       {"B", &b, 1, std::nullopt},
                                       {"A again", &a, 0, std::vector<std::size_t>{2}}};
  auto outcome = combine_grouped_with(items, false);
  ASSERT_TRUE(outcome) << outcome.error().message();
  const auto seen = written(outcome->document);
  EXPECT_TRUE(seen.checked) << seen.report;
  // Without pdftotext, page_words stays empty and the comparison would fail for want of the tool,
  // so only this check is conditional.
  if (folium_testing::have_tool("pdftotext")) {
    EXPECT_EQ(seen.page_words, (std::vector<std::string>{"alpha", "beta", "delta", "gamma"}));
  }
  // One bookmark per source, named after its first item, opening its first page.
  EXPECT_EQ(seen.outline(), (std::vector<std::string>{"A @1", "B @3"}));
}

TEST(CombineGrouped, RefusesAPageBeyondTheFileBeforeMakingAnything) {
  const Document a = word_doc({"a", "b", "c", "d"});
  // Four pages give the valid indexes 0 to 3. Index 5 is refused although 0 beside it is fine, and
  // the message counts from 1, hence page 6.
  const std::vector<CombineItem> items{{"A", &a, 0, std::vector<std::size_t>{0, 5}}};
  auto outcome = combine_grouped_with(items, false);
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().message(), "page 6 does not exist");
}

TEST(CombineGrouped, KeepingNamesReportsNoRenames) {
  const Document a = field_doc("one", "total");
  const Document b = field_doc("two", "total");
  const std::vector<CombineItem> items{{"A", &a, 0, std::nullopt}, {"B", &b, 1, std::nullopt}};
  // The second argument keeps field names as they are: two sources that both hold "total" still
  // give an empty rename list.
  auto kept = combine_grouped_with(items, true);
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->renames.empty());
}

TEST(Combiner, RenamesTheSecondPartsCollidingField) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  const Document a = field_doc("one", "total");
  const Document b = field_doc("two", "total");
  Combiner combiner;
  ASSERT_TRUE(combiner.add("A", a, std::nullopt));
  ASSERT_TRUE(combiner.add("B", b, std::nullopt));
  // Finishing is called on an rvalue and uses the combiner up, so it has to come after the last
  // add.
  auto done = std::move(combiner).finish_with_renames();
  ASSERT_TRUE(done) << done.error().message();
  // Each entry pairs the old name with the new one. The part added first keeps "total"; the later
  // one takes the suffix.
  EXPECT_EQ(done->second, (import::RenameList{{"total", "total-1"}}));
  const auto seen = written(done->first);
  EXPECT_TRUE(seen.checked) << seen.report;
  EXPECT_EQ(seen.fields(), (std::vector<std::string>{"total", "total-1"}));
  EXPECT_EQ(seen.outline(), (std::vector<std::string>{"A @1", "B @2"}));
}

TEST(Combiner, APartWithoutPagesGetsNoBookmarkButBringsItsAttachments) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  const Document a = word_doc({"first"});
  // Object 6 the embedded file, 7 its specification.
  const Document b = word_doc({"second"}, "/Names << /EmbeddedFiles << /Names [(notes.txt) 7 0 R] >> >>",
                              {stream_body("hello", "/Type /EmbeddedFile"),
                               "<< /Type /Filespec /F (notes.txt) /UF (notes.txt) /EF << /F 6 0 R >> >>"});
  Combiner combiner;
  ASSERT_TRUE(combiner.add("A", a, std::nullopt));
  // An empty list means no pages at all, unlike nullopt, which would bring in the page "second".
  ASSERT_TRUE(combiner.add("B", b, std::vector<std::size_t>{}));
  auto done = std::move(combiner).finish();
  ASSERT_TRUE(done);
  const auto seen = written(*done);
  EXPECT_TRUE(seen.checked) << seen.report;
  EXPECT_EQ(seen.outline(), (std::vector<std::string>{"A @1"}));
  EXPECT_EQ(seen.attachments(), (std::vector<std::string>{"notes.txt"}));
  // Counted from qpdf's JSON, so B's page is shown to be left out even where pdftotext is not
  // installed.
  EXPECT_EQ(seen.json["pages"].size(), 1u);
}

TEST(Combiner, ASinglePartStillGetsItsBookmarkAndOpensWithTheOutline) {
  const Document a = word_doc({"only", "pages"});
  Combiner combiner;
  ASSERT_TRUE(combiner.add("Only", a, std::nullopt));
  auto done = std::move(combiner).finish();
  ASSERT_TRUE(done);
  const Dict catalog = dict_at(*done, done->root()->num);
  EXPECT_EQ(catalog.name("PageMode"), std::optional<std::string_view>("UseOutlines"));
  const auto root = catalog.reference("Outlines");
  ASSERT_TRUE(root);
  // The document has two pages but one part, and the count follows parts: one top-level bookmark.
  EXPECT_EQ(dict_at(*done, root->num).integer("Count"), 1);
}

TEST(Combiner, CarriesThePrintStandardOnlyWhileEveryPartAgrees) {
  // In the second case the first two parts agree and the third has no version, so a part that says
  // nothing also ends the agreement.
  const struct {
    std::vector<std::string> versions;
    std::optional<std::string> carried;
  } cases[] = {
      {{"PDF/X-3:2003", "PDF/X-3:2003"}, "PDF/X-3:2003"},
      {{"PDF/X-3:2003", "PDF/X-3:2003", ""}, std::nullopt},
      {{"PDF/X-3:2003", "PDF/X-1a:2001"}, std::nullopt},
  };
  for (const auto& c : cases) {
    // All documents are in place before the first add, so no growth of the vector moves one that
    // the combiner has already been given.
    std::vector<Document> docs;
    // An empty version stands for a document with no Info dictionary, not for one with an empty
    // entry.
    for (const auto& v : c.versions)
      docs.push_back(v.empty() ? word_doc({"plain"}) : with_info({"x"}, v));
    Combiner combiner;
    for (const auto& d : docs) ASSERT_TRUE(combiner.add("part", d, std::nullopt));
    auto done = std::move(combiner).finish();
    ASSERT_TRUE(done);
    EXPECT_EQ(info(*done, "GTS_PDFXVersion"), c.carried) << c.versions.size();
  }
}

}  // namespace
}  // namespace folium_organize::test
