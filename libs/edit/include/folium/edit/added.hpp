#pragma once
// The text boxes and pictures this program adds to pages, and the scan that finds them
// (and the page marks) again by their marked content.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <variant>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/obj_ref.hpp"
#include "folium/edit/error.hpp"
#include "folium/edit/marks.hpp"

namespace folium_edit::added {

// The text form of an added item.
struct TextContent {
  std::string text;
  std::array<double, 4> rect{};
  double font_size = 12.0;
  std::array<double, 3> color{0.0, 0.0, 0.0};
  bool bold = false;
  bool italic = false;
  std::uint8_t family = 0;     // 0 Helvetica, 1 Times, 2 Courier
  std::uint8_t alignment = 0;  // 0 left, 1 centred, 2 right, 3 justified
  friend bool operator==(const TextContent&, const TextContent&) = default;
};

// The picture form of an added item.
struct PictureContent {
  std::array<double, 4> rect{};
  folium_cos::object::ObjRef image;
  std::int32_t rotation = 0;
  std::uint32_t flags = 0;
  friend bool operator==(const PictureContent&, const PictureContent&) = default;
};

// The content of an added item: a text box or a picture.
struct Content {
  std::variant<TextContent, PictureContent> form;
  friend bool operator==(const Content&, const Content&) = default;
};

// A text box or picture this program added, found by its marked content.
struct Added {
  std::size_t page = 0;
  std::size_t number = 0;
  bool picture = false;
  std::array<double, 4> rect{0, 0, 0, 0};
  friend bool operator==(const Added&, const Added&) = default;
};

// What a scan of the document found: the kinds of page marks it carries and the items
// this program added.
struct Markers {
  std::vector<MarkKind> marks;
  std::vector<Added> added;
};

// Scans every page for this program's marks and added items. Not built yet: refuses
// with "finding added content is not built yet".
std::expected<Markers, EditError> scan_markers(const folium_cos::document::Document& store);

// The items this program added, in page order. Not built yet: refuses with "listing
// added content is not built yet".
std::expected<std::vector<Added>, EditError> list_added(
    const folium_cos::document::Document& store);

}  // namespace folium_edit::added
