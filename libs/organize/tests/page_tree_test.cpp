// The page-tree walk, the flat rebuild, the destination test and the error messages.

#include <gtest/gtest.h>

#include <functional>

#include "tests/fixtures.hpp"
#include "folium/model/pages.hpp"
#include "folium/organize/page_tree.hpp"
#include "folium/organize/pages.hpp"

namespace folium_organize::test {
namespace {

using folium_cos::object::Name;
using folium_cos::object::PdfString;

// Walks page trees, regular and damaged, and rebuilds them as one flat list under the root. A walk
// yields entries made of a page reference and the attributes in force for that page; rebuild takes
// such entries, writes the attributes onto the pages and lists the pages in the root's Kids.
// Because the entries carry what the old tree supplied, walking has to come before rebuilding.
// Helpers read the order and single dictionaries back by object number, and the remaining tests
// cover destinations and the texts of errors.
TEST(PageTree, CountsThePagesOfOddTrees) {
  struct Case {
    const char* what;
    std::vector<std::string> objects;
    std::vector<std::uint32_t> pages;
  };
  // Only an ancestor on the current path stops the descent, not every node met before. In the
  // third case object 6 hangs under both 3 and 4 and is counted twice; in the fourth, object 3
  // lists its parent 2, which is passed over, and the walk goes on to 5 and then 4. Type decides
  // before Kids does: a Page with Kids is one page, and without a Type the presence of Kids makes
  // an intermediate node.
  const std::vector<Case> cases = {
      {"a root with Type Pages and no Kids has no pages",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 0 >>"},
       {}},
      {"a root with neither Type nor Kids is a page",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /MediaBox [0 0 10 10] >>"},
       {2}},
      {"a page in two Kids arrays is listed at each place",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] >>",
        "<< /Type /Pages /Kids [5 0 R 6 0 R] >>", "<< /Type /Pages /Kids [6 0 R 7 0 R] >>",
        "<< /Type /Page >>", "<< /Type /Page >>", "<< /Type /Page >>"},
       {5, 6, 6, 7}},
      {"Kids leading back to an ancestor end there",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] >>",
        "<< /Type /Pages /Kids [2 0 R 5 0 R] >>", "<< /Type /Page >>", "<< /Type /Page >>"},
       {5, 4}},
      {"a Type Page node with Kids is a page; one without Type but with Kids is not",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] >>",
        "<< /Type /Page /Kids [5 0 R] >>", "<< /Kids [5 0 R] >>", "<< >>"},
       {3, 5}},
      {"a direct dictionary, a number and a non-dictionary in Kids are skipped",
       {"<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [<< /Type /Page >> 7 3 0 R 4 0 R] >>", "[1 2 3]",
        "<< /Type /Page >>"},
       {4}},
      {"an indirect Kids array is followed",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids 3 0 R >>", "[4 0 R 5 0 R]",
        "<< /Type /Page >>", "<< /Type /Page >>"},
       {4, 5}},
  };
  for (const Case& c : cases) {
    const Document doc = open_objects(c.objects);
    EXPECT_EQ(order(doc), c.pages) << c.what;
    EXPECT_EQ(page_count(doc), c.pages.size()) << c.what;
  }
}

TEST(PageTree, PagesInheritFromTheNearestNode) {
  const Document doc = open_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Resources << /Font << >> >> /MediaBox [0 0 100 100] >>",
      "<< /Type /Pages /Kids [4 0 R 5 0 R] /Rotate 90 /MediaBox [0 0 200 200] >>",
      "<< /Type /Page /Rotate 0 >>",
      "<< /Type /Page /CropBox 6 0 R >>",
      "[0 0 50 50]",
  });
  auto pages = walk(doc);
  ASSERT_TRUE(pages);
  ASSERT_EQ(pages->size(), 2u);
  // Despite its name this dictionary also includes the page's own values, such as the first page's
  // Rotate 0, which hides the 90 above it.
  const Dict& first = (*pages)[0].inherited;
  const Dict& second = (*pages)[1].inherited;
  EXPECT_EQ(first.integer("Rotate"), 0);
  EXPECT_EQ(second.integer("Rotate"), 90);
  // Keys stand in the order met from the top; a nearer value replaces in place.
  std::vector<std::string> keys;
  for (const auto& [key, value] : second) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"Resources", "MediaBox", "Rotate", "CropBox"}));
  EXPECT_EQ(*second.get("MediaBox"), Object(Array{0, 0, 200, 200}));
  // A value given by reference is passed on as that reference and is not resolved during the walk.
  EXPECT_EQ(second.reference("CropBox"), (ObjRef{6, 0}));
}

