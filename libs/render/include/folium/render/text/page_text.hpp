#pragma once
// The extracted text of one page: glyphs in reading order, each with a line number and a
// word-break flag. All geometry is in page space: PDF points times the page's UserUnit, origin
// at the top-left corner of the displayed page (crop box after /Rotate), x to the right, y down.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace folium_render::text {

/// An axis-aligned rectangle in page space: left x0, top y0, right x1, bottom y1.
/// Rectangles stored in glyphs and returned by queries have x0 <= x1 and y0 <= y1; a rectangle
/// passed in by a caller need not be normalised where a query says so.
struct Rect {
  float x0 = 0.0F;
  float y0 = 0.0F;
  float x1 = 0.0F;
  float y1 = 0.0F;

  friend bool operator==(const Rect&, const Rect&) = default;
};

/// A point or a vector in page space, single precision.
struct Point {
  float x = 0.0F;
  float y = 0.0F;

  friend bool operator==(const Point&, const Point&) = default;
};

/// A vector in double precision (the exact advance direction of a captured glyph).
struct Vector2d {
  double x = 0.0;
  double y = 0.0;

  friend bool operator==(const Vector2d&, const Vector2d&) = default;
};

/// One glyph (or one replacement glyph standing for a whole ActualText span).
struct TextGlyph {
  /// The glyph's Unicode text, UTF-8; a ligature or a replacement carries several characters.
  std::string text;
  /// Axis-aligned bounding box of `quad`.
  Rect rect;
  /// Em-box corners q0..q3: q0 to q1 along the advance on the descent line, q3 to q2 along the
  /// ascent line (upright text: bottom-left, bottom-right, top-right, top-left).
  std::array<Point, 4> quad{};
  /// Unit vector of the advance direction; (1, 0) where no direction could be formed.
  Point dir{1.0F, 0.0F};
};

/// A glyph as the capture device records it, before reading order exists.
struct CapturedGlyph {
  /// Quarter-turn of the advance direction: 0 left to right, 1 downwards, 2 right to left,
  /// 3 upwards (y grows downwards).
  std::size_t quarter = 0;
  /// The advance direction as a unit vector; (1, 0) when it had no usable length.
  Vector2d direction{1.0, 0.0};
  /// The glyph; its `dir` is `direction` narrowed to single precision.
  TextGlyph glyph;
};

/// The quarter-turn (0..3) of an advance direction: horizontal when |x| >= |y|.
[[nodiscard]] std::size_t quarter_of(Vector2d direction) noexcept;

/// The axis-aligned bounding box of a glyph's four corners.
[[nodiscard]] Rect bounds_of(const std::array<Point, 4>& quad) noexcept;

/// True when `text` holds at least one character outside U+0000..U+001F and U+007F..U+009F
/// (bytes that are not valid UTF-8 count as U+FFFD, which is visible).
[[nodiscard]] bool has_visible_char(std::string_view text) noexcept;

/// The text of one page. Built once by appending glyphs in reading order, then read only and
/// shared between threads as `SharedPageText`.
///
/// Invariants kept by `push`, relied on by every query:
///  1. `glyphs`, `lines` and `space_before` have the same length;
///  2. `lines` never decreases;
///  3. every glyph's text holds at least one visible character (others are not kept);
///  4. every `rect` has x0 <= x1 and y0 <= y1 (coordinates are not checked for finiteness; the
///     queries pass over coordinates that are not numbers).
class PageText {
 public:
  PageText() = default;

  /// Appends one glyph with its line number and word-break flag. A glyph whose text has no
  /// visible character is dropped (returns false). Text that is not valid UTF-8 is repaired
  /// with U+FFFD, a swapped rectangle is put in order, and a line number below the previous
  /// glyph's is raised to it so that the lines never decrease.
  bool push(TextGlyph&& glyph, std::uint32_t line, bool space_before);
  /// As above, for a glyph that the caller keeps: it is copied.
  bool push(const TextGlyph& glyph, std::uint32_t line, bool space_before);
  /// Makes room for `n` glyphs, so that pushing that many does not reallocate.
  void reserve(std::size_t n);

  /// The page's glyphs in reading order.
  [[nodiscard]] std::span<const TextGlyph> glyphs() const noexcept { return glyphs_; }
  /// The line number of each glyph; equal numbers mean the same line.
  [[nodiscard]] std::span<const std::uint32_t> lines() const noexcept { return lines_; }
  /// One byte per glyph, 1 when a word break (one space) precedes it inside its line.
  [[nodiscard]] std::span<const std::uint8_t> space_before() const noexcept {
    return space_before_;
  }

  /// The number of glyphs.
  [[nodiscard]] std::size_t size() const noexcept { return glyphs_.size(); }
  [[nodiscard]] bool empty() const noexcept { return glyphs_.empty(); }

  /// Glyphs painted on the page that gave no text (their font maps them to no character), so
  /// that a search can say it could not see everything the page shows.
  [[nodiscard]] std::size_t textless() const noexcept { return textless_; }
  void set_textless(std::size_t n) noexcept { textless_ = n; }

 private:
  std::vector<TextGlyph> glyphs_;
  std::vector<std::uint32_t> lines_;
  std::vector<std::uint8_t> space_before_;
  std::size_t textless_ = 0;
};

/// A finished page text as it is shared between the render job, the pool and the UI cache.
using SharedPageText = std::shared_ptr<const PageText>;

}  // namespace folium_render::text
