#pragma once
// Files attached to a page as comments, as the application adds them (comments/attach.cpp).

#include <cstddef>
#include <string>
#include <utility>

#include "folium/cos/bytes.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/forward.hpp"

namespace folium_ui {

namespace comments {

struct CommentPrefs;
struct CommentView;

// Asks for a file and adds it as an attachment comment at the user-space point of
// `page`, in a later frame, with the Attach tool's style and author from `prefs`; the
// outcome is the notification or the new comment, which `tools` marks as just made.
void attach_file_comment(services::Services& services, const CommentPrefs& prefs,
                         services::PerTab<CommentView>& tools, std::size_t page,
                         std::pair<double, double> at);

}  // namespace comments
}  // namespace folium_ui
