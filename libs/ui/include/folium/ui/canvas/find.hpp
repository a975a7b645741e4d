#pragma once
// The find of a document tab: the query being typed, the query its matches belong to, the
// matches found so far over the loaded text layers, the current match and the options;
// and the find bar that edits it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "folium/ui/look/line_edit.hpp"
#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::canvas {

// One hit: its page and its glyph range start..end, end excluded.
struct FindMatch {
  std::uint64_t page = 0;
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(const FindMatch&, const FindMatch&) = default;
};

struct Find {
  std::optional<std::size_t> current;
  std::string query;
  // Ordered by page, then by start.
  std::vector<FindMatch> matches;
  // A difference from `query` makes the search run again.
  std::string last_query;
  bool focus = false;
  bool match_case = false;
  bool whole_words = false;
  // Shown in the inspector's Search tab; the find bar stays hidden.
  bool in_panel = false;
};

// What the find bar asks of its host for the frame.
enum class FindNav : std::uint8_t { None, Next, Previous };

// True when the text is empty or only white space.
bool blank_query(std::string_view text);

// The status line: empty for a blank query; "{c} of {n}{more}" with matches; else the
// searching count until every page is searched, then "No matches". Translated.
std::string find_status(const Find& find, std::uint64_t searched, std::uint64_t page_count);

// Draws the bar's row into `ui` (its top-left corner at the rectangle's); sets `nav` and
// `close` when asked. The query box keeps the editing keys over `clipboard`. Gives the
// size the row took.
loom_ui::gui::Vec2 find_bar(loom_ui::gui::Ui& ui, const theme::Tokens& tokens, Find& find,
                            std::uint64_t page_count, std::uint64_t searched, FindNav& nav,
                            bool& close, const widgets::Clipboard& clipboard = {});

// The width of the bar's row for its current status, to place it by its right edge.
float find_bar_width(loom_ui::gui::Context& ctx, const Find& find, std::uint64_t page_count,
                     std::uint64_t searched);

}  // namespace folium_ui::canvas
