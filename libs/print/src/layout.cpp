// Laying selected pages out on sheets.

#include "folium/print/layout.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace folium_print {
namespace {

constexpr double M = SHEET_MARGIN;
constexpr double G = CELL_GAP;

PrintError refused(PrintErrorKind kind) { return PrintError::Layout{kind}; }

bool positive(double v) { return std::isfinite(v) && v > 0; }

// The sides are sorted by length, so paper given as 792 by 612 or as 612 by 792 yields the same
// sheets; the landscape choice alone decides which side is the width.
struct Paper2 {
  double short_side;
  double long_side;
  double width(bool landscape) const { return landscape ? long_side : short_side; }
  double height(bool landscape) const { return landscape ? short_side : long_side; }
};

// Landscape for a page wider than high when the choice is left to the page.
bool landscape_for(Orientation o, const PageSize& page) {
  if (o == Orientation::Portrait) return false;
  if (o == Orientation::Landscape) return true;
  return page.first > page.second;
}

Box whole(const PageSize& p) { return {0, 0, p.first, p.second}; }

Box bounds(const Box& clip, const Transform& m) {
  const std::array<std::pair<double, double>, 4> corners{
      {{clip[0], clip[1]}, {clip[2], clip[1]}, {clip[0], clip[3]}, {clip[2], clip[3]}}};
  Box out{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const auto& [x, y] : corners) {
    const double sx = m[0] * x + m[2] * y + m[4];
    const double sy = m[1] * x + m[3] * y + m[5];
    out = {std::min(out[0], sx), std::min(out[1], sy), std::max(out[2], sx), std::max(out[3], sy)};
  }
  return out;
}

std::expected<std::vector<Sheet>, PrintError> single(std::span<const PageSize> sizes,
                                                     const std::vector<std::uint64_t>& pages,
                                                     const Paper2& paper, Orientation o,
                                                     const Layout::Single& mode) {
  if (mode.size == SizeMode::Custom && !positive(mode.percent))
    return std::unexpected(refused(PrintErrorKind::ScaleNotPositive));
  std::vector<Sheet> sheets;
  sheets.reserve(pages.size());
  for (const std::uint64_t p : pages) {
    const PageSize& page = sizes[p];
    const bool landscape = landscape_for(o, page);
    Sheet sheet;
    sheet.width = paper.width(landscape);
    sheet.height = paper.height(landscape);
    const auto [w, h] = page;
    // The largest scale that keeps the page inside the margins. A 612 by 792 page on 595.28 by
    // 841.89 paper gives min(559.28 / 612, 805.89 / 792), about 0.914. A page without area gets 1,
    // which avoids dividing by zero.
    const double fit =
        w <= 0 || h <= 0 ? 1.0 : std::min((sheet.width - 2 * M) / w, (sheet.height - 2 * M) / h);
    double s = fit;
    switch (mode.size) {
      case SizeMode::Fit:
        s = fit;
        break;
      case SizeMode::ActualSize:
        s = 1;
        break;
      case SizeMode::Shrink:
        s = std::min(fit, 1.0);
        break;
      case SizeMode::Custom:
        s = mode.percent / 100;
        break;
    }
    // Centred on the sheet. ActualSize and Custom can exceed it, and the offset then turns
    // negative so that both sides overhang alike: 700 points on 612 start at -44.
    sheet.placements.push_back(
        {whole(page), {s, 0, 0, s, (sheet.width - s * w) / 2, (sheet.height - s * h) / 2}, p});
    sheets.push_back(std::move(sheet));
  }
  return sheets;
}

std::expected<std::vector<Sheet>, PrintError> multiple(std::span<const PageSize> sizes,
                                                       const std::vector<std::uint64_t>& pages,
                                                       const Paper2& paper, Orientation o,
                                                       const Layout::Multiple& mode) {
  const std::uint64_t r = mode.rows;
  const std::uint64_t c = mode.columns;
  // Each side is bounded before the product is formed, since two huge counts could multiply past
  // 64 bits and wrap to a small number.
  if (r == 0 || c == 0 || r > MAX_CELLS || c > MAX_CELLS || r * c > MAX_CELLS)
    return std::unexpected(refused(PrintErrorKind::PagesPerSheet));
  bool landscape = false;
  std::uint64_t rows = r;
  std::uint64_t columns = c;
  // A square grid suits either orientation, so under Auto the first selected page decides for
  // every sheet. For other grids a portrait sheet swaps the counts: 2 rows by 3 columns become 3
  // rows by 2 columns.
  if (r == c) {
    landscape = landscape_for(o, sizes[pages.front()]);
  } else if (o == Orientation::Landscape || (r < c && o == Orientation::Auto)) {
    landscape = true;
  } else {
    rows = c;
    columns = r;
  }
  const double width = paper.width(landscape);
  const double height = paper.height(landscape);
  const auto cols_d = static_cast<double>(columns);
  const auto rows_d = static_cast<double>(rows);
  // What the margins and gaps leave, shared equally. Two columns on a width of 792 get (792 - 36 -
  // 6) / 2 = 375 each. A hundred columns on 612 are refused, as the gaps alone take 594.
  const double cell_w = (width - 2 * M - G * (cols_d - 1)) / cols_d;
  const double cell_h = (height - 2 * M - G * (rows_d - 1)) / rows_d;
  if (!(cell_w > 0) || !(cell_h > 0))
    return std::unexpected(refused(PrintErrorKind::GridDoesNotFit));

  const std::uint64_t cells = rows * columns;
  const std::uint64_t count = pages.size();
  const std::uint64_t sheet_count = (count + cells - 1) / cells;
  const bool stack = mode.order == PageOrder::CutAndStack;
  std::vector<Sheet> sheets;
  sheets.reserve(sheet_count);
  for (std::uint64_t s = 0; s < sheet_count; ++s) {
    Sheet sheet;
    sheet.width = width;
    sheet.height = height;
    for (std::uint64_t k = 0; k < cells; ++k) {
      // Cut-and-stack puts consecutive pages in the same cell of consecutive sheets. With 6 pages
      // and 2 cells there are 3 sheets, holding entries 0 and 3, 1 and 4, 2 and 5; after the cut,
      // the pile 0, 1, 2 goes on top of 3, 4, 5.
      const std::uint64_t at = stack ? k * sheet_count + s : s * cells + k;
      if (at >= count) continue;
      std::uint64_t row = k / columns;
      std::uint64_t column = k % columns;
      // Cell 1 of a 2 by 2 grid, as row and column from the top left: Horizontal 0, 1;
      // HorizontalReversed 0, 0; Vertical 1, 0; VerticalReversed 1, 1.
      switch (mode.order) {
        case PageOrder::Horizontal:
        case PageOrder::CutAndStack:
          break;
        case PageOrder::HorizontalReversed:
          column = columns - 1 - k % columns;
          break;
        case PageOrder::Vertical:
          row = k % rows;
          column = k / rows;
          break;
        case PageOrder::VerticalReversed:
          row = k % rows;
          column = columns - 1 - k / rows;
          break;
      }
      const double left = M + static_cast<double>(column) * (cell_w + G);
      const double top = height - M - static_cast<double>(row) * (cell_h + G);
      const double bottom = top - cell_h;
      const std::uint64_t p = pages[at];
      const auto [w, h] = sizes[p];
      if (!positive(w) || !positive(h)) return std::unexpected(refused(PrintErrorKind::PageSize));
      // Turned when page and cell lie different ways, except for a page within a point of square,
      // which has next to nothing to gain. A 612 by 792 page in a 576 by 375 cell goes from scale
      // 0.473 to 0.613.
      const bool turn = mode.auto_rotate && (cell_w > cell_h) != (w > h) && std::abs(w - h) > 1;
      const double t = turn ? std::min(cell_w / h, cell_h / w) : std::min(cell_w / w, cell_h / h);
      if (!positive(t)) return std::unexpected(refused(PrintErrorKind::PageSizeNotScalable));
      Placement placed{whole(sizes[p]), {}, p};
      // The quarter turn is counterclockwise and swings the page to the left of its origin, so h *
      // t is added to x to bring it back into the cell.
      if (turn)
        placed.matrix = {
            0, t, -t, 0, left + (cell_w - h * t) / 2 + h * t, bottom + (cell_h - w * t) / 2};
      else
        placed.matrix = {t, 0, 0, t, left + (cell_w - w * t) / 2, bottom + (cell_h - h * t) / 2};
      if (mode.border) sheet.borders.push_back(bounds(placed.clip, placed.matrix));
      sheet.placements.push_back(placed);
    }
    // Eight-point ticks at both ends of each cut, in the middle of the gap between cells. Two
    // columns on a width of 792 give x = 18 + 381 - 3 = 396, the middle of the sheet.
    if (stack) {
      for (std::uint64_t i = 1; i < columns; ++i) {
        const double x = M + static_cast<double>(i) * (cell_w + G) - G / 2;
        sheet.marks.push_back({x, M, x, M + 8});
        sheet.marks.push_back({x, height - M - 8, x, height - M});
      }
      for (std::uint64_t j = 1; j < rows; ++j) {
        const double y = height - M - static_cast<double>(j) * (cell_h + G) + G / 2;
        sheet.marks.push_back({M, y, M + 8, y});
        sheet.marks.push_back({width - M - 8, y, width - M, y});
      }
    }
    sheets.push_back(std::move(sheet));
  }
  return sheets;
}

std::vector<Sheet> booklet(std::span<const PageSize> sizes, const std::vector<std::uint64_t>& pages,
                           const Paper2& paper, const Layout::Booklet& mode) {
  const double width = paper.long_side;
  const double height = paper.short_side;
  const double hw = (width - 2 * M) / 2;
  const double middle = M + hw;
  const double ph = height - 2 * M;
  const std::uint64_t count = pages.size();
  // Rounded up to a multiple of four, as one folded sheet holds four pages. With 5 pages n is 8,
  // and places 5 to 7 stay blank through the at >= count test in side.
  const std::uint64_t n = (count + 3) / 4 * 4;

  const auto side = [&](std::uint64_t first, std::uint64_t second) {
    Sheet sheet;
    sheet.width = width;
    sheet.height = height;
    const bool left_binding = mode.binding == Binding::Left;
    const std::uint64_t left_at = left_binding ? first : second;
    const std::uint64_t right_at = left_binding ? second : first;
    for (const auto& [at, x0] : {std::pair{left_at, M}, std::pair{right_at, middle}}) {
      if (at >= count) continue;
      const std::uint64_t p = pages[at];
      const auto [w, h] = sizes[p];
      const double t = w <= 0 || h <= 0 ? 1.0 : std::min(hw / w, ph / h);
      sheet.placements.push_back(
          {whole(sizes[p]), {t, 0, 0, t, x0 + (hw - w * t) / 2, M + (ph - h * t) / 2}, p});
    }
    return sheet;
  };

  std::vector<Sheet> sheets;
  // Outermost sheet first, working in from both ends. For 8 places: front 7 and 0, back 1 and 6,
  // then front 5 and 2, back 3 and 4. With both subsets, a sheet's back directly follows its
  // front.
  for (std::uint64_t s = 0; s < n / 4; ++s) {
    if (mode.subset != BookletSubset::BackOnly) sheets.push_back(side(n - 1 - 2 * s, 2 * s));
    if (mode.subset != BookletSubset::FrontOnly) sheets.push_back(side(2 * s + 1, n - 2 - 2 * s));
  }
  return sheets;
}

std::expected<std::vector<Sheet>, PrintError> poster(std::span<const PageSize> sizes,
                                                     const std::vector<std::uint64_t>& pages,
                                                     const Paper2& paper, Orientation o,
                                                     const Layout::Poster& mode) {
  if (!positive(mode.scale) || !std::isfinite(mode.overlap) || mode.overlap < 0)
    return std::unexpected(refused(PrintErrorKind::TileScale));
  const double u = mode.scale / 100;
  const double ov = mode.overlap;
  std::vector<Sheet> sheets;
  for (const std::uint64_t p : pages) {
    const auto [w, h] = sizes[p];
    const bool landscape = landscape_for(o, sizes[p]);
    const double width = paper.width(landscape);
    const double height = paper.height(landscape);
    const double pw = width - 2 * M;
    const double ph = height - 2 * M;
    // Keeps the overlap under half the smaller printable side, so the step from one tile to the
    // next, pw - ov or ph - ov, stays positive and longer than the overlap itself.
    if (2 * ov >= std::min(pw, ph))
      return std::unexpected(refused(PrintErrorKind::OverlapTooLarge));
    // The tests are made on the double before the cast, because converting one that is out of
    // range is undefined. A page shorter than the overlap still gets one tile.
    const auto tiles = [](double length, double tile) -> std::optional<std::uint64_t> {
      const double n = std::ceil(length / tile);
      if (std::isnan(n)) return std::nullopt;
      if (n < 1) return 1;
      if (n > static_cast<double>(MAX_POSTER_TILES)) return std::nullopt;
      return static_cast<std::uint64_t>(n);
    };
    // A row of k tiles covers k * (pw - ov) + ov, so the overlap is taken off the length once. A
    // width of 1224 on 576 point tiles with 36 of overlap needs 1188 / 540 = 2.2, rounded up to 3.
    const auto columns = tiles(w * u - ov, pw - ov);
    const auto rows = tiles(h * u - ov, ph - ov);
    // Each count is at most 1024, so the product cannot wrap. The limit applies to each page, not
    // to the whole run.
    if (!columns || !rows || *columns * *rows > MAX_POSTER_TILES)
      return std::unexpected(refused(PrintErrorKind::TooManySheets));
    for (std::uint64_t i = 0; i < *rows; ++i)
      for (std::uint64_t j = 0; j < *columns; ++j) {
        const double top = h * u - static_cast<double>(i) * (ph - ov);
        const double left = static_cast<double>(j) * (pw - ov);
        Sheet sheet;
        sheet.width = width;
        sheet.height = height;
        // clip is in page units, hence the division by u; the matrix enlarges it again and moves
        // the tile's top left corner to the margins. Tiles at the right and bottom may reach past
        // the page.
        sheet.placements.push_back({{left / u, (top - ph) / u, (left + pw) / u, top / u},
                                    {u, 0, 0, u, M - left, height - M - top},
                                    p});
        if (mode.cut_marks) {
          const double x0 = M;
          const double x1 = width - M;
          const double y0 = M;
          const double y1 = height - M;
          // Two ticks per corner, outside the tile: each runs between 2 and 16 points from the
          // sheet's edge, which leaves 2 points clear of the 18 point margin line.
          sheet.marks = {{16, y0, 2, y0},           {x0, 16, x0, 2},
                         {x1 + 2, y0, x1 + 16, y0}, {x1, 16, x1, 2},
                         {16, y1, 2, y1},           {x0, y1 + 2, x0, y1 + 16},
                         {x1 + 2, y1, x1 + 16, y1}, {x1, y1 + 2, x1, y1 + 16}};
        }
        sheets.push_back(std::move(sheet));
      }
  }
  return sheets;
}

}  // namespace

