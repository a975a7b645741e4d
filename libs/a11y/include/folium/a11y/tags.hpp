#pragma once
// The structure tags of a document as the tags panel lists them, and their two edits:
// changing one property of a tag, and moving a tag before or after a sibling.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/a11y/error.hpp"
#include "folium/cos/document.hpp"
#include "folium/cos/obj_ref.hpp"
#include "folium/cos/object.hpp"

namespace folium_a11y::tags {

// The longest text a tag property takes, and the longest tag type, in bytes.
inline constexpr std::size_t kMaxPropertyBytes = 65536;
inline constexpr std::size_t kMaxTypeBytes = 127;

// One row of the listing.
struct TagInfo {
  std::optional<std::size_t> page;  // 0-based, when its page is among the pages
  std::string tag_type;             // S as written, not role-mapped
  std::optional<std::string> title;
  std::optional<std::string> actual_text;
  std::optional<std::string> alt;
  std::optional<std::string> lang;
  folium_cos::object::ObjRef id;
  std::size_t depth = 0;
  std::optional<folium_cos::object::ObjRef> parent;
  friend bool operator==(const TagInfo&, const TagInfo&) = default;
};

// What `set_tag_property` changes; the values travel in the session's edit as a byte.
enum class TagProperty : std::uint8_t {
  Type = 0,        // S, a name
  Title = 1,       // T
  ActualText = 2,  // ActualText
  Alt = 3,         // Alt
  Lang = 4,        // Lang
};

// The listed elements whose S is a name, in document order.
std::vector<TagInfo> tags(const folium_cos::document::Document& doc);

// The entry resolved and decoded when it is a string; nothing otherwise.
std::optional<std::string> text(const folium_cos::document::Document& doc,
                                const folium_cos::object::Dict& dict, std::string_view key);

// Sets (no or empty text: removes) one property of a reachable tag.
std::expected<void, TagError> set_tag_property(folium_cos::document::Document& doc,
                                               folium_cos::object::ObjRef tag, TagProperty property,
                                               const std::optional<std::string>& value);

// Moves `tag` directly before `target` (after it with `after`) in their parent's K.
std::expected<void, TagError> move_tag(folium_cos::document::Document& doc,
                                       folium_cos::object::ObjRef tag,
                                       folium_cos::object::ObjRef target, bool after);

}  // namespace folium_a11y::tags
