#pragma once
// A grid of cards laid out on the screen, as the page grid and the combine screen's grid
// both lay theirs out, and where a drop between its cards lands.

#include <cstdint>
#include <optional>
#include <span>

#include "loom/ui/gui/context.hpp"

namespace folium_ui::canvas {

// One laid-out cell: its index (a page in the grid) and its screen rectangle.
struct GridCard {
  std::uint64_t page = 0;
  loom_ui::gui::Rect rect;
  friend bool operator==(const GridCard&, const GridCard&) = default;
};

// The gap (before card g, or after the last) nearest the point; none for no cards.
std::optional<std::uint64_t> drop_gap(std::span<const GridCard> cards, loom_ui::gui::Vec2 point);

}  // namespace folium_ui::canvas
