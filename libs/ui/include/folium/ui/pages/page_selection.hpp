#pragma once
// The page-range row "Selected pages" above the page grid: the reader of range texts
// such as "1, 12, 16-18", the writer that puts a selection back into that form, and the
// row's state, kept in step with the view's selection.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/print/error.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::page_selection_ui {

// Longest text read, in bytes, and most page entries one text may name.
inline constexpr std::size_t kMaxTextBytes = 16384;
inline constexpr std::uint64_t kMaxEntries = 1'000'000;

// One-based page numbers and ranges separated by "," or ";" as zero-based indices in
// ascending order, each once; an empty or blank text is the empty list.
std::expected<std::vector<std::uint64_t>, folium_print::PrintError> parse(
    std::string_view text, std::uint64_t page_count);
// Ascending indices (any order and repetitions are tolerated) as "1-3, 6".
std::string formatted(const std::vector<std::uint64_t>& pages);

struct PageSelectionInput {
  std::string text;
  // The translated message of the last failed apply.
  std::optional<std::string> message;
  // The selection `text` last stood for, ascending.
  std::vector<std::uint64_t> applied;
  // Whether the field had the keyboard last frame, so that losing it applies the text. It
  // is this row's own: a field left by Escape or Enter, or the row of another document,
  // must not read the keyboard as just lost and apply.
  bool had_focus = false;

  // Draws the row from (x, y) across `width` into `ui` (disabled while `ui` is) and
  // answers the pages to select when an apply succeeded in this frame. Returns the
  // pages and the height the row and its message took.
  struct Shown {
    std::optional<std::vector<std::uint64_t>> pages;
    float height = 0;
  };
  Shown show(loom_ui::gui::Ui& ui, float x, float y, float width,
             const std::vector<std::uint64_t>& selected, std::uint64_t page_count);
};

}  // namespace folium_ui::page_selection_ui
