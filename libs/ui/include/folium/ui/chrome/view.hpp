#pragma once
// The View menu with its Display theme and Side panels submenus, the page display
// section both it and the rail's view menu show, the rail's panel toggles and document
// controls, and the test that fits a tab title.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/ui/forward.hpp"
#include "folium/ui/look/line_edit.hpp"
#include "folium/ui/chrome/menus.hpp"
#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui {
namespace canvas {
struct DocView;
}
}  // namespace folium_ui

namespace folium_ui::chrome {

// The page display section: "Single page", "Two-page view", "Continuous scrolling" and
// "Show cover page in two-page view". It only reads the view: the entry chosen this frame
// gives its command id (the menu closes), for the caller to run.
std::optional<std::string_view> page_display_menu(commands::MenuArea& area,
                                                  const canvas::DocView& view);

// The rail's view menu (the Page display button's popup); a command id to run after the
// rail when an entry is one.
std::optional<std::string_view> rail_view_menu(commands::MenuArea& area, canvas::DocView& view);
inline constexpr float kRailMenuWidth = 220;

// Page stepping of the rail: single pages, spreads, spreads after a lone cover.
std::uint64_t next_page_target(const canvas::DocView& view);
std::uint64_t previous_page_target(const canvas::DocView& view);
// The view rotation a quarter turn on.
std::uint16_t rotated(std::uint16_t rotation, bool clockwise);

// The page-number box's fixed identity ("view.focus_page_input" focuses it).
loom_ui::gui::Id page_box_id();
// The typed page: a number from 1, or a page label; none when it names no page.
std::optional<std::uint64_t> typed_page(std::string_view text,
                                        const std::vector<std::string>& labels,
                                        std::uint64_t page_count);

// What the rail's document controls draw from.
struct RailInputs {
  theme::Color border, secondary, field, accent;
  std::uint64_t page_count = 0;
  std::vector<std::string> labels;
  // What the page box copies to and pastes from.
  widgets::Clipboard clipboard;
};
// The controls stacked from the bottom of `ui` upwards; a command chosen in the page
// display popup goes into `pending`. A control that `ui`'s clip would cut is left out.
void rail_document_controls(loom_ui::gui::Ui& ui, canvas::DocView& view, const RailInputs& in,
                            std::optional<std::string_view>& pending);
// The page box's height; it is the topmost of the document controls.
inline constexpr float kRailPageBoxHeight = 22;
// The height the document controls take, from the lowest control to the top of the page
// box, for a document of `page_count` pages.
float rail_controls_height(loom_ui::gui::Context& ctx, std::uint64_t page_count);

// Whether `title`, laid out on one line in display order in `font`, is no wider than
// `available`.
bool tab_title_fits(loom_ui::gui::Context& ctx, const theme::FontId& font, float available,
                    std::string_view title);

}  // namespace folium_ui::chrome
