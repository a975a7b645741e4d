// Sheet layout: scales, grids, booklet order, poster tiles, the papers and every refusal.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

#include "folium/print/layout.hpp"

namespace folium_print {
namespace {

// Checks the layout step by itself: page sizes and Settings go in, sheets with placements, borders
// and marks come out, and no PDF is involved. with builds the settings and sheets_of runs the
// layout, while refusals are compared by their message. Lengths are in points, with y growing
// upwards. In a placement's matrix the entries 4 and 5 are the offset on the sheet, whereas its
// clip is in the page's own coordinates. The last test covers how the printing errors are
// translated.
constexpr PageSize A4{595.28, 841.89};
constexpr PageSize LETTER{612, 792};

// The paper defaults to A4 even where the pages are LETTER, so a test that depends on the sheet's
// size with LETTER pages passes the paper too.
Settings with(Layout layout, std::vector<std::uint64_t> pages, Orientation o = Orientation::Auto,
              std::pair<double, double> paper = A4) {
  Settings s;
  s.pages = std::move(pages);
  s.layout = std::move(layout);
  s.paper = paper;
  s.orientation = o;
  return s;
}

std::vector<Sheet> sheets_of(const std::vector<PageSize>& sizes, const Settings& s) {
  auto out = layout(sizes, s);
  EXPECT_TRUE(out.has_value()) << out.error().message();
  // A refusal is recorded as a failure and gives no sheets, so callers check the count with
  // ASSERT_EQ before they index.
  return out ? *out : std::vector<Sheet>{};
}

std::vector<std::uint64_t> pages_on(const Sheet& sheet) {
  std::vector<std::uint64_t> out;
  for (const auto& p : sheet.placements) out.push_back(p.page);
  return out;
}

TEST(SheetLayout, SingleFitsTheA4PageAndCentresIt) {
  const auto sheets = sheets_of({A4}, with(Layout{}, {0}));
  ASSERT_EQ(sheets.size(), 1u);
  const Sheet& s = sheets[0];
  EXPECT_DOUBLE_EQ(s.width, 595.28);
  EXPECT_DOUBLE_EQ(s.height, 841.89);
  // A margin of 18 on both sides takes 36 off each length. The width decides: 559.28 / 595.28 is
  // about 0.940, against 0.957 for the height.
  const double scale = std::min((595.28 - 36) / 595.28, (841.89 - 36) / 841.89);
  ASSERT_EQ(s.placements.size(), 1u);
  const auto& m = s.placements[0].matrix;
  EXPECT_DOUBLE_EQ(m[0], scale);
  EXPECT_DOUBLE_EQ(m[3], scale);
  // Half of the room left over goes before the page: 18 points at the left and about 25.5 at the
  // bottom, where the height had slack.
  EXPECT_DOUBLE_EQ(m[4], (595.28 - scale * 595.28) / 2);
  EXPECT_DOUBLE_EQ(m[5], (841.89 - scale * 841.89) / 2);
  EXPECT_EQ(s.placements[0].clip, (Box{0, 0, 595.28, 841.89}));
  EXPECT_TRUE(s.borders.empty());
  EXPECT_TRUE(s.marks.empty());
}

TEST(SheetLayout, SingleScaleModes) {
  struct Row {
    SizeMode mode;
    double percent;
    PageSize page;
    double scale;
  };
  // For the large page the width decides again: 559.28 / 1200 is about 0.466 and 805.89 / 1700
  // about 0.474.
  const double fit_big = std::min((595.28 - 36) / 1200, (841.89 - 36) / 1700);
  // Shrink reduces the large page but leaves the 100 by 100 one at 1 instead of enlarging it. A
  // page of zero width cannot be divided into the paper, so Fit falls back to 1. The percentage
  // counts only for Custom, which is why 0 is accepted in the other rows.
  const std::vector<Row> rows{
      {SizeMode::ActualSize, 0, {1200, 1700}, 1},
      {SizeMode::Shrink, 0, {1200, 1700}, fit_big},
      {SizeMode::Shrink, 0, {100, 100}, 1},
      {SizeMode::Custom, 50, {100, 100}, 0.5},
      {SizeMode::Fit, 0, {0, 100}, 1},
  };
  for (const auto& r : rows) {
    const auto sheets = sheets_of({r.page}, with(Layout{Layout::Single{r.mode, r.percent}}, {0}));
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_DOUBLE_EQ(sheets[0].placements[0].matrix[0], r.scale) << static_cast<int>(r.mode);
  }
  // Auto turns the sheet for a landscape page.
  const auto wide = sheets_of({{800, 500}}, with(Layout{}, {0}));
  EXPECT_DOUBLE_EQ(wide[0].width, 841.89);
}

TEST(SheetLayout, EveryRefusalHasItsMessage) {
  struct Row {
    std::vector<PageSize> sizes;
    Settings settings;
    std::string message;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // On paper of 72 by 72 the margins leave 36 points. A hundred cells in one direction need 99
  // gaps of 6 points, so the grid cannot fit.
  Layout::Multiple two_by_hundred{PageOrder::Horizontal, false, true, 2, 100};
  // Several rows sit at or beyond a limit. Pages 3 and 9 do not exist in a one-page document, and
  // 71.9 is just under the 72 accepted at the end of the test. The product of 2^33 and 2^33 does
  // not fit in 64 bits, and scaling a page of 1e-320 up to a cell overflows to infinity. At 3300%
  // an A4 page needs 36 by 35 tiles, 1260 sheets.
  const std::vector<Row> rows{
      {{A4}, with(Layout{}, {}), "there are no pages to print"},
      {{A4}, with(Layout{}, {3, 9}), "there are no pages to print"},
      {{A4}, with(Layout{}, {0}, Orientation::Auto, {71.9, 842}), "invalid paper size"},
      {{A4}, with(Layout{}, {0}, Orientation::Auto, {nan, 842}), "invalid paper size"},
      {{A4},
       with(Layout{Layout::Single{SizeMode::Custom, 0}}, {0}),
       "the scale must be more than 0%"},
      {{A4},
       with(Layout{Layout::Single{SizeMode::Custom, nan}}, {0}),
       "the scale must be more than 0%"},
      {{A4},
       with(Layout{Layout::Multiple{PageOrder::Horizontal, false, true, 0, 2}}, {0}),
       "invalid number of pages per sheet"},
      {{A4},
       with(Layout{Layout::Multiple{PageOrder::Horizontal, false, true, 16, 17}}, {0}),
       "invalid number of pages per sheet"},
      {{A4},
       with(Layout{Layout::Multiple{PageOrder::Horizontal, false, true, std::uint64_t{1} << 33,
                                    std::uint64_t{1} << 33}},
            {0}),
       "invalid number of pages per sheet"},
      {{A4},
       with(Layout{two_by_hundred}, {0}, Orientation::Auto, {72, 72}),
       "the page grid does not fit on the paper"},
      {{{0, 100}}, with(Layout::multiple(2), {0}), "invalid page size"},
      {{{1e-320, 1e-320}},
       with(Layout::multiple(2), {0}),
       "page size cannot be scaled to the grid"},
      {{A4}, with(Layout{Layout::Poster{false, 0, 0}}, {0}), "invalid tile scale or overlap"},
      {{A4}, with(Layout{Layout::Poster{false, 100, -1}}, {0}), "invalid tile scale or overlap"},
      {{A4},
       with(Layout{Layout::Poster{false, 200, 300}}, {0}),
       "the overlap is larger than the tile"},
      {{A4},
       with(Layout{Layout::Poster{false, 3300, 0}}, {0}),
       "the poster would need more than 1024 sheets"},
      {{{1e300, 1e300}},
       with(Layout{Layout::Poster{false, 100, 0}}, {0}),
       "the poster would need more than 1024 sheets"},
  };
  for (const auto& r : rows) {
    auto out = layout(r.sizes, r.settings);
    // Stops here if a layout is accepted, because the next line reads an error that would not
    // exist.
    ASSERT_FALSE(out.has_value()) << r.message;
    EXPECT_EQ(out.error().message(), r.message);
  }
  // 72 by 72 is paper enough.
  EXPECT_TRUE(layout(std::vector<PageSize>{A4}, with(Layout{}, {0}, Orientation::Auto, {72, 72})));
}

TEST(SheetLayout, TwoUpFollowsTheOrientation) {
  const std::vector<PageSize> sizes(4, LETTER);
  const auto two = Layout::multiple(2);
  // Auto turns the LETTER paper on its side, so two upright pages stand next to each other:
  // offsets that differ in x and agree in y.
  const auto side_by_side = sheets_of(sizes, with(two, {0, 1, 2, 3}, Orientation::Auto, LETTER));
  ASSERT_EQ(side_by_side.size(), 2u);
  EXPECT_DOUBLE_EQ(side_by_side[0].width, 792);
  ASSERT_EQ(side_by_side[0].placements.size(), 2u);
  EXPECT_LT(side_by_side[0].placements[0].matrix[4], side_by_side[0].placements[1].matrix[4]);
  EXPECT_DOUBLE_EQ(side_by_side[0].placements[0].matrix[5],
                   side_by_side[0].placements[1].matrix[5]);

  // Asking for Portrait keeps the sheet upright and puts one cell above the other.
  const auto stacked = sheets_of(sizes, with(two, {0, 1}, Orientation::Portrait, LETTER));
  ASSERT_EQ(stacked.size(), 1u);
  EXPECT_DOUBLE_EQ(stacked[0].width, 612);
  const auto& a = stacked[0].placements[0].matrix;
  const auto& b = stacked[0].placements[1].matrix;
  EXPECT_GT(a[5], b[5]);  // the first page above the second
  // Portrait pages in landscape cells are turned.
  EXPECT_DOUBLE_EQ(a[0], 0);
  // A zero first entry with a positive second one sends the page's x axis up the sheet, a quarter
  // turn anticlockwise.
  EXPECT_GT(a[1], 0);
}

TEST(SheetLayout, UsualGrids) {
  // Each row is the number asked for, then the rows and columns expected. Counts without an exact
  // grid leave cells empty: 5 gets 3 by 2, 8 gets 3 by 3 and 10 gets 4 by 3. A count of 0 is
  // treated like 1.
  const std::vector<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>> rows{
      {2, 1, 2}, {4, 2, 2},  {5, 3, 2}, {6, 2, 3}, {8, 3, 3},
      {9, 3, 3}, {16, 4, 4}, {0, 1, 1}, {1, 1, 1}, {10, 4, 3}};
  for (const auto& [n, r, c] : rows) {
    const auto m = std::get<Layout::Multiple>(Layout::multiple(n).mode);
    EXPECT_EQ(m.rows, r) << n;
    EXPECT_EQ(m.columns, c) << n;
    EXPECT_EQ(m.order, PageOrder::Horizontal);
    EXPECT_FALSE(m.border);
    EXPECT_TRUE(m.auto_rotate);
  }
  // 3 rows by 2 as stored become 2 rows of 3 on a portrait sheet.
  const auto sheets =
      sheets_of(std::vector<PageSize>(5, A4), with(Layout::multiple(5), {0, 1, 2, 3, 4}));
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_DOUBLE_EQ(sheets[0].width, 595.28);
  const auto& p = sheets[0].placements;
  ASSERT_EQ(p.size(), 5u);
  EXPECT_DOUBLE_EQ(p[0].matrix[5], p[2].matrix[5]);  // one row of three
  // The fourth page starts the second row, which lies lower on the sheet.
  EXPECT_GT(p[0].matrix[5], p[3].matrix[5]);
}

TEST(SheetLayout, GridOrdersAndCutAndStack) {
  const std::vector<PageSize> sizes(5, A4);
  auto grid = std::get<Layout::Multiple>(Layout::multiple(4).mode);
  grid.order = PageOrder::CutAndStack;
  const auto sheets = sheets_of(sizes, with(Layout{grid}, {0, 1, 2, 3, 4}));
  ASSERT_EQ(sheets.size(), 2u);
  // Five pages in four cells need two sheets, and a cell's pages run on through the pile: cell 0
  // holds pages 0 and 1, cell 1 holds 2 and 3, cell 2 holds 4. Cut apart and stacked in cell
  // order, the piles read 0 to 4.
  EXPECT_EQ(pages_on(sheets[0]), (std::vector<std::uint64_t>{0, 2, 4}));
  EXPECT_EQ(pages_on(sheets[1]), (std::vector<std::uint64_t>{1, 3}));
  // One column boundary and one row boundary, two marks each.
  ASSERT_EQ(sheets[0].marks.size(), 4u);
  // The margins take 36 and the gap between the columns 6, so a cell is 276.64 wide.
  const double cell_w = (595.28 - 36 - 6) / 2;
  // The mark stands in the middle of the gap, at 18 + 276.64 + 3 = 297.64, half the sheet's width.
  // It starts at the lower margin and is 8 points long.
  EXPECT_DOUBLE_EQ(sheets[0].marks[0][0], 18 + cell_w + 3);
  EXPECT_DOUBLE_EQ(sheets[0].marks[0][1], 18);
  EXPECT_DOUBLE_EQ(sheets[0].marks[0][3], 26);

  // Where the k-th page of a sheet goes, by order: (left?, top?).
  struct Row {
    PageOrder order;
    std::vector<std::pair<bool, bool>> corners;
  };
  const std::vector<Row> rows{
      {PageOrder::Horizontal, {{true, true}, {false, true}, {true, false}, {false, false}}},
      {PageOrder::HorizontalReversed, {{false, true}, {true, true}, {false, false}, {true, false}}},
      {PageOrder::Vertical, {{true, true}, {true, false}, {false, true}, {false, false}}},
      {PageOrder::VerticalReversed, {{false, true}, {false, false}, {true, true}, {true, false}}},
  };
  for (const auto& r : rows) {
    grid.order = r.order;
    grid.border = true;
    const auto one = sheets_of(sizes, with(Layout{grid}, {0, 1, 2, 3}));
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(one[0].borders.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
      const auto& box = one[0].borders[k];
      // A box's lower left corner is enough to tell its cell: the left column starts at 18, the
      // right one at 300.64, and the middle lies at 297.64.
      EXPECT_EQ(box[0] < one[0].width / 2, r.corners[k].first) << static_cast<int>(r.order) << k;
      EXPECT_EQ(box[1] > one[0].height / 2, r.corners[k].second) << static_cast<int>(r.order) << k;
    }
    // The boundaries between cells are the same as before, but these orders get no cutting marks.
    EXPECT_TRUE(one[0].marks.empty());
  }
}

TEST(SheetLayout, BookletOrderAndHalves) {
  const std::vector<PageSize> sizes(8, LETTER);
  const auto sheets = sheets_of(sizes, with(Layout{Layout::Booklet{}}, {0, 1, 2, 3, 4, 5, 6, 7},
                                            Orientation::Portrait, LETTER));
  // Eight pages fill two folded papers, given as front, back, front, back. The two indices on a
  // side add up to 7, and the larger one changes sides from front to back so that the folded pages
  // follow on.
  const std::vector<std::vector<std::uint64_t>> read{{7, 0}, {1, 6}, {5, 2}, {3, 4}};
  ASSERT_EQ(sheets.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(pages_on(sheets[i]), read[i]);
    // The sheet is wide although Portrait was asked for, since a booklet needs two halves side by
    // side; 396 is the fold.
    EXPECT_DOUBLE_EQ(sheets[i].width, 792);
    EXPECT_LT(sheets[i].placements[0].matrix[4], 396);
    EXPECT_GE(sheets[i].placements[1].matrix[4], 396);
  }
  // Binding at the right swaps the halves of a side, so the first front reads 0, 7 instead of 7,
  // 0.
  const auto right =
      sheets_of(sizes, with(Layout{Layout::Booklet{BookletSubset::FrontOnly, Binding::Right}},
                            {0, 1, 2, 3, 4, 5, 6, 7}));
  ASSERT_EQ(right.size(), 2u);
  EXPECT_EQ(pages_on(right[0]), (std::vector<std::uint64_t>{0, 7}));
  const auto backs = sheets_of(
      sizes, with(Layout{Layout::Booklet{BookletSubset::BackOnly}}, {0, 1, 2, 3, 4, 5, 6, 7}));
  ASSERT_EQ(backs.size(), 2u);
  // The second back is the fourth side of the full booklet, the middle pair 3 and 4.
  EXPECT_EQ(pages_on(backs[1]), (std::vector<std::uint64_t>{3, 4}));

  // A single page is padded to a folded paper of four. It takes the right half of the front, and
  // the blank back is still given as a sheet of its own.
  const auto one = sheets_of({A4}, with(Layout{Layout::Booklet{}}, {0}));
  ASSERT_EQ(one.size(), 2u);
  ASSERT_EQ(one[0].placements.size(), 1u);
  EXPECT_GT(one[0].placements[0].matrix[4], one[0].width / 2);
  EXPECT_TRUE(one[1].placements.empty());
}

TEST(SheetLayout, PosterTilesTheScaledPage) {
  const auto sheets = sheets_of({A4}, with(Layout{Layout::Poster{true, 200, 0}}, {0}));
  // At 200% the page measures 1190.56 by 1683.78. Tiles of 559.28 by 805.89 cover it in three
  // columns and three rows.
  ASSERT_EQ(sheets.size(), 9u);
  const double pw = 595.28 - 36;
  const double ph = 841.89 - 36;
  for (std::size_t k = 0; k < 9; ++k) {
    const auto& s = sheets[k];
    EXPECT_DOUBLE_EQ(s.width, 595.28);
    ASSERT_EQ(s.placements.size(), 1u);
    // The whole-number division comes before the cast: k / 3 is the row counted from the top and k
    // % 3 the column, so k = 5 is row 1, column 2.
    const auto i = static_cast<double>(k / 3);
    const auto j = static_cast<double>(k % 3);
    const double top = 841.89 * 2 - i * ph;
    const double left = j * pw;
    const auto& p = s.placements[0];
    // left and top are measured on the enlarged page, so they are halved to get back to the page's
    // own units. For k = 4, left 559.28 and top 877.89 give 279.64 and 438.945.
    EXPECT_DOUBLE_EQ(p.clip[0], left / 2);
    EXPECT_DOUBLE_EQ(p.clip[3], top / 2);
    // The shift brings the tile's upper left corner to the margin. For k = 4 it is 18 - 559.28 =
    // -541.28 across and 823.89 - 877.89 = -54 upwards.
    EXPECT_DOUBLE_EQ(p.matrix[4], 18 - left);
    EXPECT_DOUBLE_EQ(p.matrix[5], 841.89 - 18 - top);
    // Two marks per corner, lying in the margin: they start 2 points away from the tile and are 14
    // long, so they stay off the printed area.
    ASSERT_EQ(s.marks.size(), 8u);
    EXPECT_EQ(s.marks[0], (Segment{16, 18, 2, 18}));
    const double x1 = 595.28 - 18;
    const double y1 = 841.89 - 18;
    EXPECT_EQ(s.marks[7], (Segment{x1, y1 + 2, x1, y1 + 16}));
  }
  // With an overlap, neighbouring tiles share it.
  const auto shared = sheets_of({A4}, with(Layout{Layout::Poster{false, 200, 20}}, {0}));
  // An overlap of 20 shortens the step to 539.28, so the second tile starts at 269.64 on the page,
  // before the first one ends.
  EXPECT_DOUBLE_EQ(shared[1].placements[0].clip[0], (pw - 20) / 2);
  EXPECT_TRUE(shared[0].marks.empty());
}

TEST(SheetLayout, MatchingPaper) {
  // A size matches either way round and within a small tolerance: 842 by 595 is A4 on its side,
  // and 612.4 by 1008.3 still finds entry 1. Infinity and NaN match no paper.
  const std::vector<std::pair<PageSize, std::optional<std::size_t>>> rows{
      {{842, 595}, 4},
      {{612.4, 1008.3}, 1},
      {{612, 900}, std::nullopt},
      {{612, 792}, 0},
      {{3370.39, 2383.94}, 17},
      {{std::numeric_limits<double>::infinity(), 612}, std::nullopt},
      {{std::numeric_limits<double>::quiet_NaN(), 612}, std::nullopt},
  };
  for (const auto& [size, index] : rows)
    EXPECT_EQ(matching_paper(size.first, size.second), index) << size.first << " " << size.second;
  // The matches are positions in PAPERS, so reordering that table would change what a stored
  // number means; the label and the count pin it down.
  EXPECT_EQ(PAPERS[4].label, "A4");
  EXPECT_EQ(PAPERS.size(), 18u);
}

}  // namespace
}  // namespace folium_print

namespace folium_print {
namespace {

TEST(PrintErrorSaid, LayoutRefusalsAreTranslatedAndWrappedErrorsSayTheirOwn) {
  // A translation that marks every template it is asked for: a layout refusal is asked
  // for its own template, a wrapped error for the wrapped error's.
  const folium_feature::Translate translate = [](std::string_view english) -> std::string_view {
    if (english == "invalid paper size") return "papel inv\u00e1lido";
    if (english == "the printer is not available: {printer}") return "impressora ausente: {printer}";
    if (english == "not a PDF file (no %PDF- header)") return "n\u00e3o \u00e9 PDF";
    return english;
  };
  // The printer's name contains braces and a percent sign on purpose: it is put into the template
  // after translation and must not be read as a placeholder itself.
  const std::vector<std::tuple<PrintError, std::string, std::string>> rows{
      {PrintError::Layout{PrintErrorKind::PaperSize}, "invalid paper size", "papel inv\u00e1lido"},
      {PrintError::Spool{loom_print::Error(loom_print::Error::Kind::PrinterUnavailable, "{x} %s")},
       "the printer is not available: {x} %s", "impressora ausente: {x} %s"},
      {PrintError::Cos{folium_cos::CosError::not_pdf()}, folium_cos::CosError::not_pdf().message(),
       "n\u00e3o \u00e9 PDF"},
  };
  for (const auto& [error, english, translated] : rows) {
    // message() stays English whatever catalogue exists; only said() goes through the translation.
    EXPECT_EQ(error.message(), english);
    EXPECT_EQ(error.said(translate), translated);
  }
}

}  // namespace
}  // namespace folium_print
