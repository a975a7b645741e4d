// Lifting a handwritten signature off a photo: the paper's brightness estimated under
// uneven light by a grey-level closing, ink as darkness relative to it, two thresholds from
// the sensitivity, specks dropped by connected components and a smooth alpha ramp. Every
// filter is linear in the pixel count whatever its radius.

#include "folium/engine/signature_scan.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "signature_resize.hpp"

namespace folium_engine::signature_scan {
namespace {

// Finds a signature in a photo and turns it into a transparent picture in one ink colour.
// SignaturePhoto holds the RGB pixels; detect and auto_frame propose a frame, turn rotates photo
// and frame together, and scan produces the picture. Both detect and scan reduce the photo with
// scaled_view, take its luminance and let extract_ink give an alpha map with the bounds of the
// ink. That function is built on box_blur, square_filter and label_components, which work on
// row-major grids and expect the length to match width times height. Frames are clamped to the
// photo before any pixel is read through them.
constexpr std::uint32_t U32_MAX = std::numeric_limits<std::uint32_t>::max();

std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) {
  // Compared by subtraction, since a + b would already have wrapped.
  return b > U32_MAX - a ? U32_MAX : a + b;
}
std::uint32_t saturating_sub(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : 0; }

std::uint32_t to_u32(double v) {
  // Written as a negation so that NaN lands here too and gives 0, as do negative values.
  if (!(v > 0)) return 0;
  if (v >= static_cast<double>(U32_MAX)) return U32_MAX;
  return static_cast<std::uint32_t>(v);
}

std::uint8_t to_byte(float v) {
  return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f));
}

// Extremum of two samples.
std::uint8_t pick(std::uint8_t a, std::uint8_t b, bool maximum) {
  return maximum ? std::max(a, b) : std::min(a, b);
}

// Gathers one connected component. The minima start at the largest value and the maxima at 0, so
// the first strong pixel sets all four; while `strong` is 0 the box means nothing.
struct Component {
  bool border = false;
  std::size_t strong = 0;
  std::size_t min_x = std::numeric_limits<std::size_t>::max();
  std::size_t min_y = std::numeric_limits<std::size_t>::max();
  std::size_t max_x = 0;
  std::size_t max_y = 0;
};

}  // namespace

// ---- Errors ----

// ---- Frames ----

PhotoRect PhotoRect::clamped(std::uint32_t photo_width, std::uint32_t photo_height) const {
  // The size is settled first, then the corner is pulled back until the frame fits: in a photo 100
  // wide, x = 90 with width 30 becomes x = 70. A side is never 0, even for an empty photo, so
  // callers test for empty photos themselves.
  PhotoRect r;
  r.width = width == 0 ? 1 : std::min(width, std::max(photo_width, 1u));
  r.height = height == 0 ? 1 : std::min(height, std::max(photo_height, 1u));
  r.x = std::min(x, saturating_sub(photo_width, r.width));
  r.y = std::min(y, saturating_sub(photo_height, r.height));
  return r;
}

// ---- The filters' sizes ----

std::uint32_t background_radius(std::size_t width, std::size_t height) {
  // 1.2 % of the longer side, but never under 4: 1024 gives 12 and 300 gives 4. This is the
  // half-width of the window that has to be wider than a pen stroke for the stroke to vanish from
  // the paper estimate.
  const auto r = static_cast<std::uint32_t>(
      std::round(static_cast<float>(std::max(width, height)) * 0.012f));
  return r < 5 ? 4 : r;
}

std::size_t speck_minimum(std::size_t width, std::size_t height) {
  // Grows with the area, with a floor of 6 strong pixels: 1024 x 768 gives 15.7, so 16.
  return std::max<std::size_t>(
      static_cast<std::size_t>(
          std::round(static_cast<double>(width) * static_cast<double>(height) * 0.00002)),
      6);
}

// 3 % of the longer side, at least 2; a side of 1024 gives 31. detect uses it twice, to join
// separate strokes and as the margin around what it found.
std::size_t join_radius(std::size_t width, std::size_t height) {
  return static_cast<std::size_t>(
      std::max(std::round(static_cast<double>(std::max(width, height)) * 0.03), 2.0));
}

std::uint32_t scan_radius(std::uint32_t crop_width, std::uint32_t frame_width,
                          std::uint32_t photo_width, std::uint32_t photo_height) {
  // Ties the radius to the whole photo and not to the crop, then follows the crop's reduction. For
  // a 4000 x 3000 photo with a frame 2000 wide reduced to 1000, that is 48 * 0.5 = 24. A tight
  // frame therefore doesn't shrink the window below the strokes; extract_ink lifts very small
  // results to 4.
  const float r = (static_cast<float>(crop_width) / static_cast<float>(std::max(frame_width, 1u))) *
                  (static_cast<float>(std::max(photo_width, photo_height)) * 0.012f);
  return static_cast<std::uint32_t>(std::round(r));
}

// ---- Pixel functions ----

