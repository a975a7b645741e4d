#pragma once
// Making a smaller copy of a document: what an optimisation does, and the run itself.

#include <cstdint>
#include <expected>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/cos/document.hpp"
#include "folium/optimize/error.hpp"
#include "folium/redact/redact.hpp"

namespace folium_optimize {

// One kind of picture the optimiser shrinks: above `above_ppi` it is downsampled
// (bicubic) to `target_ppi` and compressed as JPEG at `quality`, when switched on.
struct DownsampleRule {
  bool on = true;
  double target_ppi = 150;
  double above_ppi = 225;
  std::uint8_t quality = 60;
  friend bool operator==(const DownsampleRule&, const DownsampleRule&) = default;
};

// What an optimisation does; the defaults are the "reduce file size" settings.
struct OptimizeSettings {
  DownsampleRule color_images;
  DownsampleRule gray_images;
  bool discard_thumbnails = true;
  bool discard_alternate_images = true;
  bool discard_tags = false;
  bool discard_print_settings = false;
  bool flate_unencoded_streams = true;
  bool remove_invalid_links = true;
  bool remove_unreferenced_destinations = true;
  std::vector<folium_redact::sanitize::Hidden> hidden;  // kinds of hidden information removed
  friend bool operator==(const OptimizeSettings&, const OptimizeSettings&) = default;
};

// The bytes of an optimised copy of the document; the store is not changed. Not built
// yet: refuses with "optimisation is not built yet".
std::expected<folium_cos::bytes::Buffer, OptimizeError> optimized_bytes(
    const folium_cos::document::Document& store, const OptimizeSettings& settings);

}  // namespace folium_optimize
