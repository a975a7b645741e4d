// Bookmarks: nesting, destinations, open state, and the limits and loops of hostile
// outlines.

#include <gtest/gtest.h>

#include "summary_fixtures.hpp"

namespace {

using namespace summary_fixtures;

// An outline root at 9 over the items given as (number, body).
in::DocInfo with_outline(const std::vector<std::pair<std::uint32_t, std::string>>& items,
                         std::uint32_t first = 10, std::size_t page_count = 2) {
  // The root takes number 9 and items start at 10, so the page objects must stay below 9. The
  // tests here count on pages 0 and 1 being objects 3 and 4.
  auto b = pages(page_count, "/Outlines 9 0 R");
  b.obj(9, "<< /Type /Outlines /First " + std::to_string(first) + " 0 R >>");
  for (const auto& [num, body] : items) b.obj(num, body);
  return summary(b.bytes());
}

// Adds the size of this level to the counts of its subtrees, so an item reached twice through a
// loop would show up as a higher total.
std::size_t count_items(const std::vector<in::OutlineItem>& items) {
  std::size_t n = items.size();
  for (const auto& i : items) n += count_items(i.children);
  return n;
}

TEST(SummaryOutline, TreeDestinationsAndOpenState) {
  auto info = with_outline({
      {10, "<< /Title (One) /Dest [4 0 R /XYZ 10 20 null] /First 11 0 R /Next 12 0 R /Count 2 >>"},
      {11, "<< /Title (Child) /A << /S /GoTo /D [3 0 R /Fit] >> /Count 0 >>"},
      {12, "<< /Dest [99 0 R /Fit] /A << /S /GoTo /D [4 0 R /FitH 5] >> /Count -3 /Next 13 0 R >>"},
      {13, "<< /Title (None) /Count 14 0 R >>"},
      {14, "2"},
  });
  // Only 10, 12 and 13 are siblings: 11 hangs under 10 through /First, and 14 is just the number
  // that 13 uses as its /Count.
  ASSERT_EQ(info.outline.size(), 3u);
  const auto& one = info.outline[0];
  EXPECT_EQ(one.title, "One");
  EXPECT_EQ(one.page, 1u);
  EXPECT_EQ(one.view, (in::DestView{in::DestView::Xyz{10, 20, std::nullopt}}));
  // A positive /Count (2) means open; the 0 of the child and the -3 of the second item both mean
  // closed.
  EXPECT_TRUE(one.open);
  ASSERT_EQ(one.children.size(), 1u);
  EXPECT_EQ(one.children[0].page, 0u);
  EXPECT_FALSE(one.children[0].open);
  // A /Dest that leads nowhere gives way to the action's destination.
  EXPECT_EQ(info.outline[1].title, "");
  EXPECT_EQ(info.outline[1].page, 1u);
  EXPECT_EQ(info.outline[1].view, (in::DestView{in::DestView::FitH{5}}));
  EXPECT_FALSE(info.outline[1].open);
  EXPECT_FALSE(info.outline[2].page.has_value());
  EXPECT_EQ(info.outline[2].view, in::DestView{});
  EXPECT_FALSE(info.outline[2].open);  // a /Count by reference is not read
  EXPECT_FALSE(info.outline_truncated);
}

TEST(SummaryOutline, LoopsEndTheirLevel) {
  // The third sibling points back to the first; the child points up to its parent.
  auto info = with_outline({
      {10, "<< /Title (A) /Next 11 0 R >>"},
      {11, "<< /Title (B) /Next 12 0 R /First 13 0 R >>"},
      {12, "<< /Title (C) /Next 10 0 R >>"},
      {13, "<< /Title (B1) /First 11 0 R >>"},
  });
  // The /Next of 12 names 10, already listed, so the level ends after A, B and C.
  ASSERT_EQ(info.outline.size(), 3u);
  EXPECT_EQ(info.outline[1].children.size(), 1u);
  // B1 names its own parent as /First and is kept without children.
  EXPECT_TRUE(info.outline[1].children[0].children.empty());
  EXPECT_EQ(count_items(info.outline), 4u);
  // Cutting a loop is not reported as truncation.
  EXPECT_FALSE(info.outline_truncated);
}

TEST(SummaryOutline, ThirtyFourLevelsStopAtDepth32) {
  // Objects 10 to 43 hold L0 to L33, each the only child of the one before; L33 has no /First.
  std::vector<std::pair<std::uint32_t, std::string>> items;
  for (std::uint32_t i = 0; i < 34; ++i) {
    items.emplace_back(10 + i, "<< /Title (L" + std::to_string(i) + ")" +
                                   (i < 33 ? " /First " + std::to_string(11 + i) + " 0 R" : "") +
                                   " >>");
  }
  auto info = with_outline(items);
  EXPECT_TRUE(info.outline_truncated);
  // Counts steps down from L0, which is depth 0, so depth 32 is the 33rd level and only L33 is
  // lost.
  std::size_t depth = 0;
  const in::OutlineItem* item = &info.outline.at(0);
  while (!item->children.empty()) {
    ASSERT_EQ(item->children.size(), 1u);
    item = &item->children[0];
    ++depth;
  }
  EXPECT_EQ(depth, 32u);
  EXPECT_EQ(item->title, "L32");
}

TEST(SummaryOutline, TenThousandAndOneSiblingsGiveTenThousand) {
  std::vector<std::pair<std::uint32_t, std::string>> items;
  // The last item, i = 10,000, is the one past the limit and has no /Next.
  for (std::uint32_t i = 0; i < 10'001; ++i) {
    items.emplace_back(10 + i, "<< /Title (" + std::to_string(i) + ")" +
                                   (i < 10'000 ? " /Next " + std::to_string(11 + i) + " 0 R" : "") +
                                   " >>");
  }
  auto info = with_outline(items);
  EXPECT_EQ(info.outline.size(), 10'000u);
  EXPECT_EQ(info.outline.back().title, "9999");
  EXPECT_TRUE(info.outline_truncated);

  items.pop_back();
  // The new last item still had a /Next to the removed object 10010; without it the chain is
  // exactly 10,000 long and nothing is cut.
  items.back().second = "<< /Title (9999) >>";
  auto exact = with_outline(items);
  EXPECT_EQ(exact.outline.size(), 10'000u);
  EXPECT_FALSE(exact.outline_truncated);
}

TEST(SummaryOutline, UnusableRootsGiveNothing) {
  // A root that is no dictionary, one without /First, and one whose /First names an object the
  // test never adds.
  for (const std::string root : {"5", "<< /Type /Outlines >>", "<< /First 77 0 R >>"}) {
    auto b = pages(1, "/Outlines " + root);
    auto info = summary(b.bytes());
    EXPECT_TRUE(info.outline.empty()) << root;
    EXPECT_FALSE(info.outline_truncated) << root;
  }
}

}  // namespace
