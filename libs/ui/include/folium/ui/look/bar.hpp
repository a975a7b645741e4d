#pragma once
// A bar across a screen (the tab strip, the mode bar, a command row over the pages): its
// fill, with a hairline along its bottom edge that parts it from what lies below.

#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::widgets {

// The hairline sits half a point inside the bar, so that it covers the bar's last row of
// pixels and not the first row of what follows.
inline void bar_background(loom_ui::gui::Painter painter, loom_ui::gui::Rect area,
                           theme::Color fill, theme::Color line) {
  painter.rect_filled(area, fill);
  painter.line({area.x0, area.y1 - 0.5f}, {area.x1, area.y1 - 0.5f}, line, 1);
}

}  // namespace folium_ui::widgets
