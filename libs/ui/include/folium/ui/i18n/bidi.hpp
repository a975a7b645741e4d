#pragma once
// Right-to-left text in display order. The GUI toolkit draws text left to right without
// reordering, so text holding right-to-left characters is reordered here with the Unicode
// Bidirectional Algorithm (ICU), and each right-to-left word is then handed back in
// logical order so the text renderer can shape it. Text without a right-to-left
// character is never copied.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace folium_ui::bidi {

/// The program's test for a right-to-left character (Hebrew, Arabic, Syriac, Thaana, NKo
/// and their presentation forms, and the supplementary right-to-left blocks).
bool is_rtl(char32_t c);
/// True when the UTF-8 text holds a right-to-left character.
bool has_rtl(std::string_view text);

enum class Direction { Ltr, Rtl };

/// Either the caller's text, borrowed, or a reordered copy.
class Shown {
 public:
  explicit Shown(std::string_view borrowed) : value_(borrowed) {}
  explicit Shown(std::string owned) : value_(std::move(owned)) {}
  std::string_view view() const {
    if (auto* b = std::get_if<std::string_view>(&value_)) return *b;
    return std::get<std::string>(value_);
  }
  bool borrowed() const { return std::holds_alternative<std::string_view>(value_); }
  operator std::string_view() const { return view(); }

 private:
  std::variant<std::string_view, std::string> value_;
};

/// One paragraph of an analysis: its byte range (closing separator included) and level.
struct Paragraph {
  std::size_t start = 0;
  std::size_t end = 0;
  int level = 0;
};

/// The bidirectional analysis of one text: its paragraphs and their embedding levels.
/// The text must outlive the analysis.
class Analysis {
 public:
  /// Analyses with the given base direction, or (none) with each paragraph's direction
  /// taken from its first strong character, left to right when there is none.
  Analysis(std::string_view text, std::optional<Direction> base);
  ~Analysis();
  Analysis(const Analysis&) = delete;
  Analysis& operator=(const Analysis&) = delete;

  std::string_view text() const { return text_; }
  const std::vector<Paragraph>& paragraphs() const { return paragraphs_; }

  struct Impl;
  Impl& impl() const { return *impl_; }

 private:
  std::string_view text_;
  std::vector<Paragraph> paragraphs_;
  std::unique_ptr<Impl> impl_;
};

/// The text unchanged when it has no right-to-left character, else every paragraph
/// reordered with a left-to-right base direction.
Shown visual(std::string_view text);
/// The text unchanged when it has no right-to-left character, else each paragraph
/// reordered in its own direction, trimmed, and joined by line feeds.
Shown visual_auto(std::string_view text);
/// Appends every paragraph of `text` as one display-order line (separators included).
void push_visual(std::string& out, std::string_view text, Direction base);
/// Appends the display-order form of the line [start, end) of one paragraph of the
/// analysed text; the range must lie inside that paragraph.
void push_line(std::string& out, const Analysis& analysis, const Paragraph& paragraph,
               std::size_t start, std::size_t end);
/// The order in which the glyphs of a display-order text are laid down, left to right,
/// by a renderer that does not shape: in every maximal run of right-to-left characters and
/// joiners (which display order keeps in logical order, for a shaper) the Arabic letters
/// joined into their presentation forms (ICU's Arabic shaping), then the run reversed.
/// The text unchanged, not copied, when it has no right-to-left character.
Shown glyph_order(std::string_view text);
/// The words (maximal runs without Unicode white space) inside [start, end), as byte ranges.
std::vector<std::pair<std::size_t, std::size_t>> words(std::string_view text, std::size_t start,
                                                       std::size_t end);

/// A catalogue translation in display order: each line converted on its own with a
/// right-to-left base, placeholders and key-symbol shortcuts kept intact, and the colon
/// of a short label kept at its right end.
std::string catalog_value(std::string_view value);

/// One display line of wrapped text: its characters in visual order, and whether its
/// paragraph runs right to left (which decides its alignment).
struct Line {
  std::string text;
  bool right_to_left = false;
  friend bool operator==(const Line&, const Line&) = default;
};

/// The width of a text laid out as one run with no width limit.
using Measure = std::function<float(std::string_view)>;

/// Breaks `text` into display lines no wider than `width` (at spaces, and inside a word
/// that is wider on its own, one character at least per line). With `truncate` only the
/// first line is kept, with "…" where the text goes on.
std::vector<Line> wrapped_lines(std::string_view text, const Measure& measure, float width,
                                bool truncate);

}  // namespace folium_ui::bidi
