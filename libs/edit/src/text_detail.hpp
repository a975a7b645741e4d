#pragma once
// How runs become lines, shared by the editing line builder and the reading walk.

#include <cstddef>

#include "folium/edit/text.hpp"

namespace folium_edit::text::detail {

// A new line from its first run.
TextLine line_of(const Shown& run, std::size_t stream);
// Whether the run continues the line, `prev` being the run just before it; `split_invisible`
// keeps invisible text apart across wide gaps, as the editor wants it.
bool continues(const TextLine& line, const Shown& prev, const Shown& run, bool split_invisible);
// Appends the run to the line, with a space where the gap asks for one.
void join(TextLine& line, const Shown& prev, const Shown& run);

}  // namespace folium_edit::text::detail
