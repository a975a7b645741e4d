// Sampling a scan's paper and ink under an invisible paragraph: one tile of the page around
// the paragraph is rendered, the pixels inside the paragraph give the ink (the darkest
// eighth), those clearly outside it the paper (the median).

#include "folium/engine/scan_colours.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "folium/cos/writer.hpp"
#include "folium/engine/session.hpp"
#include "folium/engine/session_steps.hpp"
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

// Visits the first `count` samples in the order a stable sort by luminance gives them,
// without sorting: `each` calls its argument with every sample's pixel number in ascending
// order. A histogram of the integer luminance 299 R + 587 G + 114 B finds the value the
// count ends in (luminances of different values differ far more than rounding can move
// them); the samples below it are visited in pixel order, then those of that value in the
// order of their computed luminance, stably, so the last one visited is the one at
// position count - 1. Only when samples of that value differ in computed luminance are they
// kept and sorted.
template <class Each, class Luminance, class Visit>
void first_by_luminance(std::span<const std::uint8_t> pixels, const Each& each, std::size_t count,
                        const Luminance& luminance_at, const Visit& visit) {
  const auto key = [&](std::uint32_t j) {
    return 299U * pixels[j * 4U] + 587U * pixels[j * 4U + 1] + 114U * pixels[j * 4U + 2];
  };
  std::vector<std::uint32_t> histogram(255 * 1000 + 1, 0);
  each([&](std::uint32_t j) { ++histogram[key(j)]; });
  std::size_t below = 0;
  std::uint32_t boundary = 0;
  while (below + histogram[boundary] < count) below += histogram[boundary++];
  const std::size_t need = count - below;
  std::vector<std::uint32_t> tied;
  tied.reserve(need);
  std::optional<double> tied_luminance;
  bool all_equal = true;
  each([&](std::uint32_t j) {
    const std::uint32_t k = key(j);
    if (k < boundary) {
      visit(j);
    } else if (k == boundary) {
      const double l = luminance_at(j);
      if (!tied_luminance) tied_luminance = l;
      all_equal = all_equal && l == *tied_luminance;
      if (tied.size() < need) tied.push_back(j);
    }
  });
  if (!all_equal) {
    std::vector<std::pair<double, std::uint32_t>> ordered;
    each([&](std::uint32_t j) {
      if (key(j) == boundary) ordered.emplace_back(luminance_at(j), j);
    });
    std::ranges::stable_sort(ordered, [](const auto& a, const auto& b) { return a.first < b.first; });
    tied.clear();
    for (std::size_t i = 0; i < need; ++i) tied.push_back(ordered[i].second);
  }
  for (const std::uint32_t j : tied) visit(j);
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
    auto written =
        folium_cos::writer::write_incremental_buffer(store, detail::write_options(std::nullopt));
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
  const std::size_t rows = pixels.size() / 4 / rw;
  const float m = std::clamp((max_y - min_y) * 0.1F, 0.5F, 2.0F);
  // Whether a pixel centre lies inside the rectangle or clearly outside it depends on its
  // column and on its row separately, so both are worked out once per column and per row.
  const auto place = [&](std::size_t n, std::uint32_t from, float lo, float hi, std::vector<char>& in,
                         std::vector<char>& out) {
    in.resize(n);
    out.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
      const float c = (static_cast<float>(k) + static_cast<float>(from) + 0.5F) / s;
      in[k] = c >= lo && c <= hi;
      out[k] = c < lo - m || c > hi + m;
    }
  };
  std::vector<char> in_x, out_x, in_y, out_y;
  place(rw, left, min_x, max_x, in_x, out_x);
  place(rows, top, min_y, max_y, in_y, out_y);
  std::array<std::array<double, 256>, 3> weighted{};
  constexpr std::array<double, 3> kWeights{0.299, 0.587, 0.114};
  for (std::size_t k = 0; k < 3; ++k)
    for (std::size_t v = 0; v < 256; ++v) weighted[k][v] = kWeights[k] * (static_cast<double>(v) / 255.0);
  const auto colour_at = [&](std::uint32_t j) {
    return Color{pixels[j * 4U] / 255.0, pixels[j * 4U + 1] / 255.0, pixels[j * 4U + 2] / 255.0};
  };
  // As `luminance` of `colour_at`, term by term.
  const auto luminance_at = [&](std::uint32_t j) {
    return weighted[0][pixels[j * 4U]] + weighted[1][pixels[j * 4U + 1]] + weighted[2][pixels[j * 4U + 2]];
  };
  const auto samples = [&](bool want_inside) {
    return [&, want_inside](const auto& f) {
      for (std::size_t y = 0; y < rows; ++y)
        for (std::size_t x = 0; x < rw; ++x) {
          const bool in = in_x[x] && in_y[y];
          if (want_inside ? in : !in && (out_x[x] || out_y[y])) f(static_cast<std::uint32_t>(y * rw + x));
        }
    };
  };
  const auto inside = samples(true);
  const auto outside = samples(false);
  std::size_t inside_count = 0;
  std::size_t outside_count = 0;
  inside([&](std::uint32_t) { ++inside_count; });
  outside([&](std::uint32_t) { ++outside_count; });
  Color paper{1, 1, 1};
  if (outside_count > 0) {
    std::uint32_t median = 0;
    first_by_luminance(pixels, outside, outside_count / 2 + 1, luminance_at, [&](std::uint32_t j) { median = j; });
    paper = colour_at(median);
  }
  Color ink{0, 0, 0};
  if (inside_count > 0) {
    const std::size_t darkest = (inside_count + 7) / 8;
    first_by_luminance(pixels, inside, darkest, luminance_at, [&](std::uint32_t j) {
      const Color c = colour_at(j);
      for (std::size_t k = 0; k < 3; ++k) ink[k] += c[k];
    });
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
