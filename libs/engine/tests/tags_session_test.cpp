// The tag, alternate-text and heading edits as the session runs them: each reaches the
// written file as qpdf reads it, a refusal keeps the tagging library's error whole, and an
// edit that fails part way leaves the document as it was.

#include <gtest/gtest.h>

#include <cstdio>

#include "folium/a11y/error.hpp"
#include "folium/engine/edit.hpp"
#include "folium/testing/qpdf_json.hpp"
#include "folium/testing/tools.hpp"
#include "helpers.hpp"
#include "folium/a11y/alt.hpp"
#include "folium/a11y/tags.hpp"

namespace folium_engine::test {
namespace {

// One page whose content draws an image as the figure's marked content (MCID 0): the
// root 6 holds a section 7 with the figure 8 and a paragraph 9.
std::string tagged_figure_pdf() {
  // The cm matrix scales the image's unit square by 200 × 100 and moves it to (50, 600), so the
  // figure covers x 50 to 250 and y 600 to 700. QueriesListTheTagsAndFigures expects exactly that
  // box; change both together.
  const std::string content = "q 200 0 0 100 50 600 cm /Figure << /MCID 0 >> BDC /Im1 Do EMC Q";
  // Objects take their numbers from their place in this list, starting at 1: page 3, content 4,
  // image 5, parent tree 10. A new entry anywhere but at the end shifts every later reference, and
  // the bare numbers in the tests below with them. The paragraph claims MCID 1, which the content
  // never draws, so it has a parent tree slot but no marks on the page.
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R /StructTreeRoot 6 0 R /MarkInfo << /Marked true >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /StructParents 0 "
      "/Resources << /XObject << /Im1 5 0 R >> >> >>",
      folium_testing::stream_object(content),
      "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
      "/BitsPerComponent 8 /Length 1 >>\nstream\n\x01\nendstream",
      "<< /Type /StructTreeRoot /K [7 0 R] /ParentTree 10 0 R >>",
      "<< /S /Sect /P 6 0 R /K [8 0 R 9 0 R] >>",
      "<< /S /Figure /P 7 0 R /Pg 3 0 R /K 0 >>",
      "<< /S /P /P 7 0 R /Pg 3 0 R /K 1 /T (Para) >>",
      "<< /Nums [0 [8 0 R 9 0 R]] >>",
  });
}

// Returns what qpdf printed for one object and drops the tool's exit status, so callers notice a
// failed run by the text they expected not being there.
std::string qpdf_object(const std::string& bytes, const std::string& number, bool data = false) {
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "shown.pdf", bytes);
  std::vector<std::string> argv{"qpdf", "--show-object=" + number};
  // With this flag qpdf prints the decoded stream data; without it, a stream object shows its
  // dictionary.
  if (data) argv.push_back("--filtered-stream-data");
  argv.push_back((dir / "shown.pdf").string());
  return folium_testing::run_tool(argv).out;
}

TEST(TagSession, QueriesListTheTagsAndFigures) {
  Session s;
  const DocId id = open_ok(s, tagged_figure_pdf());
  const auto* doc = s.get(id);
  ASSERT_NE(doc, nullptr);
  const auto tags = doc->tags();
  // The section, the figure and the paragraph come in tree order, each parent before its children.
  // The structure tree root is not counted.
  ASSERT_EQ(tags.size(), 3u);
  EXPECT_EQ(tags[1].tag_type, "Figure");
  EXPECT_EQ(tags[2].title, "Para");
  EXPECT_EQ(tags[2].parent, (folium_cos::object::ObjRef{7, 0}));
  const auto figures = doc->figures();
  ASSERT_EQ(figures.size(), 1u);
  EXPECT_EQ(figures[0].bbox, (folium_content::Rect{50, 600, 250, 700}));
}