std::vector<std::uint8_t> luminance(std::span<const std::uint8_t> rgb) {
  // One grey byte for each full RGB triple. The weights add up to 1, so white stays 255.
  std::vector<std::uint8_t> out(rgb.size() / 3);
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = to_byte(0.299f * rgb[i * 3] + 0.587f * rgb[i * 3 + 1] + 0.114f * rgb[i * 3 + 2]);
  return out;
}

namespace {

// `scaled` over pixels held elsewhere, so that the photo is read in place: the resampler
// reads the frame through the photo's row stride, and only a crop kept at its size is copied.
Rgb scaled_view(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                PhotoRect frame, std::uint32_t max_side) {
  if (width == 0 || height == 0 || pixels.size() != std::size_t{width} * height * 3) return {};
  const PhotoRect f = frame.clamped(width, height);
  const std::size_t stride = std::size_t{width} * 3;
  // Within the buffer only because the frame was clamped and the length checked above. The
  // resampler receives this bare pointer and can't check it.
  const std::uint8_t* first = pixels.data() + std::size_t{f.y} * stride + std::size_t{f.x} * 3;
  const std::uint32_t longer = std::max(f.width, f.height);
  // Only ever reduces. A frame of 2000 x 500 with max_side 1024 becomes 1024 x 256, and a thin
  // side stays at least 1. If the resampler declines, control falls through to the plain copy, so
  // the result can then be larger than max_side.
  if (max_side < longer) {
    const double k = static_cast<double>(max_side) / longer;
    const auto w = static_cast<std::uint32_t>(std::max(1.0, std::round(f.width * k)));
    const auto h = static_cast<std::uint32_t>(std::max(1.0, std::round(f.height * k)));
    if (auto resized = resize::triangle_strided(first, f.width, f.height, stride, 3, w, h))
      return Rgb{w, h, std::move(*resized)};
  }
  Rgb crop;
  crop.width = f.width;
  crop.height = f.height;
  crop.pixels.resize(std::size_t{f.width} * f.height * 3);
  for (std::uint32_t row = 0; row < f.height; ++row)
    std::memcpy(&crop.pixels[std::size_t{row} * f.width * 3], first + row * stride,
                std::size_t{f.width} * 3);
  return crop;
}

// The running extremum of one line, with the scratch lines given (at least n + 2r long).
template <bool Maximum>
void extremum_line_of(const std::uint8_t* src, std::uint8_t* dst, std::size_t n,
                      std::size_t radius, std::uint8_t* p, std::uint8_t* from_start,
                      std::uint8_t* to_end) {
  // Finds a sliding minimum or maximum in about three comparisons a sample, whatever the radius.
  // The padded line is cut into blocks as long as the window; from_start holds the extremum from a
  // block's start up to k, to_end the one from k to the block's end.
  const auto op = [](std::uint8_t a, std::uint8_t b) { return Maximum ? std::max(a, b) : std::min(a, b); };
  // A radius past the line's length sees the whole line either way.
  const std::size_t r = std::min(radius, n);
  const std::size_t block = 2 * r + 1;
  const std::size_t padded = n + 2 * r;
  // The ends are repeated so that each window is full. That doesn't alter the result, because a
  // window that reaches into the padding also contains the end sample itself.
  std::fill_n(p, r, src[0]);
  std::copy_n(src, n, p + r);
  std::fill_n(p + r + n, r, src[n - 1]);
  for (std::size_t start = 0; start < padded; start += block) {
    const std::size_t end = std::min(start + block, padded);
    from_start[start] = p[start];
    for (std::size_t k = start + 1; k < end; ++k) from_start[k] = op(from_start[k - 1], p[k]);
    to_end[end - 1] = p[end - 1];
    for (std::size_t k = end - 1; k > start; --k) to_end[k - 1] = op(to_end[k], p[k - 1]);
  }
  // The window k = i .. i + 2r crosses at most one block boundary.
  for (std::size_t i = 0; i < n; ++i) dst[i] = op(to_end[i], from_start[i + 2 * r]);
}

void extremum_line(const std::uint8_t* src, std::uint8_t* dst, std::size_t n, std::size_t radius,
                   bool maximum, std::uint8_t* p, std::uint8_t* from_start, std::uint8_t* to_end) {
  // An empty line has no end samples to repeat, so it must stop here. The choice of extremum is
  // made once a line, outside the inner loops.
  if (n == 0) return;
  if (maximum)
    extremum_line_of<true>(src, dst, n, radius, p, from_start, to_end);
  else
    extremum_line_of<false>(src, dst, n, radius, p, from_start, to_end);
}

}  // namespace

Rgb scaled(const Rgb& image, PhotoRect frame, std::uint32_t max_side) {
  return scaled_view(image.pixels, image.width, image.height, frame, max_side);
}

