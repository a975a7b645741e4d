#pragma once
// The find of a document tab: the query being typed, the query its matches belong to, the
// matches found so far over the loaded text layers, the current match and the options.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// True when the text is empty or only white space.
bool blank_query(std::string_view text);

}  // namespace folium_ui::canvas
