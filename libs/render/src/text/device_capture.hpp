#pragma once
// The rasteriser's device interface in front of a `TextDevice`.

#include <cstddef>
#include <string>
#include <vector>

#include "folium/render/text/device.hpp"
#include "mupdf/fitz.hpp"

namespace folium_render::text {

/// A device that hands every filled, stroked or invisible glyph to `device`; a fault inside
/// it is recorded in `fault` (which must outlive the device) and ends capture.
fz_device* new_capture_device(fz_context* ctx, TextDevice* device, std::string* fault);

/// Glyphs the relay shows itself, laid out as the rasteriser's text object lays out its own:
/// runs of one font and one glyph matrix, each item a glyph or (gid below zero) a further
/// character of the glyph before it.
struct ShownText {
  struct Run {
    fz_font* font;  // kept while the run is held
    float a, b, c, d;
    std::size_t end;  // one past the run's last item
  };
  struct Item {
    float x;
    float y;
    int gid;
    int ucs;
  };
  std::vector<Run> runs;
  std::vector<Item> items;

  /// Gives back the runs' fonts and empties the text.
  void clear(fz_context* ctx) noexcept;
};

/// Captures `text` as the device captures a filled or an invisible text under `ctm`.
void capture_shown(fz_context* ctx, fz_device* dev, const ShownText& text, fz_matrix ctm);

/// From now on the device captures no text handed to it by the rasteriser but notes that
/// some came (see `handed_text`): used while the relay shows the page's text itself.
void refuse_handed_text(fz_device* dev) noexcept;
[[nodiscard]] bool handed_text(fz_device* dev) noexcept;

}  // namespace folium_render::text
