// Bookmark editing: links, counts and paths after each change, and qpdf's reading of the
// outline written.

#include <gtest/gtest.h>

#include "tests/fixtures.hpp"
#include "folium/organize/outline.hpp"

namespace folium_organize::test {
namespace {

using namespace folium_organize::outline;
using folium_cos::object::PdfString;

// Five pages (3 .. 7) and an outline (8) of three top-level items: 9 "A" open with the
// three children 12, 13, 14; 10 "B" closed with the two children 15, 16; 11 "C".
Document with_outline() {
  // The counts do not match the items on purpose: 0 at the root and 1 for three children of A. The
  // sign of A's Count marks it open, and B, which has children but no Count, is closed. Any
  // recount therefore changes something, which later tests rely on.
  auto objects = flat_objects(5, "/MediaBox [0 0 612 792]", "", "/Outlines 8 0 R");
  objects.push_back("<< /Type /Outlines /First 9 0 R /Last 11 0 R /Count 0 >>");
  objects.push_back(
      "<< /Title (A) /Parent 8 0 R /Next 10 0 R /First 12 0 R /Last 14 0 R /Count 1 >>");
  objects.push_back(
      "<< /Title (B) /Parent 8 0 R /Prev 9 0 R /Next 11 0 R /First 15 0 R /Last 16 0 R >>");
  objects.push_back("<< /Title (C) /Parent 8 0 R /Prev 10 0 R >>");
  objects.push_back("<< /Title (A1) /Parent 9 0 R /Next 13 0 R >>");
  objects.push_back("<< /Title (A2) /Parent 9 0 R /Prev 12 0 R /Next 14 0 R >>");
  objects.push_back("<< /Title (A3) /Parent 9 0 R /Prev 13 0 R >>");
  objects.push_back("<< /Title (B1) /Parent 10 0 R /Next 16 0 R >>");
  objects.push_back("<< /Title (B2) /Parent 10 0 R /Prev 15 0 R >>");
  return open_objects(objects);
}

template <class T>
std::string failure(const std::expected<T, OutlineError>& r) {
  return r ? "succeeded" : r.error().message();
}

// Empty when the item has no integer Count, as for a leaf.
std::optional<std::int64_t> count_of(const Document& doc, std::uint32_t num) {
  return dict_at(doc, num).integer("Count");
}

// A missing title and one that is not a string both give an empty string.
std::string title_of(const Document& doc, ObjRef item) {
  const Dict d = dict_at(doc, item.num);
  const Object* title = d.get("Title");
  return title && title->as_string() ? title->as_string()->to_text() : "";
}

// The titles at the children of the node at `path`.
std::vector<std::string> titles_under(const Document& doc, const Path& path) {
  // Both branches dereference their result unchecked, so the outline and the path must exist. An
  // empty path means the root.
  ObjRef node = path.empty() ? *outline_root(doc) : resolve_path(doc, path)->first;
  // The node itself counts as visited from the start, so a chain that leads back to it ends there.
  Visited visited{node};
  std::vector<std::string> out;
  for (const ObjRef& child : children_of(doc, node, visited)) out.push_back(title_of(doc, child));
  return out;
}

TEST(Outline, RecountGivesVisibleItems) {
  Document doc = with_outline();
  // Two top-level items: A open with three children, B closed with two.
  (void)doc.update_dict(10, 0, [](Dict& d) { d.remove("Next"); });
  (void)doc.update_dict(8, 0, [](Dict& d) { d.set("Last", ObjRef{10, 0}); });
  // The root gets its 2 items plus the 3 shown under the open A, which makes 5. The closed B adds
  // nothing to the root and keeps the number of its children as a negative Count, -2. Leaves get
  // no Count.
  ASSERT_TRUE(recount(doc));
  EXPECT_EQ(count_of(doc, 8), 5);
  EXPECT_EQ(count_of(doc, 9), 3);
  EXPECT_EQ(count_of(doc, 10), -2);
  EXPECT_FALSE(dict_at(doc, 12).contains("Count"));
  // Recounting a consistent outline writes nothing.
  const auto edited = doc.slots.size();
  ASSERT_TRUE(recount(doc));
  // Edited objects are kept in `slots`, so an unchanged number means the second pass added no
  // edit.
  EXPECT_EQ(doc.slots.size(), edited);
}

TEST(Outline, TheFirstBookmarkMakesTheOutline) {
  Document doc = flat(2);
  // The page is a zero-based index, so 5 is reported as page 6. The refused call must not leave an
  // empty outline root behind, which the next check confirms.
  EXPECT_EQ(add_bookmark(doc, {}, 0, "Intro", 5).error().message(), "page 6 does not exist");
  EXPECT_FALSE(outline_root(doc));
  auto path = add_bookmark(doc, {}, 0, "  Intro ", 1);
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, Path{0});
  const auto root = outline_root(doc);
  ASSERT_TRUE(root);
  EXPECT_EQ(dict_at(doc, root->num).name("Type"), "Outlines");
  EXPECT_EQ(count_of(doc, root->num), 1);
  const auto item = resolve_path(doc, {0});
  ASSERT_TRUE(item);
  // The spaces around the title are stored as given; they matter just for the check that a title
  // is not blank.
  EXPECT_EQ(title_of(doc, item->first), "  Intro ");
  // Index 1 is the second page, object 4, because the pages start at 3.
  EXPECT_EQ(*dict_at(doc, item->first.num).get("Dest"), go_to(ObjRef{4, 0}));
  FOLIUM_REQUIRE_TOOL("qpdf");
  const Judged judged = judge(doc);
  EXPECT_TRUE(judged.checked) << judged.report;
  EXPECT_EQ(judged.titles(), std::vector<std::string>{"  Intro "});
  EXPECT_EQ(judged.json["outlines"][0]["destpageposfrom1"], 2);
}

TEST(Outline, AddingUnderAClosedItemOpensIt) {
  Document doc = with_outline();
  // Position 9 is past the two children of B, so the new item goes last, at [1, 2].
  auto path = add_bookmark(doc, {1}, 9, "B3", 0);
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, (Path{1, 2}));
  EXPECT_EQ(count_of(doc, 10), 3);
  EXPECT_EQ(titles_under(doc, {1}), (std::vector<std::string>{"B1", "B2", "B3"}));
  // Three top-level items, three under A and three under B, which now shows its children.
  EXPECT_EQ(count_of(doc, 8), 3 + 3 + 3);
}

