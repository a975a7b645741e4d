#pragma once
// The reading-order items of one page against a body size already known, so that a writer
// that walks a whole document can hold one page's items at a time.

#include <vector>

#include "folium/export/model.hpp"

namespace folium_export::detail {

void page_items(const Page& page, double body, std::vector<Item>& out);

}  // namespace folium_export::detail
