/*
 * Turns cursor shapes into small RGBA images and keeps track of which shape a frame asked for.
 * Shapes that the context's own cursor cannot express are stored in the context's memory with the
 * frame number, while the context itself is left on the arrow. shown_shape puts the two back
 * together, so it must read the same record that set_shape writes. cursor_image is independent of
 * that state: it picks a per-cell art function and has draw enlarge its 16 by 16 cells to pixels.
 */
#include "loom/ui/gui/cursor_images.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace loom_ui::gui {

namespace {

// 16 × 16 art: 'X' black, 'o' white, anything else clear.
using Art = std::array<std::string_view, 16>;

constexpr Art kOpenHand = {
    ".......XX.......", "...XX.XooXXX....", "..XooXXooXooX...", "..XooXXooXooX.X.",
    "...XooXooXooXXoX", "...XooXooXooXooX", ".XX.XoooooooXooX", "XooXXoooooooooX.",
    "XoooXoooooooooX.", ".XooooooooooooX.", "..XoooooooooooX.", "..XooooooooooX..",
    "...XoooooooooX..", "....XooooooooX..", ".....XooooooX...", ".....XooooooX...",
};

constexpr Art kGrabbing = {
    "................", "................", "................", "................",
    "....XX.XX.XX....", "...XooXooXooXX..", "...XooooooooXoX.", "....XoooooooooX.",
    "...XXoooooooooX.", "..XooooooooooX..", "..XooooooooooX..", "...XoooooooooX..",
    "....XooooooooX..", ".....XooooooX...", ".....XooooooX...", "................",
};

constexpr Art kMove = {
    ".......XX.......", "......XooX......", ".....XooooX.....", "....XXXooXXX....",
    "...X..XooX..X...", "..XX..XooX..XX..", ".XoXXXXooXXXXoX.", "XooooooooooooooX",
    "XooooooooooooooX", ".XoXXXXooXXXXoX.", "..XX..XooX..XX..", "...X..XooX..X...",
    "....XXXooXXX....", ".....XooooX.....", "......XooX......", ".......XX.......",
};

// The upper half of the top-left to bottom-right arrow; the lower half is it turned by
// half a turn.
constexpr std::array<std::string_view, 8> kDiagonalTop = {
    "XXXXXXX.........", "XoooooX.........", "XooooX..........", "XoooX...........",
    "XooooX..........", "XoXooooX........", "XX.XooooX.......", "....XooooX......",
};

char nwse_at(int x, int y) {
  // Cell (15, 15) reads row 0, column 0 and so mirrors the top-left tip.
  if (y < 8) return kDiagonalTop[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
  return kDiagonalTop[static_cast<std::size_t>(15 - y)][static_cast<std::size_t>(15 - x)];
}

// A ring with a bar from upper left to lower right, black with a white rim.
char not_allowed_at(int x, int y) {
  auto ink = [](int px, int py) {
    if (px < 0 || py < 0 || px > 15 || py > 15) return false;
    const float dx = static_cast<float>(px) - 7.5f, dy = static_cast<float>(py) - 7.5f;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d >= 5.0f && d <= 7.0f) return true;
    // Centre offsets differ by whole numbers, so the 1.2 limit admits differences of -1, 0 and 1:
    // a bar three cells wide along each row.
    return d < 5.0f && std::abs(dx - dy) <= 1.2f;
  };
  if (ink(x, y)) return 'X';
  // Reached only by cells without ink, so the rim never overwrites black. Cell (0, 7) lies 7.52
  // from the centre, outside the ring, but its neighbour (1, 7) at 6.52 is ink, which makes it
  // white.
  for (int oy = -1; oy <= 1; ++oy)
    for (int ox = -1; ox <= 1; ++ox)
      if (ink(x + ox, y + oy)) return 'o';
  return '.';
}

template <class At>
CursorImage draw(At at, int scale, int hot_x, int hot_y) {
  CursorImage out;
  const int side = 16 * scale;
  out.image.width = side;
  out.image.height = side;
  // The zero fill leaves every cell skipped below fully transparent.
  out.image.rgba.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4, 0);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const char c = at(x / scale, y / scale);
      if (c != 'X' && c != 'o') continue;
      const std::uint8_t v = c == 'X' ? 0 : 255;
      std::uint8_t* px =
          &out.image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(side) +
                           static_cast<std::size_t>(x)) *
                          4];
      px[0] = px[1] = px[2] = v;
      px[3] = 255;
    }
  // Half a scale moves the hot spot from the cell's corner to its middle: cell 7 at scale 3 covers
  // pixels 21 to 23 and gives 22.
  out.hot_x = hot_x * scale + scale / 2;
  out.hot_y = hot_y * scale + scale / 2;
  return out;
}

auto from(const Art& art) {
  // The lambda keeps a reference, so the art must outlive it; the callers pass namespace
  // constants.
  return [&art](int x, int y) {
    return art[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
  };
}

constexpr Id kShapeKey = 0x10c0'5eed'0000'0001ULL;

// The frame's extra shape and the context cursor it stood on when asked for.
struct ShapeRequest {
  std::uint64_t frame = ~std::uint64_t{0};
  Shape shape = Shape::Arrow;
};

}  // namespace

void set_shape(Context& ctx, Shape shape) {
  auto& request = ctx.memory<ShapeRequest>(kShapeKey);
  // The cast keeps the number, so Shape and Cursor must agree in value up to NotAllowed.
  if (static_cast<int>(shape) <= static_cast<int>(Shape::NotAllowed)) {
    ctx.set_cursor(static_cast<Cursor>(shape));
    // Without this reset, asking for OpenHand and then Arrow in one frame would still show the
    // open hand, as the frame and the arrow cursor would both match.
    request.frame = ~std::uint64_t{0};
    return;
  }
  // The context keeps the arrow underneath: any later shape asked for replaces this one.
  ctx.set_cursor(Cursor::Arrow);
  request = {ctx.frame_number(), shape};
}

Shape shown_shape(Context& ctx) {
  const auto& request = ctx.memory<ShapeRequest>(kShapeKey);
  // Inside a frame the request is this frame's; after it, the frame that just ended.
  const std::uint64_t frame = ctx.in_frame() ? ctx.frame_number() : ctx.frame_number() - 1;
  // A cursor other than the arrow was set after the request and wins over it.
  if (request.frame == frame && ctx.cursor() == Cursor::Arrow) return request.shape;
  return static_cast<Shape>(ctx.cursor());
}

std::optional<CursorImage> cursor_image(Shape cursor, int scale) {
  // The lower bound also keeps draw from dividing by zero.
  scale = std::clamp(scale, 1, 4);
  switch (cursor) {
    case Shape::OpenHand:
      return draw(from(kOpenHand), scale, 8, 8);
    case Shape::Grabbing:
      return draw(from(kGrabbing), scale, 8, 9);
    case Shape::Move:
      return draw(from(kMove), scale, 7, 7);
    case Shape::NotAllowed:
      return draw(not_allowed_at, scale, 7, 7);
    case Shape::ResizeNwse:
      return draw(nwse_at, scale, 7, 7);
    case Shape::ResizeNesw:
      // Mirroring the columns moves the hot spot from 7 to 15 - 7 = 8.
      return draw([](int x, int y) { return nwse_at(15 - x, y); }, scale, 8, 7);
    default:
      return std::nullopt;
  }
}

}  // namespace loom_ui::gui