TEST(Outline, ChangesKeepTheLinksConsistent) {
  struct Case {
    const char* what;
    std::function<std::expected<Path, OutlineError>(Document&)> change;
    // An empty path marks a change that must be refused, since a successful move gives the path of
    // the moved item.
    Path result;
    std::vector<std::string> top;  // titles of the top-level items afterwards
  };
  // The moved item is taken out before the target is looked up, so paths after it shift by one:
  // with three items, [3] becomes [2], and that is the path the message names. A position past the
  // end, such as 5, is cut to the end.
  const std::vector<Case> cases = {
      {"[1] under [3] at 0 lands under what was [3] moved up",
       [](Document& d) { return move_bookmark(d, {1}, {3}, 0); },
       {},
       {}},
      {"[0] to position 5 of three goes last",
       [](Document& d) { return move_bookmark(d, {0}, {}, 5); },
       {2},
       {"B", "C", "A"}},
      {"[0, 1] to the top at 1",
       [](Document& d) {
         return move_bookmark(d, {0, 1}, {}, 1);
       },
       {1},
       {"A", "A2", "B", "C"}},
      {"[2] into [0] at 0",
       [](Document& d) { return move_bookmark(d, {2}, {0}, 0); },
       {0, 0},
       {"A", "B"}},
  };
  for (const Case& c : cases) {
    Document doc = with_outline();
    auto r = c.change(doc);
    if (c.result.empty()) {
      // Three top-level items: [3] does not exist before the move and [2] after it.
      EXPECT_EQ(r.error().message(), "there is no bookmark at [2]") << c.what;
      // A refused row has no result path or titles to compare, so the remaining checks do not
      // apply.
      continue;
    }
    ASSERT_TRUE(r) << c.what << ": " << r.error().message();
    EXPECT_EQ(*r, c.result) << c.what;
    EXPECT_EQ(titles_under(doc, {}), c.top) << c.what;
    FOLIUM_REQUIRE_TOOL("qpdf");
    const Judged judged = judge(doc);
    EXPECT_TRUE(judged.checked) << c.what << judged.report;
  }
}

