#pragma once
// Two pieces of the search panel: the row of option toggles under the query field, and
// the white-space cleaning of the context text shown in each result row.

#include <string>

#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::search {

// What the option row reads and writes of the panel's search state.
struct SearchOptions {
  bool whole_words = false;
  bool case_sensitive = false;
  // The query the current results were found for; emptied when an option changes so
  // that the panel searches again in the same frame.
  std::string last_query;
};

// "Whole words only" and "Case-sensitive" side by side from the top left of `ui`, spaced
// as the panel's style asks; gives the row's height.
float search_options_row(loom_ui::gui::Ui& ui, const theme::Style& panel, SearchOptions& state);

// The pieces of `text` between runs of Unicode white space, empty pieces dropped, joined
// by single spaces.
std::string normalise_whitespace(std::string text);

}  // namespace folium_ui::search
