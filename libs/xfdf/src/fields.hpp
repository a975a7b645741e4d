#pragma once
// The document's exportable fields as name and value pairs.

#include <string>
#include <utility>
#include <vector>

#include "folium/forms/forms.hpp"
#include "folium/xfdf/xfdf.hpp"

namespace folium_xfdf::detail {

// Push buttons and signatures left out; an unset check box or radio group reads "Off".
Pairs field_pairs(const Document& doc);
// The same with each value list joined by ", ".
std::vector<std::pair<std::string, std::string>> flat_pairs(const Document& doc);

}  // namespace folium_xfdf::detail
