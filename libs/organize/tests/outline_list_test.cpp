// Listing the outline a page of rows at a time, with titles, open states and the pages
// that explicit, named and action destinations lead to.

#include <gtest/gtest.h>

#include "combine_fixtures.hpp"
#include "folium/organize/outline_list.hpp"

namespace folium_organize::test {
namespace {

using outline::list;
using outline::NO_LIMIT;

// Pages 4, 6 and 8; the outline root 10 with the chain of `items` from 11 on.
Document listed(const std::vector<std::string>& items, const std::string& catalog_extra = "") {
  // The root is object 10, so the first item is object 11, the next 12 and so on. The references
  // inside `items` must be written to match.
  std::vector<std::string> more{"<< /Type /Outlines /First 11 0 R >>"};
  more.insert(more.end(), items.begin(), items.end());
  return word_doc({"a", "b", "c"}, "/Outlines 10 0 R " + catalog_extra, more);
}

// Item i is object 11 + i, so its Next is 12 + i. The last item has no Next, which ends the chain.
std::vector<std::string> chain(int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i)
    out.push_back("<< /Title (item " + std::to_string(i) + ")" +
                  (i + 1 < n ? " /Next " + std::to_string(12 + i) + " 0 R" : "") + " >>");
  return out;
}

TEST(BookmarkList, PagesThroughTheItemsWithSkipAndLimit) {
  const Document doc = listed(chain(25));
  // `next` is the skip value for the following call. From 0 with limit 10 it is 10; from 20 just 5
  // of the 25 items are left, so there is none. A skip past the end gives an empty page, not an
  // error.
  const struct {
    std::size_t skip, limit, count;
    std::optional<std::size_t> next;
  } cases[] = {{0, 10, 10, 10}, {20, 10, 5, std::nullopt}, {30, 10, 0, std::nullopt},
               {0, NO_LIMIT, 25, std::nullopt}};
  for (const auto& c : cases) {
    const auto got = list(doc, 0, c.skip, c.limit);
    EXPECT_EQ(got.items.size(), c.count) << c.skip;
    EXPECT_EQ(got.next, c.next) << c.skip;
  }
  // A document without an outline lists as empty.
  EXPECT_TRUE(list(word_doc({"x"}), 0, 0, NO_LIMIT).items.empty());
}

TEST(BookmarkList, ListsChildrenDownToTheDepthAsked) {
  // The items are objects 11 to 15: A, B, A1, A2 and A1a. Depth 1 goes one level below the top, so
  // A1a is left out, and children come straight after their parent, before B.
  const Document doc = listed({"<< /Title (A) /Next 12 0 R /First 13 0 R >>",
                               "<< /Title (B) >>",
                               "<< /Title (A1) /Next 14 0 R /First 15 0 R >>",
                               "<< /Title (A2) >>", "<< /Title (A1a) >>"});
  std::vector<outline::Path> paths;
  for (const auto& b : list(doc, 1, 0, NO_LIMIT).items) paths.push_back(b.path);
  EXPECT_EQ(paths, (std::vector<outline::Path>{{0}, {0, 0}, {0, 1}, {1}}));
  EXPECT_EQ(outline::top_level_bookmarks(doc).size(), 2u);
}

TEST(BookmarkList, FindsTitlesOpenStatesAndPages) {
  // Integer pages count from 0, so 3 is past the three pages. A Count opens an item when it is a
  // positive whole number; 3.0 is one, 2.5 is not. For (both), the first entry in Names wins over
  // its duplicate and over the old Dests dictionary. A name that leads nowhere falls back to the
  // action, and (self), which leads to itself, gives no page.
  const Document doc = listed(
      {"<< /Title (  Spaced\\000\\000) /Next 12 0 R /Count 3 /Dest [6 0 R /Fit] >>",
       "<< /Title (Integer) /Next 13 0 R /Count 3.0 /Dest [2 /Fit] >>",
       "<< /Title (Too far) /Next 14 0 R /Count -3 /Dest [3 /Fit] >>",
       "<< /Title (Named) /Next 15 0 R /Count 2.5 /Dest (both) >>",
       "<< /Title (Action) /Next 16 0 R /A << /S /GoTo /D [8 0 R /Fit] >> >>",
       "<< /Title (Fallback) /Next 17 0 R /Dest (nowhere) /A << /S /GoTo /D [4 0 R /Fit] >> >>",
       "<< /Title (Loop) /Next 11 0 R /Dest (self) >>"},
      "/Dests << /both [4 0 R /Fit] >> /Names << /Dests << /Names [(both) [8 0 R /Fit] (both) "
      "[6 0 R /Fit] (self) (self)] >> >>");
  const auto items = list(doc, 0, 0, NO_LIMIT).items;
  ASSERT_EQ(items.size(), 7u);  // the Next back to the first item ends the level
  const struct {
    std::string title;
    std::optional<std::size_t> page;
    bool open;
  } rows[] = {{"Spaced", 1, true},       {"Integer", 2, true},      {"Too far", std::nullopt, false},
              {"Named", 2, false},       {"Action", 2, false},      {"Fallback", 0, false},
              {"Loop", std::nullopt, false}};
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].title, rows[i].title);
    EXPECT_EQ(items[i].page, rows[i].page) << rows[i].title;
    EXPECT_EQ(items[i].open, rows[i].open) << rows[i].title;
  }
}

}  // namespace
}  // namespace folium_organize::test
