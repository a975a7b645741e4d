#pragma once
// The structure tags of a document, as the tags panel lists them.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "folium/a11y/error.hpp"
#include "folium/cos/document.hpp"

namespace folium_a11y::tags {

// One structure element: its object number, role and depth in the tree.
struct TagInfo {
  std::uint32_t element = 0;  // structure element object number
  std::string role;
  std::size_t depth = 0;
  friend bool operator==(const TagInfo&, const TagInfo&) = default;
};

// The structure elements in tree order. Not built yet: refuses with "reading the tags is
// not built yet".
std::expected<std::vector<TagInfo>, A11yError> tags(const folium_cos::document::Document& store);

}  // namespace folium_a11y::tags
