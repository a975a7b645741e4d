// What a combined document takes from its parts besides pages: their outlines, mapped
// onto the carried pages and bounded, and their attachments under unique names.

#include <gtest/gtest.h>

#include "combine_fixtures.hpp"
#include "folium/organize/combine.hpp"

namespace folium_organize::test {
namespace {

using namespace import;
using import::source_outline;

// A two-page document (pages 4 and 6) whose outline (object 8) holds `items` from 9 on.
Document outlined(const std::vector<std::string>& items, const std::string& catalog_extra = "") {
  // Items are numbered from 9, so the last of two is 8 + 2 = 10. Callers must write their Parent,
  // Next and First references to fit this numbering.
  std::vector<std::string> more{"<< /Type /Outlines /First 9 0 R /Last " +
                                std::to_string(8 + items.size()) + " 0 R >>"};
  more.insert(more.end(), items.begin(), items.end());
  return word_doc({"one", "two"}, "/Outlines 8 0 R " + catalog_extra, more);
}

// Counts nodes at every level: one for the node itself plus whatever lies below it.
std::size_t count_nodes(const std::vector<OutlineNode>& nodes) {
  std::size_t n = 0;
  for (const auto& node : nodes) n += 1 + count_nodes(node.children);
  return n;
}

// An empty list has depth 0 and a flat one depth 1, so the result is the number of levels.
std::size_t depth_of(const std::vector<OutlineNode>& nodes) {
  std::size_t deepest = 0;
  for (const auto& node : nodes) deepest = std::max(deepest, 1 + depth_of(node.children));
  return deepest;
}

TEST(OutlineCarry, MapsNamedDestinationsAndDropsThoseToPagesLeftBehind) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  // The first item reaches the second page (object 6) only through the name in the catalog's Dests
  // tree. The second is a web link and has no page at all.
  const Document a = outlined(
      {"<< /Title (Named) /Parent 8 0 R /Next 10 0 R /Dest (second) >>",
       "<< /Title (Web) /Parent 8 0 R /Prev 9 0 R /A << /S /URI /URI (http://x) >> >>"},
      "/Names << /Dests << /Names [(second) [6 0 R /Fit]] >> >>");
  Combiner whole;
  // No page list means that the whole document is taken.
  ASSERT_TRUE(whole.add("A", a, std::nullopt));
  auto done = std::move(whole).finish();
  ASSERT_TRUE(done);
  const auto seen = written(*done);
  EXPECT_TRUE(seen.checked) << seen.report;
  // The part's own name becomes a top bookmark on its first page, and the source items move one
  // level down beneath it.
  EXPECT_EQ(seen.outline(), (std::vector<std::string>{"A @1", "  Named @2", "  Web"}));

  Combiner first_only;
  // Only the first page is carried, so the named destination has nowhere to lead. The bookmark
  // keeps its title and place but loses its page.
  ASSERT_TRUE(first_only.add("A", a, std::vector<std::size_t>{0}));
  auto part = std::move(first_only).finish();
  ASSERT_TRUE(part);
  EXPECT_EQ(written(*part).outline(), (std::vector<std::string>{"A @1", "  Named", "  Web"}));
}

TEST(OutlineCarry, KeepsOpenItemsOpenAndCountsTheirDirectChildren) {
  // The source claims a Count of 3 although the item has two children, so the 2 expected below
  // can't be a copied number.
  const Document a = outlined({"<< /Title (Open) /Parent 8 0 R /Count 3 /First 10 0 R /Last 11 0 R /Dest [4 0 R /Fit] >>",
                               "<< /Title (c1) /Parent 9 0 R /Next 11 0 R >>",
                               "<< /Title (c2) /Parent 9 0 R /Prev 10 0 R >>"});
  Combiner combiner;
  ASSERT_TRUE(combiner.add("A", a, std::nullopt));
  auto done = std::move(combiner).finish();
  ASSERT_TRUE(done);
  const auto seen = reopened(*done);
  // The path runs from the catalog to the outline root, then to the part's bookmark, and from
  // there to the carried item.
  const auto root = dict_at(seen, seen.root()->num).reference("Outlines");
  const Dict part = dict_at(seen, dict_at(seen, root->num).reference("First")->num);
  // The size is the part's one direct child, and the minus sign marks the bookmark as closed.
  EXPECT_EQ(part.integer("Count"), -1);  // a part's bookmark starts closed
  const Dict open = dict_at(seen, part.reference("First")->num);
  EXPECT_EQ(open.integer("Count"), 2);
}

TEST(OutlineCarry, ReadsThirtyThreeLevelsAndTenThousandItems) {
  std::vector<std::string> nested;
  // Builds a single chain of 40 levels, objects 9 to 48, where each item but the last has the next
  // object as its only child. The reader is expected to stop after 33.
  for (int i = 0; i < 40; ++i) {
    const int num = 9 + i;
    std::string item = "<< /Title (L" + std::to_string(i) + ") /Parent " +
                       std::to_string(i == 0 ? 8 : num - 1) + " 0 R";
    if (i < 39) item += " /First " + std::to_string(num + 1) + " 0 R /Last " + std::to_string(num + 1) + " 0 R";
    nested.push_back(item + " >>");
  }
  EXPECT_EQ(depth_of(source_outline(outlined(nested), {})), 33u);

  std::vector<std::string> flat;
  // Item i is object 9 + i, so its Next is 10 + i. The 12000 siblings exceed the limit on items
  // while staying one level deep, which keeps the two limits apart.
  for (int i = 0; i < 12000; ++i) {
    std::string item = "<< /Title (i) /Parent 8 0 R";
    if (i < 11999) item += " /Next " + std::to_string(10 + i) + " 0 R";
    flat.push_back(item + " >>");
  }
  EXPECT_EQ(count_nodes(source_outline(outlined(flat), {})), 10000u);

  // A Next back to an earlier sibling ends the chain there.
  EXPECT_EQ(count_nodes(source_outline(
                outlined({"<< /Title (a) /Next 10 0 R >>", "<< /Title (b) /Next 9 0 R >>"}), {})),
            2u);
}

// A document whose embedded files are `names`, each a small file of its own.
Document attaching(const std::vector<std::string>& names) {
  std::vector<std::string> more;
  std::string tree;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // A one-page document takes up objects 1 to 5, so each name adds two from 6 on: the stream,
    // then its file specification. The first name gets 6 and 7, the second 8 and 9.
    const std::size_t file = 6 + 2 * i;
    more.push_back(stream_body("data " + names[i], "/Type /EmbeddedFile"));
    more.push_back("<< /Type /Filespec /F (" + names[i] + ") /UF (" + names[i] + ") /EF << /F " +
                   std::to_string(file) + " 0 R >> >>");
    // The name tree is a flat list of name and reference pairs, and the reference goes to the file
    // specification, not to the stream.
    tree += "(" + names[i] + ") " + std::to_string(file + 1) + " 0 R ";
  }
  return word_doc({"page"}, "/Names << /EmbeddedFiles << /Names [" + tree + "] >> >>", more);
}