TEST(PageTree, ADeepTreeIsWalkedWithoutRecursion) {
  // Intermediate nodes nested below the root above one page: as deep as the walk descends
  // (the root and 1,023 below it) the page is counted; one level more, or 100,000, and the
  // walk stops at its depth limit instead.
  const std::size_t most = folium_model::MAX_TREE_DEPTH - 1;
  for (const auto& [nested, pages] : {std::pair{most, 1u}, std::pair{most + 1, 0u},
                                      std::pair{std::size_t{100000}, 0u}}) {
    Document doc = Document::new_empty();
    Dict page;
    page.set("Type", Object::name("Page"));
    ObjRef below = doc.add(std::move(page));
    // The chain is built from the page upwards, each new node holding a reference to the one
    // below. The nodes carry no Type, so Kids alone marks them as intermediate.
    for (std::size_t i = 0; i < nested; ++i) {
      Dict node;
      node.set("Kids", Array{below});
      below = doc.add(std::move(node));
    }
    const ObjRef root = *pages_root(doc);
    ASSERT_TRUE(
        doc.update_dict(root.num, root.gen, [&](Dict& d) { d.set("Kids", Array{below}); }));
    // Going past the limit is not an error: the count simply comes back as 0.
    EXPECT_EQ(page_count(doc), pages) << nested;
  }
}

TEST(PageTree, WithoutACatalogOrRootThereIsNoPageTree) {
  // The root must be reached through references: a Root or Pages entry that holds its dictionary
  // directly counts as missing, just as an absent one does.
  const std::vector<std::pair<const char*, std::function<void(Document&)>>> breaks = {
      {"no Root", [](Document& d) { d.trailer.remove("Root"); }},
      {"a direct Root", [](Document& d) { d.trailer.set("Root", Dict{}); }},
      {"a catalog that is an array",
       [](Document& d) { d.set(d.root()->num, 0, Object(Array{Object::name("Catalog")})); }},
      {"a catalog without Pages",
       [](Document& d) {
         (void)d.update_dict(d.root()->num, 0, [](Dict& c) { c.remove("Pages"); });
       }},
      {"a direct page tree",
       [](Document& d) {
         (void)d.update_dict(d.root()->num, 0, [](Dict& c) { c.set("Pages", Dict{}); });
       }},
  };
  for (const auto& [what, damage] : breaks) {
    // Each case damages a fresh document, so one breakage cannot hide another.
    Document doc = Document::new_empty();
    damage(doc);
    EXPECT_EQ(walk(doc).error(), OrganizeError::no_page_tree()) << what;
    EXPECT_EQ(page_count(doc).error().message(), "the document has no page tree") << what;
    // Even an empty page list is refused, since there is no root to write it to.
    EXPECT_EQ(rebuild(doc, {}).error(), OrganizeError::no_page_tree()) << what;
  }
}

