#pragma once
// The headings of a tagged document, for bookmarks: the elements whose role-mapped type is
// H or H1 to H6, with their text, page and level. Only the tags are read; nothing is
// measured and nothing is written.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/obj_ref.hpp"
#include "folium/cos/object.hpp"

namespace folium_a11y::headings {

inline constexpr std::size_t kMaxHeadings = 10'000;
inline constexpr std::size_t kMaxDepth = 256;
inline constexpr std::size_t kMaxVisits = 1'000'000;
inline constexpr std::size_t kMaxTextChars = 256;

struct Heading {
  // White space collapsed, no control characters, at most kMaxTextChars characters.
  std::string text;
  std::size_t page = 0;                          // 0-based
  std::optional<folium_cos::object::ObjRef> id;  // none for a direct element
  std::uint8_t level = 1;                        // 1 to 6 for H1 to H6; H by its sections
  friend bool operator==(const Heading&, const Heading&) = default;
};

// The headings in document order; empty without a structure tree.
std::vector<Heading> headings(const folium_cos::document::Document& doc);

// The entry resolved to a dictionary (a stream's dictionary too), else an empty one.
folium_cos::object::Dict sub(const folium_cos::document::Document& doc,
                             const folium_cos::object::Dict& dict, std::string_view key);

}  // namespace folium_a11y::headings
