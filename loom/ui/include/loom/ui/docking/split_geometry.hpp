#pragma once
// The geometry of a two-pane split: how a rectangle is divided along one axis into a
// first pane, a handle and a second pane, and how dragging the handle turns into a new
// size of the same kind. Pure functions on 32-bit floats; unusable input gives nothing.

#include <cstdint>
#include <optional>

namespace loom_ui::layout::geometry {

/// `Horizontal`: the panes stand side by side (first on the left); `Vertical`: one above
/// the other (first on top).
enum class SplitAxis : std::uint8_t { Horizontal, Vertical };

/// How a split shares its extent: `Ratio` is the first pane's share (0 to 1) of what is
/// left after the handle; `FixedFirst` / `FixedSecond` give that pane a fixed extent in
/// points and the other pane the rest.
struct SplitSize {
  enum class Kind : std::uint8_t { Ratio, FixedFirst, FixedSecond };
  Kind kind = Kind::Ratio;
  float value = 0.5f;

  static constexpr SplitSize ratio(float v) { return {Kind::Ratio, v}; }
  static constexpr SplitSize fixed_first(float v) { return {Kind::FixedFirst, v}; }
  static constexpr SplitSize fixed_second(float v) { return {Kind::FixedSecond, v}; }
  // Numeric comparison of the value: a NaN size never equals anything.
  friend constexpr bool operator==(const SplitSize&, const SplitSize&) = default;
};

/// An axis-aligned rectangle by its two corners (x0, y0 top-left; x1, y1 bottom-right).
struct Rect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  constexpr float width() const { return x1 - x0; }
  constexpr float height() const { return y1 - y0; }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

/// The result of dividing a rectangle.
struct SplitLayout {
  Rect first;
  Rect handle;
  Rect second;
  float first_size = 0;  // the first pane's extent along the axis, after clamping
  float available = 0;   // the extent along the axis minus the handle

  /// The size, of the same kind as `current`, that gives the first pane its present
  /// extent plus `change`, clamped so that each pane keeps at least the smaller of
  /// `minimum` and half the available extent. Nothing when `current`'s value or `change`
  /// is not finite, `minimum` is negative or not finite, or nothing is available.
  std::optional<SplitSize> resized(SplitSize current, float change, float minimum) const;
};

/// Divides `rect` along `axis`: the handle is `gap` thick (at most the whole extent) and
/// the first pane gets the extent `size` asks for, clamped to [m, available - m] with m
/// the smaller of `minimum` and half the available extent. Nothing for a rectangle with
/// a corner that is not finite or a negative width or height, a gap or minimum that is
/// negative or not finite, or a size value that is not finite.
std::optional<SplitLayout> split_rect(Rect rect, SplitAxis axis, SplitSize size, float gap,
                                      float minimum);

}  // namespace loom_ui::layout::geometry
