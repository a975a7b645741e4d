// What deleting pages takes out of the document besides the pages themselves.

#include <gtest/gtest.h>

#include "tests/fixtures.hpp"
#include "folium/organize/cleanup.hpp"
#include "folium/organize/pages.hpp"

namespace folium_organize::test {
namespace {

// A zero-based index: in a three-page document it is the last page, object 5, since the pages are
// objects 3, 4 and 5.
const std::vector<std::size_t> PAGE_2{2};

TEST(Cleanup, LinksToADeletedPageLoseTheirDestination) {
  auto objects = flat_objects(3);
  // Object n sits at index n - 1, so this replaces page object 3. The annotations appended below
  // become objects 6, 7 and 8.
  objects[2] = "<< /Type /Page /Parent 2 0 R /Annots [6 0 R 7 0 R 8 0 R] >>";
  objects.push_back("<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /Dest [5 0 R /Fit] >>");
  objects.push_back(
      "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /A << /S /GoTo /D [5 0 R /Fit] >> >>");
  // This link leads to page 4, which stays, and also has a web action. Neither entry may be
  // touched.
  objects.push_back(
      "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /Dest [4 0 R /Fit] /A << /S /URI "
      "/URI (https://example.com) >> >>");
  Document doc = open_objects(objects);
  ASSERT_TRUE(delete_pages(doc, PAGE_2));
  // A direct destination loses Dest, while a go-to action is taken out whole along with its A key.
  EXPECT_FALSE(dict_at(doc, 6).contains("Dest"));
  EXPECT_FALSE(dict_at(doc, 7).contains("A"));
  EXPECT_TRUE(dict_at(doc, 8).contains("Dest"));
  EXPECT_TRUE(dict_at(doc, 8).contains("A"));
  // The links themselves stay on their page.
  EXPECT_EQ(*dict_at(doc, 3).get("Annots"),
            Object(Array{ObjRef{6, 0}, ObjRef{7, 0}, ObjRef{8, 0}}));
  FOLIUM_REQUIRE_TOOL("qpdf");
  const Judged judged = judge(doc);
  EXPECT_TRUE(judged.checked) << judged.report;
  EXPECT_EQ(judged.pages(), (std::vector<std::string>{"3 0 R", "4 0 R"}));
}

TEST(Cleanup, WidgetsOfDeletedPagesLeaveTheForm) {
  // 6: a radio group with widgets 7 (page 0) and 8 (page 2); 9: a group whose only kid 10
  // is on page 2; 11: a text field that is its own widget on page 2; 12: one on page 1.
  auto objects = flat_objects(3, "/MediaBox [0 0 612 792]", "",
                              "/AcroForm << /Fields [6 0 R 9 0 R 11 0 R 12 0 R] >>");
  // Each page lists its own widgets, and only those on object 5, the page to be deleted, should
  // go. Object 13 there is a text annotation outside the form, so the cleanup also meets an
  // annotation that no field list mentions.
  objects[2] = "<< /Type /Page /Parent 2 0 R /Annots [7 0 R] >>";
  objects[3] = "<< /Type /Page /Parent 2 0 R /Annots [12 0 R] >>";
  objects[4] = "<< /Type /Page /Parent 2 0 R /Annots [8 0 R 10 0 R 11 0 R 13 0 R] >>";
  objects.push_back("<< /FT /Btn /T (radio) /Kids [7 0 R 8 0 R] >>");
  objects.push_back("<< /Type /Annot /Subtype /Widget /Parent 6 0 R /Rect [0 0 1 1] >>");
  objects.push_back("<< /Type /Annot /Subtype /Widget /Parent 6 0 R /Rect [0 0 1 1] >>");
  objects.push_back("<< /FT /Tx /T (group) /Kids [10 0 R] >>");
  objects.push_back("<< /Type /Annot /Subtype /Widget /Parent 9 0 R /Rect [0 0 1 1] >>");
  objects.push_back("<< /Type /Annot /Subtype /Widget /FT /Tx /T (alone) /Rect [0 0 1 1] >>");
  objects.push_back("<< /Type /Annot /Subtype /Widget /FT /Tx /T (kept) /Rect [0 0 1 1] >>");
  objects.push_back("<< /Type /Annot /Subtype /Text /Rect [0 0 1 1] >>");
  Document doc = open_objects(objects);
  ASSERT_TRUE(delete_pages(doc, PAGE_2));
  // The radio group still has a widget on page 0, so it stays a field and only drops kid 8.
  EXPECT_EQ(*dict_at(doc, 6).get("Kids"), Object(Array{ObjRef{7, 0}}));
  // This group lost its only kid. Its own list is emptied and, as the next check shows, it also
  // leaves the form's Fields.
  EXPECT_EQ(*dict_at(doc, 9).get("Kids"), Object(Array{}));
  const Dict form = *dict_at(doc, 1).get("AcroForm")->as_dict();
  // Field 9 goes because no kid is left and field 11 because it was itself the deleted widget. The
  // remaining fields keep their order.
  EXPECT_EQ(*form.get("Fields"), Object(Array{ObjRef{6, 0}, ObjRef{12, 0}}));
  FOLIUM_REQUIRE_TOOL("qpdf");
  const Judged judged = judge(doc);
  EXPECT_TRUE(judged.checked) << judged.report;
}

TEST(Cleanup, AnIndirectFieldListBecomesADirectOne) {
  // Both the form and its field list are behind references: object 5 is the form, object 6 the
  // array and object 7 the only field, whose widget is on the page to be deleted.
  auto objects = flat_objects(2, "/MediaBox [0 0 612 792]", "", "/AcroForm 5 0 R");
  objects[3] = "<< /Type /Page /Parent 2 0 R /Annots [7 0 R] >>";
  objects.push_back("<< /Fields 6 0 R >>");
  objects.push_back("[7 0 R]");
  objects.push_back("<< /Type /Annot /Subtype /Widget /FT /Tx /T (a) /Rect [0 0 1 1] >>");
  Document doc = open_objects(objects);
  ASSERT_TRUE(delete_pages(doc, std::vector<std::size_t>{1}));
  // The shortened list is stored in the form dictionary itself, in place of the reference to
  // object 6.
  EXPECT_EQ(*dict_at(doc, 5).get("Fields"), Object(Array{}));
  // The old array still has its one entry, so anything else that refers to object 6 sees it
  // unchanged.
  EXPECT_EQ(doc.get(6)->as_array()->size(), 1u);
}

TEST(Cleanup, NamedDestinationsBookmarksAndTheOpenActionLetGo) {
  // Pages 3, 4, 5; page 5 goes. Legacy Dests 7, name tree 8 > 9, outline 10 with items
  // 11 (Dest [5]), 12 (GoTo to 5), 13 (URI), 14 (Dest by the dropped name (a)), 15 (the
  // dropped legacy name /old), 16 (a kept name (b)); the open action goes to page 5.
  auto objects = flat_objects(3, "/MediaBox [0 0 612 792]", "",
                              "/Dests 7 0 R /Names << /Dests 8 0 R >> /Outlines 10 0 R "
                              "/OpenAction [5 0 R /XYZ null null null]");
  // Annotation 17 is a link that uses the legacy name /old, so it leads to the deleted page
  // without naming that page itself.
  objects[2] = "<< /Type /Page /Parent 2 0 R /Annots [17 0 R] >>";
  objects.push_back("[1 2 3]");  // 6: unused
  objects.push_back("<< /old [5 0 R /Fit] /new [3 0 R /Fit] >>");
  objects.push_back("<< /Kids [9 0 R] >>");
  // This leaf names node 8, its own parent, as a kid. Walking the tree has to notice nodes it has
  // already seen or it would never end.
  objects.push_back("<< /Names [(a) [5 0 R /Fit] (b) [4 0 R /Fit]] /Kids [8 0 R] >>");
  objects.push_back("<< /Type /Outlines /First 11 0 R /Last 16 0 R /Count 6 >>");
  objects.push_back("<< /Title (one) /Parent 10 0 R /Next 12 0 R /Dest [5 0 R /Fit] >>");
  objects.push_back(
      "<< /Title (two) /Parent 10 0 R /Prev 11 0 R /Next 13 0 R /A << /S /GoTo /D [5 0 R /Fit] "
      ">> >>");
  objects.push_back(
      "<< /Title (three) /Parent 10 0 R /Prev 12 0 R /Next 14 0 R /A << /S /URI /URI (x) >> >>");
  objects.push_back("<< /Title (four) /Parent 10 0 R /Prev 13 0 R /Next 15 0 R /Dest (a) >>");
  objects.push_back("<< /Title (five) /Parent 10 0 R /Prev 14 0 R /Next 16 0 R /Dest /old >>");
  objects.push_back("<< /Title (six) /Parent 10 0 R /Prev 15 0 R /Dest (b) >>");
  objects.push_back("<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /Dest /old >>");
  Document doc = open_objects(objects);
  ASSERT_TRUE(delete_pages(doc, PAGE_2));
  EXPECT_FALSE(dict_at(doc, 7).contains("old"));
  EXPECT_TRUE(dict_at(doc, 7).contains("new"));
  // Names holds alternating names and values, so a dropped destination has to take its name with
  // it. The pair for (b) is left intact.
  EXPECT_EQ(*dict_at(doc, 9).get("Names"), Object(Array{folium_cos::object::PdfString{"b"},
                                                        Array{ObjRef{4, 0}, Object::name("Fit")}}));
  // Items 11 and 12 lead to the page directly. Items 14 and 15 and link 17 only use names that
  // were dropped, so the set of lost names has to be applied to their users as well.
  const std::vector<std::pair<std::uint32_t, const char*>> gone = {
      {11, "Dest"}, {12, "A"}, {14, "Dest"}, {15, "Dest"}, {17, "Dest"}};
  for (const auto& [num, key] : gone) EXPECT_FALSE(dict_at(doc, num).contains(key)) << num;
  EXPECT_TRUE(dict_at(doc, 13).contains("A"));
  EXPECT_TRUE(dict_at(doc, 16).contains("Dest"));
  EXPECT_FALSE(dict_at(doc, 1).contains("OpenAction"));
  // Bookmarks that lost their target keep their place and title.
  EXPECT_EQ(dict_at(doc, 10).reference("First"), (ObjRef{11, 0}));
  FOLIUM_REQUIRE_TOOL("qpdf");
  const Judged judged = judge(doc);
  EXPECT_TRUE(judged.checked) << judged.report;
  EXPECT_EQ(judged.titles(),
            (std::vector<std::string>{"one", "two", "three", "four", "five", "six"}));
}

TEST(Cleanup, OtherOpenActionsStay) {
  // A script names no page, and the other two actions lead to object 4, which is not deleted.
  for (const std::string open : {"<< /S /JavaScript /JS (app.alert(1)) >>", "[4 0 R /Fit]",
                                 "<< /S /GoTo /D [4 0 R /Fit] >>"}) {
    Document doc = open_objects(flat_objects(3, "", "", "/OpenAction " + open));
    ASSERT_TRUE(delete_pages(doc, PAGE_2));
    EXPECT_TRUE(dict_at(doc, 1).contains("OpenAction")) << open;
  }
  // The destination here is just the page without a fit name, and that is enough for the action to
  // be recognised and removed.
  Document doc = open_objects(flat_objects(3, "", "", "/OpenAction << /S /GoTo /D [5 0 R] >>"));
  ASSERT_TRUE(delete_pages(doc, PAGE_2));
  EXPECT_FALSE(dict_at(doc, 1).contains("OpenAction"));
}

// A name tree `depth` levels deep whose leaf (given back) leads to page 5.
std::pair<Document, ObjRef> deep_name_tree(int depth, bool cycle) {
  Document doc = open_objects(flat_objects(3));
  // The leaf is built first because each node above needs the reference of the one below it.
  Dict leaf;
  leaf.set("Names",
           Array{folium_cos::object::PdfString{"deep"}, Array{ObjRef{5, 0}, Object::name("Fit")}});
  ObjRef below = doc.add(std::move(leaf));
  // The loop reuses below for the node just added, so the leaf's reference must be saved here for
  // the caller.
  const ObjRef bottom = below;
  // Each round wraps the tree in a node with a single kid. Afterwards below is the top of the
  // tree, or the leaf itself at depth 0.
  for (int i = 0; i < depth; ++i) {
    Dict node;
    node.set("Kids", Array{below});
    below = doc.add(std::move(node));
  }
  // The loop back can be added only now, since the top node did not exist when the leaf was made.
  if (cycle) (void)doc.update_dict(bottom.num, 0, [&](Dict& d) { d.set("Kids", Array{below}); });
  Dict dests;
  dests.set("Dests", below);
  (void)doc.update_dict(1, 0, [&](Dict& d) { d.set("Names", std::move(dests)); });
  return {std::move(doc), bottom};
}

TEST(Cleanup, AnyNameTreeIsPrunedOnceWithoutRecursion) {
  // At 100000 levels a walk that recursed once per level could exhaust the stack. With the cycle,
  // a walk that kept no record of visited nodes would never finish.
  for (const bool cycle : {false, true}) {
    auto [doc, leaf] = deep_name_tree(100000, cycle);
    ASSERT_TRUE(delete_pages(doc, PAGE_2)) << cycle;
    // The leaf stays in the tree with an empty Names array, so pruning takes out entries and not
    // the nodes that held them.
    EXPECT_EQ(*dict_at(doc, leaf.num).get("Names"), Object(Array{})) << cycle;
  }
}

}  // namespace
}  // namespace folium_organize::test