TEST(PageTree, RebuildMakesTheTreeFlat) {
  Document doc = open_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 3 /Resources << /Font << >> >> "
      "/MediaBox [0 0 300 400] /Rotate 180 >>",
      "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>",
      "<< /Type /Page /Parent 3 0 R >>",
      "<< /Type /Page /Parent 3 0 R >>",
  });
  // The entries must be taken before the rebuild, which removes the inherited attributes from the
  // root.
  auto pages = walk(doc);
  ASSERT_TRUE(pages);
  ASSERT_TRUE(rebuild(doc, *pages));
  const Dict root = dict_at(doc, 2);
  // Document order is 5, 6, 4: object 3 and its two pages come first in the old Kids, and object 4
  // follows them.
  EXPECT_EQ(*root.get("Kids"), Object(Array{ObjRef{5, 0}, ObjRef{6, 0}, ObjRef{4, 0}}));
  EXPECT_EQ(root.integer("Count"), 3);
  // If these stayed on the root, pages added later would inherit them.
  for (const char* key : {"Resources", "MediaBox", "Rotate", "Parent"})
    EXPECT_FALSE(root.contains(key)) << key;
  for (std::uint32_t num : {4u, 5u, 6u}) {
    const Dict page = dict_at(doc, num);
    EXPECT_EQ(page.reference("Parent"), (ObjRef{2, 0})) << num;
    EXPECT_TRUE(page.contains("Resources")) << num;
    // The value came from the root, two levels above pages 5 and 6, and now stands on each page.
    EXPECT_EQ(page.integer("Rotate"), 180) << num;
  }
  // A page's own value is never replaced by the one it would inherit.
  EXPECT_EQ(*dict_at(doc, 4).get("MediaBox"), Object(Array{0, 0, 10, 10}));
  EXPECT_EQ(*dict_at(doc, 5).get("MediaBox"), Object(Array{0, 0, 300, 400}));
  // The old intermediate node stays in the file, unchanged.
  EXPECT_EQ(dict_at(doc, 3).integer("Count"), 2);
  FOLIUM_REQUIRE_TOOL("qpdf");
  const Judged judged = judge(doc);
  EXPECT_TRUE(judged.checked) << judged.report;
  EXPECT_EQ(judged.pages(), (std::vector<std::string>{"5 0 R", "6 0 R", "4 0 R"}));
}

// A page given twice keeps both places: the second is a copy of its own, so that no object
// has two places to answer for.
TEST(PageTree, RebuildGivesAPageGivenTwiceACopy) {
  Document doc = flat(3);
  auto pages = walk(doc);
  ASSERT_TRUE(pages);
  // By object number this is 4, 3, 4, 5.
  PageList twice{(*pages)[1], (*pages)[0], (*pages)[1], (*pages)[2]};
  ASSERT_TRUE(rebuild(doc, twice));
  const auto listed = order(doc);
  ASSERT_EQ(listed.size(), 4u);
  // The first mention keeps the original object, and the later one gets a new number.
  EXPECT_EQ(listed[0], 4u);
  EXPECT_EQ(listed[1], 3u);
  EXPECT_EQ(listed[3], 5u);
  EXPECT_FALSE(listed[2] == 3u || listed[2] == 4u || listed[2] == 5u);
  EXPECT_EQ(dict_at(doc, 2).integer("Count"), 4);
  EXPECT_EQ(dict_at(doc, listed[2]).reference("Parent"), (ObjRef{2, 0}));
  // The copy is taken with the same attributes and Parent, so the two dictionaries are equal and
  // differ only in their object numbers.
  EXPECT_EQ(dict_at(doc, listed[2]), dict_at(doc, 4));
}

TEST(PageTree, ARootThatIsItsOwnPageGetsARootAbove) {
  Document doc = open_objects({"<< /Type /Catalog /Pages 2 0 R >>", "<< /MediaBox [0 0 10 10] >>"});
  // Object 2 is both the tree root and a page here, so it cannot take Kids without ceasing to be a
  // page. A new root is made, the catalog points to it, and object 2 becomes its first child.
  auto made = insert_blank_page(doc, 1, 20, 20);
  ASSERT_TRUE(made);
  const auto root = pages_root(doc);
  ASSERT_TRUE(root);
  EXPECT_NE(root->num, 2u);
  EXPECT_EQ(order(doc), (std::vector<std::uint32_t>{2, made->num}));
  EXPECT_EQ(dict_at(doc, 2).reference("Parent"), *root);
}

