/*
 * Draws the two search toggles and squeezes the whitespace in a string. The toggles write straight
 * into the caller's state, and a change to either one empties the last query kept there. The
 * squeezing function stands apart from that state and works on its own copy of the text.
 */
#include "folium/ui/panels/search_options.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/widgets.hpp"

namespace folium_ui::search {

float search_options_row(loom_ui::gui::Ui& ui, const theme::Style& panel, SearchOptions& state) {
  const bool whole = state.whole_words;
  const bool cased = state.case_sensitive;
  const float gap = panel.item_spacing.x * 2;
  const loom_ui::gui::Vec2 at{ui.rect().x0, ui.rect().y0};
  auto first = widgets::toggle(
      ui, at, true,
      widgets::CheckBox{&state.whole_words, std::string(i18n::t("Whole words only"))});
  auto second = widgets::toggle(
      ui, {first.rect.x1 + gap, at.y}, true,
      widgets::CheckBox{&state.case_sensitive, std::string(i18n::t("Case-sensitive"))});
  if (state.whole_words != whole || state.case_sensitive != cased) state.last_query.clear();
  return std::max(first.rect.height(), second.rect.height());
}

std::string normalise_whitespace(std::string text) {
  std::string out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto n = static_cast<std::int32_t>(text.size());
  std::int32_t i = 0;
  // A run of whitespace is only noted here and becomes one space before the next kept character,
  // so runs at either end vanish: "  a   b " gives "a b".
  bool gap = false;
  while (i < n) {
    const std::int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(bytes, i, n, c);
    // Malformed UTF-8 gives a negative c, so it is copied through byte for byte.
    if (c >= 0 && u_isUWhiteSpace(c)) {
      gap = true;
      continue;
    }
    if (gap && !out.empty()) out.push_back(' ');
    gap = false;
    out.append(text, static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
  }
  return out;
}

}  // namespace folium_ui::search
