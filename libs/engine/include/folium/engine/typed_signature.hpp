#pragma once
// A typed name drawn as the handwriting face's strokes: fitted into a mark of a given height
// at a page point, upright on the displayed page whatever the page's rotation.

#include <optional>
#include <string_view>

#include "folium/annot/annot.hpp"
#include "folium/sign/graphic.hpp"

namespace folium_engine {

// The mark that starts at (x, y) and is centred on it vertically, `height` points high;
// nothing for text without strokes, a height that is not positive and finite, or a point
// that is not finite.
std::optional<folium_annot::NewAnnotation> typed_signature_shape(double x, double y,
                                                                 std::string_view text,
                                                                 double height, int rotation);

// The height that fits the text's outline into 150 × 32 points (150 × 24 for initials), as
// a picture signature is fitted.
double typed_signature_height(std::string_view text, bool initials);

// The typed graphic of a visible signature; nothing when no contour has three points.
std::optional<folium_sign::graphic::Graphic> typed_signature_graphic(std::string_view text);

}  // namespace folium_engine
