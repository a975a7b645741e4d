#pragma once
// What the tree, figure and heading readers share: dictionaries of resolved values, the
// page index of a page reference, and the text of a dictionary entry.

#include <cstddef>
#include <optional>
#include <unordered_map>

#include "folium/cos/document.hpp"
#include "folium/cos/names.hpp"
#include "folium/cos/obj_ref.hpp"
#include "folium/cos/object.hpp"

namespace folium_a11y::detail {

using namespace folium_cos::names;

// The page index of each page reference, the first place of a page listed twice.
std::unordered_map<ObjRef, std::size_t> page_indices(const Document& doc);

// The MCID of a marked-content property list or reference: an integer, or a real with a
// whole finite value.
std::optional<std::int64_t> mcid_of(const Dict& dict);

// `Pg` when it is an indirect reference, else `inherited`.
std::optional<ObjRef> own_page(const Dict& dict, std::optional<ObjRef> inherited);

}  // namespace folium_a11y::detail
