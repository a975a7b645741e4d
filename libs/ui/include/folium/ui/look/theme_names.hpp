#pragma once
// The window's two looks and the user's choice among them (the system's, or one of the
// two).

namespace folium_ui::theme {

enum class ThemeKind { Light, Dark };

enum class ThemePreference { System, Light, Dark };

}  // namespace folium_ui::theme