Layout Layout::multiple(std::uint64_t n) {
  std::uint64_t rows = 0;
  std::uint64_t columns = 0;
  // 2 and 6 need their own cases, because the general rule gives at least as many rows as columns
  // and would make them 2 by 1 and 3 by 2.
  switch (n) {
    case 2:
      rows = 1;
      columns = 2;
      break;
    case 4:
      rows = 2;
      columns = 2;
      break;
    case 6:
      rows = 2;
      columns = 3;
      break;
    case 9:
      rows = 3;
      columns = 3;
      break;
    case 16:
      rows = 4;
      columns = 4;
      break;
    default: {
      // The whole square root rounded up, exact for every n.
      std::uint64_t root = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
      while (root > 0 && root > n / root) --root;
      while (root + 1 <= n / (root + 1)) ++root;
      // The root rounded up gives the rows, and the columns follow: 5 becomes 3 by 2. The lower
      // bound of 1 turns n = 0 into a single cell. A grid over MAX_CELLS is refused when it is
      // laid out, not here.
      rows = std::max<std::uint64_t>(1, root * root == n ? root : root + 1);
      columns = std::max<std::uint64_t>(1, n / rows + (n % rows != 0 ? 1 : 0));
    }
  }
  return Layout{Multiple{PageOrder::Horizontal, false, true, rows, columns}};
}

