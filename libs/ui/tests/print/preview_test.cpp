// The page images the Print preview asks for: the shown sheet's pages and its neighbours',
// the scale and texture limits, the budget, and the tab's images let go when unwanted.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "folium/ui/print/dialog.hpp"
#include "folium/ui/print/draft.hpp"
#include "folium/ui/print/preview.hpp"

namespace {

namespace pu = folium_ui::print_ui;
namespace fp = folium_print;
using Pages = std::vector<std::uint64_t>;

pu::Frame frame_for(pu::PrintDraft d, std::size_t count, fp::PageSize size) {
  return pu::frame_of(d, std::vector<fp::PageSize>(count, size), std::vector<std::string>(count));
}

Pages pages_of(const std::vector<pu::PreviewRequest>& requests) {
  Pages out;
  for (const auto& r : requests) out.push_back(r.page);
  return out;
}

TEST(PrintPreviewRequests, TheShownSheetThenTheNextThenThePrevious) {
  pu::PrintDraft two_up;
  two_up.paper = 0;
  two_up.layout_tab = pu::LayoutTab::Multiple;
  const auto frame = frame_for(two_up, 8, {612, 792});
  ASSERT_EQ(frame.sheets.size(), 4u);
  EXPECT_EQ(pages_of(pu::preview_requests(frame, 0, 1, 8192)), (Pages{0, 1, 2, 3}));
  EXPECT_EQ(pages_of(pu::preview_requests(frame, 1, 1, 8192)), (Pages{2, 3, 4, 5, 0, 1}));
  for (const auto& r : pu::preview_requests(frame, 0, 2, 8192)) {
    EXPECT_EQ(r.key, pu::kPreviewKeyBit | static_cast<std::uint64_t>(std::llround(r.scale * 65536.0)));
    EXPECT_GT(r.scale, 0);
  }

  // Moving on keeps the neighbours and lets go of the sheet two away.
  std::map<std::uint64_t, folium_ui::canvas::PageTex> held;
  for (const auto& r : pu::preview_requests(frame, 1, 1, 8192)) held[r.page] = {"", 1, 1, nullptr, r.key};
  const auto next = pu::preview_requests(frame, 2, 1, 8192);
  const auto missing = pu::keep_wanted(held, next);
  EXPECT_EQ(pages_of(missing), (Pages{6, 7}));
  Pages kept;
  for (const auto& [page, tex] : held) kept.push_back(page);
  EXPECT_EQ(kept, (Pages{2, 3, 4, 5}));

  // No sheets: nothing asked for, nothing held.
  pu::PrintDraft refused;
  refused.page_choice = pu::PageChoice::Range;
  refused.range_text = "99";
  const auto none = frame_for(refused, 3, {612, 792});
  EXPECT_TRUE(none.sheets.empty());
  EXPECT_TRUE(pu::preview_requests(none, 0, 1, 8192).empty());
  EXPECT_TRUE(pu::keep_wanted(held, {}).empty());
  EXPECT_TRUE(held.empty());
}

TEST(PrintPreviewRequests, ScaleStaysWithinItsLimitsAndTheBudget) {
  // A poster of a small page tiles it large: the scale is held at 64 and the texture side.
  pu::PrintDraft poster;
  poster.layout_tab = pu::LayoutTab::Poster;
  poster.tile_percent = 1000;
  const auto tiny = frame_for(poster, 1, {72, 72});
  const auto big = pu::preview_requests(tiny, 0, 8, 8192);
  ASSERT_EQ(big.size(), 1u);
  EXPECT_LE(big[0].scale, pu::kPreviewMaxScale);
  const auto small_texture = pu::preview_requests(tiny, 0, 8, 1024);
  ASSERT_EQ(small_texture.size(), 1u);
  EXPECT_LE(small_texture[0].scale * 72, 1024.0f + 0.01f);
  // A page larger than any texture is drawn at the reduced scale, never left out.
  pu::PrintDraft fit;
  const auto huge = frame_for(fit, 1, {14400, 14400});
  const auto reduced = pu::preview_requests(huge, 0, 1, 16384);
  ASSERT_EQ(reduced.size(), 1u);
  EXPECT_LE(reduced[0].scale * 14400, float(pu::kPreviewMaxSide) + 0.5f);

  // Sixteen pages a sheet over many sheets: at most 48 pages.
  pu::PrintDraft sixteen;
  sixteen.layout_tab = pu::LayoutTab::Multiple;
  sixteen.pages_per_sheet = 16;
  const auto many = frame_for(sixteen, 200, {612, 792});
  const auto asked = pu::preview_requests(many, 3, 4, 8192);
  EXPECT_LE(asked.size(), pu::kPreviewMaxPages);
  std::uint64_t bytes = 0;
  for (const auto& r : asked) bytes += std::uint64_t(std::ceil(612 * r.scale)) * std::uint64_t(std::ceil(792 * r.scale)) * 4;
  EXPECT_LE(bytes, pu::kPreviewMaxBytes);
}

}  // namespace
