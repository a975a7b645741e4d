// The optimizer dialog's options: the quality presets, the threshold that follows the
// target, the compression choice, the hidden kinds in the order ticked, and the optimizer's
// settings they stand for.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "folium/ui/optimize/optimize_ui.hpp"

namespace folium_ui::optimize_ui {

using folium_optimize::Compression;

const QualityPreset& nearest_preset(std::uint8_t quality) {
  const QualityPreset* best = &kQualityPresets[0];
  for (const QualityPreset& preset : kQualityPresets)
    // Strictly nearer only: on a tie the lower preset, met first, stays.
    if (std::abs(int{preset.quality} - int{quality}) < std::abs(int{best->quality} - int{quality}))
      best = &preset;
  return *best;
}

void keep_threshold(ImageOptions& image) {
  if (std::isnan(image.target_ppi)) return;
  image.threshold_ppi = std::max(image.threshold_ppi, image.target_ppi);
}

void choose_compression(ImageOptions& image, Compression::Kind kind) {
  if (kind == Compression::Kind::Jpeg && image.compression != Compression::Kind::Jpeg) image.quality = 60;
  image.compression = kind;
}

void tick_hidden(std::vector<folium_redact::sanitize::Hidden>& hidden,
                 folium_redact::sanitize::Hidden kind, bool ticked) {
  std::erase(hidden, kind);
  if (ticked) hidden.push_back(kind);
}

namespace {

folium_optimize::ImageSettings image_settings(const ImageOptions& image) {
  folium_optimize::ImageSettings out;
  out.target_ppi = image.target_ppi;
  // The library is never asked to enlarge: the threshold stays at or above the target.
  out.above_ppi = std::isnan(image.target_ppi) ? image.threshold_ppi
                                                : std::max(image.threshold_ppi, image.target_ppi);
  out.downsample = image.downsample;
  switch (image.compression) {
    case Compression::Kind::Jpeg:
      out.compression = Compression::jpeg(image.quality);
      break;
    case Compression::Kind::Zip:
      out.compression = Compression::zip();
      break;
    case Compression::Kind::Retain:
      out.compression = Compression::retain();
      break;
  }
  return out;
}

}  // namespace

folium_optimize::OptimizeSettings settings_of(const OptimizeOptions& options) {
  folium_optimize::OptimizeSettings out;
  out.color = image_settings(options.color);
  out.gray = image_settings(options.gray);
  out.discard_thumbnails = options.discard_thumbnails;
  out.discard_alternates = options.discard_alternates;
  out.discard_tags = options.discard_tags;
  out.discard_print_settings = options.discard_print_settings;
  out.flate_unencoded = options.flate_unencoded;
  out.remove_invalid_links = options.remove_invalid_links;
  out.remove_unreferenced_dests = options.remove_unreferenced_dests;
  return out;
}

}  // namespace folium_ui::optimize_ui
