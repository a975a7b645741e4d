#pragma once
// The handle between the two panes of a split: dragged with the pointer, stepped with
// the arrow keys of its axis while it has keyboard focus, or moved by the registry's
// increment, decrement and set-value requests. It reports how far it was asked to move
// this frame; the caller clamps and applies the change.

#include <optional>
#include <string>
#include <utility>

#include "loom/ui/docking/split_geometry.hpp"
#include "loom/ui/gui/context.hpp"

namespace loom_ui::layout::resize {

using geometry::SplitAxis;

struct HandleValue {
  float current = 0;
  float minimum = 0;
  float maximum = 0;
};

struct ResizeHandle {
  std::optional<HandleValue> value;  // the first pane's extent and its allowed range
  gui::Id id = 0;
  std::string label;
  gui::Rect rect;
  gui::Color hover_color;
  gui::Color drag_color;
  gui::Color focus_color;
  float margin = 3.0f;  // how far beyond `rect` along the axis the pointer still catches it
  float step = 8.0f;    // the change per arrow key or increment request
  SplitAxis axis = SplitAxis::Horizontal;

  /// Shows the handle; the response and the change along the axis (0 when none).
  std::pair<gui::Response, float> show(gui::Ui& ui) const;
};

}  // namespace loom_ui::layout::resize
