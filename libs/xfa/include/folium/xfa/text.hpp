#pragma once
// Text of XFA values and captions broken into lines inside a box, measured without font
// files: Helvetica from the standard width table, Times scaled from it, Courier at a fixed
// 0.6 em a character. Lengths are points; the box's origin is its top left, y grows down.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/xfa/model.hpp"

namespace folium_xfa::text {

// One of the three standard families a laid-out text is set in.
class Family {
 public:
  enum Kind : std::uint8_t { Helvetica, Courier, Times };
  constexpr Family(Kind kind = Helvetica) : kind_(kind) {}
  // The family a typeface name stands for: monospaced names Courier, serif names Times,
  // everything else (the empty name too) Helvetica.
  static Family of(std::string_view typeface);
  constexpr operator Kind() const { return kind_; }
  friend constexpr bool operator==(Family, Family) = default;

 private:
  Kind kind_;
};

// The font of a run of laid-out text or of a widget's text.
struct TextStyle {
  double size = 10;  // 1 to 300
  model::Color color{};
  Family family{};
  bool bold = false;
  bool italic = false;
  bool underline = false;
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// The width of `text` set in `style` (its family, size and bold flag).
double width(std::string_view text, const TextStyle& style);

// The unit of line breaking: a word with the space that ends it.
struct Word {
  std::string text;
  TextStyle style;
  double width = 0;
};

// A placed piece of text: (x, y) is its start on the baseline.
struct Span {
  std::string text;
  TextStyle style;
  double x = 0, y = 0;
  friend bool operator==(const Span&, const Span&) = default;
};

// The paragraph settings of a layout context, every member resolved but the line height.
struct ParaSettings {
  std::optional<double> line_height;
  double margin_left = 0, margin_right = 0, space_above = 0, space_below = 0, text_indent = 0;
  model::VAlign v_align = model::VAlign::Top;
  model::HAlign h_align = model::HAlign::Left;
  friend bool operator==(const ParaSettings&, const ParaSettings&) = default;
};

// The text shown for a field embedded in rich text, by the field's name.
using Resolver = std::function<std::string(std::string_view name)>;

struct Laid {
  std::vector<Span> spans;  // in reading order
  double height = 0;
};

// The spans of the paragraphs set into the box, and the height of the whole text. Nothing
// is clipped: a text taller than its box starts at the box's top and runs past its bottom.
Laid layout(const std::vector<model::Paragraph>& paragraphs, const model::Rect& box,
            const ParaSettings& settings, const TextStyle& base, const Resolver& resolve);

// The height the paragraphs take in `width`, always measured from the top.
double measure_height(const std::vector<model::Paragraph>& paragraphs, double width,
                      const ParaSettings& settings, const TextStyle& base,
                      const Resolver& resolve);

// The paragraphs of a plain text value: one a line, the empty ones kept.
std::vector<model::Paragraph> plain(std::string_view text);

}  // namespace folium_xfa::text
