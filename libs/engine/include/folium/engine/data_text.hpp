#pragma once
// The text of a data file for an XFA form: UTF-8 (with or without its byte-order mark),
// UTF-16 with a byte-order mark, or ISO-8859-1 (and its Windows variant) when its XML
// declaration names it; any other declared encoding is refused by name.

#include <expected>
#include <string>
#include <string_view>

#include "folium/engine/edit_error.hpp"

namespace folium_engine {

// The data file's text as UTF-8.
std::expected<std::string, Reason> xfa_data_text(std::string_view bytes);

}  // namespace folium_engine
