// Split ranges, and page extraction with its information, print standard and the
// XObjects no carried page draws left out.

#include <gtest/gtest.h>

#include "combine_fixtures.hpp"
#include "folium/organize/combine.hpp"
#include "folium/organize/info.hpp"
#include "folium/organize/pdfx.hpp"

namespace folium_organize::test {
namespace {

using import::extract_pages;
using import::PageRange;
using import::split_ranges;
using import::SplitRule;

// Builds small PDF documents in memory from lists of object bodies, runs page extraction or range
// splitting on them, and checks what comes out. Objects refer to each other by number, and a
// body's number is its place in the list counted from 1, so inserting one shifts every later
// reference. The helpers read XObject names back out of a document, which lets a test compare the
// names listed with the names drawn. Tests that call `written` ask for qpdf first; those that only
// look at the extracted document in memory do not.
TEST(SplitRanges, CutsEveryNPagesOrAtTheUsablePages) {
  const struct {
    std::size_t count;
    SplitRule rule;
    // Ranges are zero-based and half-open, so ten pages cut every three end with the short range 9
    // to 10. A step of 0 acts as 1. Cut points 5, 0, 5, 12 over ten pages leave a single cut at 5:
    // the repeat collapses, and 0 and 12 have no pages on one side of them. No pages give no
    // ranges.
    std::vector<PageRange> ranges;
  } cases[] = {
      {10, SplitRule::every_n(3), {{0, 3}, {3, 6}, {6, 9}, {9, 10}}},
      {3, SplitRule::every_n(0), {{0, 1}, {1, 2}, {2, 3}}},
      {10, SplitRule::every_n(10), {{0, 10}}},
      {10, SplitRule::every_n(12), {{0, 10}}},
      {10, SplitRule::at_pages({5, 0, 5, 12}), {{0, 5}, {5, 10}}},
      {10, SplitRule::at_pages({}), {{0, 10}}},
      {6, SplitRule::at_pages({0, 4, 4}), {{0, 4}, {4, 6}}},
      {0, SplitRule::every_n(2), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_ranges(c.count, c.rule), c.ranges) << c.count;
}

// A 1 x 1 grey image.
std::string image() { return stream_body("\x80", "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8"); }

// Three pages (3, 4, 5) sharing the resources object 6 with images 7, 8 and 9; page k
// draws what `draws[k]` says.
Document sharing(const std::vector<std::string>& draws, const std::string& fonts = "",
                 const std::vector<std::string>& more = {}) {
  // The numbering here is 1 catalog, 2 page tree, 3 to 5 pages, 6 resources, 7 to 9 images, 10 to
  // 12 contents, then `more` from 13.
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>",
                                   "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>"};
  for (int i = 0; i < 3; ++i)
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources 6 0 R "
                      "/Contents " + std::to_string(10 + i) + " 0 R >>");
  objects.push_back("<< /XObject << /Im1 7 0 R /Im2 8 0 R /Im3 9 0 R >> " + fonts + " >>");
  for (int i = 0; i < 3; ++i) objects.push_back(image());
  // `draws` needs exactly three entries: the pages name contents 10 to 12, and a caller's
  // reference to 13 counts on `more` starting right after them.
  for (const auto& d : draws) objects.push_back(stream_body(d));
  objects.insert(objects.end(), more.begin(), more.end());
  return open_objects(objects);
}

// Takes a dictionary or a reference to one. A missing step on the way gives an empty list, so no
// XObject entry and an empty one look alike here. Names come in the dictionary's own order, which
// the comparisons with ordered lists rely on.
std::vector<std::string> xobject_names(const Document& doc, const Object& resources) {
  std::vector<std::string> out;
  const auto r = doc.dict(resources);
  if (!r) return out;
  const Object* x = r->get("XObject");
  if (!x) return out;
  const auto names = doc.dict(*x);
  if (!names) return out;
  for (const auto& [name, value] : *names) out.push_back(name);
  return out;
}

// The XObject names of the first page's resources in the extracted document.
std::vector<std::string> first_page_images(const Document& doc) {
  // The result is used unchecked, so the document must have a page that carries its own Resources
  // entry; callers assert that the extraction succeeded first.
  auto pages = walk(doc);
  const Dict page = dict_at(doc, pages->front().reference.num);
  return xobject_names(doc, *page.get("Resources"));
}

TEST(ExtractPages, KeepsOnlyTheImagesTheCarriedPagesDraw) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  const Document source = sharing({"q /Im1 Do Q", "q /Im2 Do Q", "q /Im3 Do Q"});
  auto two = extract_pages(source, std::vector<std::size_t>{0, 1});
  ASSERT_TRUE(two) << two.error().message();
  // The first page draws only Im1 yet lists Im2 too: the dictionary the pages share is trimmed to
  // what all the carried pages draw together, and only Im3, drawn by the page left behind, goes.
  EXPECT_EQ(first_page_images(*two), (std::vector<std::string>{"Im1", "Im2"}));
  const auto seen = written(*two);
  EXPECT_TRUE(seen.checked) << seen.report;
  EXPECT_EQ(seen.json["pages"].size(), 2u);
  // The source keeps every image.
  EXPECT_EQ(xobject_names(source, Object(ObjRef{6, 0})).size(), 3u);
}