void box_blur(std::span<float> values, std::size_t width, std::size_t height, std::size_t radius) {
  // The length is compared by division, because width * height could overflow. A grid that doesn't
  // match is left as it was; so is any grid at radius 0, which extract_ink relies on for small
  // pictures.
  if (radius == 0 || width == 0 || height == 0 || values.size() / width != height ||
      values.size() % width != 0)
    return;
  std::vector<float> line(width);
  // One line of n samples `stride` apart replaced by its running mean.
  const auto blur = [&](float* first, std::size_t n, std::size_t stride) {
    const std::size_t r = std::min(radius, n);
    for (std::size_t i = 0; i < n; ++i) line[i] = first[i * stride];
    float sum = 0;
    std::size_t count = 0;
    // The first window holds samples 0 to r. Windows are cut off at the ends and divided by the
    // samples they really hold, so borders don't darken: five samples with r = 1 are divided by 2,
    // 3, 3, 3 and 2.
    for (std::size_t j = 0; j <= r && j < n; ++j, ++count) sum += line[j];
    for (std::size_t i = 0; i < n; ++i) {
      first[i * stride] = sum / static_cast<float>(count);
      // Prepares the sum for i + 1: the sample entering on the right is added and the one leaving
      // on the left removed. Both are read from the copy in `line`, as `first` is already being
      // overwritten.
      if (i + r + 1 < n) {
        sum += line[i + r + 1];
        ++count;
      }
      if (i >= r) {
        sum -= line[i - r];
        --count;
      }
    }
  };
  for (std::size_t y = 0; y < height; ++y) blur(values.data() + y * width, width, 1);
  // Down the columns the running sums are kept for a whole row at once, so that memory
  // is read in order; the rows leaving the window are read from a copy.
  const std::size_t r = std::min(radius, height);
  // Taken after the row pass, so the columns average the row means; the two passes together give
  // the mean over a square. Rows above i are already overwritten in `values`, hence the copy.
  const std::vector<float> rows(values.begin(), values.end());
  std::vector<float> sum(width, 0.0f);
  std::size_t count = 0;
  for (std::size_t j = 0; j <= r && j < height; ++j, ++count)
    for (std::size_t x = 0; x < width; ++x) sum[x] += rows[j * width + x];
  for (std::size_t i = 0; i < height; ++i) {
    float* out = values.data() + i * width;
    const float n = static_cast<float>(count);
    for (std::size_t x = 0; x < width; ++x) out[x] = sum[x] / n;
    if (i + r + 1 < height) {
      const float* in = &rows[(i + r + 1) * width];
      for (std::size_t x = 0; x < width; ++x) sum[x] += in[x];
      ++count;
    }
    if (i >= r) {
      const float* gone = &rows[(i - r) * width];
      for (std::size_t x = 0; x < width; ++x) sum[x] -= gone[x];
      --count;
    }
  }
}

void sliding_extremum(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst,
                      std::size_t radius, bool maximum) {
  // With spans of different length only the shorter one counts; samples of `dst` beyond it keep
  // their value. The scratch is one allocation split into the three lines that extremum_line
  // needs.
  const std::size_t n = std::min(src.size(), dst.size());
  if (n == 0) return;
  const std::size_t padded = n + 2 * std::min(radius, n);
  std::vector<std::uint8_t> scratch(3 * padded);
  extremum_line(src.data(), dst.data(), n, radius, maximum, scratch.data(),
                scratch.data() + padded, scratch.data() + 2 * padded);
}

// Replaces each sample by the extremum of the square of side 2 * radius + 1 around it, in place.
// Rows first and columns second gives the same result as scanning the square, since an extremum of
// extrema is the extremum of the whole.
void square_filter(std::span<std::uint8_t> grid, std::size_t width, std::size_t height,
                   std::size_t radius, bool maximum) {
  if (width == 0 || height == 0 || grid.size() / width != height || grid.size() % width != 0)
    return;
  {
    const std::size_t padded = width + 2 * std::min(radius, width);
    std::vector<std::uint8_t> line(width), scratch(3 * padded);
    for (std::size_t y = 0; y < height; ++y) {
      std::uint8_t* row = grid.data() + y * width;
      std::copy_n(row, width, line.data());
      extremum_line(line.data(), row, width, radius, maximum, scratch.data(),
                    scratch.data() + padded, scratch.data() + 2 * padded);
    }
  }
  // Down the columns the same block scheme runs over whole rows at once, so that every
  // step reads memory in order.
  const std::size_t r = std::min(radius, height);
  const std::size_t block = 2 * r + 1;
  const std::size_t padded = height + 2 * r;
  // Maps a row of the padded grid to a real one: the first r rows repeat row 0 and the last r
  // repeat the bottom row, without storing the padding.
  const auto source = [&](std::size_t k) {
    return grid.data() + (k < r ? 0 : std::min(k - r, height - 1)) * width;
  };
  // These hold two padded grids, up to three times the height each when the radius reaches it.
  // They must be complete before the last loop starts writing, because `source` reads from the
  // grid itself.
  std::vector<std::uint8_t> from_start(padded * width), to_end(padded * width);
  for (std::size_t k = 0; k < padded; ++k) {
    std::uint8_t* out = &from_start[k * width];
    const std::uint8_t* in = source(k);
    if (k % block == 0) {
      std::copy_n(in, width, out);
    } else {
      const std::uint8_t* prev = out - width;
      for (std::size_t x = 0; x < width; ++x) out[x] = pick(prev[x], in[x], maximum);
    }
  }
  for (std::size_t k = padded; k-- > 0;) {
    std::uint8_t* out = &to_end[k * width];
    const std::uint8_t* in = source(k);
    // The last block may be shorter than the others, so the final padded row has to start a run as
    // well. Without that test it would read past the end of to_end.
    if ((k + 1) % block == 0 || k + 1 == padded) {
      std::copy_n(in, width, out);
    } else {
      const std::uint8_t* next = out + width;
      for (std::size_t x = 0; x < width; ++x) out[x] = pick(next[x], in[x], maximum);
    }
  }
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* a = &to_end[y * width];
    const std::uint8_t* b = &from_start[(y + 2 * r) * width];
    std::uint8_t* out = grid.data() + y * width;
    for (std::size_t x = 0; x < width; ++x) out[x] = pick(a[x], b[x], maximum);
  }
}

