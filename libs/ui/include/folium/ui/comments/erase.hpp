#pragma once
// The eraser: a rub over a page becomes one undoable edit that erases the path from every
// freehand drawing it may touch.

#include <optional>
#include <vector>

#include "folium/engine/edit.hpp"
#include "folium/ui/comments/geometry.hpp"

namespace folium_ui::comments {

// How far the rub reaches beyond its path, in points: 6 screen pixels, at least 1 point.
double erase_tolerance(const PageCx& cx);

// One "Erase" batch over the unlocked top-level drawings of the page whose rectangles
// the path's box (grown by the tolerance) touches, highest index first; none when
// nothing is touched or the comments are hidden.
std::optional<folium_engine::Edit> erase(const PageCx& cx, const std::vector<UserPoint>& path);

}  // namespace folium_ui::comments