TEST(AttachmentCarry, GivesClashingNamesTheNextFreeNumber) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  // A clash takes the first number not yet in use. In the second case "a (2)" already belongs to
  // the first part, so the next "a" has to become "a (3)". The last case adds b before a and
  // expects the names back in sorted order.
  const struct {
    std::vector<std::vector<std::string>> parts;
    std::vector<std::string> names;
  } cases[] = {
      {{{"report.pdf"}, {"report.pdf"}, {"report.pdf"}},
       {"report.pdf", "report.pdf (2)", "report.pdf (3)"}},
      {{{"a", "a (2)"}, {"a"}}, {"a", "a (2)", "a (3)"}},
      {{{"b"}, {"a"}}, {"a", "b"}},
  };
  for (const auto& c : cases) {
    // The documents are all in place before the first add, so growing the vector can't move one
    // that a combiner has been given.
    std::vector<Document> docs;
    for (const auto& names : c.parts) docs.push_back(attaching(names));
    Combiner combiner;
    for (const auto& d : docs) ASSERT_TRUE(combiner.add("part", d, std::nullopt));
    auto done = std::move(combiner).finish();
    ASSERT_TRUE(done);
    const auto seen = written(*done);
    EXPECT_TRUE(seen.checked) << seen.report;
    EXPECT_EQ(seen.attachments(), c.names);
  }
}

// Without attachments the catalog must not gain a Names entry, not even an empty one.
TEST(AttachmentCarry, NoAttachmentsLeaveTheCatalogWithoutNames) {
  Combiner combiner;
  const Document a = word_doc({"x"});
  ASSERT_TRUE(combiner.add("A", a, std::nullopt));
  auto done = std::move(combiner).finish();
  ASSERT_TRUE(done);
  EXPECT_FALSE(dict_at(*done, done->root()->num).contains("Names"));
}

TEST(NameTreeEntries, ReadsEachNodeOnceSoATreeListingItselfReturnsAtOnce) {
  // Node 2 lists itself twice among its kids, and node 4 likewise: read naively that is
  // some 2^33 visits before the depth limit, each adding its entries again.
  const Document doc = open_objects({"<< /Type /Catalog /Pages 3 0 R >>",
                                     "<< /Kids [2 0 R 2 0 R 4 0 R] /Names [(x) 1 (odd)] >>",
                                     "<< /Type /Pages /Kids [] /Count 0 >>",
                                     "<< /Kids [4 0 R 4 0 R 2 0 R] /Names [(y) 2] >>"});
  // Each node's names are expected once, with a node's own names ahead of those of its kids, hence
  // x before y. The trailing (odd) has no value to pair with and yields no entry.
  std::vector<NameEntry> entries;
  import::name_tree_entries(doc, Object(ObjRef{2, 0}), 0, entries);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].first, "x");
  EXPECT_EQ(entries[1].first, "y");
}

}  // namespace
}  // namespace folium_organize::test