// Numbers the connected groups of non-zero mask pixels from 1 in reading order, diagonal
// neighbours included; 0 stays the background. Returns the labels and the number of groups. A mask
// that doesn't match its size gives labels of 0 and a count of 0.
std::pair<std::vector<std::uint32_t>, std::uint32_t> label_components(
    std::span<const std::uint8_t> mask, std::size_t width, std::size_t height) {
  if (width == 0 || height == 0 || mask.size() / width != height || mask.size() % width != 0)
    return {std::vector<std::uint32_t>(mask.size(), 0), 0};
  std::vector<std::uint32_t> labels(mask.size(), 0);
  std::uint32_t count = 0;
  std::vector<std::size_t> stack;
  for (std::size_t start = 0; start < mask.size(); ++start) {
    if (!mask[start] || labels[start]) continue;
    const std::uint32_t label = ++count;
    // A pixel is labelled when it is pushed, not when it is popped, so it enters the stack once at
    // most. The explicit stack keeps a large component from exhausting the call stack.
    labels[start] = label;
    stack.push_back(start);
    while (!stack.empty()) {
      const std::size_t at = stack.back();
      stack.pop_back();
      const std::size_t x = at % width, y = at / width;
      for (int dy = -1; dy <= 1; ++dy) {
        // Neighbours outside the grid are skipped before the index is formed. For dx this also
        // stops a step off the right edge from landing at the start of the next row.
        if ((dy < 0 && y == 0) || (dy > 0 && y + 1 == height)) continue;
        for (int dx = -1; dx <= 1; ++dx) {
          if ((dx == 0 && dy == 0) || (dx < 0 && x == 0) || (dx > 0 && x + 1 == width)) continue;
          const std::size_t next = static_cast<std::size_t>(
              static_cast<std::ptrdiff_t>(at) + dy * static_cast<std::ptrdiff_t>(width) + dx);
          if (mask[next] && !labels[next]) {
            labels[next] = label;
            stack.push_back(next);
          }
        }
      }
    }
  }
  return {std::move(labels), count};
}

