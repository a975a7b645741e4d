#pragma once
// What a document's links, buttons and scripts ask the application to open: web addresses
// waiting for the user's confirmation, and the destination of a linked PDF
// (documents/document_links.cpp).

#include <string_view>

#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/documents/closing.hpp"

namespace folium_ui {

class FoliumApp;

namespace document_links {

// Checks an address a link, a button or a script of a document asks to open. A refused
// one is told in the notification; an allowed one waits for the user's confirmation in
// the link prompt (the first request wins until the user has answered it).
void request_document_url(FoliumApp& app, std::string_view address, LinkSource who);
// Shows a linked PDF's destination in the last tab (the one just opened), or tells in
// the notification why it cannot.
void apply_remote_destination(FoliumApp& app, const RemoteDestination& destination);

}  // namespace document_links
}  // namespace folium_ui
