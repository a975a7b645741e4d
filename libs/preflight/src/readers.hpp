#pragma once
// Small readers the checks and the conversion share.

#include <optional>
#include <string_view>

#include "folium/cos/resolved.hpp"
#include "folium/preflight/preflight.hpp"

namespace folium_preflight {

// A value resolved, kept alive, and its dictionary (a stream's dictionary counting).
using Resolved = folium_cos::document::DictView;
using folium_cos::document::resolved_view;

// A name entry's bytes; nothing when missing or not a name.
std::optional<std::string_view> name_of(const Dict& dict, std::string_view key);

// Whether an action type is one PDF/A forbids.
bool forbidden_action(std::string_view type);

}  // namespace folium_preflight
