#pragma once
// The words of a rendered page in PDF user space, as document comparison and field
// detection take them.

#include <array>
#include <string>
#include <vector>

#include "folium/render/inspect/page_info.hpp"
#include "folium/render/text/page_text.hpp"

namespace folium_engine::js {

// One word: its text and its rectangle in user space (left, bottom, right, top).
struct PageWord {
  std::string text;
  std::array<double, 4> rect{};
  friend bool operator==(const PageWord&, const PageWord&) = default;
};

// The page's glyph units grouped into words, in reading order. A blank unit, a word-start
// flag or a new line ends a word, and a run of underscores never joins letters beside it
// (so "Name:____" gives two words). Each box is mapped to user space through the page's
// geometry; coordinates that are not numbers are passed over. Pure; cannot fail.
std::vector<PageWord> page_words(const folium_render::text::PageText& text,
                                 const folium_render::inspect::PageInfo& page);

}  // namespace folium_engine::js
