#pragma once
// The layout the Preferences sections share: headings, help notes and rows that hold a
// label and then their controls, wrapping to a second line when the width runs out.

#include <algorithm>
#include <string>
#include <string_view>

#include "dialogs/parts.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::js_ui {

using dialogs::body_font;
using dialogs::small_font;

inline constexpr float kRowHeight = 30;
inline constexpr float kGap = 10;

// A section heading: 8 points of space, then the title, 13 points "semibold".
inline float heading(Ui& ui, float y, std::string_view title, const theme::Tokens& tokens) {
  dialogs::Column col{ui, y + 8};
  col.text(title, theme::semibold(13), tokens.text);
  return col.y + 4;
}

// A help note in the small style and the muted-text colour, on its own line.
inline float note(Ui& ui, float y, std::string_view text, const theme::Tokens& tokens) {
  dialogs::Column col{ui, y};
  col.text(text, small_font(ui.ctx()), tokens.text_muted);
  return col.y + 4;
}

// One row: a label, then controls placed left to right. Each control gets a cell of its
// own under the row, so equal labels in different rows keep apart.
struct Row {
  Ui row;
  float x;
  float y;
  float left;
  float right;
  std::uint64_t cells = 0;

  Row(Ui& ui, float top, std::string_view key)
      : row(ui.child(widgets::Salt("row", key).c_str(), ui.rect())),
        x(ui.rect().x0),
        y(top),
        left(ui.rect().x0),
        right(ui.rect().x1) {}

  // The row's label, vertically centred; recorded as a label.
  void label(std::string_view text, const theme::Tokens& tokens) {
    Context& ctx = row.ctx();
    const theme::FontId font = body_font(ctx);
    const float w = std::min(widgets::text_width(ctx, text, font), right - x);
    const float line = theme::text_size(ctx, font, "Ag").y;
    Ui cell = row.child("label", Rect{x, y, x + w + 1, y + kRowHeight});
    widgets::wrapped_text(cell, {x, y + (kRowHeight - line) / 2}, text, font, tokens.text, true);
    x += w + kGap;
  }
  // The top left of a control `width` wide; a second line starts when it does not fit.
  Vec2 place(float width) {
    if (x + width > right && x > left + 24) {
      y += kRowHeight + 2;
      x = left + 24;
    }
    const Vec2 at{x, y};
    x += width + kGap;
    return at;
  }
  // A cell for the next control.
  Ui cell() { return row.child(++cells, row.rect()); }
  // The y below the row.
  float bottom() const { return y + kRowHeight + 4; }
};

// The width of a radio or check-box toggle with `label`.
inline float toggle_width(Context& ctx, std::string_view label) {
  return 16 + 6 + theme::text_size(ctx, body_font(ctx), label).x;
}

// A radio toggle placed in the row: selected when `checked`; true when it was activated
// while not selected.
inline bool radio(Row& row, std::string_view label, bool checked) {
  Ui cell = row.cell();
  const Vec2 at = row.place(toggle_width(cell.ctx(), label));
  const Response r = widgets::toggle(cell, at, true, widgets::RadioButton{checked, std::string(label)},
                                     std::uint8_t{3});
  return r.clicked && !checked;
}

// A check-box toggle on a line of its own at `y`; returns the y below it and whether it
// flipped.
inline float check(Ui& ui, float y, std::string_view label, bool& value, bool* changed = nullptr) {
  Row row(ui, y, label);
  Ui cell = row.cell();
  const Vec2 at = row.place(toggle_width(ui.ctx(), label));
  const Response r =
      widgets::toggle(cell, at, true, widgets::CheckBox{&value, std::string(label)}, std::uint8_t{3});
  if (changed != nullptr && r.changed) *changed = true;
  return row.bottom();
}

}  // namespace folium_ui::js_ui
