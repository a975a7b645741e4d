// Grouping a page's glyph units into words in user space.

#include "folium/engine/page_words.hpp"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace folium_engine::js {
namespace {

// Empty text counts as blank too, because the loop finds nothing to object to. Stepping by code
// point keeps surrogate pairs whole.
bool blank_unit(const std::string& text) {
  const icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
  for (std::int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1))
    if (!u_isUWhiteSpace(u.char32At(i))) return false;
  return true;
}

bool only_underscores(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c == '_'; });
}

}  // namespace

// Builds words in view space in one pass over the glyph units, then converts their boxes to user
// space. Units keep the order in which the page text lists them.
std::vector<PageWord> page_words(const folium_render::text::PageText& text,
                                 const folium_render::inspect::PageInfo& page) {
  const auto units = text.glyphs();
  const auto lines = text.lines();
  const auto flags = text.space_before();
  struct Building {
    std::string text;
    folium_render::text::Rect box;
  };
  std::vector<Building> words;
  std::optional<std::uint32_t> previous_line;
  bool skipped = false;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const auto& unit = units[i];
    const std::uint32_t line = i < lines.size() ? lines[i] : 0;
    const bool starts = i < flags.size() && flags[i] != 0;
    if (blank_unit(unit.text)) {
      // Blank units make no word but split the ones around them; the mark stays set until the next
      // visible unit.
      skipped = true;
      continue;
    }
    // A run of underscores, often a blank to fill in, is kept apart from letters: the units N, a,
    // m, e, _, _ give "Name" and "__".
    const bool joins = !words.empty() && !skipped && previous_line == line && !starts &&
                       only_underscores(unit.text) == only_underscores(words.back().text);
    if (joins) {
      auto& w = words.back();
      w.text += unit.text;
      // fmin and fmax keep the word's value where the unit's is not a number.
      w.box.x0 = std::fmin(w.box.x0, unit.rect.x0);
      w.box.y0 = std::fmin(w.box.y0, unit.rect.y0);
      w.box.x1 = std::fmax(w.box.x1, unit.rect.x1);
      w.box.y1 = std::fmax(w.box.y1, unit.rect.y1);
    } else {
      words.push_back({unit.text, unit.rect});
    }
    previous_line = line;
    skipped = false;
  }

  std::vector<PageWord> out;
  out.reserve(words.size());
  for (auto& w : words) {
    // Two opposite corners are enough: a quarter-turned page maps boxes onto boxes.
    const auto [ax, ay] = page.view_to_user(w.box.x0, w.box.y0);
    const auto [bx, by] = page.view_to_user(w.box.x1, w.box.y1);
    // The conversion can reverse either axis, so the corners are sorted again to keep the minimum
    // before the maximum.
    out.push_back({std::move(w.text),
                   {std::fmin(static_cast<double>(ax), bx), std::fmin(static_cast<double>(ay), by),
                    std::fmax(static_cast<double>(ax), bx), std::fmax(static_cast<double>(ay), by)}});
  }
  return out;
}

}  // namespace folium_engine::js
