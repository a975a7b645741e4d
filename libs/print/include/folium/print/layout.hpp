#pragma once
// Where every selected page goes on the sheets of a print run: which sheet, how large,
// turned or not, cut to which part, and the borders and cut marks of each sheet. Pure
// arithmetic on page sizes in points (1/72 inch); the print-ready document draws what it
// decides and the Print dialog counts and previews the sheets with it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "folium/print/error.hpp"

namespace folium_print {

enum class SizeMode : std::uint8_t { Fit = 0, ActualSize = 1, Shrink = 2, Custom = 3 };
enum class PageOrder : std::uint8_t {
  Horizontal = 0,
  HorizontalReversed = 1,
  Vertical = 2,
  VerticalReversed = 3,
  CutAndStack = 4,
};
enum class BookletSubset : std::uint8_t { Both = 0, FrontOnly = 1, BackOnly = 2 };
enum class Binding : std::uint8_t { Left = 0, Right = 1 };
enum class Orientation : std::uint8_t { Auto = 0, Portrait = 1, Landscape = 2 };
// What of the annotations prints with the pages.
enum class Content : std::uint8_t {
  Document = 0,
  DocumentAndMarkups = 1,
  DocumentAndStamps = 2,
  FormFieldsOnly = 3,
};

struct Layout {
  // One sheet per page; `percent` is read for Custom only.
  struct Single {
    SizeMode size = SizeMode::Fit;
    double percent = 100;
    friend bool operator==(const Single&, const Single&) = default;
  };
  // A grid of pages per sheet, `rows` by `columns` as laid out on a landscape sheet.
  struct Multiple {
    PageOrder order = PageOrder::Horizontal;
    bool border = false;
    bool auto_rotate = true;
    std::uint64_t rows = 1;
    std::uint64_t columns = 2;
    friend bool operator==(const Multiple&, const Multiple&) = default;
  };
  // Two pages side by side on each side of a folded sheet, for saddle stitching.
  struct Booklet {
    BookletSubset subset = BookletSubset::Both;
    Binding binding = Binding::Left;
    friend bool operator==(const Booklet&, const Booklet&) = default;
  };
  // Each page tiled over several sheets; `scale` in percent, `overlap` in points.
  struct Poster {
    bool cut_marks = false;
    double scale = 100;
    double overlap = 0;
    friend bool operator==(const Poster&, const Poster&) = default;
  };

  std::variant<Single, Multiple, Booklet, Poster> mode = Single{};

  // The usual grid for `n` pages a sheet: horizontal order, no border, turned to fit.
  static Layout multiple(std::uint64_t n);

  friend bool operator==(const Layout&, const Layout&) = default;
};

struct Settings {
  std::vector<std::uint64_t> pages;  // the selection in print order
  Layout layout;
  std::pair<double, double> paper{595.28, 841.89};  // width and height, either order
  Orientation orientation = Orientation::Auto;
  Content content = Content::DocumentAndMarkups;
  friend bool operator==(const Settings&, const Settings&) = default;
};

// (x0, y0, x1, y1).
using Box = std::array<double, 4>;
// (x1, y1, x2, y2).
using Segment = std::array<double, 4>;
// a b c d e f.
using Transform = std::array<double, 6>;

// One source page on a sheet: the part `clip` of the page as displayed (origin at its
// lower left, rotation applied) shows, carried onto the sheet by `matrix`.
struct Placement {
  Box clip{};
  Transform matrix{1, 0, 0, 1, 0, 0};
  std::uint64_t page = 0;
  friend bool operator==(const Placement&, const Placement&) = default;
};

// One side of one output sheet, in sheet points.
struct Sheet {
  std::vector<Placement> placements;  // drawn in order
  std::vector<Box> borders;           // stroked
  std::vector<Segment> marks;         // stroked
  double width = 0;
  double height = 0;
  friend bool operator==(const Sheet&, const Sheet&) = default;
};

// A page size in points: width, height.
using PageSize = std::pair<double, double>;

// The margin kept on every side of a sheet and the gap between grid cells.
inline constexpr double SHEET_MARGIN = 18;
inline constexpr double CELL_GAP = 6;
inline constexpr std::uint64_t MAX_CELLS = 256;
inline constexpr std::uint64_t MAX_POSTER_TILES = 1024;

struct Paper {
  std::string_view label;
  double short_side = 0;
  double long_side = 0;
};

// The papers the Print dialog offers, in the order `matching_paper` tries them.
inline constexpr std::array<Paper, 18> PAPERS{{
    {"US Letter", 612, 792},
    {"US Legal", 612, 1008},
    {"Tabloid", 792, 1224},
    {"A3", 841.89, 1190.55},
    {"A4", 595.28, 841.89},
    {"A5", 419.53, 595.28},
    {"ARCH A (9 x 12 in)", 648, 864},
    {"ARCH B (12 x 18 in)", 864, 1296},
    {"ARCH C (18 x 24 in)", 1296, 1728},
    {"ARCH D (24 x 36 in)", 1728, 2592},
    {"ARCH E1 (30 x 42 in)", 2160, 3024},
    {"ARCH E (36 x 48 in)", 2592, 3456},
    {"ANSI C (17 x 22 in)", 1224, 1584},
    {"ANSI D (22 x 34 in)", 1584, 2448},
    {"ANSI E (34 x 44 in)", 2448, 3168},
    {"A2", 1190.55, 1683.78},
    {"A1", 1683.78, 2383.94},
    {"A0", 2383.94, 3370.39},
}};

// The sheets in output order for the pages' display sizes (indexed by page), or the
// refusal: NoPages when no selected index names a page, else a Layout message.
std::expected<std::vector<Sheet>, PrintError> layout(std::span<const PageSize> page_sizes,
                                                     const Settings& settings);

// The first known paper within 0.5 point of the size either way round; nothing for none
// or for a size that is not finite.
std::optional<std::size_t> matching_paper(double width, double height);

}  // namespace folium_print
