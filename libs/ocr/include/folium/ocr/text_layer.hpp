#pragma once
// The invisible text layer of recognised words: one content stream per page showing each
// word in Helvetica, render mode 3, stretched by its own matrix over the box it was seen in.

#include <string>
#include <vector>

namespace folium_ocr {

struct Vec2 {
  double x = 0;
  double y = 0;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

// One word placed on a page, in user space: the bottom-left corner of its box as it is
// read, the vector to the bottom-right corner and the vector to the top-left corner.
struct PlacedWord {
  std::string text;
  Vec2 origin;
  Vec2 along;
  Vec2 up;
  friend bool operator==(const PlacedWord&, const PlacedWord&) = default;
};

// The content stream ("/OCR BMC" … "EMC") naming the font /FLHelv; words that cannot be
// fitted (no width or no height) write nothing.
std::string text_layer(const std::vector<PlacedWord>& words);

// A number of the layer: four decimals, no trailing zeros, never "-0".
std::string layer_number(double value);

}  // namespace folium_ocr
