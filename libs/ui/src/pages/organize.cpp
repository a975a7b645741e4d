// The page grid's arithmetic: cells, the rows a scroll position lays out, the gap under
// a point, the move a drop makes, fitted labels and the organise toolbar's texts.

#include "folium/ui/pages/organize.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "folium/engine/edit.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui::canvas {

namespace {
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
// Bounds the work in fit_label, which measures the text again for each character it drops.
constexpr std::size_t kLabelChars = 160;

// Byte offsets of the first `n` characters' ends (UTF-8).
std::vector<std::size_t> char_ends(std::string_view s, std::size_t n) {
  std::vector<std::size_t> ends;
  for (std::size_t i = 0; i < s.size() && ends.size() < n;) {
    // A character is its first byte plus the continuation bytes (10xxxxxx) after it: "aé" gives
    // the ends 1 and 3. Stopping at n ends keeps a very long label cheap.
    std::size_t j = i + 1;
    while (j < s.size() && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) ++j;
    ends.push_back(j);
    i = j;
  }
  return ends;
}
}  // namespace

// The page area grows with the scale, while 44 and 88 stay fixed for the margins, label and
// buttons. Scale 1 gives 190 by 282.
Vec2 card_cell(float scale) { return {146 * scale + 44, 194 * scale + 88}; }

// Works for any index, laid out or not. columns must not be 0, which grid_layout ensures. With 4
// columns, index 9 is row 2, column 1.
Rect GridLayout::cell_rect(std::uint64_t index) const {
  const auto row = static_cast<float>(index / columns);
  const auto col = static_cast<float>(index % columns);
  const float x0 = left + col * cell.x;
  const float y0 = top + row * cell.y;
  return {x0, y0, x0 + cell.x, y0 + cell.y};
}

GridLayout grid_layout(float content_left, float content_top, float width, float scale,
                       std::uint64_t page_count, float visible_top, float visible_bottom) {
  GridLayout g;
  g.cell = card_cell(scale);
  const float fit = std::floor((width - 40) / g.cell.x);
  // A width of 900 at scale 1 gives floor(860 / 190) = 4 columns. Too narrow or not finite still
  // gives one, since columns is a divisor.
  g.columns = fit >= 1 && std::isfinite(fit) ? static_cast<std::uint64_t>(fit) : 1;
  // Rounds up: 9 pages in 4 columns take 3 rows, and no pages take none.
  g.rows = (page_count + g.columns - 1) / g.columns;
  g.left = content_left + (width - static_cast<float>(g.columns) * g.cell.x) / 2;
  g.top = content_top + kGridTopMargin;
  g.extent = kGridTopMargin + static_cast<float>(g.rows) * g.cell.y;
  // visible_top and visible_bottom are measured from the top of the content. One spare row is
  // added at each end: with 282-high cells, 600 to 1200 below the margin gives rows 1 to 5,
  // end_row being 6.
  const float first = std::floor(std::max(visible_top - kGridTopMargin, 0.0f) / g.cell.y) - 1;
  const float end = std::ceil(std::max(visible_bottom - kGridTopMargin, 0.0f) / g.cell.y) + 1;
  g.first_row = first > 0 ? static_cast<std::uint64_t>(first) : 0;
  g.end_row = std::min<std::uint64_t>(g.rows, end > 0 ? static_cast<std::uint64_t>(end) : 0);
  // Keeps end_row - first_row from wrapping when the view lies beyond the last row.
  if (g.first_row > g.end_row) g.first_row = g.end_row;
  return g;
}

std::optional<folium_engine::Edit::MovePages> drop_move(const std::vector<std::uint64_t>& dragged,
                                                        std::uint64_t gap) {
  if (dragged.empty()) return std::nullopt;
  // The gap counts pages before the drop, but the target index applies once the dragged pages are
  // taken out: pages 1 and 2 dropped at gap 5 go to 3.
  const auto below =
      static_cast<std::uint64_t>(std::ranges::count_if(dragged, [&](std::uint64_t p) { return p < gap; }));
  const std::uint64_t to = gap - below;
  // An unbroken run dropped on itself changes nothing: 3 and 4 at gap 3, 4 or 5 all give 3. Pages
  // 1 and 3 sent to 1 do move, as they close up. This needs dragged in ascending order.
  bool run = true;
  for (std::size_t i = 1; i < dragged.size(); ++i) run = run && dragged[i] == dragged[i - 1] + 1;
  if (run && to == dragged.front()) return std::nullopt;
  return folium_engine::Edit::MovePages{{dragged.begin(), dragged.end()}, static_cast<std::size_t>(to)};
}

