// The body size and the reading-order stream of the export pages.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "folium/export/model.hpp"
#include "blocks.hpp"

namespace {

using folium_export::Block;
using folium_export::Item;
using folium_export::Page;

// Feeds hand-built pages to body_size and items and compares the results with tables of expected
// values. body_size gives one number for all the pages, while items turns them into a single
// stream of text, tables, images and page breaks. Heading levels in that stream depend on the body
// size, so level_of adds enough filler text to fix it. stream_texts flattens a stream into strings
// so that its order can be compared in one step.
Block model_block(std::string text, double size, double x0, double top, bool bold = false) {
  Block b = export_tests::line_block(std::move(text), x0, x0 + 100, top, size);
  b.bold = bold;
  return b;
}

// Sizes are weighed by their text bytes, summed over the pages, and 11 comes back when there is no
// text to weigh. In the half-point case 10.2 and 10.1 both key to 10, giving 3 + 2 = 5 bytes
// against 4 at size 11.
TEST(BodySize, TheSizeCarryingTheMostTextBytes) {
  struct Case {
    const char* what;
    std::vector<Page> pages;
    double body;
  };
  const auto b = [](auto... a) { return model_block(a...); };
  const std::vector<Case> cases = {
      {"no pages", {}, 11.0},
      {"pages without blocks", {Page{}, Page{}}, 11.0},
      {"the heavier size", {Page{{b("aaaa", 10, 0, 700), b("bb", 20, 0, 600)}}}, 10.0},
      {"equal weights: the later size",
       {Page{{b("aaa", 10, 0, 700)}}, Page{{b("bbb", 14, 0, 700)}}},
       14.0},
      {"weights add over pages",
       {Page{{b("aa", 9, 0, 700), b("bbb", 12, 0, 600)}}, Page{{b("cc", 9, 0, 700)}}},
       9.0},
      {"sizes key to half points",
       {Page{{b("aaa", 10.2, 0, 700), b("bb", 10.1, 0, 600), b("cccc", 11, 0, 500)}}},
       10.0},
      {"a size that is not a number keys to 0",
       {Page{{b("aaaa", std::nan(""), 0, 700), b("b", 10, 0, 600)}}},
       0.0},
  };
  for (const auto& c : cases) EXPECT_EQ(folium_export::body_size(c.pages), c.body) << c.what;
}

// Finds the block by its text, because the filler is a text item too. The filler's 1000 bytes
// outweigh the longest case, 200 bytes, so the body size stays at the value passed in.
std::uint8_t level_of(const Block& b, double body) {
  // A long block of the body size, far below, sets the page's body size.
  const std::vector<Page> pages{Page{{model_block(std::string(1000, 'x'), body, 0, 10), b}}};
  for (const auto& item : folium_export::items(pages))
    if (const auto* t = std::get_if<Item::Text>(&item.value); t && t->block->text == b.text)
      return t->level;
  ADD_FAILURE() << "no text item";
  // ADD_FAILURE does not leave the function, so a value must follow; 255 matches no expected
  // level.
  return 255;
}

// With a body of 10 points the size limits fall at 16 and 12.5, both inclusive. A bold line can
// also reach level 2 by weight alone, if it is under 80 bytes, not smaller than the body and does
// not end in a full stop.
TEST(Items, HeadingLevelsByLengthSizeAndWeight) {
  struct Case {
    const char* what;
    Block b;
    std::uint8_t level;
  };
  const auto b = [](auto... a) { return model_block(a...); };
  const std::vector<Case> cases = {
      {"bold 79-byte line ending in a colon", b(std::string(78, 'a') + ":", 10, 0, 700, true), 2},
      {"bold 79-byte line ending in a full stop", b(std::string(78, 'a') + ".", 10, 0, 700, true),
       0},
      {"bold 80-byte line", b(std::string(79, 'a') + ":", 10, 0, 700, true), 0},
      {"not bold", b("Heading:", 10, 0, 700), 0},
      {"bold but smaller than the body", b("Heading", 9.5, 0, 700, true), 0},
      {"199 bytes at 1.6 times the body", b(std::string(199, 'a'), 16, 0, 700), 1},
      {"200 bytes at 1.6 times the body", b(std::string(200, 'a'), 16, 0, 700), 0},
      {"1.25 times the body", b("Sub", 12.5, 0, 700), 2},
      {"just under 1.25 times", b("Sub", 12.4, 0, 700), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(level_of(c.b, 10), c.level) << c.what;
}

std::vector<std::string> stream_texts(const std::vector<Item>& stream) {
  std::vector<std::string> out;
  for (const auto& item : stream) {
    if (const auto* t = std::get_if<Item::Text>(&item.value)) out.push_back(t->block->text);
    if (std::holds_alternative<Item::Table>(item.value)) out.push_back("<table>");
    if (std::holds_alternative<Item::Image>(item.value)) out.push_back("<image>");
    if (std::holds_alternative<Item::PageBreak>(item.value)) out.push_back("<break>");
  }
  return out;
}

TEST(Items, ReadingOrderTopFirstThenLeftAndPageBreaksBetweenPages) {
  const auto b = [](auto... a) { return model_block(a...); };
  Page page{{b("right", 10, 300, 700), b("left", 10, 50, 700),
             b("higher by a hair", 10, 400, 700.0001), b("below", 10, 0, 650)}};
  folium_export::Image picture;
  // The picture ties with the block "left" on both its left edge and its top edge, y1; the block
  // is expected first.
  picture.x0 = 50;
  picture.y1 = 700;
  picture.ext = "png";
  page.images.push_back(picture);
  EXPECT_EQ(stream_texts(folium_export::items(std::vector{page})),
            (std::vector<std::string>{"higher by a hair", "left", "<image>", "right", "below"}));

  for (std::size_t n : {0u, 1u, 2u, 5u}) {
    const std::vector<Page> pages(n, Page{{b("text", 10, 0, 700)}});
    const auto stream = folium_export::items(pages);
    std::size_t breaks = 0;
    for (std::size_t i = 0; i < stream.size(); ++i)
      if (std::holds_alternative<Item::PageBreak>(stream[i].value)) {
        ++breaks;
        EXPECT_NE(i, 0u) << "no break before the first page";
        EXPECT_NE(i + 1, stream.size()) << "no break after the last page";
      }
    // Zero pages is a case of its own because n - 1 would wrap around in an unsigned type. Five
    // pages give four breaks.
    EXPECT_EQ(breaks, n == 0 ? 0 : n - 1) << n << " pages";
  }
}

TEST(Items, BlocksOfATableAppearOnlyInTheTable) {
  Page page;
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 3; ++col) {
      Block b = model_block("r" + std::to_string(row) + "c" + std::to_string(col), 10,
                            72 + 150.0 * col, 700 - 20.0 * row);
      // Narrows the cell to 40 points, which leaves 110 points free before the next column at a
      // pitch of 150.
      b.x1 = b.x0 + 40;
      page.blocks.push_back(b);
    }
  page.blocks.push_back(model_block("after", 10, 72, 500));
  EXPECT_EQ(stream_texts(folium_export::items(std::vector{page})),
            (std::vector<std::string>{"<table>", "after"}));
}

}  // namespace
