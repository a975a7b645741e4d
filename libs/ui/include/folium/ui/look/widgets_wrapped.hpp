#pragma once
// Text whose width matters: a wrapped label that breaks right-to-left lines itself (so
// each shows in visual order, right-aligned), the cache of those lines, a one-line text
// cut with an ellipsis, and the width of a text.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "folium/ui/i18n/bidi.hpp"
#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::widgets {

// The lines computed for one (text, font, width, scale, truncate) combination. Each
// entry keeps its inputs, so two inputs that hash alike never share lines.
struct WrapCache {
  struct Entry {
    std::string text;
    theme::FontId font;
    float width = 0;
    float pixels_per_point = 0;
    bool truncate = false;
    std::shared_ptr<const std::vector<bidi::Line>> lines;
  };
  static constexpr std::size_t kMaxEntries = 256;
  std::unordered_map<std::uint64_t, Entry> entries;
  std::uint64_t misses = 0;

  // The cache of a context, created empty on first use.
  static WrapCache& of(loom_ui::gui::Context& ctx);
  static std::uint64_t key(std::string_view text, const theme::FontId& font, float width,
                           float pixels_per_point, bool truncate);
  // The lines for these inputs, computed on a miss (the map is emptied first when it
  // holds 256 entries or more).
  std::shared_ptr<const std::vector<bidi::Line>> lines(std::string_view text,
                                                       const theme::FontId& font, float width,
                                                       float pixels_per_point, bool truncate,
                                                       const bidi::Measure& measure);
};

// Plain text broken into lines no wider than `width`, in reading order, for callers that
// paint each line themselves: a line break starts a paragraph (an empty one is an empty
// line), words are joined by the spaces between them, a space at a paragraph's end is
// dropped, and a word wider than a line on its own is broken between characters (one
// character at least per line). Empty text is one empty line.
std::vector<std::string> word_lines(std::string_view text, float width,
                                    const bidi::Measure& measure);
std::vector<std::string> word_lines(loom_ui::gui::Context& ctx, std::string_view text,
                                    const theme::FontId& font, float width);

// Width of `text` in `font`, laid out with no width limit (the widest row counts).
float text_width(loom_ui::gui::Context& ctx, std::string_view text, const theme::FontId& font);

// A label wrapped to the width left in `ui` right of `at` (one row with "…" when
// `truncate`); right-to-left lines are broken here and right-aligned.
loom_ui::gui::Response wrapped_text(loom_ui::gui::Ui& ui, loom_ui::gui::Vec2 at,
                                    std::string_view text, const theme::FontId& font,
                                    theme::Color color, bool truncate);

// What `paint_left` paints: at most 159 characters and "…", "…" alone, or nothing.
std::string left_text(loom_ui::gui::Context& ctx, std::string_view text, const theme::FontId& font,
                      float max_width);
// One line with its left-centre at `pos`, cut with "…" to `max_width`, clipped to the
// band 14 points above and below.
void paint_left(loom_ui::gui::Ui& ui, loom_ui::gui::Vec2 pos, std::string_view text,
                const theme::FontId& font, theme::Color color, float max_width);

}  // namespace folium_ui::widgets
