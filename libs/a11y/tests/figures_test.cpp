// Figures: the area their marked content draws, their listing through the role map, the
// alternate text, and making a figure decorative; qpdf reads what the edits wrote.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "folium/a11y/alt.hpp"
#include "folium/content/content.hpp"
#include "folium/model/pages.hpp"
#include "tree_fixture.hpp"

namespace {

using a11y_fixture::stream;
using a11y_fixture::tagged;
using folium_a11y::AltError;
using folium_cos::object::ObjRef;
using folium_content::Rect;

// One gray pixel. Length 1 counts the single data byte, not the line feeds around it.
const std::string kImage =
    "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
    "/BitsPerComponent 8 /Length 1 >>\nstream\n\x01\nendstream";
// The names tie the content to object numbers: Im1 is 7, Fm1 is 11, and Fm2 and Fm3 are 13 and 14,
// which a test has to append itself when it draws them. P0 gives MCID 0 through a named property
// list instead of an inline one.
const std::string kPage =
    "/Contents 6 0 R /StructParents 0 /Resources << /XObject << /Im1 7 0 R /Fm1 11 0 R /Fm2 13 0 R "
    "/Fm3 14 0 R >> "
    "/Properties << /P0 << /MCID 0 >> >> >>";
// An image fills the unit square, so this matrix puts it at x 50 to 250 and y 600 to 700.
const std::string kDrawn = "q 200 0 0 100 50 600 cm /Figure << /MCID 0 >> BDC /Im1 Do EMC Q";

// Objects 4 .. 11: the root, a section holding the figure (9), the page content, an image,
// the parent tree, the figure, another element and a form.
std::vector<std::string> figure_tree(const std::string& content,
                                     const std::string& figure_k = "0",
                                     const std::string& section_k = "[9 0 R 10 0 R]",
                                     const std::string& parent_tree = "<< /Nums [0 [9 0 R 10 0 R]] >>") {
  // The position in this list decides the object number, starting at 4. The references are written
  // out as numbers, so new objects must go at the end.
  return {
      "<< /Type /StructTreeRoot /K [5 0 R] /ParentTree 8 0 R /RoleMap << /Logo /Figure >> >>",
      "<< /S /Sect /P 4 0 R /K " + section_k + " >>",
      stream(content),
      kImage,
      parent_tree,
      "<< /S /Figure /P 5 0 R /Pg 3 0 R /K " + figure_k + " /Alt (old) >>",
      "<< /S /P /P 5 0 R /Pg 3 0 R /K 1 >>",
      "<< /Type /XObject /Subtype /Form /BBox [0 0 10 /x 20] /Matrix [2 0 0 2 0 0] /Length 0 >>"
      "\nstream\n\nendstream",
  };
}

// The box is the union of what is painted while the figure's MCID is open, in page coordinates.
// The painting operator decides, not where the path was built: a path begun before BDC counts if S
// comes inside, and one built inside but stroked after EMC does not.
TEST(FigureBox, CoversWhatTheFiguresMarkedContentDraws) {
  struct Case {
    const char* name;
    std::string content;
    // Pasted in straight after /K, so a row can add further keys behind the value, as the one with
    // /A does.
    std::string figure_k;
    std::optional<Rect> box;
  };
  // For the nested marks, the inner line runs from 1 to 2, doubled to 2 to 4. Its width of 1
  // doubles as well and adds 1 on each side, giving 1 to 5, which covers the outer line's 2.5 to
  // 4.5. Curves are measured by their control points: y 780 plus half of width 4 gives 782, though
  // the arc itself stays lower. A layout BBox may name its corners in either order.
  const std::vector<Case> cases = {
      {"an image after cm", kDrawn, "0", Rect{50, 600, 250, 700}},
      {"a property list named in the page's Properties",
       "q 200 0 0 100 50 600 cm /Figure /P0 BDC /Im1 Do EMC Q", "0", Rect{50, 600, 250, 700}},
      {"a stroke reaches half its width past the path",
       "10 10 m 20 30 l /Figure << /MCID 0 >> BDC S EMC", "0", Rect{9.5, 9.5, 20.5, 30.5}},
      {"a path built inside and painted after", "/Figure << /MCID 0 >> BDC 10 10 m 20 30 l EMC S",
       "0", std::nullopt},
      {"a rectangle, a curve's control points and nothing of n",
       "/Figure << /MCID 0 >> BDC 0 w 1 2 3 4 re f 0 0 m 9 9 9 9 7 1 c S 90 90 m n EMC", "0",
       Rect{0, 0, 9, 9}},
      {"an arc's top bulges past its ends",
       "/Figure << /MCID 0 >> BDC 4 w 320 640 m 320 780 480 780 480 640 c S EMC", "0",
       Rect{318, 638, 482, 782}},
      {"v and y curves count their points",
       "/Figure << /MCID 0 >> BDC 0 w 0 0 m 5 20 10 0 v 20 -4 30 0 y f EMC", "0",
       Rect{0, -4, 30, 20}},
      {"a form's box after its matrix, a BBox of four numbers among others",
       "/Figure << /MCID 3 >> BDC 1 0 0 1 5 5 cm /Fm1 Do EMC", "[<< /Type /MCR /MCID 3 >>]",
       Rect{5, 5, 25, 45}},
      {"marked content inside a form, named by a reference with Stm",
       "q 1 0 0 1 100 100 cm /Fm2 Do Q", "[<< /Type /MCR /Stm 13 0 R /MCID 0 >>]",
       Rect{110, 110, 130, 120}},
      {"a form without a BBox is measured by what it draws",
       "/Figure << /MCID 0 >> BDC q 2 0 0 2 0 0 cm /Fm3 Do Q EMC", "0", Rect{20, 40, 80, 60}},
      {"an inline image", "q 10 0 0 10 5 5 cm /Figure << /MCID 0 >> BDC BI /W 1 /H 1 /CS /G /BPC 8 ID \x01 EI EMC Q",
       "0", Rect{5, 5, 15, 15}},
      {"nested marks and Q restoring", "/Figure << /MCID 0 >> BDC /Span BMC q 2 0 0 2 0 0 cm 1 1 m 2 2 l S Q EMC 3 3 m 4 4 l S EMC",
       "[0]", Rect{1, 1, 5, 5}},
      {"marked content of a child Span is not the figure's", kDrawn, "[12 0 R]", std::nullopt},
      {"text alone gives its layout attribute's BBox",
       "/Figure << /MCID 0 >> BDC BT /F1 12 Tf (Logo) Tj ET EMC",
       "0 /A [<< /O /List >> << /O /Layout /BBox [300 160 72 90] >> 0]", Rect{72, 90, 300, 160}},
      {"text alone without one is not measured",
       "/Figure << /MCID 0 >> BDC BT /F1 12 Tf (Logo) Tj ET EMC", "0", std::nullopt},
      {"another MCID", "/Figure << /MCID 1 >> BDC /Im1 Do EMC", "0", std::nullopt},
  };
  for (const auto& c : cases) {
    auto objects = figure_tree(c.content, c.figure_k);
    objects.push_back("<< /S /Span /P 9 0 R /K 0 >>");  // 12
    // The rectangle covers x 10 to 30 and y 10 to 20; the page moves it by 100 both ways, giving
    // 110, 110, 130, 120.
    objects.push_back(  // 13: a form whose own content carries the figure's MCID 0
        "<< /Type /XObject /Subtype /Form /BBox [0 0 50 50] /Length 45 >>\nstream\n"
        "/Figure << /MCID 0 >> BDC 10 10 20 10 re f EMC\nendstream");
    // The filled rectangle covers x 10 to 40 and y 20 to 30, and the page's doubling makes that
    // 20, 40, 80, 60.
    objects.push_back(  // 14: a form without a BBox
        "<< /Type /XObject /Subtype /Form /Length 21 >>\nstream\n0 w 10 20 30 10 re f\nendstream");
    const auto doc = tagged(objects, kPage);
    const auto figures = folium_a11y::alt::figures(doc);
    // Stops the test on any other count, because the lines below index the first entry.
    ASSERT_EQ(figures.size(), 1u) << c.name;
    EXPECT_EQ(figures[0].id, (ObjRef{9, 0})) << c.name;
    EXPECT_EQ(figures[0].page, 0u) << c.name;
    EXPECT_EQ(figures[0].alt, "old") << c.name;
    EXPECT_EQ(figures[0].bbox, c.box) << c.name;
  }
}

TEST(FigureListing, RoleMappedFiguresCountDirectOnesDoNot) {
  const auto doc = tagged({
      "<< /Type /StructTreeRoot /K [5 0 R 6 0 R << /S /Figure /K 0 >> 7 0 R] "
      "/RoleMap << /Logo /Figure >> >>",
      "<< /S /Logo /Pg 9 0 R >>",  // a page that is not one
      "<< /S /Sect /K [<< /S /Figure >>] >>",
      "<< /S /Figure /Alt 8 0 R >>",
      "(indirect)",
  });
  const auto figures = folium_a11y::alt::figures(doc);
  // The tree holds four figures, but the two written directly inside a K array have no object
  // number by which an edit could name them.
  ASSERT_EQ(figures.size(), 2u);
  EXPECT_EQ(figures[0].id.num, 5u);
  // Object 9 does not exist in this document, so the figure is still listed but has no page, and
  // without a page no box.
  EXPECT_EQ(figures[0].page, std::nullopt);
  EXPECT_EQ(figures[0].bbox, std::nullopt);
  EXPECT_EQ(figures[1].id.num, 7u);
  EXPECT_EQ(figures[1].alt, "indirect");
  // A document without tags gives an empty list rather than an error.
  EXPECT_TRUE(folium_a11y::alt::figures(folium_testing::open_text(folium_testing::blank_pdf())).empty());
}

TEST(PageContent, JoinsAnArrayOfStreamsWithLineFeeds) {
  // Object 6 is no stream and adds nothing, not even a line feed. Object 7 claims to be compressed
  // but holds plain text, so only its line feed remains after the one that ends object 5.
  const auto doc = tagged({"<< /Type /StructTreeRoot >>", stream("1 0 0 RG"), "(not a stream)",
                           stream("S", "/Filter /FlateDecode")},
                          "/Contents [5 0 R 6 0 R 7 0 R]");
  const auto page = folium_model::pages(doc).at(0);
  const auto bytes = folium_a11y::alt::page_content(doc, page.dict);
  // The undecodable stream still ends with its line feed.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "1 0 0 RG\n\n");
}

TEST(Mcids, AreReadFromTheElementsOwnK) {
  // A number written as 2.0 counts as 2, while 2.5 is no MCID. A dictionary must have the type MCR
  // to count, so the 5 is left out, and the reference to object 6 is not followed.
  const std::vector<std::pair<std::string, std::vector<std::int64_t>>> cases = {
      {"<< /K 3 >>", {3}},
      {"<< /K [1 << /Type /MCR /MCID 2.0 >> << /MCID 5 >> 6 0 R << /Type /MCR /MCID 2.5 >>] >>",
       {1, 2}},
      {"<< /K << /Type /MCR /MCID 4 /Pg 3 0 R >> >>", {4}},
      {"<< >>", {}},
  };
  for (const auto& [element, ids] : cases) {
    const auto doc = tagged({element});
    EXPECT_EQ(folium_a11y::alt::mcids(*doc.get(4)->dict_view()), ids) << element;
  }
}

TEST(SetAlt, TrimsAndRemovesAndRefusesWhatIsNoFigure) {
  struct Case {
    std::optional<std::string> text;
    std::optional<std::string> stored;
  };
  // A text that is blank after trimming acts like no text at all: the entry is removed, not stored
  // empty. The figure starts with "old", so a missing entry proves the removal.
  const std::vector<Case> cases = {
      {"  A chart \n", "A chart"},
      {"   ", std::nullopt},
      {std::nullopt, std::nullopt},
      {"Gr\u00e1fico", "Gr\u00e1fico"},
  };
  for (const auto& c : cases) {
    auto doc = tagged(figure_tree(kDrawn), kPage);
    ASSERT_TRUE(folium_a11y::alt::set_alt(doc, {9, 0}, c.text));
    const auto* alt = doc.get(9)->dict_view()->get("Alt");
    EXPECT_EQ(alt ? std::optional(alt->as_string()->to_text()) : std::nullopt, c.stored);
  }
  auto doc = tagged(figure_tree(kDrawn), kPage);
  // An image, a paragraph element and an object that does not exist all give the same refusal.
  EXPECT_EQ(folium_a11y::alt::set_alt(doc, {7, 0}, "x").error().message(), "object 7 is not a figure");
  EXPECT_EQ(folium_a11y::alt::set_alt(doc, {10, 0}, "x").error(), AltError::not_figure(10));
  EXPECT_EQ(folium_a11y::alt::mark_decorative(doc, {99, 0}).error(), AltError::not_figure(99));
  auto untagged = folium_testing::open_text(folium_testing::blank_pdf());
  EXPECT_EQ(folium_a11y::alt::set_alt(untagged, {3, 0}, "x").error().message(),
            "the document has no tags");
  // A refused edit must leave the document without a single changed object.
  EXPECT_TRUE(doc.modified_objects().empty());
  EXPECT_TRUE(untagged.modified_objects().empty());
}

// Turns an array into object numbers for easy comparison. Whatever is not a reference becomes
// "null". A missing value and a value of another type get their own markers, so neither is
// mistaken for an empty array.
std::vector<std::string> refs_of(const folium_cos::object::Object* value) {
  std::vector<std::string> out;
  if (!value) return {"(none)"};
  if (const auto* items = value->as_array())
    for (const auto& item : *items)
      out.push_back(item.as_ref() ? std::to_string(item.as_ref()->num) : "null");
  else
    out.push_back("(not an array)");
  return out;
}

std::string content_of(const folium_cos::document::Document& doc) {
  const auto page = folium_model::pages(doc).at(0);
  const auto bytes = folium_a11y::alt::page_content(doc, page.dict);
  return {bytes.begin(), bytes.end()};
}

// The edit touches three places: the page content, the parent element's K and the parent tree. The
// figure's slot in the parent tree becomes null instead of being removed, because these arrays are
// indexed by MCID: with 9 taken out of [9, 10], element 10 would slide from MCID 1 to 0.
TEST(MarkDecorative, MakesTheContentAnArtifactAndTakesTheFigureOut) {
  struct Case {
    const char* name;
    std::string content;
    std::string section_k;
    std::string parent_tree;
    std::string page;
    std::vector<std::string> k_after;
    std::vector<std::string> nums_after;  // the values of the parent tree's key 0
    // Whether the page content is expected to change; the tree can change without it.
    bool rewritten;
  };
  const std::string three = "/Contents [6 0 R 12 0 R 13 0 R] /StructParents 0 /Resources << /XObject << /Im1 7 0 R >> >>";
  // A K that is a single reference ends up as an empty array, and a figure listed twice loses both
  // entries. With a named property list the content stays as it was, yet the figure still leaves
  // the tree.
  const std::vector<Case> cases = {
      {"the only kid", kDrawn, "9 0 R", "<< /Nums [0 [9 0 R 10 0 R]] >>", kPage, {}, {"null", "10"}, true},
      {"listed twice", kDrawn, "[9 0 R 10 0 R 9 0 R]", "<< /Nums [0 [9 0 R 10 0 R]] >>", kPage,
       {"10"}, {"null", "10"}, true},
      {"a named property list rewrites nothing", "/Figure /P0 BDC /Im1 Do EMC", "[9 0 R 10 0 R]",
       "<< /Nums [0 [9 0 R 10 0 R]] >>", kPage, {"10"}, {"null", "10"}, false},
      {"a parent tree of Kids only is left alone", kDrawn, "[10 0 R 9 0 R]",
       "<< /Kids [14 0 R] >>", kPage, {"10"}, {"(none)"}, true},
      {"an indirect entry of the parent tree", kDrawn, "[9 0 R]", "<< /Nums [1 [] 0 14 0 R 0] >>",
       kPage, {}, {"null", "10"}, true},
  };
  for (const auto& c : cases) {
    auto objects = figure_tree(c.content, "0", c.section_k, c.parent_tree);
    objects.push_back(stream("/Figure << /MCID 0 >> BDC 0 0 m 1 1 l S EMC"));  // 12
    objects.push_back(stream("/P << /MCID 1 >> BDC EMC"));                       // 13
    // Has to remain the third object appended, since two rows refer to it as 14 0 R.
    objects.push_back("[9 0 R 10 0 R]");                                         // 14
    auto doc = tagged(objects, c.page);
    ASSERT_TRUE(folium_a11y::alt::mark_decorative(doc, {9, 0})) << c.name;
    EXPECT_EQ(refs_of(doc.get(5)->dict_view()->get("K")), c.k_after) << c.name;
    const auto* nums = doc.get(8)->dict_view()->get("Nums");
    // Nums alternates keys and values, so index 3 holds the second value. Only the row with the
    // indirect entry has a reference there; its array is then read from object 14, while the
    // others are read in place at index 1.
    const auto* indirect = nums && nums->as_array()->size() > 3 ? &(*nums->as_array())[3] : nullptr;
    if (indirect && indirect->as_ref()) {
      EXPECT_EQ(refs_of(doc.get(14).get()), c.nums_after) << c.name;
    } else {
      EXPECT_EQ(refs_of(nums ? &(*nums->as_array())[1] : nullptr), c.nums_after) << c.name;
    }
    // Rewritten content needs a new Contents entry, so the page object changes exactly when the
    // content does.
    EXPECT_EQ(doc.is_edited(3), c.rewritten) << c.name;
    const std::string content = content_of(doc);
    EXPECT_EQ(content.find("/Artifact BMC") != std::string::npos, c.rewritten) << c.name;
    // The content starts with one BDC, the figure's, so after the rewrite none may be left.
    EXPECT_EQ(content.find("BDC") != std::string::npos, !c.rewritten) << c.name;
    EXPECT_TRUE(doc.get(9)->dict_view()->contains("Alt")) << c.name;  // the figure stays as it was
  }
}

TEST(MarkDecorative, ThreeStreamsBecomeOneFlateStreamInOrder) {
  auto objects = figure_tree(kDrawn);
  objects.push_back(stream("/Figure << /MCID 0 >> BDC 0 0 m 1 1 l S EMC"));  // 12
  objects.push_back(stream("/P << /MCID 1 >> BDC EMC"));                       // 13
  auto doc = tagged(objects, "/Contents [6 0 R 12 0 R 13 0 R] /Resources << /XObject << /Im1 7 0 R >> >>");
  ASSERT_TRUE(folium_a11y::alt::mark_decorative(doc, {9, 0}));
  // The array of three must have become one reference to a new stream.
  const auto contents = doc.get(3)->dict_view()->get("Contents");
  ASSERT_TRUE(contents && contents->as_ref());
  const auto new_stream = doc.get(contents->as_ref()->num);
  ASSERT_TRUE(new_stream->as_stream());
  EXPECT_EQ(new_stream->as_stream()->dict.name("Filter"), "FlateDecode");
  std::vector<std::string> ops;
  for (const auto& op : folium_content::parse(content_of(doc)).ops) ops.push_back(op.operator_);
  // MCID 0 is marked in the first two streams, so both of those BDC operators turn into BMC. The
  // third stream's BDC has MCID 1 and belongs to another element, so it stays.
  EXPECT_EQ(ops, (std::vector<std::string>{"q", "cm", "BMC", "Do", "EMC", "Q", "BMC", "m", "l",
                                           "S", "EMC", "BDC", "EMC"}));
}

TEST(MarkDecorative, QpdfReadsTheArtifactAndTheNewAlternateText) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  auto with_alt = tagged(figure_tree(kDrawn), kPage);
  ASSERT_TRUE(folium_a11y::alt::set_alt(with_alt, {9, 0}, " A chart "));
  const auto alt = a11y_fixture::judge(with_alt, "9");
  EXPECT_TRUE(alt.checked);
  EXPECT_NE(alt.object.find("/Alt (A chart)"), std::string::npos) << alt.object;
  ASSERT_TRUE(folium_a11y::alt::mark_decorative(with_alt, {9, 0}));
  // The rewritten content gets a new object, so its number is read from the page instead of being
  // assumed.
  const auto contents = with_alt.get(3)->dict_view()->get("Contents")->as_ref();
  ASSERT_TRUE(contents);
  const auto content = a11y_fixture::judge(with_alt, std::to_string(contents->num), true);
  EXPECT_TRUE(content.checked);
  const auto artifact = content.object.find("/Artifact BMC");
  EXPECT_NE(artifact, std::string::npos) << content.object;
  // Searching from the artifact onwards shows that the mark is closed after it was opened.
  EXPECT_NE(content.object.find("EMC", artifact), std::string::npos) << content.object;
}

TEST(ClearParentTree, NullsTheFigureUnderItsKeyOnly) {
  // Key 1 is written as 1.0 and still has to match. Keys 0 and 2 also list the figure but must
  // keep it, and the last key, 3, has no value. The values sit at the odd indexes 1, 3 and 5.
  auto doc = tagged(figure_tree(kDrawn, "0", "[9 0 R]",
                                "<< /Nums [0 [9 0 R 10 0 R] 1.0 [9 0 R] 2 [9 0 R] 3] >>"),
                    kPage);
  ASSERT_TRUE(folium_a11y::alt::clear_parent_tree(doc, 1, {9, 0}));
  const auto& nums = *doc.get(8)->dict_view()->get("Nums")->as_array();
  EXPECT_EQ(refs_of(&nums[1]), (std::vector<std::string>{"9", "10"}));
  EXPECT_EQ(refs_of(&nums[3]), (std::vector<std::string>{"null"}));
  EXPECT_EQ(refs_of(&nums[5]), (std::vector<std::string>{"9"}));
}

}  // namespace
