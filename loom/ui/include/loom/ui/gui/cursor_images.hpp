#pragma once
// The pointer shapes beyond the context's own `Cursor` (crosshair, open and grabbing
// hands, the two diagonal resizes) in one slot per frame, and pictures for the shapes a
// window system may lack as standard cursors, for the shell to turn into cursors.

#include <cstdint>
#include <optional>

#include "loom/ui/gui/context.hpp"
#include "loom/ui/gui/textures.hpp"
#include "loom/ui/gui/types.hpp"

namespace loom_ui::gui {

// Every pointer shape; the first seven are the context's `Cursor` values in its order.
enum class Shape : std::uint8_t {
  Arrow,
  PointingHand,
  Text,
  ResizeHorizontal,
  ResizeVertical,
  Move,
  NotAllowed,
  Crosshair,
  OpenHand,
  Grabbing,
  ResizeNwse,  // top-left to bottom-right
  ResizeNesw,  // top-right to bottom-left
  Hidden,      // no pointer at all: something drawn under it stands in for it
};
inline constexpr int kShapeCount = static_cast<int>(Shape::Hidden) + 1;

// Asks for `shape` this frame. Like `Context::set_cursor` the last request of the frame
// wins: a later `set_cursor` to another shape replaces it.
void set_shape(Context& ctx, Shape shape);
// The shape the frame that ended last asked for (the shell reads it after the frame).
Shape shown_shape(Context& ctx);

struct CursorImage {
  Image image;  // straight-alpha RGBA, black outline on white
  int hot_x = 0;
  int hot_y = 0;
};

// The picture of a shape drawn from 16 × 16 art magnified `scale` times (1 to 4), or none
// for the shapes every window system has (arrow, pointing hand, I-beam, crosshair and the
// two straight resizes).
std::optional<CursorImage> cursor_image(Shape shape, int scale = 1);

}  // namespace loom_ui::gui
