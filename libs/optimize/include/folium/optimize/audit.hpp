#pragma once
// What takes the space of a file, by category of content: each object is owned by the first
// category that reaches it and measured by writing it; what none explains is overhead.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "folium/cos/document.hpp"

namespace folium_optimize::audit {

enum class SpaceCategory : std::uint8_t {
  Images,
  ContentStreams,
  Fonts,
  XObjectForms,
  StructureInfo,
  Bookmarks,
  Thumbnails,
  Comments,
  Forms,
  NamedDestinations,
  ColorSpaces,
  Shadings,
  Patterns,
  ExtendedGraphicsStates,
  EmbeddedFiles,
  DocumentOverhead,
};
inline constexpr std::size_t kCategories = 16;

// The label of a category's row, in English.
std::string_view label(SpaceCategory category);

// The bytes one category takes and its share of the file, in percent.
struct SpaceUse {
  std::uint64_t bytes = 0;
  double percent = 0;
  SpaceCategory category = SpaceCategory::DocumentOverhead;
  friend bool operator==(const SpaceUse&, const SpaceUse&) = default;
};

// The 16 rows, in category order, for a file of `file_length` bytes. Never fails: missing or
// unreadable objects contribute nothing.
std::vector<SpaceUse> audit_space(const folium_cos::document::Document& doc, std::size_t file_length);

}  // namespace folium_optimize::audit
