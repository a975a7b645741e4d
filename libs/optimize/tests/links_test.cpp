// Dead links, bookmarks pointing nowhere and named destinations nothing uses.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "build.hpp"
#include "folium/optimize/links.hpp"

namespace {

using namespace optimize_testing;
namespace links = folium_optimize::links;
using folium_cos::object::PdfString;

// Builds a literal string. The hex flag is part of the value, so it has to match wherever strings
// are compared.
Object str(std::string s) { return Object(PdfString{std::move(s), false}); }

// The pages in tree order, which is also what a page index in a destination counts. Object 1 must
// be the tree's root, and its kids must be references to pages.
std::vector<ObjRef> pages_of(const Document& doc) {
  std::vector<ObjRef> out;
  for (const Object& k : *doc.get(1)->as_dict()->get("Kids")->as_array()) out.push_back(*k.as_ref());
  return out;
}

// A link is dropped when its target lies in this document and cannot be found. Web addresses,
// other files and links with no destination at all are kept, since there is nothing here to check
// them against.
TEST(OptimizeLinks, LinkTargetsTable) {
  struct Case {
    std::string what;
    std::function<Dict(Builder&)> link;  // the link's entries besides Subtype and Rect
    bool kept;
  };
  const auto goto_action = [](Object d) { return dict({{"A", dict({{"S", name("GoTo")}, {"D", std::move(d)}})}}); };
  // A page number is valid inside a destination array but not on its own, and it counts from zero:
  // in a document of one page, 0 is kept and 1 is dead.
  const std::vector<Case> cases = {
      {"a page of the tree", [](Builder& b) { return dict({{"Dest", Array{pages_of(b.doc)[0], name("Fit")}}}); }, true},
      {"a deleted page", [](Builder& b) {
         // This object calls itself a page but is missing from the tree's Kids, so its Type alone
         // does not make it a valid target.
         const ObjRef gone = b.add(dict({{"Type", name("Page")}}));
         return dict({{"Dest", Array{gone, name("Fit")}}});
       }, false},
      {"page index 0", [](Builder&) { return dict({{"Dest", Array{0, name("Fit")}}}); }, true},
      {"page index 1 of one", [](Builder&) { return dict({{"Dest", Array{1, name("Fit")}}}); }, false},
      {"a bare integer", [](Builder&) { return dict({{"Dest", 0}}); }, false},
      {"null", [](Builder&) { return dict({{"Dest", Object()}}); }, false},
      {"an empty array", [](Builder&) { return dict({{"Dest", Array{}}}); }, false},
      {"a known name in the old dictionary", [](Builder&) { return dict({{"Dest", name("old")}}); }, true},
      {"a known name in the tree", [](Builder&) { return dict({{"Dest", str("chapter1")}}); }, true},
      {"an unknown name", [](Builder&) { return dict({{"Dest", str("chapter9")}}); }, false},
      {"a GoTo to a non-page object", [&](Builder& b) {
         const ObjRef other = b.add(dict({{"Type", name("Font")}}));
         return goto_action(Array{other, name("Fit")});
       }, false},
      {"a web address", [](Builder&) { return dict({{"A", dict({{"S", name("URI")}, {"URI", str("https://x")}})}}); }, true},
      {"another file", [](Builder&) { return dict({{"A", dict({{"S", name("GoToR")}, {"D", str("nowhere")}})}}); }, true},
      {"no destination", [](Builder&) { return Dict{}; }, true},
  };
  for (const auto& c : cases) {
    Builder b;
    const ObjRef page = b.page("", {});
    // The same page is named in two places: old in the catalog's Dests dictionary and chapter1 in
    // the name tree. Both have to be consulted, or one of the rows with a known name would lose
    // its link.
    b.catalog("Dests", dict({{"old", Array{page, name("Fit")}}}));
    b.catalog("Names", dict({{"Dests", dict({{"Names", Array{str("chapter1"), Array{page, name("Fit")}}}})}}));
    // The row's function runs after the page is added, because some rows look that page up or add
    // further objects.
    Dict link = c.link(b);
    link.set("Subtype", name("Link"));
    link.set("Rect", Array{0, 0, 10, 10});
    const ObjRef l = b.add(std::move(link));
    // The page is copied, changed and stored again, as it had to exist before the link that may
    // point at it.
    Object p = *b.doc.get(page.num);
    p.as_dict_mut()->set("Annots", Array{l});
    b.doc.set(page.num, 0, std::move(p));
    auto removed = links::remove_invalid(b.doc, pages_of(b.doc));
    ASSERT_TRUE(removed) << c.what;
    // The first number of the pair counts links; the bookmark test below reads the second.
    EXPECT_EQ(removed->first, c.kept ? 0u : 1u) << c.what;
    // Annots has to remain as an array even when its last link is gone.
    EXPECT_EQ(b.doc.get(page.num)->as_dict()->get("Annots")->as_array()->size(), c.kept ? 1u : 0u)
        << c.what;
  }
}

// The name old is defined, but the catalog sits directly in the trailer instead of behind a
// reference, and then no name is looked up. The link therefore counts as dead, and the
// destinations themselves are left alone.
TEST(OptimizeLinks, ADirectCatalogMakesEveryNameInvalid) {
  Builder b;
  const ObjRef page = b.page("", {});
  const ObjRef l = b.add(dict({{"Subtype", name("Link")}, {"Dest", name("old")}}));
  Object p = *b.doc.get(page.num);
  p.as_dict_mut()->set("Annots", Array{l});
  b.doc.set(page.num, 0, std::move(p));
  b.doc.trailer.set("Root", dict({{"Type", name("Catalog")}, {"Dests", dict({{"old", Array{page}}})}}));
  EXPECT_EQ(links::remove_invalid(b.doc, pages_of(b.doc))->first, 1u);
  EXPECT_EQ(links::remove_unreferenced_dests(b.doc), 0u);
}

TEST(OptimizeLinks, BookmarksLoseOnlyTheirDeadTarget) {
  Builder b;
  b.page("", {});
  // Both numbers are reserved before the contents are written, since the items refer to their
  // parent, their child and themselves.
  const ObjRef outlines = b.doc.add(Object());
  const ObjRef first = b.doc.add(Object());
  // Indices 5 and 7 lie beyond the document's one page, so child and parent are both dead targets,
  // and the count of 2 shows that the walk goes down into children.
  const ObjRef child = b.add(dict({{"Title", str("child")}, {"Parent", first}, {"Dest", Array{5, name("Fit")}}}));
  // The chain's Next points back at the first item: the walk ends all the same.
  b.doc.set(first.num, 0, Object(dict({{"Title", str("dead")}, {"Parent", outlines}, {"Next", first},
                                        {"First", child}, {"Dest", Array{7, name("Fit")}}})));
  b.doc.set(outlines.num, 0, Object(dict({{"First", first}})));
  b.catalog("Outlines", outlines);
  auto removed = links::remove_invalid(b.doc, pages_of(b.doc));
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->second, 2u);
  const Dict* item = b.doc.get(first.num)->as_dict();
  // A bookmark loses its Dest but stays in the outline with title and child, as removing the item
  // would take its subtree with it.
  EXPECT_FALSE(item->contains("Dest"));
  EXPECT_EQ(*item->get("Title"), str("dead"));
  EXPECT_EQ(item->reference("First"), child);
}

