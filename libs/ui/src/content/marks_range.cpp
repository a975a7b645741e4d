// The page range row of the marks dialog and the pages it selects.

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "folium/ui/content/marks.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::marks_ui {

using folium_engine::PageParity;
using i18n::t;

// Turns the one-based range into zero-based page indexes in rising order. With 5 pages, a range of
// 2 to 9 and Even, `high` is cut to 5 and the result is {1, 3}. Evenness goes by the page's number
// in the document, not by its place in the range.
std::vector<std::size_t> PageRange::pages(std::uint64_t count) const {
  std::vector<std::size_t> out;
  // Any stored numbers are cut to the document: nothing at or past `count` is ever listed,
  // so the list never holds more than `count` entries however large `to` is.
  const std::uint64_t low = all_pages ? 1 : std::max<std::uint64_t>(from, 1);
  const std::uint64_t high = all_pages ? count : std::min(count, to);
  // Covers an empty document, a range that starts past the end and a `from` above `to`. It must
  // come before the span, whose unsigned subtraction would wrap.
  if (high < low) return out;
  const std::uint64_t span = high - low + 1;
  // span / 2 + 1 is enough for either parity: 3 to 7 spans 5 and holds three odd pages, which is 5
  // / 2 + 1.
  out.reserve(static_cast<std::size_t>(parity == PageParity::All ? span : span / 2 + 1));
  for (std::uint64_t p = low; p <= high; ++p) {
    // A parity that is neither All nor Even is treated as odd, matching the label parity_label
    // gives it.
    const bool taken = parity == PageParity::All || (parity == PageParity::Even && p % 2 == 0) ||
                       (parity != PageParity::All && parity != PageParity::Even && p % 2 == 1);
    if (taken) out.push_back(static_cast<std::size_t>(p - 1));
  }
  return out;
}

namespace {

std::string_view parity_label(PageParity parity) {
  switch (parity) {
    case PageParity::All:
      return i18n::en("All pages in range");
    case PageParity::Even:
      return i18n::en("Even pages only");
    case PageParity::Odd:
      break;
  }
  return i18n::en("Odd pages only");
}

float label_at(Ui& ui, const char* salt, Vec2 at, float height, std::string_view text) {
  const theme::Tokens tokens = theme::Tokens::get(ui.ctx());
  const theme::FontId body = theme::style(ui.ctx()).text_styles.at(theme::TextStyle::Body);
  const float line = theme::text_size(ui.ctx(), body, text).y;
  Ui cell = ui.child(salt, ui.rect());
  return widgets::wrapped_text(cell, {at.x, at.y + (height - line) / 2}, text, body, tokens.text,
                               false)
      .rect.x1;
}

}  // namespace

float PageRange::ui(Ui& ui, Vec2 at, std::uint64_t count) {
  const float height = std::max(30.0f, theme::style(ui.ctx()).interact_min_height);
  // At least 1 even for an empty document, because std::clamp below needs a low bound that is not
  // above the high one.
  const std::uint64_t most = std::max<std::uint64_t>(count, 1);
  // A number field holds an int: a document past that many pages shows its first ones.
  const int top = static_cast<int>(std::min<std::uint64_t>(most, INT_MAX));
  float x = at.x;
  bool all = all_pages;
  Ui every = ui.child("range-all", ui.rect());
  x = widgets::radio_value(every, {x, at.y}, all, true, t("All pages")).rect.x1 + 12;
  Ui span = ui.child("range-span", ui.rect());
  x = widgets::radio_value(span, {x, at.y}, all, false, t("Pages from")).rect.x1 + 8;
  // Stored before the number fields are set up, so a click on either radio switches them on or off
  // in the same pass.
  all_pages = all;
  Ui numbers = ui.child("range-numbers", ui.rect());
  numbers.set_enabled(!all_pages);
  int first = static_cast<int>(std::clamp<std::uint64_t>(from, 1, static_cast<std::uint64_t>(top)));
  // Written back on an edit and also when the clamp moved the stored number: a `from` of 12 in a
  // document of 5 pages becomes 5 untouched. The two fields are not held in order; pages() answers
  // a `from` above `to` with an empty list.
  if (widgets::number_field(numbers, Rect{x, at.y, x + 70, at.y + height}, t("Pages from"), first,
                            1, top, "")
          .changed || from != static_cast<std::uint64_t>(first))
    from = static_cast<std::uint64_t>(first);
  x = label_at(ui, "range-to", {x + 78, at.y}, height, t("to")) + 8;
  // The first showing for a document spans all its pages: 1..1 reads as the initial value.
  if (to == 1 && from == 1) to = most;
  int last = static_cast<int>(std::clamp<std::uint64_t>(to, 1, static_cast<std::uint64_t>(top)));
  if (widgets::number_field(numbers, Rect{x, at.y, x + 70, at.y + height}, t("to"), last, 1, top,
                            "")
          .changed || to != static_cast<std::uint64_t>(last))
    to = static_cast<std::uint64_t>(last);
  x = label_at(ui, "range-subset", {x + 82, at.y}, height, t("Subset")) + 8;
  std::vector<widgets::ComboItem> items;
  float width = 0;
  for (const PageParity p : {PageParity::All, PageParity::Even, PageParity::Odd}) {
    items.push_back({std::string(t(parity_label(p))), p == parity});
    // The widest label sets the width, so the combo keeps its size whichever subset is chosen.
    width = std::max(width, widgets::combo_width(ui.ctx(), items.back().label));
  }
  Ui subset = ui.child("range-parity", ui.rect());
  (void)widgets::combo(subset, {x, at.y}, width, t("Subset"), t(parity_label(parity)), items,
                       [this](std::size_t i) {
                         // The item's index becomes the parity directly, so the order of the loop
                         // above must match the enumerators' values.
                         parity = static_cast<PageParity>(i);
                         return true;
                       });
  return height;
}

}  // namespace folium_ui::marks_ui
