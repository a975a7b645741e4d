// Tables found among a page's blocks from how their left edges line up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/export/model.hpp"
#include "blocks.hpp"

namespace {

using folium_export::Block;
using folium_export::Cell;
using folium_export::Table;

// A one-line block of 10 pt type whose top lies `line` lines below 700.
Block at(std::string text, double x0, int line, double width = 40) {
  return export_tests::line_block(std::move(text), x0, x0 + width, 700 - 20.0 * line, 10);
}

// A grid of single-word blocks, `lines` lines from line `first`, one column per edge.
void grid(std::vector<Block>& out, const std::vector<double>& edges, int first, int lines,
          double width = 40) {
  // Blocks are appended line by line, so in a fresh vector row r, column c sits at r *
  // edges.size() + c. Later tests index by this: with three edges, blocks[4] is "l1c1".
  for (int l = first; l < first + lines; ++l)
    for (std::size_t c = 0; c < edges.size(); ++c)
      out.push_back(at("l" + std::to_string(l) + "c" + std::to_string(c), edges[c], l, width));
}

std::vector<std::string> row_texts(const std::vector<Cell>& row) {
  std::vector<std::string> out;
  // A cell covering n columns reads "text/n" when n is above 1; an empty cell gives "", so a gap
  // in a row stays visible in the comparison.
  for (const auto& c : row)
    out.push_back(c.text + (c.span > 1 ? "/" + std::to_string(c.span) : ""));
  return out;
}

TEST(Tables, WhenAlignedBlocksMakeATable) {
  struct Case {
    const char* what;
    std::vector<Block> blocks;
    std::size_t tables;
  };
  std::vector<Case> cases;
  {
    Case c{"one anchor", {}, 0};
    for (int l = 0; l < 5; ++l) c.blocks.push_back(at("line", 72, l));
    cases.push_back(c);
  }
  {
    // Two columns need a third line: four aligned blocks are refused here, and six are accepted in
    // the next case. With three columns, two lines are enough.
    Case c{"two columns on two lines", {}, 0};
    grid(c.blocks, {72, 300}, 0, 2);
    cases.push_back(c);
  }
  {
    Case c{"two columns on three lines", {}, 1};
    grid(c.blocks, {72, 300}, 0, 3);
    cases.push_back(c);
  }
  {
    Case c{"three columns on two lines", {}, 1};
    grid(c.blocks, {72, 200, 350}, 0, 2);
    cases.push_back(c);
  }
  std::vector<double> edges;
  // Edges 10 points apart lie outside the 4-point column tolerance, and the 5-point blocks set on
  // them do not touch, so the columns stay distinct and their number decides the outcome.
  for (int k = 0; k < 64; ++k) edges.push_back(10.0 * k);
  {
    Case c{"64 column edges", {}, 0};
    grid(c.blocks, edges, 0, 2, 5);
    cases.push_back(c);
  }
  // The case above already turned the edges into blocks, so dropping the last one affects only the
  // next case.
  edges.pop_back();
  {
    Case c{"63 column edges", {}, 1};
    grid(c.blocks, edges, 0, 2, 5);
    cases.push_back(c);
  }
  {
    Case c{"blocks taller than five lines take no part", {}, 0};
    grid(c.blocks, {72, 200, 350}, 0, 2);
    // 51 points is just over five lines of 10-point type. At its normal height this same grid
    // makes a table, so the height alone causes the refusal.
    for (auto& b : c.blocks) b.y0 = b.y1 - 51;
    cases.push_back(c);
  }
  {
    Case c{"no blocks", {}, 0};
    cases.push_back(c);
  }
  for (const auto& c : cases) {
    const auto found = folium_export::tables(c.blocks);
    EXPECT_EQ(found.tables.size(), c.tables) << c.what;
    // The flags run parallel to the input, one per block, even when there is no table or no block
    // at all.
    ASSERT_EQ(found.used.size(), c.blocks.size()) << c.what;
    if (c.tables == 0) {
      for (bool used : found.used) EXPECT_FALSE(used) << c.what;
    }
  }
}

TEST(Tables, TheColumnToleranceIsFourPoints) {
  // The left edge lands at 204, still in the column at 200, or at 205, just outside it. "near" and
  // "far" keep the row in the table either way.
  for (const double offset : {4.0, 5.0}) {
    std::vector<Block> blocks;
    grid(blocks, {72, 200, 350}, 0, 2);
    blocks.push_back(at("near", 72, 2));
    blocks.push_back(at("off", 200 + offset, 2));
    blocks.push_back(at("far", 350, 2));
    const auto found = folium_export::tables(blocks);
    ASSERT_EQ(found.tables.size(), 1u);
    const auto& t = found.tables[0];
    ASSERT_EQ(t.rows.size(), 3u);
    const bool inside = offset == 4.0;
    EXPECT_EQ(row_texts(t.rows[2]), (std::vector<std::string>{"near", inside ? "off" : "", "far"}))
        << offset;
    // Blocks 0 to 5 are the grid and 6 is "near", so 7 is "off": a block that fits no column must
    // stay unused although its row joined the table.
    EXPECT_EQ(found.used[7], inside) << offset;
  }
}

TEST(Tables, BoundsAndCellsOfAGrid) {
  std::vector<Block> blocks;
  grid(blocks, {72, 200, 350}, 0, 2);
  blocks[4].color = {1, 0, 0};
  blocks[4].bold = true;
  blocks[4].text = "  padded  ";
  const auto found = folium_export::tables(blocks);
  ASSERT_EQ(found.tables.size(), 1u);
  const Table& t = found.tables[0];
  EXPECT_EQ(t.columns, (std::vector<double>{72, 200, 350}));
  EXPECT_EQ(t.x0, 72);
  // The last column's blocks end at 350 + 40 = 390; the table's right bound lies 4 points beyond,
  // while its left bound is exactly the first edge.
  EXPECT_EQ(t.x1, 394);
  EXPECT_EQ(t.y1, 700);
  EXPECT_EQ(t.y0, 670);
  EXPECT_EQ(row_texts(t.rows[0]), (std::vector<std::string>{"l0c0", "l0c1", "l0c2"}));
  const Cell& styled = t.rows[1][1];
  EXPECT_EQ(styled.text, "padded");
  EXPECT_TRUE(styled.bold);
  EXPECT_EQ(styled.color, (std::array<double, 3>{1, 0, 0}));
  for (bool used : found.used) EXPECT_TRUE(used);
}

TEST(Tables, SpansTitlesAndJoinedCells) {
  {
    // The title runs from 72 to 492, across the edges at 200 and 350, so it becomes a single cell
    // of span 3 and not one cell followed by empty ones.
    std::vector<Block> blocks{at("Title across", 72, 0, 420)};
    grid(blocks, {72, 200, 350}, 1, 2);
    const auto found = folium_export::tables(blocks);
    ASSERT_EQ(found.tables.size(), 1u);
    EXPECT_EQ(found.tables[0].rows.size(), 3u);
    EXPECT_EQ(row_texts(found.tables[0].rows[0]), (std::vector<std::string>{"Title across/3"}));
    EXPECT_TRUE(found.used[0]);
  }
  for (const bool spanning : {true, false}) {
    std::vector<Block> blocks;
    grid(blocks, {72, 200, 350, 500}, 0, 2);
    blocks.push_back(at("first", 72, 2));
    // The wide block ends at 480, past the edge at 350 but short of 500, hence a span of 2; the
    // narrow one ends at 240 and reaches no further column.
    blocks.push_back(at("second", 200, 2, spanning ? 280 : 40));
    const auto found = folium_export::tables(blocks);
    ASSERT_EQ(found.tables.size(), 1u);
    const auto expected = spanning ? std::vector<std::string>{"first", "second/2"}
                                   : std::vector<std::string>{"first", "second", "", ""};
    EXPECT_EQ(row_texts(found.tables[0].rows[2]), expected) << spanning;
  }
  {
    std::vector<Block> blocks;
    grid(blocks, {72, 200, 350}, 0, 2);
    // Left edges 200 and 202 fall within one column's tolerance on the same line, so both blocks
    // land in one cell. The size of 9 expected below is that of "one"; "two" has 10.
    Block one = at("one", 200, 1, 20);
    one.bold = true;
    one.size = 9;
    Block two = at("two", 202, 1, 20);
    blocks[4] = one;
    blocks.push_back(two);
    const auto found = folium_export::tables(blocks);
    ASSERT_EQ(found.tables.size(), 1u);
    const Cell& joined = found.tables[0].rows[1][1];
    EXPECT_EQ(joined.text, "one two");
    EXPECT_TRUE(joined.bold);
    EXPECT_EQ(joined.size, 9);
  }
}

TEST(Tables, ARowBetweenTwoRunsBelongsToBoth) {
  std::vector<Block> blocks;
  grid(blocks, {72, 200, 350}, 0, 2);
  // The title has index 6, after the six blocks of the first grid. It closes the table above and
  // opens the one below, yet the two grids are not merged into a single five-row table.
  blocks.push_back(at("Shared title", 72, 2, 420));
  grid(blocks, {72, 200, 350}, 3, 2);
  const auto found = folium_export::tables(blocks);
  ASSERT_EQ(found.tables.size(), 2u);
  EXPECT_EQ(row_texts(found.tables[0].rows.back()), (std::vector<std::string>{"Shared title/3"}));
  EXPECT_EQ(row_texts(found.tables[1].rows.front()), (std::vector<std::string>{"Shared title/3"}));
  EXPECT_TRUE(found.used[6]);
}

}  // namespace