// Gives an alpha for each pixel and, if any reaches 128, the box around those. The steps depend on
// each other: denoised grey, paper brightness, ink strength relative to the paper, then thresholds
// over connected groups. Input that doesn't match its size gives an alpha of zeros and no bounds.
InkMap extract_ink(std::span<const std::uint8_t> grey_in, std::size_t width, std::size_t height,
                   const InkOptions& options) {
  InkMap map;
  if (width == 0 || height == 0 || grey_in.size() / width != height ||
      grey_in.size() % width != 0) {
    map.alpha.assign(grey_in.size(), 0);
    return map;
  }
  const std::size_t n = grey_in.size();
  const std::size_t longer = std::max(width, height);
  std::size_t R = options.background_radius ? *options.background_radius
                                            : background_radius(width, height);
  if (R < 5) R = 4;

  // Noise: bright specks softened, dark strokes kept.
  std::vector<float> blurred(grey_in.begin(), grey_in.end());
  box_blur(blurred, width, height, std::max<std::size_t>(R / 6, 1));
  std::vector<std::uint8_t> grey(n);
  // The minimum of blurred and original lets the blur only darken: a bright speck sinks to its
  // surroundings, while a stroke keeps its full darkness.
  for (std::size_t i = 0; i < n; ++i)
    grey[i] = to_byte(std::min(blurred[i], static_cast<float>(grey_in[i])));

  // Paper: a closing wipes out strokes thinner than the window and keeps the shading.
  std::vector<std::uint8_t> closing = grey;
  // The maximum must run first: it covers dark strokes narrower than the window with paper, and
  // the minimum then brings wider dark areas back to their size. In the opposite order bright
  // details would vanish and the ink would stay.
  square_filter(closing, width, height, R, true);
  square_filter(closing, width, height, R, false);
  std::vector<float> paper(closing.begin(), closing.end());
  box_blur(paper, width, height, R / 4);
  std::vector<std::uint8_t> background(n);
  // Never darker than the pixel itself, so the difference below can't be negative, and never 0, so
  // it can be divided by.
  for (std::size_t i = 0; i < n; ++i)
    background[i] = static_cast<std::uint8_t>(std::clamp(
        std::round(std::max(paper[i], static_cast<float>(grey[i]))), 1.0f, 255.0f));

  // Darkness as a share of the local paper, on a scale of 0 to 255. Grey 150 on paper of 200 gives
  // 63.75, and so does 75 on paper of 100, so one pair of thresholds serves both light and shade.
  std::vector<float> strength(n, 0.0f);
  for (std::size_t i = 0; i < n; ++i)
    if (grey[i] < background[i])
      strength[i] = static_cast<float>(background[i] - grey[i]) * 255.0f /
                    static_cast<float>(background[i]);
  box_blur(strength, width, height, longer / 1000);

  // A shadow's edge looks like ink to the ratio: where the paper itself changes sharply,
  // nothing counts.
  std::vector<std::uint8_t> lightest = background, darkest = background;
  square_filter(lightest, width, height, longer / 1000 + 2, true);
  square_filter(darkest, width, height, longer / 1000 + 2, false);
  // Compares the lightest and darkest paper nearby. With 200 beside 80, 200 * 0.45 = 90 exceeds 80
  // and the strength is cleared; beside 100 it stays.
  for (std::size_t i = 0; i < n; ++i)
    if (static_cast<float>(lightest[i]) * 0.45f > static_cast<float>(darkest[i]))
      strength[i] = 0;

  // Values over 100 count as 100. Higher sensitivity lowers the threshold: 0 gives high = 100, 70
  // gives 38.4 and 100 gives 12, each with low at half of it.
  const float s = std::min<float>(options.sensitivity, 100);
  const float high = 100.0f - 88.0f * s / 100.0f;
  const float low = high / 2;

  std::vector<std::uint8_t> mask(n);
  for (std::size_t i = 0; i < n; ++i) mask[i] = strength[i] >= low ? 1 : 0;
  auto [labels, count] = label_components(mask, width, height);
  // Two thresholds work together: pixels from `low` up form the groups, but a group survives only
  // with enough pixels from `high` up. Faint stroke ends joined to firm ink are kept, while faint
  // stains on their own are dropped. Index 0 is the background and stays unused.
  std::vector<std::size_t> strong(std::size_t{count} + 1, 0);
  for (std::size_t i = 0; i < n; ++i)
    if (labels[i] && strength[i] >= high) ++strong[labels[i]];
  // Even with specks kept, a group needs one strong pixel to survive.
  const std::size_t minimum = options.drop_specks ? speck_minimum(width, height) : 1;

  map.alpha.assign(n, 0);
  const float span = std::max(high - low, 1.0f / 8388608.0f);
  std::size_t min_x = width, min_y = height, max_x = 0, max_y = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!labels[i] || strong[labels[i]] < minimum) continue;
    const float a = std::clamp((strength[i] - low) / span, 0.0f, 1.0f);
    // A smooth step from 0 at `low` to 255 at `high`, flat at both ends. Halfway, a = 0.5 gives
    // 127.5, rounded to 128, which is just enough to count towards the bounds.
    map.alpha[i] = to_byte(255.0f * a * a * (3.0f - 2.0f * a));
    if (map.alpha[i] >= 128) {
      const std::size_t x = i % width, y = i / width;
      min_x = std::min(min_x, x);
      max_x = std::max(max_x, x);
      min_y = std::min(min_y, y);
      max_y = std::max(max_y, y);
    }
  }
  // With no pixel at 128 or more, min_x is still the width and max_x still 0, so the bounds stay
  // empty; callers read that as no signature. The + 1 turns inclusive corners into sizes.
  if (min_x <= max_x && min_y <= max_y)
    map.bounds = InkBounds{static_cast<std::uint32_t>(min_x), static_cast<std::uint32_t>(min_y),
                           static_cast<std::uint32_t>(max_x - min_x + 1),
                           static_cast<std::uint32_t>(max_y - min_y + 1)};
  return map;
}

// ---- The photo ----

