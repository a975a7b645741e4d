#pragma once
// The pointer tool the application state keeps, apart from the frame's other records.

#include <cstdint>
#include <optional>

namespace folium_ui {

// The tool the pointer works with on the page, as the keyboard switches it.
enum class PointerTool : std::uint8_t { Select, Hand, Other };

// The pointer tool and the Space key that lends the hand tool while held.
struct PointerState {
  PointerTool tool = PointerTool::Select;
  // The tool Space handed the pointer over from, while Space is held.
  std::optional<PointerTool> saved;
  // Whether Space is held down (the window shell follows its presses and releases).
  bool space_held = false;
  // Space was pressed and let go without a pointer press in between: a tap that turns a
  // page rather than a hold that lent the hand tool. Taken by the frame's keys.
  bool space_tapped = false;
};

}  // namespace folium_ui