TEST(TagSession, EachEditReachesTheWrittenFile) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  using folium_cos::object::ObjRef;
  struct Case {
    Edit edit;
    std::string object;  // shown by qpdf
    std::string holds;
  };
  // The number in SetTagProperty selects the property: 0 rewrites /S and 4 writes /Lang. MoveTag
  // with false puts the first tag in front of the second. The alternate text loses its outer
  // spaces. MarkDecorative appears twice because it changes two objects: the section drops the
  // figure from /K, and the parent tree slot for MCID 0 becomes null instead of being removed,
  // since slots are looked up by MCID and the paragraph must stay at index 1.
  const std::vector<Case> cases = {
      {Edit::SetTagProperty{ObjRef{9, 0}, 4, "pt-BR"}, "9", "/Lang (pt-BR)"},
      {Edit::SetTagProperty{ObjRef{9, 0}, 0, "H1"}, "9", "/S /H1"},
      {Edit::MoveTag{ObjRef{9, 0}, ObjRef{8, 0}, false}, "7", "/K [ 9 0 R 8 0 R ]"},
      {Edit::SetAltText{8, "  A chart "}, "8", "/Alt (A chart)"},
      {Edit::MarkDecorative{8}, "7", "/K [ 9 0 R ]"},
      {Edit::MarkDecorative{8}, "10", "/Nums [ 0 [ null 9 0 R ] ]"},
  };
  // Each case opens its own session, so no edit sees the result of another; after MarkDecorative,
  // for example, figure 8 would no longer be there to move or describe.
  for (const auto& c : cases) {
    Session s;
    const DocId id = open_ok(s, tagged_figure_pdf());
    auto done = s.apply(id, c.edit);
    ASSERT_TRUE(done) << c.holds << ": " << done.error().message();
    const std::string bytes = text_of(s.get(id)->bytes);
    EXPECT_EQ(qpdf_check(bytes), "") << c.holds;
    const std::string shown = qpdf_object(bytes, c.object);
    EXPECT_NE(shown.find(c.holds), std::string::npos) << c.holds << " in " << shown;
    // However many objects an edit rewrites, it is one step to undo.
    EXPECT_EQ(s.get(id)->editor->undo.size(), 1u) << c.holds;
  }
  // The decorated content is an artifact in qpdf's reading of the new stream.
  Session s;
  const DocId id = open_ok(s, tagged_figure_pdf());
  ASSERT_TRUE(s.apply(id, Edit::MarkDecorative{8}));
  const std::string bytes = text_of(s.get(id)->bytes);
  const std::string page = qpdf_object(bytes, "3");
  // The content's object number is read from the page, because the edit may store the new stream
  // under another number than 4. "/Contents " is 10 characters long, so the number starts at `at +
  // 10` and ends before the next space: "/Contents 12 0 R" gives "12".
  const auto at = page.find("/Contents ");
  ASSERT_NE(at, std::string::npos) << page;
  const std::string number = page.substr(at + 10, page.find(' ', at + 10) - at - 10);
  const std::string content = qpdf_object(bytes, number, true);
  const auto artifact = content.find("/Artifact BMC");
  EXPECT_NE(artifact, std::string::npos) << content;
  // Searching from the artifact's position proves that the mark is closed after it was opened. If
  // no artifact was found, the search starts at npos and fails as well.
  EXPECT_NE(content.find("EMC", artifact), std::string::npos) << content;
}

TEST(TagSession, RefusalsKeepTheLibrarysErrorAndTheDocument) {
  using folium_a11y::A11yError;
  using folium_a11y::AltError;
  using folium_a11y::TagError;
  using folium_a11y::TagErrorKind;
  using folium_cos::object::ObjRef;
  // Moving a tag next to itself counts as NotSiblings, while 8 before 9 is AlreadyThere because
  // that is the present order. Object 5 is the image, which exists but is no tag. An unknown
  // property number, 9, is refused with the same BadType as a type name containing a space.
  const std::vector<std::pair<Edit, A11yError>> cases = {
      {Edit::MoveTag{ObjRef{8, 0}, ObjRef{8, 0}, false}, TagError::of(TagErrorKind::NotSiblings)},
      {Edit::MoveTag{ObjRef{8, 0}, ObjRef{9, 0}, false}, TagError::of(TagErrorKind::AlreadyThere)},
      {Edit::SetTagProperty{ObjRef{5, 0}, 1, "x"}, TagError::not_found({5, 0})},
      {Edit::SetTagProperty{ObjRef{9, 0}, 0, "a b"}, TagError::of(TagErrorKind::BadType)},
      {Edit::SetTagProperty{ObjRef{9, 0}, 9, "x"}, TagError::of(TagErrorKind::BadType)},
      {Edit::SetAltText{5, "x"}, AltError::not_figure(5)},
      {Edit::MarkDecorative{9}, AltError::not_figure(9)},
  };
  for (const auto& [edit, error] : cases) {
    Session s;
    const DocId id = open_ok(s, tagged_figure_pdf());
    const std::string before = text_of(s.get(id)->bytes);
    auto refused = s.apply(id, edit);
    ASSERT_FALSE(refused) << error.message();
    // The whole wrapped error is compared, not just its message, so its kind and the object it
    // names have to survive the trip through the session.
    EXPECT_EQ(refused.error(), EditError(EditError::Accessibility{error}));
    EXPECT_EQ(text_of(s.get(id)->bytes), before) << error.message();
    EXPECT_TRUE(s.get(id)->editor->undo.empty()) << error.message();
  }
  // A document without a structure tree is refused for that reason, whatever object number the
  // edit names.
  Session s;
  const DocId id = open_ok(s, simple_pdf());
  auto untagged = s.apply(id, Edit::SetAltText{4, "x"});
  ASSERT_FALSE(untagged);
  EXPECT_EQ(untagged.error().message(), "the document has no tags");
}