std::expected<SignaturePhoto, ScanError> SignaturePhoto::from_bytes(
    std::span<const std::uint8_t> bytes) {
  if (bytes.size() > signature_image::MAX_INPUT_BYTES) return std::unexpected(ScanError::too_large());
  auto decoded = signature_image::decode_source(bytes);
  // Unsupported and oversized input get scan errors of their own; any other picture error is
  // passed on whole inside a ScanError.
  if (!decoded) {
    switch (decoded.error().kind()) {
      case SignatureImageError::Kind::Unsupported:
        return std::unexpected(ScanError::unsupported());
      case SignatureImageError::Kind::TooLarge:
        return std::unexpected(ScanError::too_large());
      default:
        return std::unexpected(ScanError::image(std::move(decoded.error())));
    }
  }
  const std::size_t pixels = std::size_t{decoded->width} * decoded->height;
  Rgb rgb{decoded->width, decoded->height, std::vector<std::uint8_t>(pixels * 3)};
  const auto c = static_cast<std::size_t>(decoded->channels);
  // Drops alpha: three or four channels keep their colours, one or two repeat the grey.
  // Transparent pixels thus appear in whatever colour is stored beneath them.
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* in = &decoded->samples[i * c];
    std::uint8_t* out = &rgb.pixels[i * 3];
    if (c >= 3) {
      std::memcpy(out, in, 3);
    } else {
      out[0] = out[1] = out[2] = in[0];
    }
  }
  return *from_rgb(std::move(rgb));
}

std::optional<SignaturePhoto> SignaturePhoto::from_rgb(Rgb rgb) {
  // The division comes first, so that the exact product after it is only computed for sizes that
  // already agree with the buffer.
  if (rgb.width == 0 || rgb.height == 0 ||
      rgb.pixels.size() / 3 / rgb.width != rgb.height ||
      rgb.pixels.size() != std::size_t{rgb.width} * rgb.height * 3)
    return std::nullopt;
  SignaturePhoto photo;
  photo.width_ = rgb.width;
  photo.height_ = rgb.height;
  // Shared and constant, so copies of a photo cost no pixels. turn puts a new buffer in place
  // instead of changing this one, which leaves other copies untouched.
  photo.pixels_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(rgb.pixels));
  return photo;
}

std::optional<PhotoRect> SignaturePhoto::detect() const {
  if (!pixels_ || width_ == 0 || height_ == 0) return std::nullopt;
  // Detection runs on at most 1024 pixels a side, which bounds its cost; the frame is scaled back
  // to the photo at the end.
  const Rgb small = scaled_view(*pixels_, width_, height_, PhotoRect{0, 0, width_, height_}, 1024);
  const std::size_t w = small.width, h = small.height;
  if (w == 0 || h == 0) return std::nullopt;
  const auto grey = luminance(small.pixels);
  const InkMap ink = extract_ink(grey, w, h, InkOptions{std::nullopt, true, 70});
  if (!ink.bounds) return std::nullopt;

  std::vector<std::uint8_t> strong(w * h), grown(w * h);
  for (std::size_t i = 0; i < strong.size(); ++i) strong[i] = ink.alpha[i] >= 128 ? 1 : 0;
  // Only the grown mask is labelled, so that letters and dots up to about 2 * d apart become one
  // part. `strong` is kept beside it because counts and boxes must follow the ink, not its growth.
  grown = strong;
  const std::size_t d = join_radius(w, h);
  square_filter(grown, w, h, d, true);
  const auto [labels, count] = label_components(grown, w, h);

  std::vector<Component> parts(std::size_t{count} + 1);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (!labels[i]) continue;
    Component& c = parts[labels[i]];
    const std::size_t x = i % w, y = i / w;
    // Tested on the grown pixels, so a part is marked even if its ink only comes within d of the
    // edge. Such parts, like a table's edge or a shadow, are never chosen or joined.
    if (x == 0 || y == 0 || x + 1 == w || y + 1 == h) c.border = true;
    if (!strong[i]) continue;
    ++c.strong;
    c.min_x = std::min(c.min_x, x);
    c.max_x = std::max(c.max_x, x);
    c.min_y = std::min(c.min_y, y);
    c.max_y = std::max(c.max_y, y);
  }
  // The part with the most strong pixels wins, the later one on a tie. Index 0 is the background,
  // so it can stand for none found.
  std::size_t main = 0;
  for (std::size_t l = 1; l < parts.size(); ++l)
    if (!parts[l].border && parts[l].strong > 0 &&
        (main == 0 || parts[l].strong >= parts[main].strong))
      main = l;
  if (main == 0) return std::nullopt;

  const Component& m = parts[main];
  // Other parts may join if they overlap a band reaching one signature height above and below the
  // main one: ink in rows 300 to 400 gives a band from 200 to 500. They also need a tenth of its
  // strong pixels, which keeps out small marks.
  const std::size_t t = m.max_y - m.min_y;
  const std::size_t band_low = m.min_y > t ? m.min_y - t : 0;
  const std::size_t band_high = m.max_y + t;
  std::size_t min_x = m.min_x, max_x = m.max_x, min_y = m.min_y, max_y = m.max_y;
  for (std::size_t l = 1; l < parts.size(); ++l) {
    const Component& c = parts[l];
    if (c.border || c.strong == 0 ||
        static_cast<double>(c.strong) < 0.1 * static_cast<double>(m.strong))
      continue;
    if (c.max_y < band_low || c.min_y > band_high) continue;
    min_x = std::min(min_x, c.min_x);
    max_x = std::max(max_x, c.max_x);
    min_y = std::min(min_y, c.min_y);
    max_y = std::max(max_y, c.max_y);
  }
  // A margin of d on each side, cut off at the picture. x1 and y1 are exclusive, hence the + 1.
  const std::size_t x0 = min_x > d ? min_x - d : 0, y0 = min_y > d ? min_y - d : 0;
  const std::size_t x1 = std::min(max_x + d + 1, w), y1 = std::min(max_y + d + 1, h);
  // One factor, taken from the widths, serves both axes. Rounding can push the frame slightly over
  // the edge, so it is clamped to the photo.
  const double k = static_cast<double>(width_) / static_cast<double>(std::max<std::size_t>(w, 1));
  const PhotoRect frame{to_u32(std::round(static_cast<double>(x0) * k)),
                        to_u32(std::round(static_cast<double>(y0) * k)),
                        to_u32(std::round(static_cast<double>(x1 - x0) * k)),
                        to_u32(std::round(static_cast<double>(y1 - y0) * k))};
  return frame.clamped(width_, height_);
}

