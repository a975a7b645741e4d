#pragma once
// The Appearance section of the Preferences: the theme preference chosen through the
// program's theme commands, and two cards that picture the application window in the
// light and in the dark theme, the one in use marked "Active". The pictures are painted
// in fixed palettes, so they look the same whatever the current theme.

#include <functional>
#include <string_view>
#include <vector>

#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::appearance {

// A theme variant a card offers: its kind and its English label.
struct ThemeVariant {
  theme::ThemeKind kind = theme::ThemeKind::Light;
  std::string_view label;
};

// The colours a card's picture is painted in, one set per theme kind.
struct Palette {
  theme::Color surface, chrome, canvas, text, text_secondary, text_muted, accent, accent_tint,
      border, shadow;
  static Palette of(theme::ThemeKind kind);
};

// The picture height, in points.
inline constexpr float kPictureHeight = 118;

// Paints the picture of the application window into `rect` (118 points high) in the
// palette of `kind`.
void picture(loom_ui::gui::Ui& ui, loom_ui::gui::Rect rect, theme::ThemeKind kind);

// One card from the top of `ui`'s rectangle, filling its width: the title (with "Active"
// when `active`), the picture of the first variant's kind and one radio toggle per
// variant. Returns the card's height.
float card(loom_ui::gui::Ui& ui, const theme::Tokens& tokens, std::string_view title, bool active,
           const std::vector<ThemeVariant>& variants);

// The section below its heading from `y`: the mode combo box showing `chosen` and the two
// cards, the one of the theme in use marked (the dark one when `dark_in_use`); a pick in
// the combo box runs the program's command for that mode through `run`. Returns the y
// below it.
float preferences_section(loom_ui::gui::Ui& ui, float y, theme::ThemePreference chosen,
                          bool dark_in_use, const theme::Tokens& tokens,
                          const std::function<void(std::string_view command)>& run);

}  // namespace folium_ui::appearance
