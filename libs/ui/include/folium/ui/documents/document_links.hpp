#pragma once
// What a document's links, buttons and scripts ask the application to open: web addresses
// waiting for the user's confirmation, and the destination of a linked PDF
// (documents/document_links.cpp).

#include <string_view>

#include "folium/ui/link_request.hpp"
#include "folium/ui/documents/closing.hpp"

namespace folium_ui {

namespace document_links {

}  // namespace document_links
}  // namespace folium_ui
