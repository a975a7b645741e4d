#pragma once
// The desktop's animation setting as the reduced-motion source, and its colour scheme
// as the system theme, both read from GSettings (org.gnome.desktop.interface).

#include <expected>
#include <functional>
#include <optional>
#include <string>

namespace folium::motion {

// Reads whether the desktop animates, or the reason it cannot tell.
using AnimationReader = std::function<std::expected<bool, std::string>()>;

// The reduced-motion callable over a reader: true when motion should be reduced, none
// when the setting could not be read. The first answer and every change are logged at
// info level, a failure at debug level; a failure keeps the remembered answer.
std::function<std::optional<bool>()> source(AnimationReader reader);
// The same over GSettings "enable-animations".
std::function<std::optional<bool>()> source();

// The desktop's colour scheme: true for dark ('prefer-dark'), false for another
// scheme, none without the schema.
std::optional<bool> system_prefers_dark();

}  // namespace folium::motion