PhotoRect SignaturePhoto::auto_frame() {
  if (const auto found = detect()) {
    // Ink more than twice as tall as wide is taken for sideways writing, so this call can rotate
    // the photo itself. A find of 200 x 500 comes back as a 500 x 200 frame, already in the turned
    // photo's coordinates.
    if (std::uint64_t{found->width} * 2 < found->height) return turn(true, *found);
    return *found;
  }
  // The fallback is a centred frame: a photo of 1400 x 1000 gives x = 200, y = 350 and a size of
  // 1000 x 300. The products are taken in 64 bits because a 32-bit side times 20 can overflow.
  const std::uint32_t W = width_, H = height_;
  PhotoRect frame;
  frame.width = std::clamp(static_cast<std::uint32_t>(std::uint64_t{W} * 5 / 7), 1u, std::max(W, 1u));
  frame.x = std::min(saturating_sub(W, frame.width), W / 7);
  frame.height = std::clamp(static_cast<std::uint32_t>(std::uint64_t{H} * 3 / 10), 1u,
                            std::max(H, 1u));
  frame.y = std::min(saturating_sub(H, frame.height),
                     static_cast<std::uint32_t>(std::uint64_t{H} * 7 / 20));
  return frame;
}

PhotoRect SignaturePhoto::turn(bool counter_clockwise, PhotoRect frame) {
  // The old sides are kept because the members are swapped before the frame is mapped, and that
  // mapping needs the size before the turn.
  const std::uint32_t W = width_, H = height_;
  if (pixels_ && W > 0 && H > 0) {
    std::vector<std::uint8_t> out(pixels_->size());
    const auto& in = *pixels_;
    for (std::size_t y = 0; y < H; ++y)
      for (std::size_t x = 0; x < W; ++x) {
        // The new photo is H wide.
        const std::size_t nx = counter_clockwise ? y : H - 1 - y;
        const std::size_t ny = counter_clockwise ? W - 1 - x : x;
        std::memcpy(&out[(ny * H + nx) * 3], &in[(y * W + x) * 3], 3);
      }
    pixels_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(out));
    width_ = H;
    height_ = W;
  }
  // The frame follows its pixels. In a photo 100 wide and 80 high, x = 10, y = 20, 30 x 40 turns
  // counter-clockwise into x = 20, y = 60, 40 x 30, and clockwise into x = 20, y = 10. Saturating
  // arithmetic keeps a frame beyond the photo from wrapping round.
  PhotoRect turned;
  turned.width = frame.height;
  turned.height = frame.width;
  if (counter_clockwise) {
    turned.x = frame.y;
    turned.y = saturating_sub(W, saturating_add(frame.x, frame.width));
  } else {
    turned.x = saturating_sub(H, saturating_add(frame.y, frame.height));
    turned.y = frame.x;
  }
  return turned;
}

