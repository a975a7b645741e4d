// Sampling a scan's paper and ink under an invisible paragraph: one tile of the page around
// the paragraph is rendered, the pixels inside the paragraph give the ink (the darkest
// eighth), those clearly outside it the paper (the median).

#include "folium/engine/scan_colours.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>
#include <vector>

#include "folium/cos/writer.hpp"
#include "folium/engine/session.hpp"
#include "folium/model/pages.hpp"
#include "folium/render/raster/renderer.hpp"

namespace folium_engine::scan_colours {

namespace {

double luminance(const Color& c) { return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]; }

// A pixel edge at scale `s`, clamped to the page's pixels and rounded down.
std::uint32_t pixel_edge(float view, float s, float page_pixels) {
  const float at = std::clamp(view * s, 0.0F, std::max(page_pixels, 0.0F));
  const float down = std::floor(at);
  if (!(down > 0)) return 0;
  if (down >= static_cast<float>(std::numeric_limits<std::uint32_t>::max()))
    return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(down);
}

}  // namespace

std::optional<std::array<float, 4>> view_rect(const folium_render::inspect::PageInfo& info,
                                              const folium_edit::text::Box& box) {
  const auto& page = info.visible_box;
  const float w = std::max(page[2] - page[0], 0.001F);
  const float h = std::max(page[3] - page[1], 0.001F);
  float min_x = std::numeric_limits<float>::infinity();
  float min_y = min_x;
  float max_x = -min_x;
  float max_y = -min_x;
  const std::array<std::array<double, 2>, 4> corners = {
      {{box[0], box[1]}, {box[2], box[1]}, {box[0], box[3]}, {box[2], box[3]}}};
  for (const auto& [x, y] : corners) {
    const float u = (static_cast<float>(x) - page[0]) / w;
    const float v = (page[3] - static_cast<float>(y)) / h;
    float ru = u;
    float rv = v;
    switch (info.rotation) {
      case 90:
        ru = 1 - v;
        rv = u;
        break;
      case 180:
        ru = 1 - u;
        rv = 1 - v;
        break;
      case 270:
        ru = v;
        rv = 1 - u;
        break;
      default:
        break;
    }
    const float vx = ru * info.size[0];
    const float vy = rv * info.size[1];
    if (!std::isfinite(vx) || !std::isfinite(vy)) return std::nullopt;
    min_x = std::min(min_x, vx);
    max_x = std::max(max_x, vx);
    min_y = std::min(min_y, vy);
    max_y = std::max(max_y, vy);
  }
  if (!(max_x > min_x) || !(max_y > min_y)) return std::nullopt;
  return std::array<float, 4>{min_x, min_y, max_x, max_y};
}

float tile_scale(float width, float height) {
  const float product = (width + 8) * (height + 8) * 9;
  return product <= MAX_TILE_PIXELS ? 3.0F : std::sqrt(MAX_TILE_PIXELS / product) * 3.0F;
}

