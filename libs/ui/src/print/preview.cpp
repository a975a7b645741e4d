// Which page images the Print preview asks for, and the cache that holds them.

#include "folium/ui/print/preview.hpp"

#include <algorithm>
#include <cmath>

#include "folium/ui/doc_view.hpp"

namespace folium_ui::print_ui {

namespace {

namespace fp = folium_print;

// The largest scale a page is drawn at on the sheet (points of sheet per point of page).
double placement_scale(const fp::Placement& p) { return std::hypot(p.matrix[0], p.matrix[1]); }

}  // namespace

// The scale is rounded to steps of 1/65536 and kPreviewKeyBit is set on top: 1.5 becomes 98304
// with that bit. Scales that round to the same step share a key, so a tiny change of scale doesn't
// ask for a new image.
std::uint64_t preview_key(float scale) {
  return kPreviewKeyBit | static_cast<std::uint64_t>(std::llround(static_cast<double>(scale) * 65536));
}

std::vector<PreviewRequest> preview_requests(const Frame& frame, std::uint64_t sheet,
                                             float pixels_per_point, std::uint32_t max_texture) {
  std::vector<PreviewRequest> out;
  if (frame.sheets.empty() || sheet >= frame.sheets.size()) return out;
  const double side = std::min<std::uint32_t>(std::max<std::uint32_t>(max_texture, 1), kPreviewMaxSide);
  const double ppp = std::isfinite(pixels_per_point) && pixels_per_point > 0 ? pixels_per_point : 1;
  // The order is the priority: the sheet asked for, then the next, then the previous. When a limit
  // below ends the list, the neighbours' pages go first.
  std::vector<std::uint64_t> order{sheet};
  if (sheet + 1 < frame.sheets.size()) order.push_back(sheet + 1);
  if (sheet > 0) order.push_back(sheet - 1);
  // Each page at the largest scale the wanted sheets draw it.
  std::vector<std::pair<std::uint64_t, double>> pages;
  for (const std::uint64_t s : order) {
    const fp::Sheet& sh = frame.sheets[s];
    const double on_screen = sheet_scale(sh) * ppp;
    for (const auto& p : sh.placements) {
      // A placement may name a page that has no size. It is dropped here because page_sizes is
      // indexed by page below.
      if (p.page >= frame.page_sizes.size()) continue;
      const double scale = placement_scale(p) * on_screen;
      // A linear search in a vector keeps the pages in the order they were first met, which the
      // limits below rely on.
      auto it = std::find_if(pages.begin(), pages.end(), [&](const auto& e) { return e.first == p.page; });
      if (it == pages.end())
        pages.emplace_back(p.page, scale);
      else
        it->second = std::max(it->second, scale);
    }
  }
  std::uint64_t bytes = 0;
  for (const auto& [page, wanted] : pages) {
    if (out.size() >= kPreviewMaxPages) break;
    const auto [w, h] = frame.page_sizes[page];
    const double longest = std::max(w, h);
    if (!(longest > 0) || !std::isfinite(longest)) continue;
    // Too large for a texture: drawn smaller, never left out.
    double scale = std::min({std::isfinite(wanted) ? wanted : 1.0, double(kPreviewMaxScale), side / longest});
    if (!(scale > 0)) continue;
    // Four bytes a pixel, each side rounded up: a 600 by 800 page at scale 2 counts as 1200 * 1600
    // * 4 = 7680000 bytes.
    const std::uint64_t size = static_cast<std::uint64_t>(std::ceil(w * scale)) *
                               static_cast<std::uint64_t>(std::ceil(h * scale)) * 4;
    // Stops instead of skipping, so a smaller page of lower priority never takes the place of one
    // that didn't fit.
    if (bytes + size > kPreviewMaxBytes) break;
    bytes += size;
    // The key is made from the same float that is sent as the scale, so the two agree.
    const auto f = static_cast<float>(scale);
    out.push_back({page, f, preview_key(f)});
  }
  return out;
}

// Drops the images of pages no longer wanted. An image with another key is reported missing but
// stays in the map, so there is still something to draw until its replacement comes.
std::vector<PreviewRequest> keep_wanted(std::map<std::uint64_t, canvas::PageTex>& images,
                                        const std::vector<PreviewRequest>& wanted) {
  std::erase_if(images, [&](const auto& held) {
    return std::none_of(wanted.begin(), wanted.end(),
                        [&](const PreviewRequest& r) { return r.page == held.first; });
  });
  std::vector<PreviewRequest> missing;
  for (const auto& r : wanted)
    if (const auto it = images.find(r.page); it == images.end() || it->second.key != r.key)
      missing.push_back(r);
  return missing;
}

PageImages preview_images(canvas::DocView& view, std::uint32_t max_texture, const Frame& frame,
                          std::uint64_t sheet, float pixels_per_point) {
  const auto wanted = preview_requests(frame, sheet, pixels_per_point, max_texture);
  for (const auto& r : keep_wanted(view.render.print_images, wanted)) {
    // A page with a recorded render error isn't asked for again, or every call would queue it
    // anew.
    if (view.render.render_errors.contains(r.page)) continue;
    folium_render::raster::RenderRequest request;
    request.page = static_cast<std::size_t>(r.page);
    request.kind = folium_render::raster::RequestKind::Raster;
    request.scale = r.scale;
    request.generation = r.key;
    view.render.requests.push_back(request);
  }
  // The lookup happens at each call, so an image that arrives later is found. It tries the print
  // image, then the thumbnail. The view is held by reference and must outlive the returned
  // function.
  return [&view](std::uint64_t page) -> std::optional<void*> {
    if (const auto it = view.render.print_images.find(page); it != view.render.print_images.end() && it->second.texture)
      return it->second.texture;
    if (const auto it = view.render.thumbs.find(page); it != view.render.thumbs.end() && it->second.texture)
      return it->second.texture;
    return std::nullopt;
  };
}

}  // namespace folium_ui::print_ui
