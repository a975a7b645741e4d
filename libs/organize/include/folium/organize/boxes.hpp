#pragma once
// The five boxes of every page, read with their defaults and clipping, and one box changed
// on chosen pages. Rectangles are (x0, y0, x1, y1) in default user space, in points.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/organize/error.hpp"

namespace folium_organize::boxes {

using folium_cos::document::Document;
using folium_cos::object::Object;

using Rect = std::array<double, 4>;

// The boxes of one page, always all five. The crop box (and the boxes that default to it)
// is the media box intersected with the stored box, which is not tested for emptiness: a
// crop box wholly outside the media box comes back with x0 > x1 or y0 > y1.
struct PageBoxes {
  Rect media{};
  Rect crop{};
  Rect bleed{};
  Rect trim{};
  Rect art{};
  friend bool operator==(const PageBoxes&, const PageBoxes&) = default;
};

// The box to change; the name of each is the dictionary key written.
enum class BoxKind : std::uint8_t { MediaBox, CropBox, BleedBox, TrimBox, ArtBox };
const char* key_of(BoxKind kind);

struct Remove {
  friend bool operator==(const Remove&, const Remove&) = default;
};
// Two opposite corners, in any order.
struct RectChange {
  Rect corners{};
  friend bool operator==(const RectChange&, const RectChange&) = default;
};
// Insets left, bottom, right and top, measured inwards from each page's media box.
struct Margins {
  double left = 0, bottom = 0, right = 0, top = 0;
  friend bool operator==(const Margins&, const Margins&) = default;
};
using BoxChange = std::variant<Remove, RectChange, Margins>;

// A normalised rectangle from an array of exactly four finite numbers (resolved; elements
// that are not numbers are skipped); nothing otherwise.
std::optional<Rect> rect_of(const Document& doc, const Object* value);

// The boxes of every page in page order; fails only as `walk` does.
std::expected<std::vector<PageBoxes>, OrganizeError> page_boxes(const Document& doc);

// Sets `kind` on the pages at `pages` (0-based) as `change` says. Every check runs before
// anything is written.
std::expected<void, OrganizeError> set_page_box(Document& doc, std::span<const std::size_t> pages,
                                                BoxKind kind, const BoxChange& change);

// Whether a box has no area (its lower-left is not below and left of its upper-right):
// every consumer that divides by a box's size treats such a box as empty.
inline bool is_empty(const Rect& r) { return !(r[2] > r[0]) || !(r[3] > r[1]); }

}  // namespace folium_organize::boxes
