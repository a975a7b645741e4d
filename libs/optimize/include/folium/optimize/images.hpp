#pragma once
// The picture stage of an optimisation: each image is measured where page content draws it
// (the lowest resolution any placement shows it at), then decoded, downsampled when it is
// above its threshold, encoded again with its soft mask resized to match, and replaced only
// when image and mask together take fewer bytes. Nothing here fails the run: a picture that
// cannot be handled stays as it is.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "folium/content/walk.hpp"
#include "folium/cos/document.hpp"
#include "folium/optimize/optimize.hpp"

namespace folium_optimize::images {

using folium_cos::object::ObjRef;

// The effective resolution (pixels per inch of the page) of each image page content draws:
// the least over its placements. Images only annotations, patterns or soft-mask groups use
// have no entry.
using Resolutions = std::map<ObjRef, double>;

// Nested form placements deeper than this are not entered: the content walk's one limit.
inline constexpr int MAX_FORM_DEPTH = static_cast<int>(folium_content::walk::MAX_FORM_DEPTH);
// Forms this deep or deeper are entered once a run, wherever they are placed again.
inline constexpr int ONCE_DEPTH = 5;
// No image with more pixels than this is decoded.
inline constexpr std::uint64_t MAX_PIXELS = 80000000;
// Images with fewer pixels are encoded again only when they are downsampled.
inline constexpr std::uint64_t SMALL_PIXELS = 4096;

Resolutions effective_resolutions(const folium_cos::document::Document& doc,
                                  std::span<const ObjRef> pages);

// How an image's data is encoded.
enum class Coding : std::uint8_t { Jpeg, Lossless, Unsupported };
Coding is_dct(const folium_cos::object::Dict& image);

// The image's samples, 8 bits, `components` (1 or 3) a pixel, rows top down, exactly
// width × height × components bytes; nothing when they cannot be had.
std::optional<std::vector<std::uint8_t>> pixels(const folium_cos::object::Stream& image,
                                                int components);

// The Catmull-Rom cubic convolution kernel.
double kernel(double x);

// `in` (w × h, `components` a pixel) resized to nw × nh: vertically, then horizontally, the
// kernel widened by the reduction factor when shrinking; nothing when `in` is short.
std::optional<std::vector<std::uint8_t>> resample(std::span<const std::uint8_t> in, int components,
                                                  std::uint32_t w, std::uint32_t h,
                                                  std::uint32_t nw, std::uint32_t nh);

// The image stream for `samples` at nw × nh: Flate or baseline JPEG as `compression` says
// (Retain keeps JPEG for a `was_jpeg` source, Flate otherwise); nothing when it cannot be
// encoded.
std::optional<folium_cos::object::Stream> image_stream(const folium_cos::object::Stream& old,
                                                       std::span<const std::uint8_t> samples,
                                                       int components, std::uint32_t nw,
                                                       std::uint32_t nh, Compression compression,
                                                       bool was_jpeg);

// The picture stage over `pages`: counts go into `counts`; a false answer of `progress`
// stops it with Cancelled.
std::expected<void, OptimizeError> run(folium_cos::document::Document& doc,
                                       std::span<const ObjRef> pages,
                                       const OptimizeSettings& settings, const Progress& progress,
                                       OptimizeCounts& counts);

}  // namespace folium_optimize::images
