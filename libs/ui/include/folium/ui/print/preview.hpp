#pragma once
// The page images of the Print dialog's preview: which pages the shown sheet and its two
// neighbours need and at what scale, within a budget of pages and bytes, and the tab's
// cache of those images that lets go of what is no longer wanted.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "folium/print/layout.hpp"
#include "folium/ui/page_view.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/print/dialog.hpp"

namespace folium_ui::print_ui {

inline constexpr std::size_t kPreviewMaxPages = 48;
inline constexpr std::uint64_t kPreviewMaxBytes = 128ull << 20;
inline constexpr float kPreviewMaxScale = 64;
inline constexpr std::uint32_t kPreviewMaxSide = 4096;
// Preview images are told apart from the view's own by this bit of their key.
inline constexpr std::uint64_t kPreviewKeyBit = 1ull << 60;

// One page image the preview wants: the page, its pixels per point and its cache key.
struct PreviewRequest {
  std::uint64_t page = 0;
  float scale = 0;
  std::uint64_t key = 0;
  friend bool operator==(const PreviewRequest&, const PreviewRequest&) = default;
};

// The key of an image at `scale` pixels per point.
std::uint64_t preview_key(float scale);

// The images the sheet `sheet` and the sheets before and after it need (in that order, each
// page once, at the largest scale it is drawn at), at `pixels_per_point` of the screen and
// never above the texture side `max_texture` (capped at 4096) or 64 pixels per point;
// at most 48 pages and 128 MiB. No sheets, no requests.
std::vector<PreviewRequest> preview_requests(const Frame& frame, std::uint64_t sheet,
                                             float pixels_per_point, std::uint32_t max_texture);

// The tab's preview images: those `wanted` names stay, every other one is let go.
// Gives the requests still to render (the wanted images not held at their key).
std::vector<PreviewRequest> keep_wanted(std::map<std::uint64_t, canvas::PageTex>& images,
                                        const std::vector<PreviewRequest>& wanted);

// The preview's page images for the open dialog on the tab of `view`: asks the tab's
// renderer for what is missing (no side above `max_texture`) and gives each page's image,
// else its thumbnail, else nothing (the page is drawn as a placeholder until its image
// comes). The images are the view's until they are let go of.
PageImages preview_images(canvas::DocView& view, std::uint32_t max_texture, const Frame& frame,
                          std::uint64_t sheet, float pixels_per_point);

}  // namespace folium_ui::print_ui
