// The menus' shared pieces: rows, separators, submenus on their own layer and the row's
// submenu marker.

#include "folium/ui/look/menu_parts.hpp"

#include <algorithm>

#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::menu_parts {

namespace {
constexpr float kSeparator = 9;
// Also lifts the submenu by the same amount, so that its first row lines up with the row that
// opened it.
constexpr float kSubPad = 4;
}  // namespace

// `y` is a running cursor: the row takes its place there and moves it on by its height. Disabling
// is done on a child `Ui`, so it does not spread to the rows that follow.
loom_ui::gui::Response row(Ui& ui, float& y, std::uint64_t salt, std::string_view text,
                           bool enabled) {
  const Rect r{ui.rect().x0, y, ui.rect().x1, y + kMenuRow};
  Ui cell = ui.child(salt, r);
  cell.set_enabled(enabled);
  y += kMenuRow;
  return widgets::menu_item(cell, r, text, {});
}

void separator(Ui& ui, float& y) {
  const float mid = y + kSeparator / 2;
  ui.painter().line({ui.rect().x0 + 4, mid}, {ui.rect().x1 - 4, mid},
                    theme::Tokens::get(ui.ctx()).border, 1);
  y += kSeparator;
}

Rect submenu(Context& ctx, SubState& sub, Rect row_rect,
             const std::function<Vec2(Ui&, Vec2)>& body) {
  const Rect all = ctx.content_rect();
  // The size is the one measured on the previous call; 170 × 140 serves until there is one.
  const Vec2 size = sub.size.x > 0 ? sub.size : Vec2{170, 140};
  float x = row_rect.x1 + 2;
  // Flips to the left when the right side lacks room. With content up to 800, a row from 600 to
  // 780 and a width of 170, 782 + 170 is too far, so `x` becomes 428.
  if (x + size.x > all.x1) x = std::max(all.x0, row_rect.x0 - 2 - size.x);
  const float y = std::max(all.y0, std::min(row_rect.y0 - kSubPad, all.y1 - size.y));
  const Rect frame{x, y, x + size.x, y + size.y};
  Ui layer = widgets::popup_layer(ctx, theme::Tokens::get(ctx), "page-menu-submenu", frame);
  (void)layer.interact("submenu-frame", frame, Role::Group, "", {false, false, false});
  const Vec2 used = body(layer, Vec2{frame.x0 + kSubPad, frame.y0 + kSubPad});
  // `body` returns the extent it used, not a position; padding is added on both sides for the next
  // call.
  sub.size = {used.x + 2 * kSubPad, used.y + 2 * kSubPad};
  return frame;
}

void paint_submenu_marker(loom_ui::gui::Ui& ui, Rect row, bool enabled) {
  const theme::Style& style = theme::style(ui.ctx());
  const auto tokens = theme::Tokens::get(ui.ctx());
  const float right = row.x1 - style.button_padding.x;
  const float mid = (row.y0 + row.y1) / 2;
  constexpr float kHalf = 4, kDepth = 6;
  ui.painter().with_clip(ui.ctx().content_rect()).triangle_filled({right - kDepth, mid - kHalf}, {right, mid},
                                                          {right - kDepth, mid + kHalf},
                                                          enabled ? tokens.text_muted : tokens.text_faint);
}

}  // namespace folium_ui::menu_parts
