#pragma once
// The text blocks and pictures the writers' tests lay out on their pages.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "folium/export/model.hpp"

namespace export_tests {

// A block of `text` in `size` point type over the box from (x0, y0) to (x1, y1).
inline folium_export::Block block(std::string text, double x0, double y0, double x1, double y1,
                                  double size) {
  folium_export::Block b;
  b.text = std::move(text);
  b.x0 = x0, b.y0 = y0, b.x1 = x1, b.y1 = y1;
  b.size = size;
  return b;
}

// A block of one line of `size` point type from `x0` to `x1`, its top at `top`.
inline folium_export::Block line_block(std::string text, double x0, double x1, double top,
                                       double size) {
  return block(std::move(text), x0, top - size, x1, top, size);
}

// A picture of the encoded bytes `data` in the box from (x0, y0) to (x1, y1), `width` by
// `height` along its own axes.
inline folium_export::Image picture(std::vector<std::uint8_t> data, std::string ext, double x0,
                                    double y0, double x1, double y1, double width = 0,
                                    double height = 0) {
  folium_export::Image i;
  i.data = std::move(data);
  i.ext = std::move(ext);
  i.x0 = x0, i.y0 = y0, i.x1 = x1, i.y1 = y1;
  i.width = width, i.height = height;
  return i;
}

}  // namespace export_tests
