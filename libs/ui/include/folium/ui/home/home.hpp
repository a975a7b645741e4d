#pragma once
// The home screen's tiles: the soft shadow under a tile that lifts while hovered. The
// screen itself is the home family's (home/family.hpp).

#include <optional>

#include "folium/ui/forward.hpp"
#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/types.hpp"

namespace folium_ui::home {

// The shadow under a lifted tile for hover h and press p: the theme's shadow colour faded
// by 0.85 × l and blurred over 14 × l points (whole points), l = (1 − p) × h; nothing while
// l is at most 0.04.
struct Lift {
  theme::Color colour;
  float blur = 0;
};
std::optional<Lift> lift(const theme::Tokens& tokens, float hover, float press);
// Paints that shadow for `tile`, 3 points lower, before the tile itself is painted.
void card_lift(loom_ui::gui::Ui& ui, const theme::Tokens& tokens, loom_ui::gui::Rect tile,
               float hover, float press);

}  // namespace folium_ui::home
