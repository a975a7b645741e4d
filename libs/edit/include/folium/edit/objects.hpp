#pragma once
// The selectable objects of a page: added items, text blocks and images.

#include <array>
#include <cstdint>

namespace folium_edit::objects {

// One selected page object: 0 an added item, 1 a text block, 2 an image; and its index.
struct ObjectTarget {
  std::uint8_t kind = 0;
  std::uint64_t index = 0;
  friend bool operator==(const ObjectTarget&, const ObjectTarget&) = default;
};

// One selectable object of a page: 0 an added item, 1 a text block, 2 an image.
struct EditableObject {
  std::uint8_t kind = 0;
  std::uint64_t index = 0;
  std::array<double, 4> rect{};
  friend bool operator==(const EditableObject&, const EditableObject&) = default;
};

}  // namespace folium_edit::objects
