#pragma once
// The selectable objects of a page: added items, text blocks and images; and moving a group
// of them by one offset, all of them or none.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "folium/content/content.hpp"
#include "folium/content/matrix.hpp"
#include "folium/cos/document.hpp"
#include "folium/cos/object.hpp"
#include "folium/edit/error.hpp"
#include "folium/edit/text.hpp"

namespace folium_edit::objects {

// The kinds in the order targets sort by.
enum class ObjectKind : std::uint8_t { AddedItem = 0, Text = 1, Image = 2 };

// One selected page object: 0 an added item, 1 a text block, 2 an image or form; and its
// position among all objects of that kind on the page (those not listed included).
struct ObjectTarget {
  std::uint8_t kind = 0;
  std::uint64_t index = 0;
  friend bool operator==(const ObjectTarget&, const ObjectTarget&) = default;
  friend auto operator<=>(const ObjectTarget&, const ObjectTarget&) = default;
};

// One selectable object of a page: 0 an added item, 1 a text block, 2 an image or form, its
// index within that kind and its box in the page's default user space (x0 < x1, y0 < y1).
// `text` is a block's running text or an added text box's text; `label` is "text", "image"
// or "form".
struct EditableObject {
  std::uint8_t kind = 0;
  std::uint64_t index = 0;
  std::array<double, 4> rect{};
  std::optional<std::string> text;
  std::string_view label;
  ObjectTarget target() const { return {kind, index}; }
  friend bool operator==(const EditableObject&, const EditableObject&) = default;
};

// Limits of group selection and moving.
inline constexpr std::size_t MAX_CONTENT_ENTRIES = 10000;
inline constexpr std::size_t MAX_PAGE_CONTENT = 134217728;
inline constexpr std::size_t MAX_STREAM_CONTENT = 67108864;
inline constexpr std::size_t MAX_OPERATIONS = 100000;
inline constexpr std::size_t MAX_NESTING = 1024;
inline constexpr std::size_t MAX_OBJECTS = 10000;
inline constexpr std::size_t MAX_TARGETS = 1000;
inline constexpr double MAX_MATRIX_ENTRY = 1e12;
inline constexpr double MAX_COORDINATE = 1e9;

// Each /Contents element as the page holds it, with its decoded bytes.
using ContentList = std::vector<text::ContentStream>;

// Where one added item sits: its FLAdded parameters, its page-space box, its Rect in its own
// coordinates, the matrix the Rect is given in (MoveOrigin, else the placing cm), the matrix
// in force where its stream begins, the placing cm, its stream's position in /Contents and
// the cm's position among the operations of the page's joined content.
struct AddedGeometry {
  folium_cos::object::Dict params;
  std::array<double, 4> bbox{};
  std::array<double, 4> rect{};
  folium_content::Matrix origin;
  folium_content::Matrix outer;
  folium_content::Matrix placement;
  std::size_t stream = 0;
  std::size_t placement_op = 0;
};

// The page's joined content and its added items' geometry, in /Contents order.
struct PlacedItems {
  folium_content::Pieces joined;
  std::vector<AddedGeometry> items;
};

// The page's content streams, read under the limits above.
std::expected<ContentList, EditError> checked_streams(const folium_cos::document::Document& doc,
                                                      std::size_t page);
// Where each added item of the page sits; an empty result, without reading the content, for
// a page with none.
std::expected<PlacedItems, EditError> added_geometry(const folium_cos::document::Document& doc,
                                                     std::size_t page);
// The page's selectable objects: added items, then text blocks outside them, then visible
// images and forms outside them.
std::expected<std::vector<EditableObject>, EditError> editable_objects(
    const folium_cos::document::Document& doc, std::size_t page);

// Moves the targets (named by a listing of the page) by (dx, dy) in default user space.
// Either every target moves or the document stays as it was.
std::expected<void, EditError> move_objects(folium_cos::document::Document& doc, std::size_t page,
                                            std::span<const ObjectTarget> targets, double dx,
                                            double dy);
// Moves the page's added items at those positions: the Rect moves in the item's own space,
// MoveOrigin keeps the matrix it is given in, and the placing cm is translated.
std::expected<void, EditError> translate_added(folium_cos::document::Document& doc,
                                               std::size_t page,
                                               std::span<const std::size_t> items, double dx,
                                               double dy);

}  // namespace folium_edit::objects
