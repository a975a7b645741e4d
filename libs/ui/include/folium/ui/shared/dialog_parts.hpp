#pragma once
// The pieces every dialog's body is drawn with, whichever family draws it: the column its
// content runs down, its buttons and closing row, the rows that choose pages, a scroll area,
// a label and value row, a saved copy's age and the fonts of the body text.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/ui/dialog_outcome.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/shared/page_range.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::dialogs {

inline constexpr theme::Color kErrorRed{209, 59, 59, 255};

// A top-to-bottom column of a dialog's content.
struct Column {
  loom_ui::gui::Ui& ui;
  float y;
  // The title `header` drew last, for its tooltip.
  loom_ui::gui::Response last_title{};
  float x() const { return ui.rect().x0; }
  float width() const { return ui.rect().width(); }
  void space(float points) { y += points; }
  // A wrapping label.
  loom_ui::gui::Response text(std::string_view text, const theme::FontId& font, theme::Color color);
  // The dialog's title: 18-point semibold text in the text colour, 8 points above what
  // follows.
  void title(std::string_view label);
  // The header row: a 22-point icon tinted `tint` and a wrapping title beside it.
  void header(std::string_view icon, theme::Color tint, std::string_view title,
              const theme::FontId& font);
  // A row of pill buttons laid out from the right edge; returns the index clicked.
  // A gap before an entry is the space left of the button before it.
  struct Button {
    std::string_view label;
    bool primary = false;
    float gap = 8;
    bool enabled = true;
  };
  std::optional<std::size_t> buttons(const std::vector<Button>& row);
  // The closing row of a dialog that does one thing: `confirm` with Cancel beside it. The
  // first gives the outcome `step` at `stage`, either closes the dialog. Gives the height
  // the column used.
  float confirm_or_cancel(DialogOutcome& outcome, Stage stage, DialogStep step, Button confirm);
};

// The rows that choose which pages a dialog acts on: "All", "Current page ({n})" and a
// "From … to …" span, at `value_x`, each row `step` below the last, the number fields
// `field_height` tall; widget ids start with `prefix`. The column is left on the span's row.
struct PageRangeRows {
  std::string_view prefix;
  float step = 30;
  float field_height = 26;
};
void page_range_rows(loom_ui::gui::Ui& ui, Column& col, float value_x, pageboxes::PageRange& range,
                     std::size_t current, std::size_t count, const PageRangeRows& look);

// A titled card: `title` in 13-point semibold above a rounded card as wide as the column,
// painted from the height its content took last frame (remembered under `salt`). `draw`
// lays the content out from `x`, `y` in `width` and returns the y below it; the column is
// left 8 points below the card.
void section_card(
    Column& col, const char* salt, std::string_view title,
    const std::function<float(loom_ui::gui::Ui&, float x, float y, float width)>& draw);

// A vertical scroll area from `top` as high as its content, at most `max_height`; `draw`
// paints the content from its top edge (the scrolled y) and returns the content's height.
// The wheel scrolls it while the pointer is over it. Returns the y below the area.
float scroll_area(loom_ui::gui::Ui& ui, const char* salt, float top, float max_height,
                  const std::function<float(loom_ui::gui::Ui&, float)>& draw);

// One label and value row of the Properties grid; an empty value shows "—".
float property_row(loom_ui::gui::Ui& ui, float y, float value_x, theme::Color label_color,
                   theme::Color dash_color, std::string_view label, std::string value);
// The text of a saved copy's age at `now`.
std::string age_text(std::int64_t now, std::int64_t saved);

// The shared footer of a dialog from `y`: its entry's footer, or its family object's, or
// else OK and Cancel while the Properties drafts hold changes (OK applies them as one undo
// step) and Close otherwise. Returns the y below it.
float dialog_footer(loom_ui::gui::Ui& ui, float y, Host& host, DialogOutcome& outcome);

// The body font of the current style and its small text style.
theme::FontId body_font(loom_ui::gui::Context& ctx);
theme::FontId small_font(loom_ui::gui::Context& ctx);

}  // namespace folium_ui::dialogs
