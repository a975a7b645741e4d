#pragma once
// The normal appearance of every drawable comment, built from the comment's own keys: the
// small readers and content writers it is assembled from, the standard stamp and the two
// icons, the builder itself, and the check for text the standard fonts can't draw. All
// pure: nothing here touches a document or keeps state.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "folium/annot/annot.hpp"

namespace folium_annot::appearance {

// ---- Readers (the first pair with a key decides; references count as a wrong type) ----

// The entry as numbers: an array of integers and reals only.
std::optional<std::vector<double>> nums(const Dict& dict, std::string_view key);

// A colour entry that is present but can't be a colour (2 or 5+ numbers, a non-number).
struct InvalidColor {
  friend bool operator==(const InvalidColor&, const InvalidColor&) = default;
};
// Grey, RGB or CMYK as RGB; nothing for an absent key or an empty array.
std::expected<std::optional<Color>, InvalidColor> color(const Dict& dict, std::string_view key);

// /BS /W, else /Border's third number, else 1; never negative.
double border_width(const Dict& annot);
// "[...] 0 d\n" for a dashed border, else empty.
std::string dash(const Dict& annot);

struct TextLook {
  Color color{0, 0, 0};
  double size = 12;
  friend bool operator==(const TextLook&, const TextLook&) = default;
};
// The text colour and size of /DA.
TextLook parse_da(const Dict& annot);

// The quarter turn of a picture: 0, 90, 180 or 270.
int picture_turn(const Dict& annot);

// ---- Writers ----

std::string rg(const Color& c);
std::string rg_stroke(const Color& c);
// A Flate-compressed form XObject with `box` as /BBox and no /Matrix.
Stream form(const Rect& box, std::string_view content, Dict resources);
// A closed, unpainted ellipse path inside the rectangle.
std::string ellipse(double x0, double y0, double x1, double y1);
// A closed cloudy path around the polygon, arcs of about radius r bulging outwards.
std::string cloud_path(std::span<const Point> points, double r);

struct Segment {
  Point c1{};
  Point c2{};
  Point end{};
  friend bool operator==(const Segment&, const Segment&) = default;
};
// Catmull-Rom segments through every point, in Bézier form.
std::vector<Segment> smooth_segments(std::span<const Point> points);
// The segments as curve operators, without the move-to.
std::string smooth_curve(std::span<const Point> points);

// Appends the ending `name` at `tip` of a line running towards `other`; false when the
// name or the geometry can't be drawn (nothing is appended then).
bool line_end(std::string& out, std::string_view name, Point tip, Point other, double w);
bool known_ending(std::string_view name);

// ---- Fixed pictures ----

// The whole appearance of a standard stamp in `box`.
Stream stamp(StampKind kind, const Rect& box, const Color& colour,
             const std::optional<std::string>& by_line, double opacity, Dict resources);
// Content in icon units (0..20) for a sticky note and a file attachment.
std::string note_icon(std::string_view name, const Color& colour);
std::string attach_icon(std::string_view name, const Color& colour);

// ---- The builder ----

// The normal appearance of the comment, or nothing when it can't be drawn.
std::optional<Stream> build(const Dict& annot);

// Text of the comment that its appearance would show with "?" in place of a character.
struct Undrawable {
  std::string words;  // what the text is, e.g. "the comment's text"
  char32_t character = 0;
  friend bool operator==(const Undrawable&, const Undrawable&) = default;
};
std::optional<Undrawable> undrawable_text(const Dict& annot);

}  // namespace folium_annot::appearance