TEST(PageTree, RebuildRefusesAPageThatIsNoDictionary) {
  Document doc =
      open_objects({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] >>",
                    "<< /Type /Page >>", "<< /Type /Page >>", "[1]"});
  // Object 5 is the array. It stands between two proper pages to show where the work stops.
  const PageList pages{{ObjRef{3, 0}, {}}, {ObjRef{5, 0}, {}}, {ObjRef{4, 0}, {}}};
  const auto r = rebuild(doc, pages);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "object 5 0 R is not a dictionary");
  // The page before the failure stays rewritten.
  EXPECT_TRUE(doc.is_edited(3));
}

TEST(PageTree, GoesToTheFirstElementsPage) {
  Document doc = open_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] >>",
      "<< /Type /Page >>",
      "<< /S /GoTo /D [3 0 R /Fit] >>",
      "[3 0 R /XYZ 0 0 0]",
  });
  // Matching uses the whole reference, number and generation, so 3 1 R below does not match.
  const std::vector<ObjRef> pages{{3, 0}};
  Dict go_to_by_reference;
  go_to_by_reference.set("S", Object::name("GoTo"));
  // Here D itself is a reference, so the array is reached only by following it from the action.
  go_to_by_reference.set("D", ObjRef{5, 0});
  Dict without_d;
  without_d.set("S", Object::name("GoTo"));
  // An action or a destination array may be given directly or by reference. Names and strings
  // stand for named destinations and are not looked up, so they give false. A page given as the
  // number 0 does not match either, although object 3 is the first page; only a reference as first
  // element does. Missing D entries and empty arrays are simply false, not errors.
  const std::vector<std::pair<Object, bool>> rows = {
      {Object(ObjRef{4, 0}), true},
      {Object(ObjRef{5, 0}), true},
      {Object(go_to_by_reference), true},
      {Object(Array{ObjRef{3, 0}, Object::name("Fit")}), true},
      {Object(Array{ObjRef{3, 1}, Object::name("Fit")}), false},
      {Object(PdfString{"chapter"}), false},
      {Object::name("chapter"), false},
      {Object(without_d), false},
      {Object(Array{}), false},
      {Object(Array{0, Object::name("Fit")}), false},
      {Object(Array{Dict{}, Object::name("Fit")}), false},
  };
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(goes_to(doc, rows[i].first, pages), rows[i].second) << "row " << i;
}

TEST(PageTree, EveryErrorSaysWhatWentWrong) {
  // Page indices are stored from 0 and printed from 1, so 7 reads as page 8 and 2 as page 3.
  // Counts and object references are printed as they are. An error that wraps another puts the
  // page in front and keeps the inner text whole.
  const std::vector<std::pair<OrganizeError, std::string>> rows = {
      {OrganizeError::no_page_tree(), "the document has no page tree"},
      {OrganizeError::no_such_page(7), "page 8 does not exist"},
      {OrganizeError::last_page(), "a document must keep at least one page"},
      {OrganizeError::of(OrganizeError::Kind::MediaBoxRemoved), "the media box can't be removed"},
      {OrganizeError::box_too_small(2), "page 3 would be smaller than a point"},
      {OrganizeError::replace_count(2, 3), "2 pages can't replace 3"},
      {OrganizeError::page_content(0, folium_cos::CosError::decode("bad zlib header")),
       "page 1 content: stream data could not be decoded: bad zlib header"},
      {OrganizeError::invalid("rotation must be a multiple of 90 degrees"),
       "rotation must be a multiple of 90 degrees"},
      {OrganizeError::not_dictionary(ObjRef{5, 0}), "object 5 0 R is not a dictionary"},
  };
  for (const auto& [error, text] : rows) EXPECT_EQ(error.message(), text);
}

}  // namespace
}  // namespace folium_organize::test
