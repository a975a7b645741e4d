#pragma once
// The per-character step of case folding, for callers that fold into a character sequence.

#include <string>

namespace folium_render::text::detail {

/// Appends the folded form of `cp` (one or more characters) to `out`.
void append_folded(std::u32string& out, char32_t cp);

}  // namespace folium_render::text::detail
