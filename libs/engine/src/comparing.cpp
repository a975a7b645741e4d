// Comparing two versions of a document: their words from each page's text, a report of the
// differences as a new PDF, and the regions of their pages that look different.

#include "folium/engine/comparing.hpp"

#include <algorithm>
#include <cmath>

#include "folium/engine/compare_marks.hpp"
#include "folium/engine/page_words.hpp"
#include "folium/render/raster/renderer.hpp"
#include "new_file.hpp"
#include "page_render_text.hpp"

namespace folium_engine {
namespace {

using detail::page_text;
using detail::renderer_for;
using namespace folium_render::raster;

}  // namespace

std::vector<folium_compare::Word> words(const Snapshot& doc) {
  std::vector<folium_compare::Word> out;
  PageRenderer renderer = renderer_for(doc);
  for (std::size_t p = 0; p < doc.summary->pages.size(); ++p) {
    const auto text = page_text(renderer, p);
    if (!text) continue;
    for (auto& w : js::page_words(*text, doc.summary->pages[p]))
      out.push_back({std::move(w.text), static_cast<std::uint32_t>(p),
                     {w.rect[0], w.rect[1], w.rect[2], w.rect[3]}});
  }
  return out;
}

folium_compare::Comparison compare(const Snapshot& old_doc, const Snapshot& new_doc) {
  return folium_compare::compare(words(old_doc), words(new_doc));
}

std::expected<folium_cos::bytes::Buffer, EditError> compare_report(const Snapshot& old_doc,
                                                                  const Snapshot& new_doc,
                                                                  const QueryFeatures& with) {
  const std::string text = folium_compare::report(compare(old_doc, new_doc), old_doc.name,
                                                  new_doc.name);
  auto store = with.from_text_escaped(text, TextPageSetup{"Compare Report", 612, 792, 11});
  if (!store) return std::unexpected(EditError::Create{std::move(store.error())});
  return write_new_file(*store, new_doc.taken_at);
}

double visual_scale(float dpi) {
  // A resolution that is not a number is taken as the largest one.
  const double d = std::isnan(dpi) ? 150.0 : std::clamp(static_cast<double>(dpi), 18.0, 150.0);
  return d / 72.0;
}

std::array<double, 4> region_to_user(const folium_render::inspect::PageInfo& page,
                                     std::uint32_t image_width, const folium_compare::Region& r) {
  const double dw = std::max<double>(page.size[0], 0.001);
  const double dh = std::max<double>(page.size[1], 0.001);
  const double ppp = std::max(image_width / dw, 0.001);
  const double bx0 = page.visible_box[0], by1 = page.visible_box[3];
  const double bw = static_cast<double>(page.visible_box[2]) - page.visible_box[0];
  const double bh = static_cast<double>(page.visible_box[3]) - page.visible_box[1];
  const auto map = [&](double px, double py) {
    const auto [u, t] = folium_render::inspect::unturned_fraction(px / ppp / dw, py / ppp / dh,
                                                                   page.rotation);
    return std::pair(bx0 + u * bw, by1 - t * bh);
  };
  const auto [xa, ya] = map(r.x0, r.y0);
  const auto [xb, yb] = map(r.x1, r.y1);
  return {std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)};
}

std::vector<VisualDifference> compare_visual(const Snapshot& old_doc, const Snapshot& new_doc,
                                             float dpi) {
  PageRenderer old_renderer = renderer_for(old_doc);
  PageRenderer new_renderer = renderer_for(new_doc);
  const auto scale = static_cast<float>(visual_scale(dpi));
  const std::size_t pages = std::min(old_doc.summary->pages.size(), new_doc.summary->pages.size());
  std::vector<VisualDifference> out;
  for (std::size_t p = 0; p < pages; ++p) {
    RenderRequest request;
    request.page = p;
    request.kind = RequestKind::Raster;
    request.scale = scale;
    auto old_page = old_renderer.render(request);
    auto new_page = new_renderer.render(request);
    if (old_page.error || new_page.error || old_page.width == 0 || new_page.width == 0) continue;
    const folium_compare::Image a{new_page.width, new_page.height, new_page.pixels.bytes()};
    const folium_compare::Image b{old_page.width, old_page.height, old_page.pixels.bytes()};
    for (const auto& region : folium_compare::visual_regions(a, b, 24))
      out.push_back({p, region_to_user(new_doc.summary->pages[p], new_page.width, region)});
  }
  return out;
}

}  // namespace folium_engine
