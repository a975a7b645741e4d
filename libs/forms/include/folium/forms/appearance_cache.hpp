#pragma once
// The fields' drawn appearances a display copy added, kept for the next copy: a record the
// document's editor holds, apart from the forms library's heavier headers.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "folium/cos/document.hpp"

namespace folium_forms {

using folium_cos::document::Document;
using folium_cos::object::ObjRef;

// What the last copy made for the display holds beyond the document it was made from: a
// later document whose edits since touch only comments (their pages' /Annots, the comments
// and what they hold) gets the same appearances without its fields being read or drawn again,
// so that a comment on one page of a large form costs that comment, not the whole form.
struct WidgetAppearanceCache {
  std::uint64_t drawn = 0;   // widgets whose appearance was drawn
  std::uint64_t reused = 0;  // widgets whose appearance was taken from the last copy

  struct Last {
    Document from;  // the document the copy was made from
    // The objects the copy added (by its numbers, ascending) and the widgets it changed,
    // shared with the copy rather than copied.
    std::vector<std::pair<std::uint32_t, folium_cos::document::SharedObject>> added;
    std::vector<std::pair<ObjRef, folium_cos::document::SharedObject>> widgets;
  };
  std::optional<Last> last;

  void clear() { last.reset(); }
};

}  // namespace folium_forms
