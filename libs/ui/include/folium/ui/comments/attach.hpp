#pragma once
// Files attached to a page as comments, as the application adds them (comments/attach.cpp).

#include <cstddef>
#include <string>
#include <utility>

#include "folium/cos/bytes.hpp"
#include "folium/ui/forward.hpp"

namespace folium_ui {

namespace comments {

// Asks for a file and adds it as an attachment comment at the user-space point of
// `page`, in a later frame; the outcome is the notification or the new comment.
void attach_file_comment(FoliumApp& app, std::size_t page, std::pair<double, double> at);
// Applies the edit adding the attachment comment (the Attach tool's style and author).
bool add_attachment_comment(FoliumApp& app, std::size_t page, std::pair<double, double> at,
                            std::string name, folium_cos::bytes::Buffer bytes);

}  // namespace comments
}  // namespace folium_ui