std::expected<SignatureImage, ScanError> SignaturePhoto::scan(PhotoRect frame,
                                                              std::uint8_t sensitivity,
                                                              std::uint32_t size) const {
  if (!pixels_ || width_ == 0 || height_ == 0) return std::unexpected(ScanError::no_signature());
  const PhotoRect f = frame.clamped(width_, height_);
  // Bounds the crop's longer side to 16 to 4096, whatever the caller asks for. A smaller frame is
  // not enlarged to reach it.
  const std::uint32_t m = std::clamp(size, 16u, 4096u);
  const Rgb crop = scaled_view(*pixels_, width_, height_, f, m);
  const std::size_t U = crop.width, V = crop.height;
  if (U == 0 || V == 0) return std::unexpected(ScanError::no_signature());
  const auto grey = luminance(crop.pixels);
  const InkMap ink = extract_ink(
      grey, U, V,
      InkOptions{scan_radius(crop.width, f.width, width_, height_), true, sensitivity});
  if (!ink.bounds) return std::unexpected(ScanError::no_signature());

  // Eight pixels of room around the bounds, cut off at the crop. The bounds cover only alpha from
  // 128 up, so this margin also takes in the soft edges of strokes.
  const std::size_t x0 = ink.bounds->x > 8 ? ink.bounds->x - 8 : 0;
  const std::size_t y0 = ink.bounds->y > 8 ? ink.bounds->y - 8 : 0;
  const std::size_t x1 = std::min<std::size_t>(std::size_t{ink.bounds->x} + ink.bounds->width + 8, U);
  const std::size_t y1 = std::min<std::size_t>(std::size_t{ink.bounds->y} + ink.bounds->height + 8, V);
  if (x1 <= x0 || y1 <= y0) return std::unexpected(ScanError::no_signature());

  // Only fully opaque pixels count for the ink colour, since those at a stroke's edge are mixed
  // with paper and would make it paler. If there are none, the ink is black.
  std::uint64_t sum[3] = {0, 0, 0}, inked = 0;
  for (std::size_t i = 0; i < U * V; ++i)
    if (ink.alpha[i] == 255) {
      for (int c = 0; c < 3; ++c) sum[c] += crop.pixels[i * 3 + static_cast<std::size_t>(c)];
      ++inked;
    }
  std::uint8_t colour[3] = {0, 0, 0};
  if (inked)
    for (int c = 0; c < 3; ++c)
      colour[c] = static_cast<std::uint8_t>(std::min<std::uint64_t>(sum[c] / inked, 255));

  auto rw = static_cast<std::uint32_t>(x1 - x0), rh = static_cast<std::uint32_t>(y1 - y0);
  std::vector<std::uint8_t> rgba(std::size_t{rw} * rh * 4);
  // Every pixel gets the one ink colour, transparent ones too; the shape lies in the alpha alone.
  // Paper texture and uneven ink disappear this way.
  for (std::size_t y = 0; y < rh; ++y)
    for (std::size_t x = 0; x < rw; ++x) {
      std::uint8_t* px = &rgba[(y * rw + x) * 4];
      std::memcpy(px, colour, 3);
      px[3] = ink.alpha[(y0 + y) * U + x0 + x];
    }
  const double pixels = static_cast<double>(rw) * rh;
  // from_pixels refuses what exceeds the kept limits, so the reduction has to happen here.
  // Rounding down keeps both sides within them, and rw and rh must be updated along with the
  // pixels.
  if (pixels > static_cast<double>(signature_image::MAX_KEPT_PIXELS) ||
      std::max(rw, rh) > signature_image::MAX_KEPT_SIDE) {
    const double fit = std::min(std::sqrt(static_cast<double>(signature_image::MAX_KEPT_PIXELS) / pixels),
                                static_cast<double>(signature_image::MAX_KEPT_SIDE) / std::max(rw, rh));
    const auto tw = static_cast<std::uint32_t>(std::max(1.0, std::floor(rw * fit)));
    const auto th = static_cast<std::uint32_t>(std::max(1.0, std::floor(rh * fit)));
    auto smaller = resize::triangle(rgba, rw, rh, 4, tw, th);
    if (!smaller) return std::unexpected(ScanError::not_reduced());
    rgba = std::move(*smaller);
    rw = tw;
    rh = th;
  }
  // Encoded once: decoding that PNG again would give back these very pixels.
  auto image = SignatureImage::from_pixels(std::move(rgba), rw, rh);
  if (!image) {
    if (image.error().kind() == SignatureImageError::Kind::Decode)
      return std::unexpected(ScanError::decode(image.error().detail()));
    return std::unexpected(ScanError::image(std::move(image.error())));
  }
  return std::move(*image);
}

Thumbnail SignaturePhoto::thumbnail(std::uint32_t size) const {
  if (!pixels_ || width_ == 0 || height_ == 0) return {};
  // Capped at 1, so a small photo keeps its size. Requesting 0 counts as 1, and each side stays at
  // least 1 pixel: 4000 x 3000 at size 200 gives 200 x 150.
  const double k = std::min(static_cast<double>(std::max(size, 1u)) /
                                static_cast<double>(std::max({width_, height_, 1u})),
                            1.0);
  const auto w = static_cast<std::uint32_t>(std::max(1.0, std::round(width_ * k)));
  const auto h = static_cast<std::uint32_t>(std::max(1.0, std::round(height_ * k)));
  std::vector<std::uint8_t> rgb;
  // At full size the pixels are copied without resampling. If the resampler declines, the
  // thumbnail comes back empty, as it does for a photo without pixels.
  if (w == width_ && h == height_) {
    rgb = *pixels_;
  } else if (auto resized = resize::triangle(*pixels_, width_, height_, 3, w, h)) {
    rgb = std::move(*resized);
  } else {
    return {};
  }
  Thumbnail out{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4)};
  for (std::size_t i = 0; i < std::size_t{w} * h; ++i) {
    std::memcpy(&out.rgba[i * 4], &rgb[i * 3], 3);
    out.rgba[i * 4 + 3] = 255;
  }
  return out;
}

}  // namespace folium_engine::signature_scan
