#pragma once
// The document's embedded files as the Attachments panel opens and saves them
// (panels/attachments.cpp).

#include <cstddef>

#include "folium/engine/doc_id.hpp"

namespace folium_ui {

namespace services {
struct Services;
}  // namespace services

namespace panels {

// Opens the document's attachment at `index` of its summary's list in a new tab, or
// asks where to save it; a list that changed meanwhile does nothing, failures become
// the notification.
void attachment_action(services::Services& services, folium_engine::DocId doc, std::size_t index,
                       bool open);

}  // namespace panels
}  // namespace folium_ui
