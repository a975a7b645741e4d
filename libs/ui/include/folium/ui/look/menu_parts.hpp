#pragma once
// The pieces the page's menus are drawn with: their rows, separators and submenus, and the
// marker at the right end of a row that opens a submenu. Each menu keeps its own entries.

#include <cstdint>
#include <functional>
#include <string_view>

#include "loom/ui/gui/context.hpp"

namespace folium_ui::menu_parts {

inline constexpr float kMenuRow = 24;
inline constexpr float kMenuWidth = 230;

// Which submenu is open (0 none; each menu numbers its own), its size and its last frame.
struct SubState {
  int open = 0;
  loom_ui::gui::Vec2 size{0, 0};
  std::uint64_t drawn = 0;
};
// The submenu state a menu keeps under `scope` by `name`, marked drawn this frame. A menu
// opened anew (not drawn the frame before) starts with no submenu until an entry that opens
// one is pointed at.
inline SubState& sub_state(loom_ui::gui::Context& ctx, loom_ui::gui::Id scope, const char* name) {
  SubState& sub = ctx.memory<SubState>(loom_ui::gui::derive_id(scope, name));
  if (sub.drawn + 1 != ctx.frame_number()) sub = {};
  sub.drawn = ctx.frame_number();
  return sub;
}
// One row: a menu item, dimmed and deaf while not `enabled`.
loom_ui::gui::Response row(loom_ui::gui::Ui& ui, float& y, std::uint64_t salt,
                           std::string_view text, bool enabled);
void separator(loom_ui::gui::Ui& ui, float& y);
// A submenu beside `row_rect` on a layer of its own; `body` draws from a top-left point
// and gives its size, which frames the submenu from the next frame on.
loom_ui::gui::Rect submenu(loom_ui::gui::Context& ctx, SubState& sub, loom_ui::gui::Rect row_rect,
                           const std::function<loom_ui::gui::Vec2(loom_ui::gui::Ui&,
                                                                  loom_ui::gui::Vec2)>& body);

// The submenu marker at the right end of a menu row: a small right-pointing triangle
// ("⏵"), painted as a shape because the interface fonts have no such glyph.
void paint_submenu_marker(loom_ui::gui::Ui& ui, loom_ui::gui::Rect row, bool enabled = true);

}  // namespace folium_ui::menu_parts
