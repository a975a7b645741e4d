#pragma once
// Menus built from the command table, and the one rule that says whether an entry of
// that table can run now: the menus, the command palette and command execution all ask
// `can_run`, so an entry greyed out in one is refused by the others.

#include <cstddef>
#include <string_view>
#include <vector>

#include "folium/ui/command_table.hpp"
#include "folium/ui/forward.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::commands {

// Where a menu's entries go: rows stacked from the top of `ui`'s rectangle. `inside_menu`
// says whether the area is itself a menu (a submenu entry then opens beside it) or a
// plain surface (the entry becomes a button with a popup below it). Clicking an entry
// asks the menu to close; the owner reads `closed()` after drawing.
// A compact area, for a window too short for a long menu, packs its entries, headings
// and separators closer.
class MenuArea {
 public:
  static constexpr float kRowHeight = 24;
  static constexpr float kCompactRowHeight = 19;
  static constexpr float kCompactHeadingHeight = 15;
  static constexpr float kCompactGapHeight = 7;
  MenuArea(loom_ui::gui::Ui& ui, bool inside_menu = true, bool compact = false)
      : ui_(ui), inside_menu_(inside_menu), compact_(compact) {}
  loom_ui::gui::Ui& ui() { return ui_; }
  bool inside_menu() const { return inside_menu_; }
  bool compact() const { return compact_; }
  // The next entry's rectangle.
  loom_ui::gui::Rect next_row();
  // The next section heading's and separator's rectangles.
  loom_ui::gui::Rect next_heading();
  loom_ui::gui::Rect next_gap();
  // The height of the rows taken so far, and the height they would have in an area that
  // is not compact.
  float height() const { return used_; }
  float full_height() const { return full_; }
  void close() { closed_ = true; }
  bool closed() const { return closed_; }

 private:
  loom_ui::gui::Rect take(float height);
  loom_ui::gui::Ui& ui_;
  bool inside_menu_;
  bool compact_;
  float used_ = 0;
  float full_ = 0;
  bool closed_ = false;
};

// A nested submenu drawn this frame: its entry's id, whether it is open, and the range of
// registry nodes its body recorded. The main menu reads these to walk into a nested
// submenu with the arrow keys and to close the topmost one first with Escape.
struct SubmenuEntry {
  loom_ui::gui::Id entry = 0;
  bool open = false;
  std::size_t rows_from = 0;
  std::size_t rows_to = 0;
};
// This frame's nested submenus, in drawing order; the main menu empties the list before
// it draws a body.
std::vector<SubmenuEntry>& submenu_entries(loom_ui::gui::Context& ctx);

// Whether the nested submenu whose entry answered `entry` is open after this frame: a
// click flips it, and in a menu pointing at the entry opens it. In a menu one nested
// submenu shows at a time: the one opened last closes any sibling opened before it.
bool nested_open(loom_ui::gui::Context& ctx, const loom_ui::gui::Response& entry,
                 bool inside_menu);

}  // namespace folium_ui::commands