TEST(Outline, MovingIntoAPathShiftedByTheMove) {
  Document doc = with_outline();
  // Four top-level items, so that [3] exists.
  ASSERT_TRUE(add_bookmark(doc, {}, 3, "D", 0));
  // The target [3] is D as numbered before the move. Taking B out moves D up to [2], so B ends at
  // [2, 0], and the path returned is valid after the move.
  auto r = move_bookmark(doc, {1}, {3}, 0);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(*r, (Path{2, 0}));
  EXPECT_EQ(titles_under(doc, {}), (std::vector<std::string>{"A", "C", "D"}));
  EXPECT_EQ(titles_under(doc, {2}), std::vector<std::string>{"B"});
  // D was a leaf: it opens to show B, which stays closed.
  FOLIUM_REQUIRE_TOOL("qpdf");
  const Judged judged = judge(doc);
  EXPECT_TRUE(judged.checked) << judged.report;
  // Two spaces stand for each level. The children of the closed B are listed as well, so this
  // checks the nesting and not the open state.
  EXPECT_EQ(judged.titles(), (std::vector<std::string>{"A", "  A1", "  A2", "  A3", "C", "D", "  B",
                                                       "    B1", "    B2"}));
}

TEST(Outline, RefusalsSayWhy) {
  Document doc = with_outline();
  // All rows share one document, which works because each call is refused and leaves it as it was
  // for the next. A path that reaches its own source, or goes below it, is refused before anything
  // is detached.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {failure(move_bookmark(doc, {1}, {1, 0}, 0)), "a bookmark cannot be moved inside itself"},
      {failure(move_bookmark(doc, {1}, {1}, 0)), "a bookmark cannot be moved inside itself"},
      {failure(rename_bookmark(doc, {0}, "   ")), "the title must not be empty"},
      {failure(add_bookmark(doc, {}, 0, "\t ", 0)), "the title must not be empty"},
      {failure(rename_bookmark(doc, {0, 7}, "x")), "there is no bookmark at [0, 7]"},
      {failure(delete_bookmark(doc, {2, 0})), "there is no bookmark at [2, 0]"},
      {failure(delete_bookmark(doc, {})), "there is no bookmark at []"},
      {failure(set_bookmark_page(doc, {0}, 9)), "page 10 does not exist"},
      {failure(add_bookmark_tree(doc, "Untitled", {})),
       "this document has no tagged headings to make bookmarks from"},
      {failure(add_bookmark_tree(doc, "Untitled", std::vector<OutlineEntry>{{"x", 5, {}, 1}})),
       "page 6 does not exist"},
  };
  for (const auto& [said, text] : rows) EXPECT_EQ(said, text);
  // Nothing was written by a refused change.
  EXPECT_TRUE(doc.slots.empty());
}

TEST(Outline, DeletingTheOnlyChildEmptiesItsParent) {
  Document doc = with_outline();
  ASSERT_TRUE(add_bookmark(doc, {2}, 0, "C1", 0));
  // C was a leaf; its first child opens it, so its Count is positive.
  EXPECT_EQ(count_of(doc, 11), 1);
  ASSERT_TRUE(delete_bookmark(doc, {2, 0}));
  const Dict c = dict_at(doc, 11);
  // With no children left, all three keys must go: First and Last would otherwise still name the
  // deleted item.
  for (const char* key : {"First", "Last", "Count"}) EXPECT_FALSE(c.contains(key)) << key;
  // Three top-level items and the three under A. B is closed and adds none.
  EXPECT_EQ(count_of(doc, 8), 6);
}