TEST(ExtractPages, KeepsTheWholeDictionaryWhereItCannotSeeEveryUse) {
  // The font has no Resources of its own, so its glyphs could draw any of the page's images; going
  // by the page contents alone would leave 1 name, not 3. In the last case the first stream shows
  // Im1, but the unreadable second one might use Im2, so both stay. Both names point at object 7,
  // so `kept` counts names, not images.
  const struct {
    const char* what;
    Document source;
    std::size_t kept;
  } cases[] = {
      {"a page drawing nothing", sharing({"0 0 m 1 1 l S", "", ""}), 3},
      {"a Type 3 font drawing with the page's resources",
       sharing({"q /Im1 Do Q", "", ""}, "/Font << /T3 13 0 R >>",
               {"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1 1] /FontMatrix [1 0 0 1 0 0] "
                "/CharProcs << >> /Encoding << >> /FirstChar 0 /LastChar 0 /Widths [0] >>"}),
       3},
      {"a content stream that fails to decode",
       open_objects({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 9 9] /Resources 4 0 R "
                     "/Contents [5 0 R 6 0 R] >>",
                     "<< /XObject << /Im1 7 0 R /Im2 7 0 R >> >>", stream_body("q /Im1 Do Q"),
                     stream_body("not flate at all", "/Filter /FlateDecode"), image()}),
       2},
  };
  for (const auto& c : cases) {
    auto one = extract_pages(c.source, std::vector<std::size_t>{0});
    ASSERT_TRUE(one) << c.what;
    EXPECT_EQ(first_page_images(*one).size(), c.kept) << c.what;
  }
}

TEST(ExtractPages, FollowsFormsEightLevelsDownAndTrustsNothingDeeper) {
  // Page 3 draws form F1 (5); form k (4 + k) draws form k + 1 and lists an image (14)
  // it never draws; the ninth form draws nothing more.
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>",
                                   "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 9 9] "
                                   "/Resources << /XObject << /F 5 0 R /Unused 14 0 R >> >> /Contents 4 0 R >>",
                                   stream_body("/F Do")};
  // Form k is object 4 + k, so its successor is 5 + k: form 1 is object 5 and draws 6, form 8 is
  // object 12 and draws 13. Form 9 lists no F, which is what ends the walk below.
  for (int k = 1; k <= 9; ++k) {
    const std::string next = k < 9 ? "/F " + std::to_string(5 + k) + " 0 R " : "";
    objects.push_back(stream_body(k < 9 ? "/F Do" : "0 0 m S",
                                  "/Type /XObject /Subtype /Form /BBox [0 0 9 9] /Resources << /XObject << " +
                                      next + "/Unused 14 0 R >> >>"));
  }
  // The image has to follow all nine forms to become object 14, the number each Unused entry
  // names.
  objects.push_back(image());
  auto out = extract_pages(open_objects(objects), std::vector<std::size_t>{0});
  ASSERT_TRUE(out) << out.error().message();
  // Walk the chain of forms in the extracted document: level k's Unused is gone up to
  // the eighth form, and the ninth (scanned past the limit) keeps it.
  const Document& doc = *out;
  Dict resources = *doc.dict(*dict_at(doc, walk(doc)->front().reference.num).get("Resources"));
  std::vector<bool> unused_kept;
  // Level 0 is the page's own dictionary and level k that of form k. The flag is stored before the
  // break, so the last form is counted as well: ten entries, false for the page and forms 1 to 8,
  // true for form 9.
  for (int level = 0; level <= 9; ++level) {
    const Dict x = *doc.dict(*resources.get("XObject"));
    unused_kept.push_back(x.contains("Unused"));
    const Object* f = x.get("F");
    if (!f) break;
    const auto form = doc.resolve(*f);
    resources = *doc.dict(*form->as_stream()->dict.get("Resources"));
  }
  EXPECT_EQ(unused_kept, (std::vector<bool>{false, false, false, false, false, false, false, false,
                                            false, true}));
}

