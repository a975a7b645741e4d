#pragma once
// The page model the office writers read: per page its text blocks, its pictures and its
// size, as the engine lays them out; the reading-order stream of blocks, tables and pictures
// that the flowing writers walk; and the tables found among a page's aligned blocks.
//
// Lengths are points. Boxes are in the frame of the displayed page: origin at its lower-left
// corner, y upward, so y1 is a box's top edge.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace folium_export {

// One block of text as laid out on the page; never empty or all white space.
struct Block {
  std::string text;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double size = 12;
  std::array<double, 3> color{0, 0, 0};
  // The direction of the text line in degrees, counter-clockwise; 0 for horizontal text.
  double angle = 0;
  bool bold = false;
  bool italic = false;
  friend bool operator==(const Block&, const Block&) = default;
};

// One picture placed on the page: its encoded file ("jpg" or "png"), its axis-aligned
// bounding box, its own size along its own axes and the rotation of its x axis.
struct Image {
  std::vector<std::uint8_t> data;
  std::string ext;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double width = 0, height = 0;
  double angle = 0;
  friend bool operator==(const Image&, const Image&) = default;
};

// One displayed page.
struct Page {
  std::vector<Block> blocks;
  std::vector<Image> images;
  double width = 612;
  double height = 792;
  friend bool operator==(const Page&, const Page&) = default;
};

// One cell of a detected table. A filler cell (a column no block occupies) has empty text,
// size 11 and black plain style.
struct Cell {
  std::string text;
  double size = 11.0;
  std::array<double, 3> color{0, 0, 0};
  bool bold = false;
  bool italic = false;
  std::uint32_t span = 1;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// A table found among a page's blocks: its column left edges (ascending, 2 to 63) and its
// rows from top to bottom.
struct Table {
  std::vector<double> columns;
  std::vector<std::vector<Cell>> rows;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  friend bool operator==(const Table&, const Table&) = default;
};

// The tables of one page's blocks and, per block, whether it went into a table cell.
struct Tables {
  std::vector<Table> tables;
  std::vector<bool> used;
};
Tables tables(const std::vector<Block>& blocks);

// One entry of the reading-order stream. It points into the pages it was made from and
// lives no longer than they do; a table it owns.
struct Item {
  struct Text {
    const Block* block = nullptr;
    // 0 body text, 1 first-level heading, 2 second-level heading.
    std::uint8_t level = 0;
  };
  struct Table {
    folium_export::Table table;
  };
  struct Image {
    const folium_export::Image* image = nullptr;
  };
  struct PageBreak {};
  std::variant<Text, Table, Image, PageBreak> value;
};

// The body text size of the pages in points: the size that carries the most text bytes.
double body_size(std::span<const Page> pages);
// The reading-order stream of the pages, a page break between two pages.
std::vector<Item> items(std::span<const Page> pages);

}  // namespace folium_export
