#pragma once
// Making an open document smaller in place, in stages: pictures downsampled and encoded
// again, resources nothing names dropped, optional data discarded, links that lead nowhere
// removed and plain streams compressed. The run reports its progress to a callback that can
// stop it; it writes no file.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>

#include "folium/cos/document.hpp"
#include "folium/cos/object.hpp"
#include "folium/optimize/error.hpp"

namespace folium_optimize {

// How a picture is encoded again: JPEG at a quality (used clamped to 1..100), Flate, or the
// kind it has (JPEG stays JPEG, anything else becomes Flate).
struct Compression {
  enum class Kind : std::uint8_t { Jpeg, Zip, Retain };
  Kind kind = Kind::Jpeg;
  std::uint8_t quality = 0;  // Jpeg only

  static constexpr Compression jpeg(std::uint8_t q) { return {Kind::Jpeg, q}; }
  static constexpr Compression zip() { return {Kind::Zip, 0}; }
  static constexpr Compression retain() { return {Kind::Retain, 0}; }
  // The JPEG quality used: 0 counts as 1, anything above 100 as 100.
  constexpr int jpeg_quality() const { return quality < 1 ? 1 : quality > 100 ? 100 : quality; }

  friend bool operator==(const Compression&, const Compression&) = default;
};

// One kind of picture (three colour components, or one): above `above_ppi` it is
// downsampled to `target_ppi` when `downsample` is on.
struct ImageSettings {
  double target_ppi = 150;
  double above_ppi = 225;
  Compression compression = Compression::jpeg(60);
  bool downsample = true;
  friend bool operator==(const ImageSettings&, const ImageSettings&) = default;
};

// What one run does. Removing unused resources has no switch: it always runs.
struct OptimizeSettings {
  ImageSettings color;
  ImageSettings gray;
  bool discard_thumbnails = false;
  bool discard_alternates = false;
  bool discard_tags = false;
  bool discard_print_settings = false;
  bool flate_unencoded = false;
  bool remove_invalid_links = false;
  bool remove_unreferenced_dests = false;

  // The one-step "reduce file size" settings: 150 ppi above 225 ppi as JPEG at 60 for both
  // kinds of picture, thumbnails and alternates discarded, tags and print settings kept,
  // plain streams compressed, dead links and unused destinations removed.
  static OptimizeSettings reduce_file_size();

  friend bool operator==(const OptimizeSettings&, const OptimizeSettings&) = default;
};

// Where a run is: `done` of `total` pictures handled, or cleaning up.
struct Stage {
  enum class Kind : std::uint8_t { Images, Cleanup };
  Kind kind = Kind::Images;
  std::uint64_t done = 0;   // Images only
  std::uint64_t total = 0;  // Images only

  static constexpr Stage images(std::uint64_t d, std::uint64_t t) { return {Kind::Images, d, t}; }
  static constexpr Stage cleanup() { return {Kind::Cleanup, 0, 0}; }
  friend bool operator==(const Stage&, const Stage&) = default;
};

// Told each stage; answers true to go on, false to stop the run.
using Progress = std::function<bool(const Stage&)>;

// What a completed run changed. Counts of stages that did not run are 0.
struct OptimizeCounts {
  std::uint64_t images_examined = 0;
  std::uint64_t images_downsampled = 0;
  std::uint64_t images_recompressed = 0;
  std::uint64_t image_bytes_before = 0;
  std::uint64_t image_bytes_after = 0;
  std::uint64_t thumbnails_removed = 0;
  std::uint64_t alternates_removed = 0;
  std::uint64_t print_settings_removed = 0;
  std::uint64_t streams_compressed = 0;
  std::uint64_t links_removed = 0;
  std::uint64_t outline_destinations_removed = 0;
  std::uint64_t dests_removed = 0;
  std::uint64_t unused_removed = 0;
  bool tags_removed = false;
  friend bool operator==(const OptimizeCounts&, const OptimizeCounts&) = default;
};

// Makes `doc` smaller in place with `settings`. A false answer of `progress` ends the run at
// once with Cancelled, keeping the changes made so far: callers run it on a copy.
std::expected<OptimizeCounts, OptimizeError> optimize_with_progress(
    folium_cos::document::Document& doc, const OptimizeSettings& settings,
    const Progress& progress);

// A stream whose filter array starts with an ASCII layer over another filter, without that
// layer, when that takes fewer bytes; nothing otherwise.
std::optional<folium_cos::object::Stream> strip_ascii_wrapper(const folium_cos::object::Stream& s);

// The bytes `s` takes when written: its dictionary with /Length and its data; nothing when
// the size overflows.
std::optional<std::uint64_t> stored_len(const folium_cos::object::Stream& s);

}  // namespace folium_optimize
