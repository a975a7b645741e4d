#pragma once
// Small readers the checks and the conversion share.

#include <optional>
#include <string_view>

#include "folium/preflight/preflight.hpp"

namespace folium_preflight {

// A value resolved, kept alive, and its dictionary (a stream's dictionary counting).
struct Resolved {
  folium_cos::document::SharedObject held;
  const Dict* dict = nullptr;
};
Resolved resolved_dict(const Document& doc, const Object* value);

// A name entry's bytes; nothing when missing or not a name.
std::optional<std::string_view> name_of(const Dict& dict, std::string_view key);

// Whether an action type is one PDF/A forbids.
bool forbidden_action(std::string_view type);

}  // namespace folium_preflight
