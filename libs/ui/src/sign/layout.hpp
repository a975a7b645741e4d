#pragma once
// What the digital ID dialog's steps share of their layout: the width of the label column
// and a label wrapped at the dialog's width.

#include <string_view>

#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::sign_ui::layout {

inline constexpr float kLabelColumn = 150;

// Draws `text` from (x, y); the bottom of what it drew.
inline float label(loom_ui::gui::Ui& ui, float x, float y, std::string_view text, theme::Color color,
                   const theme::FontId& font = theme::proportional(13)) {
  return widgets::wrapped_text(ui, {x, y}, text, font, color, false).rect.y1;
}

}  // namespace folium_ui::sign_ui::layout
