#pragma once
// Small value types shared by the immediate-mode layer: rectangles, ids, colours.

#include <algorithm>
#include <cstdint>

namespace loom_ui::gui {

// A stable widget id: a hash of the parent's id and the widget's own salt, so the
// same widget keeps its id from frame to frame.
using Id = std::uint64_t;

// Mixes a salt into a parent id (FNV-1a over the salt's bytes, seeded by the parent).
Id derive_id(Id parent, std::uint64_t salt);
Id derive_id(Id parent, const char* text);

struct Vec2 {
  float x = 0;
  float y = 0;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

struct Rect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  bool contains(Vec2 p) const { return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1; }
  Rect intersect(const Rect& o) const {
    Rect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    if (r.x1 < r.x0) r.x1 = r.x0;
    if (r.y1 < r.y0) r.y1 = r.y0;
    return r;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// 8-bit RGBA with premultiplied alpha, as the screens compute colours.
struct Color {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Color&, const Color&) = default;
};

// The straight-alpha colour Dear ImGui expects (IM_COL32 layout), from a premultiplied one.
std::uint32_t to_straight(Color c);

enum class Direction { LeftToRight, RightToLeft };

enum class Cursor { Arrow, PointingHand, Text, ResizeHorizontal, ResizeVertical, Move, NotAllowed };

}  // namespace loom_ui::gui
