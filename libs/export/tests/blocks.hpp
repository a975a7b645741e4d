#pragma once
// The text blocks the writers' tests lay out on their pages.

#include <string>
#include <utility>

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

}  // namespace export_tests
