#pragma once
// The document information dictionary (the trailer's Info) read and written as text.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "folium/cos/document.hpp"
#include "folium/organize/error.hpp"

namespace folium_organize {

// The text of the entry `key`, or nothing when Info, the entry or a string value is
// missing (a name or a number gives nothing). Never trims and never fails.
std::optional<std::string> info(const folium_cos::document::Document& doc, std::string_view key);

// Sets `key` to `text` trimmed of Unicode white space at both ends, or removes it when
// nothing is left.
std::expected<void, OrganizeError> set_info(folium_cos::document::Document& doc,
                                            std::string_view key, std::string_view text);

// Sets `key` to `value`, or removes it without one. An Info that is a reference to a
// dictionary is rewritten in place; otherwise a value goes into a new dictionary (a copy
// of a direct Info, else empty) that the trailer then names, and a removal does nothing.
std::expected<void, OrganizeError> set_info_entry(folium_cos::document::Document& doc,
                                                  std::string_view key,
                                                  std::optional<folium_cos::object::Object> value);

}  // namespace folium_organize