TEST(ExtractPages, KeepsAnImageDrawnInsideAFormAndDropsTheFormsUnusedOne) {
  // Im1 and Im2 both name object 6, so the form's dictionary must be trimmed by the names its
  // content draws; going by the object drawn would keep both.
  const Document source = open_objects(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 9 9] /Resources << /XObject << /Fm 5 0 R >> >> "
       "/Contents 4 0 R >>",
       stream_body("/Fm Do"),
       stream_body("/Im1 Do", "/Type /XObject /Subtype /Form /BBox [0 0 9 9] /Resources << /XObject << "
                              "/Im1 6 0 R /Im2 6 0 R >> >>"),
       image()});
  auto out = extract_pages(source, std::vector<std::size_t>{0});
  ASSERT_TRUE(out);
  const Document& doc = *out;
  const Dict page_res = *doc.dict(*dict_at(doc, walk(doc)->front().reference.num).get("Resources"));
  const auto form = doc.resolve(*doc.dict(*page_res.get("XObject"))->get("Fm"));
  EXPECT_EQ(xobject_names(doc, *form->as_stream()->dict.get("Resources")),
            (std::vector<std::string>{"Im1"}));
}

// With these two words the entries of `more` are numbered from 8; another number of words would
// move them and break references such as 8 0 R in `catalog_extra`.
Document titled(const std::string& info_body, const std::string& catalog_extra = "",
                const std::vector<std::string>& more = {}) {
  return with_info_object(word_objects({"first", "second"}, catalog_extra, more), info_body);
}

TEST(ExtractPages, CarriesTheTrimmedInformationAndLeavesABlankTitleOut) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  const Document source = titled("<< /Title (   ) /Author ( Ann ) /Producer (Other) >>");
  auto out = extract_pages(source, std::vector<std::size_t>{1});
  ASSERT_TRUE(out);
  EXPECT_EQ(info(*out, "Title"), std::nullopt);
  EXPECT_EQ(info(*out, "Author"), "Ann");
  // The source's producer is not carried over, unlike its author.
  EXPECT_EQ(info(*out, "Producer"), std::nullopt);
  const auto seen = written(*out);
  EXPECT_TRUE(seen.checked) << seen.report;
  // The text check is an extra, skipped where pdftotext is absent. Index 1 is the second page, so
  // its word alone must remain.
  if (folium_testing::have_tool("pdftotext")) {
    EXPECT_EQ(seen.page_words, (std::vector<std::string>{"second"}));
  }
}

TEST(ExtractPages, CarriesThePrintStandardWithItsProfile) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  // Object 8 the profile, 9 the XMP packet.
  const Document source = titled(
      "<< /Title (Proof & Co) /GTS_PDFXVersion (PDF/X-1a:2001) /GTS_PDFXConformance (PDF/X-1a:2001) "
      "/Trapped /False >>",
      "/OutputIntents [<< /Type /OutputIntent /S /GTS_PDFX /OutputConditionIdentifier (CGATS TR 001) "
      "/DestOutputProfile 8 0 R >>] /Metadata 9 0 R",
      {stream_body("profile bytes", "/N 4"), stream_body("<x:xmpmeta/>", "/Type /Metadata /Subtype /XML")});
  auto out = extract_pages(source, std::vector<std::size_t>{0});
  ASSERT_TRUE(out) << out.error().message();
  const auto seen = written(*out);
  EXPECT_TRUE(seen.checked) << seen.report;
  const Document again = reopened(*out);
  const auto standard = pdfx::PrintStandard::of(again);
  // Stops the test here unless there is exactly one intent, since the next lines index the first.
  ASSERT_EQ(standard.intents.size(), 1u);
  EXPECT_EQ(standard.intents[0].condition, "CGATS TR 001");
  EXPECT_EQ(std::string(standard.intents[0].profile.begin(), standard.intents[0].profile.end()),
            "profile bytes");
  EXPECT_TRUE(standard.same_as(pdfx::PrintStandard::of(source)));
  EXPECT_EQ(info(again, "Title"), "Proof & Co");
  const auto metadata = again.resolve(*dict_at(again, again.root()->num).get("Metadata"));
  const auto xmp = metadata->as_stream()->decoded();
  const std::string text(xmp->begin(), xmp->end());
  EXPECT_NE(text.find("<pdf:Trapped>False</pdf:Trapped>"), std::string::npos) << text;
  EXPECT_NE(text.find("<pdfxid:GTS_PDFXVersion>PDF/X-1a:2001</pdfxid:GTS_PDFXVersion>"),
            std::string::npos);
  // The same title is plain in the information dictionary but must have its ampersand escaped
  // inside the XML.
  EXPECT_NE(text.find("Proof &amp; Co"), std::string::npos);
}

}  // namespace
}  // namespace folium_organize::test
