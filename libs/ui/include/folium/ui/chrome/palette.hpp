#pragma once
// The command palette: a floating search box that finds commands of the command table
// and tools of the tool catalogue by typed text, ranks them and runs the one picked.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/ui/forward.hpp"
#include "folium/ui/look/line_edit.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::palette {

// One row: the translated label, the secondary text (shortcut, group or kind word), the
// icon, the tool group to select and the command to run, and whether it can run now.
struct Hit {
  std::string label;
  std::string detail;
  std::string_view icon;
  std::optional<std::string> tool;
  std::optional<std::string> command;
  bool enabled = true;
  friend bool operator==(const Hit&, const Hit&) = default;
};
using Candidate = std::pair<Hit, std::uint32_t>;

// At most this many rows are offered.
inline constexpr std::size_t kMaxRows = 12;

// Trimmed and case-folded, as scores compare it.
std::string normalize(std::string_view query);

// The match score of `text` for a normalised query (smaller is better): 0 for an empty
// query; the byte position of the query in the case-folded text; with a right-to-left
// interface and a query of several words, the smallest first position when every word
// occurs; 100 when the query's characters occur in order; else no match.
std::optional<std::uint32_t> score(std::string_view text, std::string_view query);

// What a pick chose.
struct Choice {
  std::optional<std::string> tool;
  std::optional<std::string> command;
  bool picked = false;
};

// The palette's content inside its frame: the search field (which edits `query` and
// keeps the keyboard focus), the rows, and the pick by Enter or a primary click.
void content(loom_ui::gui::Ui& ui, std::string& query, const widgets::Clipboard& clipboard,
             const std::vector<Candidate>& rows, std::size_t selected, Choice& choice);

}  // namespace folium_ui::palette
