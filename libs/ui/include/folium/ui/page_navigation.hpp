#pragma once
// The records of moving through a tab's pages: where a followed destination must land,
// and the state of turning pages with the wheel in a page-by-page display.

#include <cstdint>
#include <limits>
#include <optional>

#include "loom/ui/gui/types.hpp"

namespace folium_ui::canvas {

// A point of the page, as fractions of its width and height in the turned view (0 at the
// left and top), that the next layout brings to `screen` (from the page area's top-left
// corner); an absent fraction leaves its axis alone.
struct DestTarget {
  std::optional<float> x;
  std::optional<float> y;
  std::uint64_t page = 0;
  loom_ui::gui::Vec2 screen;
  friend bool operator==(const DestTarget&, const DestTarget&) = default;
};

// One wheel event as wheel paging reads it: its unit, its vertical movement (negative when
// scrolling down) and the touch phase of a gesture (a plain wheel moves).
struct PagingEvent {
  enum class Unit : std::uint8_t { Points = 0, Lines = 1, Pages = 2 };
  enum class Phase : std::uint8_t { Start = 0, Move = 1, End = 2, Cancel = 3 };
  Unit unit = Unit::Lines;
  float delta = 0;
  Phase phase = Phase::Move;
};

// Wheel paging between events. A new view counts its first event as a plain wheel after a
// long pause.
struct WheelPaging {
  bool ended_fresh = false;
  double end_time = 0;
  double last_event = -std::numeric_limits<double>::infinity();
  double last_step = -std::numeric_limits<double>::infinity();
  float accumulated = 0;
  std::uint8_t last_turn = 2;  // 1 forward, 0 backward, 2 none
  std::uint8_t gesture = 2;    // 0 fresh gesture, 1 continued gesture, 2 none
  friend bool operator==(const WheelPaging&, const WheelPaging&) = default;
};

// The most entries the back history keeps when it grows through a page change.
inline constexpr std::size_t kHistoryLimit = 200;

}  // namespace folium_ui::canvas
