#pragma once
// A picture drawn on a page as the image editor lists it, and a form or image XObject made
// in a store: small records that the screens hold without taking in the edit types.

#include <memory>
#include <optional>

#include "folium/cos/obj_ref.hpp"
#include "folium/edit/images.hpp"
#include "folium/engine/edit_values.hpp"

namespace folium_engine {

// A form or image XObject made in a store, with its size in points.
struct PlacedXObject {
  folium_cos::object::ObjRef ref;
  double width = 0;
  double height = 0;
  bool image = false;  // set: made from an image file; clear: from a PDF page
};

// One picture drawn on a page, as the image editor lists it.
struct PageImage {
  Rect bbox{};  // the visible outline: left, bottom, right, top in user space
  std::optional<folium_cos::object::ObjRef> object;  // the image XObject, or the form's
  bool image = true;                                 // clear: not an image (nothing to change)
  bool in_form = false;                              // drawn through a grouped form XObject
  // The box the whole picture is placed in (user space), and whether any of it is visible;
  // the editing library's record, when there is one, answers the exact hit test.
  Rect placement{};
  bool visible = true;
  std::shared_ptr<const folium_edit::images::PageImage> record;
  // The placement box, or the outline for a picture listed without one.
  const Rect& placed_box() const {
    return placement[2] > placement[0] && placement[3] > placement[1] ? placement : bbox;
  }
  // Whether the user-space point lies on the visible picture.
  bool covers(double x, double y) const {
    if (!visible) return false;
    if (record) return record->contains(x, y);
    return x >= bbox[0] && x <= bbox[2] && y >= bbox[1] && y <= bbox[3];
  }
};

}  // namespace folium_engine