std::optional<Colours> sample(const folium_cos::document::Document& store,
                              const folium_render::inspect::PageInfo& info, std::size_t page,
                              const folium_edit::text::TextBlock& block) {
  if (!block.invisible) return std::nullopt;
  const auto rect = view_rect(info, block.bbox);
  if (!rect) return std::nullopt;
  const auto [min_x, min_y, max_x, max_y] = *rect;
  const float s = tile_scale(max_x - min_x, max_y - min_y);
  const float page_w = info.size[0] * s;
  const float page_h = info.size[1] * s;
  const std::uint32_t left = pixel_edge(min_x - 4, s, page_w);
  const std::uint32_t top = pixel_edge(min_y - 4, s, page_h);
  const std::uint32_t right = pixel_edge(max_x + 4, s, page_w);
  const std::uint32_t bottom = pixel_edge(max_y + 4, s, page_h);
  if (right <= left || bottom <= top) return std::nullopt;

  folium_cos::bytes::Buffer bytes = store.source();
  if (!store.slots.empty()) {
    auto written = folium_cos::writer::write_incremental_buffer(store, Session::write_options(std::nullopt));
    if (!written) return std::nullopt;
    bytes = std::move(*written);
  }
  folium_render::raster::PageRenderer renderer(bytes, folium_render::raster::RenderConfig{});
  folium_render::raster::RenderRequest request;
  request.page = page;
  request.tile = folium_render::raster::Tile{left, top, right - left, bottom - top};
  request.scale = s;
  const auto rendered = renderer.render(request);
  if (rendered.error) return std::nullopt;

  const auto pixels = rendered.pixels.bytes();
  const std::size_t rw = rendered.width == 0 ? 1 : rendered.width;
  const float m = std::clamp((max_y - min_y) * 0.1F, 0.5F, 2.0F);
  // Each sample as its luminance and its pixel's number. Ordered by both, the samples
  // fall as a stable sort by luminance puts them, so the median and the darkest eighth are
  // found by selection alone, without sorting millions of pixels.
  using Sample = std::pair<double, std::size_t>;
  std::vector<Sample> inside;
  std::vector<Sample> outside;
  const auto colour_at = [&](std::size_t j) {
    return Color{pixels[j * 4] / 255.0, pixels[j * 4 + 1] / 255.0, pixels[j * 4 + 2] / 255.0};
  };
  for (std::size_t j = 0; j * 4 + 3 < pixels.size(); ++j) {
    const float cx = (static_cast<float>(j % rw) + static_cast<float>(left) + 0.5F) / s;
    const float cy = (static_cast<float>(j / rw) + static_cast<float>(top) + 0.5F) / s;
    const bool in = cx >= min_x && cx <= max_x && cy >= min_y && cy <= max_y;
    const bool out = cx < min_x - m || cx > max_x + m || cy < min_y - m || cy > max_y + m;
    if (!in && !out) continue;
    (in ? inside : outside).emplace_back(luminance(colour_at(j)), j);
  }
  const auto before = [](const Sample& a, const Sample& b) {
    const auto by_luminance = std::strong_order(a.first, b.first);
    return by_luminance != 0 ? by_luminance < 0 : a.second < b.second;
  };
  Color paper{1, 1, 1};
  if (!outside.empty()) {
    const auto median = outside.begin() + static_cast<std::ptrdiff_t>(outside.size() / 2);
    std::ranges::nth_element(outside, median, before);
    paper = colour_at(median->second);
  }
  Color ink{0, 0, 0};
  if (!inside.empty()) {
    const std::size_t darkest = (inside.size() + 7) / 8;
    const auto last = inside.begin() + static_cast<std::ptrdiff_t>(darkest);
    if (last != inside.end()) std::ranges::nth_element(inside, last, before);
    for (auto it = inside.begin(); it != last; ++it) {
      const Color c = colour_at(it->second);
      for (std::size_t k = 0; k < 3; ++k) ink[k] += c[k];
    }
    for (double& v : ink) v /= static_cast<double>(darkest);
  }
  if (luminance(paper) - luminance(ink) < 0.25) ink = {0, 0, 0};
  return Colours{paper, ink};
}

std::optional<Colours> sample_block(const folium_cos::document::Document& store, std::size_t page,
                                    std::size_t block) {
  const auto pages = folium_model::page_list(store);
  if (!pages || page >= pages->size()) return std::nullopt;
  const auto blocks = folium_edit::text::text_blocks(store, page);
  if (!blocks || block >= blocks->size()) return std::nullopt;
  const folium_model::Page& p = (*pages)[page];
  const auto crop = p.crop(store);
  const std::array<float, 4> box{static_cast<float>(crop.x0), static_cast<float>(crop.y0),
                                 static_cast<float>(crop.x1), static_cast<float>(crop.y1)};
  const auto info = folium_render::inspect::PageInfo::make(
      "", box, box, p.rotation(store), static_cast<float>(p.user_unit(store)));
  return sample(store, info, page, (*blocks)[block]);
}

}  // namespace folium_engine::scan_colours
