// Resizing with the Catmull-Rom cubic (B = 0, C = 1/2), separably: rows first, then
// columns. Shrinking widens the kernel by the reduction factor so that every source pixel
// counts; each output sample is centred at (i + 0.5) × factor − 0.5 in source coordinates.

#include <algorithm>
#include <cmath>

#include "folium/optimize/images.hpp"

namespace folium_optimize::images {
namespace {

// The taps of one output sample: the first source index and the normalised weights.
struct Taps {
  std::size_t first = 0;
  std::vector<float> weights;
};

std::vector<Taps> taps(std::uint32_t in, std::uint32_t out) {
  const double factor = static_cast<double>(in) / out;
  const double widen = std::max(1.0, factor);
  const double support = 2 * widen;
  std::vector<Taps> all(out);
  for (std::uint32_t i = 0; i < out; ++i) {
    const double centre = (i + 0.5) * factor - 0.5;
    const auto lo = static_cast<std::int64_t>(std::floor(centre - support)) + 1;
    const auto hi = static_cast<std::int64_t>(std::ceil(centre + support)) - 1;
    const std::int64_t first = std::max<std::int64_t>(lo, 0);
    const std::int64_t last = std::min<std::int64_t>(hi, static_cast<std::int64_t>(in) - 1);
    Taps& t = all[i];
    t.first = static_cast<std::size_t>(first);
    double sum = 0;
    std::vector<double> w;
    for (std::int64_t j = first; j <= last; ++j) {
      w.push_back(kernel((static_cast<double>(j) - centre) / widen));
      sum += w.back();
    }
    if (w.empty() || std::abs(sum) < 1e-12) {
      // Nothing in reach: the nearest source sample alone.
      const auto nearest = std::clamp<std::int64_t>(std::llround(centre), 0, in - 1);
      t.first = static_cast<std::size_t>(nearest);
      t.weights = {1.0f};
      continue;
    }
    t.weights.reserve(w.size());
    for (const double v : w) t.weights.push_back(static_cast<float>(v / sum));
  }
  return all;
}

}  // namespace

double kernel(double x) {
  const double a = std::abs(x);
  if (a < 1) return (9 * a * a * a - 15 * a * a + 6) / 6;
  if (a < 2) return (-3 * a * a * a + 15 * a * a - 24 * a + 12) / 6;
  return 0;
}

std::optional<std::vector<std::uint8_t>> resample(std::span<const std::uint8_t> in, int components,
                                                  std::uint32_t w, std::uint32_t h,
                                                  std::uint32_t nw, std::uint32_t nh) {
  if (components < 1 || w == 0 || h == 0 || nw == 0 || nh == 0) return std::nullopt;
  const std::size_t c = static_cast<std::size_t>(components);
  const std::size_t need = static_cast<std::size_t>(w) * h * c;
  if (in.size() < need) return std::nullopt;
  if (w == nw && h == nh) return std::vector<std::uint8_t>(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(need));
  const std::size_t row = static_cast<std::size_t>(w) * c;
  const std::size_t out_row = static_cast<std::size_t>(nw) * c;
  std::vector<std::uint8_t> result(static_cast<std::size_t>(nh) * out_row);
  const auto vertical = taps(h, nh);
  const auto horizontal = taps(w, nw);
  // One output row at a time: its vertical pass into a row of floats, then its horizontal
  // pass, so that no more than one intermediate row is held beside the picture.
  std::vector<float> mid(row);
  for (std::uint32_t y = 0; y < nh; ++y) {
    std::fill(mid.begin(), mid.end(), 0.0f);
    const Taps& t = vertical[y];
    for (std::size_t k = 0; k < t.weights.size(); ++k) {
      const std::uint8_t* src = in.data() + (t.first + k) * row;
      const float wk = t.weights[k];
      for (std::size_t x = 0; x < row; ++x) mid[x] += wk * src[x];
    }
    std::uint8_t* out = result.data() + static_cast<std::size_t>(y) * out_row;
    for (std::uint32_t x = 0; x < nw; ++x) {
      const Taps& ht = horizontal[x];
      for (std::size_t ch = 0; ch < c; ++ch) {
        float v = 0;
        for (std::size_t k = 0; k < ht.weights.size(); ++k)
          v += ht.weights[k] * mid[(ht.first + k) * c + ch];
        out[x * c + ch] = static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
      }
    }
  }
  return result;
}

}  // namespace folium_optimize::images