// Making a figure decorative writes its page, the parent tree and the parent in turn; a
// step failing after them (here the next edit of the same batch) leaves none stored.
TEST(TagSession, AnEditFailingPartWayLeavesTheDocumentUnchanged) {
  using folium_cos::object::ObjRef;
  Session s;
  const DocId id = open_ok(s, tagged_figure_pdf());
  const std::string before = text_of(s.get(id)->bytes);
  // MarkDecorative succeeds on its own, as shown above, and moving 9 next to itself is refused, so
  // the batch is sure to fail after its first edit has done its work.
  const Edit batch = Edit::Batch{
      "Mark figure as decorative",
      {Edit::MarkDecorative{8}, Edit::MoveTag{ObjRef{9, 0}, ObjRef{9, 0}, false}}};
  ASSERT_FALSE(s.apply(id, batch));
  EXPECT_EQ(text_of(s.get(id)->bytes), before);
  // The queries are asked as well as the bytes, since the session must not go on answering from
  // the half-edited tree.
  EXPECT_EQ(s.get(id)->figures().size(), 1u);
  EXPECT_EQ(s.get(id)->tags().size(), 3u);
}

// Headings H1 "Intro", H2 "Scope" (page 2) and H1 "End", one with a NUL and a line break.
std::string tagged_headings_pdf() {
  // Each heading carries its text under a different key, /T, /ActualText and /Alt, and the pages
  // have no content to read it from. The doubled backslashes leave the escapes for the PDF reader:
  // \000 is a NUL and \n a line break, which is why "Sc\000o\npe" must come out as "Sco pe", the
  // NUL dropped and the break turned into a space.
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R /StructTreeRoot 5 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
      "<< /Type /StructTreeRoot /K [6 0 R] >>",
      "<< /S /Document /P 5 0 R /K [7 0 R 8 0 R 9 0 R] >>",
      "<< /S /H1 /P 6 0 R /Pg 3 0 R /T (Intro) >>",
      "<< /S /H2 /P 6 0 R /Pg 4 0 R /ActualText (Sc\\000o\\npe) >>",
      "<< /S /H1 /P 6 0 R /Pg 4 0 R /Alt (End) >>",
  });
}

TEST(TagSession, HeadingsBecomeAnUntitledBookmarkTree) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Session s;
  const DocId id = open_ok(s, tagged_headings_pdf());
  ASSERT_TRUE(s.apply(id, Edit::BookmarksFromStructure{}));
  const std::string bytes = text_of(s.get(id)->bytes);
  EXPECT_EQ(qpdf_check(bytes), "");
  const auto shown = folium_testing::qpdf_json_of(bytes, {"--json-key=outlines"});
  ASSERT_FALSE(shown.is_null());
  const auto outlines = shown["outlines"];
  ASSERT_EQ(outlines.size(), 1u);
  EXPECT_EQ(outlines[0]["title"], "Untitled");
  // The headings hang below one enclosing bookmark. The H2 nests under the H1 before it, and the
  // next H1 returns to the upper level, so there are two entries here and not three.
  const auto& top = outlines[0]["kids"];
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0]["title"], "Intro");
  EXPECT_EQ(top[0]["destpageposfrom1"], 1);
  ASSERT_EQ(top[0]["kids"].size(), 1u);
  EXPECT_EQ(top[0]["kids"][0]["title"], "Sco pe");
  EXPECT_EQ(top[0]["kids"][0]["destpageposfrom1"], 2);
  EXPECT_EQ(top[1]["title"], "End");
  EXPECT_EQ(top[1]["destpageposfrom1"], 2);
}