std::string fit_label(std::string_view label, float limit,
                      const std::function<float(std::string_view)>& width) {
  limit = std::max(limit, 0.0f);
  if (limit == 0 || !std::isfinite(limit)) return {};
  // One more than the limit is asked for, so a longer label shows itself without being counted to
  // its end.
  const std::vector<std::size_t> ends = char_ends(label, kLabelChars + 1);
  if (ends.size() <= kLabelChars && width(label) <= limit) return std::string(label);
  std::size_t keep = std::min(ends.size(), kLabelChars);
  while (keep > 0) {
    std::string cut(label.substr(0, ends[keep - 1]));
    cut += kEllipsis;
    if (width(cut) <= limit) return cut;
    --keep;
  }
  if (width(kEllipsis) <= limit) return std::string(kEllipsis);
  return {};
}

std::string pages_badge(std::size_t n) {
  if (n == 1) return std::string(i18n::t("1 page"));
  return i18n::fmt(i18n::t("{n} pages"), {{"n", std::to_string(n)}});
}

std::string count_label(const std::vector<std::uint64_t>& selected, std::uint64_t page,
                        std::uint64_t page_count) {
  if (selected.empty())
    return i18n::fmt(i18n::t("Page {p} of {n}"),
                     {{"p", std::to_string(page + 1)}, {"n", std::to_string(page_count)}});
  if (selected.size() == 1) return std::string(i18n::t("1 page selected"));
  return i18n::fmt(i18n::t("{n} pages selected"), {{"n", std::to_string(selected.size())}});
}

// The pages a command acts on: the selection, or the current page if none of it is left. The
// result is ascending, without duplicates and in range, and is empty just when there are no pages.
std::vector<std::uint64_t> action_pages(const std::vector<std::uint64_t>& selected,
                                        std::uint64_t page, std::uint64_t page_count) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t p : selected)
    if (p < page_count) out.push_back(p);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  if (out.empty() && page_count > 0) out.push_back(std::min(page, page_count - 1));
  return out;
}

// Only records the wish; organize_area clamps and applies it at the end of a frame.
void ask_grid_zoom(OrganizeView& grid, int step) {
  if (step > 0)
    grid.organize_scale_request = grid.grid_zoom * 1.25f;
  else if (step < 0)
    grid.organize_scale_request = grid.grid_zoom / 1.25f;
  else
    grid.organize_scale_request = 1.0f;
}

float clamp_grid_scale(float old, float asked) {
  if (!std::isfinite(asked)) return old;
  return std::clamp(asked, kGridMinScale, kGridMaxScale);
}

std::string scale_percent(float scale) {
  return std::to_string(static_cast<long long>(std::nearbyint(static_cast<double>(scale) * 100))) + "%";
}

folium_engine::Edit::InsertBlankPage blank_after(
    const std::vector<std::uint64_t>& action,
    const std::vector<folium_render::inspect::PageInfo>& pages) {
  folium_engine::Edit::InsertBlankPage out;
  // With nothing to insert after, the default edit is returned.
  if (action.empty() || action.back() >= pages.size()) return out;
  // The corners may come in either order, hence the absolute differences; each side is at least 1.
  const auto& box = pages[action.back()].visible_box;
  out.at = static_cast<std::size_t>(action.back() + 1);
  out.width = std::max(std::abs(static_cast<double>(box[2]) - box[0]), 1.0);
  out.height = std::max(std::abs(static_cast<double>(box[3]) - box[1]), 1.0);
  return out;
}

std::uint32_t standard_thumb_width(float w, float h, float pixels_per_point, std::size_t wanted) {
  w = std::max(w, 1.0f);
  h = std::max(h, 1.0f);
  // Rounding up to a power of two keeps the width steady while the number wanted varies: 65 to 128
  // all count as 128.
  const std::uint64_t power = wanted < 2 ? 1 : std::bit_ceil(static_cast<std::uint64_t>(wanted));
  const double budget = 25165824.0 / static_cast<double>(power);
  const double e = std::min<double>(std::clamp(pixels_per_point, 0.25f, 4.0f),
                                    0.98 * std::sqrt(budget / 307200.0));
  // For a 612 by 792 page at 1 pixel per point, one wanted thumbnail gives 240 and 100 give 189.
  // The 0.01 stops a rounding error from adding a pixel.
  const double width = std::ceil(std::min(240.0 / w, 320.0 / h) * e * w - 0.01);
  // These checks come before the cast, which is undefined for values out of range.
  if (!std::isfinite(width)) return 1;
  if (width >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(std::max(width, 1.0));
}

}  // namespace folium_ui::canvas
