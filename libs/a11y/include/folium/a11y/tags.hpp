#pragma once
// The structure tags of a document, as the tags panel lists them, and its headings.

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

// One heading of the document's structure: its text, level (1 for H1) and page (0-based).
struct Heading {
  std::string text;
  std::uint32_t level = 1;
  std::size_t page = 0;
  friend bool operator==(const Heading&, const Heading&) = default;
};

// The structure elements in tree order. Not built yet: refuses with "reading the tags is
// not built yet".
std::expected<std::vector<TagInfo>, A11yError> tags(const folium_cos::document::Document& store);

// The headings of the structure in tree order. Not built yet: refuses with "Reading headings
// is not built yet".
std::expected<std::vector<Heading>, A11yError> headings(
    const folium_cos::document::Document& store);

}  // namespace folium_a11y::tags
