#pragma once
// What takes the space of a file, by category of content.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/optimize/error.hpp"

namespace folium_optimize::audit {

// The bytes one category of content takes in the file.
struct SpaceUse {
  std::string category;
  std::uint64_t bytes = 0;
  friend bool operator==(const SpaceUse&, const SpaceUse&) = default;
};

// The space each category of content takes in a file of `file_length` bytes. Not built
// yet: refuses with "the space audit is not built yet".
std::expected<std::vector<SpaceUse>, OptimizeError> audit_space(
    const folium_cos::document::Document& store, std::uint64_t file_length);

}  // namespace folium_optimize::audit