TEST(Outline, RenameAndRetargetKeepTheItem) {
  Document doc = with_outline();
  (void)doc.update_dict(12, 0, [](Dict& d) {
    Dict action;
    action.set("S", Object::name("GoTo"));
    action.set("D", Array{ObjRef{3, 0}, Object::name("Fit")});
    d.set("A", std::move(action));
  });
  ASSERT_TRUE(set_bookmark_page(doc, {0, 0}, 4));
  // PDF does not allow Dest and A in one item, so setting a page has to remove the old action as
  // well. Index 4 is the fifth page, object 7.
  EXPECT_FALSE(dict_at(doc, 12).contains("A"));
  EXPECT_EQ(*dict_at(doc, 12).get("Dest"), go_to(ObjRef{7, 0}));
  ASSERT_TRUE(rename_bookmark(doc, {0, 0}, "Ação"));
  EXPECT_EQ(title_of(doc, ObjRef{12, 0}), "Ação");
  // The title is stored as UTF-16 behind its byte order mark, which the first two raw bytes show.
  EXPECT_EQ(dict_at(doc, 12).get("Title")->as_string()->bytes.substr(0, 2), "\xFE\xFF");
}

TEST(Outline, AChainThatTurnsBackEndsThere) {
  Document doc = with_outline();
  // C's Next leads back to A.
  (void)doc.update_dict(11, 0, [](Dict& d) { d.set("Next", ObjRef{9, 0}); });
  EXPECT_EQ(titles_under(doc, {}), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(resolve_path(doc, {3}).error().message(), "there is no bookmark at [3]");
  ASSERT_TRUE(recount(doc));
  EXPECT_EQ(count_of(doc, 8), 6);
}

TEST(Outline, HeadingsBecomeANestedTreeOnTop) {
  Document doc = with_outline();
  // The last field is the heading level. One.a at level 2 goes under the level 1 heading before
  // it, and Two at level 1 goes back up beside One. Pages are zero-based.
  const std::vector<OutlineEntry> headings = {
      {"One", 0, ObjRef{3, 0}, 1}, {"One.a", 1, std::nullopt, 2}, {"Two", 4, std::nullopt, 1}};
  auto path = add_bookmark_tree(doc, "Untitled", headings);
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, Path{0});
  const ObjRef top = resolve_path(doc, {0})->first;
  const ObjRef one = resolve_path(doc, {0, 0})->first;
  // Everything below the new top item is open: One, One.a and Two make 3.
  EXPECT_EQ(count_of(doc, top.num), 3);
  EXPECT_EQ(count_of(doc, one.num), 1);
  // The element given with a heading becomes the item's SE entry, the PDF key that links an
  // outline item to its structure element.
  EXPECT_EQ(dict_at(doc, one.num).reference("SE"), (ObjRef{3, 0}));
  EXPECT_EQ(titles_under(doc, {}), (std::vector<std::string>{"Untitled", "A", "B", "C"}));
  // Four top-level items, three under Untitled and three under A; the closed B again adds none.
  EXPECT_EQ(count_of(doc, 8), 4 + 3 + 3);
  FOLIUM_REQUIRE_TOOL("qpdf");
  const Judged judged = judge(doc);
  EXPECT_TRUE(judged.checked) << judged.report;
  EXPECT_EQ(judged.titles(),
            (std::vector<std::string>{"Untitled", "  One", "    One.a", "  Two", "A", "  A1",
                                      "  A2", "  A3", "B", "  B1", "  B2", "C"}));
  // Two was given page index 4, which qpdf reports counted from 1.
  EXPECT_EQ(judged.json["outlines"][0]["kids"][1]["destpageposfrom1"], 5);
}

}  // namespace
}  // namespace folium_organize::test