// One page: an H1 "PDF.js" drawn a letter at a time, each placed by its own text matrix
// (so that the tag tree's reading puts a space between the letters), and an H2 "Results"
// lower down.
std::string placed_headings_pdf() {
  // Each x is the previous one plus the letter's Helvetica width at 24 points: P is 0.667 wide, so
  // D starts at 72 + 16.008 = 88.008. The letters therefore touch on the page and read as one
  // word, although each is shown by its own operator.
  const std::string content =
      "/H1 << /MCID 0 >> BDC BT /F1 24 Tf 1 0 0 1 72 700 Tm (P) Tj 1 0 0 1 88.008 700 Tm (D) Tj "
      "1 0 0 1 105.336 700 Tm (F) Tj 1 0 0 1 120 700 Tm (.) Tj 1 0 0 1 126.672 700 Tm (j) Tj "
      "1 0 0 1 132 700 Tm (s) Tj ET EMC "
      "/H2 << /MCID 1 >> BDC BT /F1 18 Tf 90 500 Td (Results) Tj ET EMC";
  // These headings have no /T, /ActualText or /Alt, so their titles can come only from the marked
  // content that /K points to.
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R /StructTreeRoot 5 0 R /MarkInfo << /Marked true >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
      "/Resources << /Font << /F1 9 0 R >> >> >>",
      folium_testing::stream_object(content),
      "<< /Type /StructTreeRoot /K [6 0 R] >>",
      "<< /S /Document /P 5 0 R /K [7 0 R 8 0 R] >>",
      "<< /S /H1 /P 6 0 R /Pg 3 0 R /K 0 >>",
      "<< /S /H2 /P 6 0 R /Pg 3 0 R /K 1 >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  });
}

TEST(TagSession, HeadingBookmarksReadThePageTextAndPointAtTheirFirstLine) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("pdftotext");
  Session s;
  const std::string pdf = placed_headings_pdf();
  // The page's own text, as an outside reader takes it: each heading one word.
  folium_testing::TempDir dir;
  const auto path = dir / "headings.pdf";
  folium_testing::write_file(path, pdf);
  const auto words = folium_testing::run_tool({"pdftotext", "-bbox", path.string(), "-"}).out;
  struct Word {
    std::string text;
    double left = 0;
    double top = 0;
  };
  std::vector<Word> read;
  for (std::size_t at = words.find("<word "); at != std::string::npos; at = words.find("<word ", at + 1)) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    char text[64] = {};
    // A word counts when all five fields were read. The limit of 63 leaves room in `text` for the
    // closing NUL. pdftotext measures y down from the top of the page and PDF destinations measure
    // it up from the bottom, hence 792, the page height, minus yMin.
    if (std::sscanf(words.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%63[^<]",
                    &x0, &y0, &x1, &y1, text) == 5)
      read.push_back({text, x0, 792 - y0});
  }
  // The loop at the end pairs word i with bookmark i, so there must be exactly two words, the H1
  // first.
  ASSERT_EQ(read.size(), 2u) << words;
  EXPECT_EQ(read[0].text, "PDF.js");

  const DocId id = open_ok(s, pdf);
  ASSERT_TRUE(s.apply(id, Edit::BookmarksFromStructure{}));
  const std::string bytes = text_of(s.get(id)->bytes);
  EXPECT_EQ(qpdf_check(bytes), "");
  const auto shown = folium_testing::qpdf_json_of(bytes, {"--json-key=outlines"});
  ASSERT_FALSE(shown.is_null());
  const auto& top = shown["outlines"][0]["kids"];
  ASSERT_EQ(top.size(), 1u);
  const std::vector<nlohmann::json> items = {top[0], top[0]["kids"][0]};
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i]["title"], read[i].text);
    const auto& dest = items[i]["dest"];
    // An /XYZ destination holds the page, the name, left, top and zoom. The null zoom keeps the
    // reader's current one.
    ASSERT_EQ(dest.size(), 5u) << dest;
    EXPECT_EQ(dest[1], "/XYZ");
    // Two programs measure the same line independently, so the positions may differ by up to 1.5
    // points across and 3 points in height.
    EXPECT_NEAR(dest[2].get<double>(), read[i].left, 1.5) << read[i].text;
    EXPECT_NEAR(dest[3].get<double>(), read[i].top, 3.0) << read[i].text;
    EXPECT_TRUE(dest[4].is_null());
  }
}

}  // namespace
}  // namespace folium_engine::test
