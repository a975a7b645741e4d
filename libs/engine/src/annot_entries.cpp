// The annotation entries the session's own steps of some edits call: placing and turning
// image stamps.

#include "annot_entries.hpp"

#include <string>

#include "folium/annot/edit.hpp"
#include "folium/engine/edit.hpp"

namespace folium_engine {
namespace {

namespace annot = folium_annot;

}  // namespace

// Fills two entries of the edit table with lambdas that turn the session's arguments into calls on
// the annotation library and hand back its results.
void install_annot(EditFeatures& f) {
  using M = annot::Meta;
  f.add_image_stamp = [](Store& s, std::size_t page, const Rect& rect, const PlacedXObject& picture,
                         const Edit::AddStamp& e, const M& m) {
    annot::NewAnnotation request;
    request.page = static_cast<std::uint32_t>(page);
    request.contents = e.name;
    request.author = e.author;
    // The stamp's name is used twice, as the annotation's contents and as the picture's name.
    request.shape = annot::shapes::Picture{picture.image, rect, picture.ref,
                                           {picture.width, picture.height}, e.name};
    return annot::add_annotation(s, request, m);
  };
  f.orient_image_stamp = [](Store& s, std::size_t page, std::size_t index, int rotation) {
    // Negative rotations become 0 before the cast, since -90 as a 32-bit unsigned would be
    // 4294967206.
    return annot::orient_image_stamp(s, page, index,
                                     rotation < 0 ? 0u : static_cast<unsigned>(rotation));
  };
}

}  // namespace folium_engine
