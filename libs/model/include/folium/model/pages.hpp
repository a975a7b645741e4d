#pragma once
// The pages of a document's page tree with their inherited attributes, and the geometry
// every page operation asks for: boxes, rotation, user unit, displayed size and the
// matrix between the displayed page and PDF user space. Read-only; nothing here fails.

#include <optional>
#include <vector>

#include "folium/content/matrix.hpp"
#include "folium/cos/document.hpp"

namespace folium_model {

using folium_content::Matrix;
using folium_content::Rect;
using folium_cos::document::Document;
using folium_cos::object::Dict;
using folium_cos::object::Object;
using folium_cos::object::ObjRef;

// US Letter in points: the media box of a page that has no readable one.
inline constexpr Rect DEFAULT_MEDIA_BOX{0, 0, 612, 792};

// A width and height in 1/72 inch.
struct Size {
  double width = 0;
  double height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// One page: its object and a copy of its dictionary in which Resources, MediaBox,
// CropBox and Rotate that the page lacks are filled in from its nearest ancestor.
struct Page {
  ObjRef reference;
  Dict dict;

  // The crop box clipped to the media box (the media box when that leaves nothing).
  Rect crop(const Document& doc) const;
  // 0, 90, 180 or 270: Rotate reduced into a turn and rounded down to a quarter.
  int rotation(const Document& doc) const;
  // UserUnit clamped into [1, 75000]; 1 when absent or unreadable.
  double user_unit(const Document& doc) const;
  // The page as displayed: crop box times user unit, swapped for 90 and 270.
  Size display_size(const Document& doc) const;
  // Maps view space (origin at the displayed page's lower left, y up, 1/72 inch) to user
  // space; its inverse maps user space to view space.
  Matrix view_matrix(const Document& doc) const;
};

// The pages in page-tree order. Each tree node is visited once, so cycles and shared
// kids cannot repeat pages, and at most 1,000,000 nodes are examined. An unreadable
// catalog or tree root gives no pages.
std::vector<Page> pages(const Document& doc);

// Object `num` of `doc` as page walks of its bytes kept it, or null when none did or the
// number is edited in `doc`. Readers of the page tree look here before loading it, so that
// a tree larger than the document's object cache is read from the file once.
folium_cos::document::SharedObject kept_tree_object(const Document& doc, std::uint32_t num);

// A rectangle from an array of four numbers (references followed, other elements left
// out), normalised so that x0 <= x1 and y0 <= y1; nothing for anything else.
std::optional<Rect> rect(const Document& doc, const Object* obj);

}  // namespace folium_model
