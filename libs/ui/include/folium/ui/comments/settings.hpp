#pragma once
// The comment tools' settings kept between runs: the author, the tools' styles, the custom
// stamps and whether the comments panel was closed.

#include <span>

#include "folium/ui/forward.hpp"

namespace folium_ui {
class CustomStamps;
namespace comments {
struct CommentPrefs;
}  // namespace comments
}  // namespace folium_ui

namespace folium_ui::settings {

std::span<const Key> comment_keys();
// Binds the keys to the tools' preferences, the panel's flag and the stamps.
void bind_comments(Registry& registry, comments::CommentPrefs& prefs, bool& panel_closed,
                   CustomStamps& stamps);

}  // namespace folium_ui::settings