std::expected<std::vector<Sheet>, PrintError> layout(std::span<const PageSize> page_sizes,
                                                     const Settings& settings) {
  // Keeps the order and repeats of the selection and drops indices that name no page. The helpers
  // rely on this: they index sizes without a test, and multiple reads pages.front().
  std::vector<std::uint64_t> pages;
  pages.reserve(settings.pages.size());
  for (const std::uint64_t p : settings.pages)
    if (p < page_sizes.size()) pages.push_back(p);
  if (pages.empty()) return std::unexpected(PrintError::NoPages{});
  const auto [pw, ph] = settings.paper;
  // At least an inch each way, so that 36 points or more remain between the margins.
  if (!std::isfinite(pw) || !std::isfinite(ph) || pw < 72 || ph < 72)
    return std::unexpected(refused(PrintErrorKind::PaperSize));
  const Paper2 paper{std::min(pw, ph), std::max(pw, ph)};
  const Orientation o = settings.orientation;
  return std::visit(
      [&](const auto& mode) -> std::expected<std::vector<Sheet>, PrintError> {
        using Mode = std::decay_t<decltype(mode)>;
        if constexpr (std::is_same_v<Mode, Layout::Single>)
          return single(page_sizes, pages, paper, o, mode);
        else if constexpr (std::is_same_v<Mode, Layout::Multiple>)
          return multiple(page_sizes, pages, paper, o, mode);
        else if constexpr (std::is_same_v<Mode, Layout::Booklet>)
          return booklet(page_sizes, pages, paper, mode);
        else
          return poster(page_sizes, pages, paper, o, mode);
      },
      settings.layout.mode);
}

std::optional<std::size_t> matching_paper(double width, double height) {
  if (!std::isfinite(width) || !std::isfinite(height)) return std::nullopt;
  // Sorted like the table's sides, so 842 by 595 finds A4, being off by 0.11 and 0.28.
  const double lo = std::min(width, height);
  const double hi = std::max(width, height);
  for (std::size_t i = 0; i < PAPERS.size(); ++i)
    if (std::abs(PAPERS[i].short_side - lo) <= 0.5 && std::abs(PAPERS[i].long_side - hi) <= 0.5)
      return i;
  return std::nullopt;
}

}  // namespace folium_print
