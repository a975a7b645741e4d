// The slider of a number in a range, with its value written after the track.

#include "folium/ui/look/slider.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/number_text.hpp"
#include "folium/ui/look/regional.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::widgets {

namespace {

// The value with `decimals` places and `suffix` after it.
std::string number_text(double v, int decimals, std::string_view suffix) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return folium_ui::decimals::shown(buf) + std::string(suffix);
}

}  // namespace

bool slider(Ui& ui, Rect rect, std::string_view label, double& value, double lo, double hi,
            double step, int decimals, std::string_view suffix) {
  auto& ctx = ui.ctx();
  const theme::Tokens t = theme::Tokens::get(ctx);
  const Response r = ui.interact("slider", rect, Role::Slider, std::string(label),
                                 loom_ui::gui::Sense{true, true, true}, {},
                                 number_text(value, decimals, suffix));
  const float text_w = 52;
  const Rect track{rect.x0 + 6, rect.y0, rect.x1 - text_w - 6, rect.y1};
  double v = value;
  bool changed = false;
  if (r.pointer_down && track.width() > 0) {
    const double f = std::clamp((ctx.mouse().x - track.x0) / track.width(), 0.0f, 1.0f);
    const double stepped = lo + std::round(f * (hi - lo) / step) * step;
    if (stepped != v) {
      v = stepped;
      changed = true;
    }
  }
  // Text that is no finite number ("nan", "inf", "1e999") keeps the value there was.
  if (r.value_set) {
    if (const auto typed = folium_ui::number_text::typed_number(*r.value_set)) {
      v = std::clamp(*typed, lo, hi);
      changed = true;
    }
  }
  if (r.steps != 0) {
    v = std::clamp(v + r.steps * step, lo, hi);
    changed = true;
  }
  if (changed) value = v;
  auto painter = ui.painter();
  const float cy = (rect.y0 + rect.y1) / 2;
  painter.rect_filled({track.x0, cy - 2, track.x1, cy + 2}, t.border_strong, 2);
  const double shown = std::isfinite(value) ? std::clamp(value, lo, hi) : lo;
  const float kx = track.x0 + static_cast<float>((shown - lo) / (hi - lo)) * track.width();
  painter.rect_filled({track.x0, cy - 2, kx, cy + 2}, t.accent, 2);
  ui.painter().with_clip(ui.ctx().content_rect()).circle_filled({kx, cy}, 7, t.accent, 20);
  widgets::row_text(ui, track.x1 + 8, cy, number_text(shown, decimals, suffix),
                    theme::FontId{"proportional", 12}, t.text, text_w);
  if (r.hovered) ctx.set_cursor(loom_ui::gui::Cursor::PointingHand);
  return changed;
}

}  // namespace folium_ui::widgets
