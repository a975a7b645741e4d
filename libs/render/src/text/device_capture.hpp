#pragma once
// The rasteriser's device interface in front of a `TextDevice`.

#include <string>

#include "folium/render/text/device.hpp"
#include "mupdf/fitz.hpp"

namespace folium_render::text {

/// A device that hands every filled, stroked or invisible glyph to `device`; a fault inside
/// it is recorded in `fault` (which must outlive the device) and ends capture.
fz_device* new_capture_device(fz_context* ctx, TextDevice* device, std::string* fault);

}  // namespace folium_render::text