TEST(OptimizeLinks, UnreferencedDestinationsTable) {
  struct Case {
    std::string what;
    std::string user;  // the content of an object using names, as a link's entries
    // Not looked at when nothing is removed, because the tree is then compared with its old
    // reference instead.
    std::vector<std::string> tree_after;
    std::size_t removed;
  };
  const std::vector<Case> cases = {
      {"all used: the tree stays as it was", "both", {}, 0},
      {"one drop makes one sorted flat node", "b", {"b"}, 2},
      {"a name used only by another file's action stays", "goto-r", {"c"}, 2},
      {"nothing names any", "", {}, 3},
  };
  // The tree holds three names in two leaves, with c before a in the first. A rewritten tree is
  // one node without Kids.
  for (const auto& c : cases) {
    Builder b;
    const ObjRef page = b.page("", {});
    const ObjRef leaf1 = b.add(dict({{"Names", Array{str("c"), Array{page}, str("a"), Array{page}}}}));
    const ObjRef leaf2 = b.add(dict({{"Names", Array{str("b"), Array{page}}}}));
    const ObjRef root = b.add(dict({{"Kids", Array{leaf1, leaf2}}}));
    b.catalog("Names", dict({{"Dests", root}}));
    // The users are added but linked from nowhere, so a name counts as used wherever it occurs
    // among the objects. This row hides b in a nested Next and c in an action, to show that inner
    // dictionaries are searched as well.
    if (c.user == "both") {
      b.add(dict({{"Dest", str("a")}, {"Next", dict({{"Dest", str("b")}})}, {"A", dict({{"S", name("GoTo")}, {"D", str("c")}})}}));
    } else if (c.user == "b") {
      // A name object counts as a use of the tree's string with the same characters.
      b.add(dict({{"Dest", name("b")}}));
    } else if (c.user == "goto-r") {
      b.add(dict({{"S", name("GoToR")}, {"D", str("c")}}));
    }
    // JavaScript naming a destination does not count.
    b.add(raw(dict({{"S", name("JavaScript")}}), "this.gotoNamedDest('a')"));
    auto removed = links::remove_unreferenced_dests(b.doc);
    ASSERT_TRUE(removed) << c.what;
    EXPECT_EQ(*removed, c.removed) << c.what;
    const Object tree = *links::names_tree(b.doc, *b.doc.get(2)->as_dict());
    // With nothing to drop, the catalog must still hold the very same reference, not an equal tree
    // built anew.
    if (c.removed == 0) {
      EXPECT_EQ(tree, Object(root)) << c.what;
      continue;
    }
    // Resolving first lets the new node be either a direct dictionary or a reference.
    const Dict* node = b.doc.resolve(tree)->as_dict();
    ASSERT_NE(node, nullptr) << c.what;
    EXPECT_FALSE(node->contains("Kids")) << c.what;
    std::vector<std::string> names;
    const Array& flat = *node->get("Names")->as_array();
    // Names holds keys and values in turn, so the keys are at the even places. With every name
    // removed the array must still be there, but empty.
    for (std::size_t i = 0; i < flat.size(); i += 2) {
      EXPECT_FALSE(flat[i].as_string()->hex) << c.what;
      names.push_back(flat[i].as_string()->bytes);
    }
    EXPECT_EQ(names, c.tree_after) << c.what;
  }
}

// The limit on depth ends the reading quietly: 70 levels of Kids give no entries and no error,
// while 60 levels still lead to the one name.
TEST(OptimizeLinks, NameTreesBelowSixtyFourLevelsAreNotRead) {
  Builder b;
  b.page("", {});
  Object node = dict({{"Names", Array{str("deep"), Array{0}}}});
  // Every level becomes an object of its own, so each step down follows a reference.
  for (int i = 0; i < 70; ++i) node = Object(dict({{"Kids", Array{b.add(std::move(node))}}}));
  EXPECT_TRUE(links::tree_entries(b.doc, node).empty());
  Object shallow = dict({{"Names", Array{str("near"), Array{0}}}});
  for (int i = 0; i < 60; ++i) shallow = Object(dict({{"Kids", Array{b.add(std::move(shallow))}}}));
  EXPECT_EQ(links::tree_entries(b.doc, shallow).size(), 1u);
}

}  // namespace
