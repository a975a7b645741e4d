// The pieces every dialog's body is drawn with: the column and its rows of buttons, the
// scroll area, the label and value row, a saved copy's age, the page rows and the fonts of
// the body text.

#include "folium/ui/shared/dialog_parts.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "folium/engine/edit.hpp"
#include "folium/ui/shared/dialog_registry.hpp"
#include "folium/ui/shared/dialog_services.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::dialogs {

using i18n::fmt;
using i18n::t;

// Draws dialog bodies from top to bottom, with a Column whose `y` is the next free position and
// which its methods move down as they draw. Helpers outside Column take a top position and mostly
// return where the next piece may start. The card and the scroll area need their content's height
// before drawing it, so they keep last frame's height in the context's memory and ask for a
// repaint when it changes. Clicks are not acted on here: they set `close` or add a step to the
// DialogOutcome.
theme::FontId body_font(Context& ctx) {
  return theme::style(ctx).text_styles.at(theme::TextStyle::Body);
}
theme::FontId small_font(Context& ctx) {
  return theme::style(ctx).text_styles.at(theme::TextStyle::Small);
}



// Wrapping decides the height, so `y` moves to the bottom of the drawn text with no gap added;
// callers add their own with space().
Response Column::text(std::string_view text, const theme::FontId& font, theme::Color color) {
  Response r = widgets::wrapped_text(ui, {x(), y}, text, font, color, false);
  y = r.rect.y1;
  return r;
}

void Column::title(std::string_view label) {
  (void)text(label, theme::semibold(18), theme::Tokens::get(ui.ctx()).text);
  space(8);
}

void Column::header(std::string_view icon, theme::Color tint, std::string_view title,
                    const theme::FontId& font) {
  constexpr float kIcon = 22;
  constexpr float kRow = 30;
  const bool rtl = ui.direction() == loom_ui::gui::Direction::RightToLeft;
  // In a right-to-left layout the icon sits at the right edge and the title takes the space to its
  // left.
  const float icon_x = rtl ? ui.rect().x1 - kIcon : x();
  const float top = y;
  icons::paint(ui, Rect{icon_x, y + (kRow - kIcon) / 2, icon_x + kIcon, y + (kRow + kIcon) / 2},
               icon, kIcon, tint);
  Ui title_ui = ui.child("title", rtl ? Rect{ui.rect().x0, y, icon_x - 8, ui.rect().y1}
                                      : Rect{x() + kIcon + 8, y, ui.rect().x1, ui.rect().y1});
  const float line = theme::text_size(ui.ctx(), font, "Ag").y;
  Response r =
      widgets::wrapped_text(title_ui, {title_ui.rect().x0, y + std::max(0.0f, (kRow - line) / 2)},
                            title, font, theme::Tokens::get(ui.ctx()).text, false);
  last_title = r;
  // A title that wraps past the 30-point row pushes `y` further down; a short one still takes the
  // full row.
  y = std::max(top + kRow, r.rect.y1);
}

// Lays the buttons from the right edge leftwards, so the first in `row` is the rightmost, and
// returns the index of the one clicked. A button's gap lies between it and the one before it, and
// is ignored for the first.
std::optional<std::size_t> Column::buttons(const std::vector<Button>& row) {
  Context& ctx = ui.ctx();
  const theme::FontId font = theme::medium(12.5f);
  constexpr float kRow = 30;
  float right = ui.rect().x1;
  std::optional<std::size_t> clicked;
  for (std::size_t i = 0; i < row.size(); ++i) {
    const Button& b = row[i];
    if (i > 0) right -= b.gap;
    const float w = widgets::pill_size(theme::text_size(ctx, font, b.label).x).x;
    right -= w;
    Ui cell = ui.child(static_cast<std::uint64_t>(i + 1), Rect{right, y, right + w, y + kRow});
    cell.set_enabled(b.enabled);
    if (widgets::pill_button(cell, {right, y + 1}, b.label, b.primary).clicked && b.enabled)
      clicked = i;
  }
  y += kRow;
  return clicked;
}

// `confirm` is index 0 and so the rightmost button. Either click closes the dialog, but only
// confirming queues `step`. The result is the height used from the top of the ui, not a position.
float Column::confirm_or_cancel(DialogOutcome& outcome, Stage stage, DialogStep step,
                                Button confirm) {
  if (auto c = buttons({confirm, {t("Cancel"), false}})) {
    if (*c == 0) outcome.then(stage, std::move(step));
    outcome.close = true;
  }
  return y - ui.rect().y0;
}

// `draw` gets the padded area and must return the absolute y of its content's bottom, unlike the
// callback of scroll_area, which returns a height.
void section_card(Column& col, const char* salt, std::string_view title,
                  const std::function<float(Ui&, float x, float y, float width)>& draw) {
  constexpr float kPad = 10;
  auto& ctx = col.ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  (void)col.text(title, theme::semibold(13), tokens.text);
  col.space(4);
  struct Height {
    float value = 0;
  };
  // The background has to be painted before the content that lies on it, so it uses the height
  // measured last frame. On the first frame that is 0, and the repaint below corrects it.
  auto& height = ctx.memory<Height>(loom_ui::gui::derive_id(col.ui.id(), salt));
  const float top = col.y;
  col.ui.painter().rect_filled(Rect{col.x(), top, col.ui.rect().x1, top + height.value},
                               tokens.hover, 6);
  Ui inner = col.ui.child(
      salt, Rect{col.x() + kPad, top + kPad, col.ui.rect().x1 - kPad, col.ui.rect().y1});
  const float bottom = draw(inner, col.x() + kPad, top + kPad, col.width() - 2 * kPad);
  // Content that ends 50 below its own start gives 10 + 50 + 10 = 70.
  const float used = bottom + kPad - top;
  if (used != height.value) {
    height.value = used;
    ctx.request_repaint();
  }
  col.y = top + used;
  col.space(8);
}

// `draw` receives the y to start at, already shifted by the scroll offset, and must return the
// content's height. The function returns the bottom of the visible area, which is the smaller of
// last frame's content height and `max_height`.
float scroll_area(Ui& ui, const char* salt, float top, float max_height,
                  const std::function<float(Ui&, float)>& draw) {
  // The offset and the content's height last frame.
  struct Scroll {
    float offset = 0;
    float content = 0;
  };
  auto& ctx = ui.ctx();
  auto& scroll = ctx.memory<Scroll>(loom_ui::gui::derive_id(ui.id(), salt));
  const float height = std::min(scroll.content, max_height);
  const Rect area{ui.rect().x0, top, ui.rect().x1, top + height};
  Ui inner = ui.child(salt, area);
  // The wheel moves the content only while the pointer is inside, so other areas of the dialog do
  // not scroll with it.
  if (area.contains(ctx.mouse())) scroll.offset -= ctx.wheel_points().y;
  // Clamped each frame, not only after a wheel move, because the content may have shrunk. Content
  // of 500 in a height of 200 allows offsets from 0 to 300.
  scroll.offset = std::clamp(scroll.offset, 0.0f, std::max(0.0f, scroll.content - height));
  const float content = draw(inner, top - scroll.offset);
  if (content != scroll.content) {
    scroll.content = content;
    ctx.request_repaint();
  }
  return top + height;
}

// Returns the top of the next row: 6 below the taller of the two cells, since either may wrap. The
// label is translated here; the value is shown as given.
float property_row(Ui& ui, float y, float value_x, theme::Color label_color,
                   theme::Color dash_color, std::string_view label, std::string value) {
  const theme::FontId font = body_font(ui.ctx());
  Ui label_ui = ui.child("label", Rect{ui.rect().x0, y, value_x - 8, ui.rect().y1});
  const auto l =
      widgets::wrapped_text(label_ui, {ui.rect().x0, y}, t(label), font, label_color, false);
  Ui value_ui = ui.child("value", Rect{value_x, y, ui.rect().x1, ui.rect().y1});
  const auto v = value.empty() ? widgets::wrapped_text(value_ui, {value_x, y}, "\u2014", font,
                                                       dash_color, false)
                               : widgets::wrapped_text(value_ui, {value_x, y}, value, font,
                                                       theme::Tokens::get(ui.ctx()).text, false);
  return std::max(l.rect.y1, v.rect.y1) + 6;
}

std::string age_text(std::int64_t now, std::int64_t saved) {
  // Unsigned difference: exact for any pair with saved < now, however far apart.
  const std::uint64_t age =
      saved >= now ? 0 : static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(saved);
  // Whole units are cut, not rounded: 119 seconds reads as 1 minute and 7199 as 1 hour. A save
  // time in the future counts as age 0.
  if (age < 60) return std::string(t("just now"));
  if (age < 3600) return fmt(t("{n} min ago"), {{"n", std::to_string(age / 60)}});
  return fmt(t("{n} h ago"), {{"n", std::to_string(age / 3600)}});
}

// Leaves `col.y` at the top of the last row, so the caller must add the space below it.
void page_range_rows(Ui& ui, Column& col, float value_x, pageboxes::PageRange& range,
                     std::size_t current, std::size_t count, const PageRangeRows& look) {
  using Scope = pageboxes::PageRange::Scope;
  const std::string prefix(look.prefix);
  // The radio buttons share this copy; `range` is written only when one of them reports a change.
  Scope scope = range.scope;
  Ui all = ui.child((prefix + "-all").c_str(), ui.rect());
  if (widgets::radio_value(all, {value_x, col.y + 6}, scope, Scope::All, t("All")).changed)
    range.scope = Scope::All;
  col.space(look.step);
  Ui here = ui.child((prefix + "-current").c_str(), ui.rect());
  const std::string current_text = fmt(t("Current page ({n})"), {{"n", std::to_string(current + 1)}});
  if (widgets::radio_value(here, {value_x, col.y + 6}, scope, Scope::Current, current_text).changed)
    range.scope = Scope::Current;
  col.space(look.step);
  // The span's numbers show 1 and the page count until a span is chosen.
  const int most = static_cast<int>(std::clamp<std::size_t>(count, 1, 1'000'000));
  // Read after the first two radio buttons, so choosing one of them resets the numbers shown in
  // this same frame.
  const bool span = range.scope == Scope::Span;
  // A stored span may be from a longer document: with 10 pages, a stored end of 40 shows as 10. A
  // count of 0 is treated as 1, so the bounds stay in order.
  int from = span ? static_cast<int>(std::clamp<std::uint64_t>(range.from, 1, most)) : 1;
  int to = span ? static_cast<int>(std::clamp<std::uint64_t>(range.to, 1, most)) : most;
  // Captures by reference, so it stores what the fields hold when it is called. Ends given the
  // wrong way round are swapped: 7 and 3 become 3 to 7.
  const auto spanned = [&] {
    range.scope = Scope::Span;
    range.from = static_cast<std::uint64_t>(std::min(from, to));
    range.to = static_cast<std::uint64_t>(std::max(from, to));
  };
  Ui choice = ui.child((prefix + "-span").c_str(), ui.rect());
  const auto from_choice =
      widgets::radio_value(choice, {value_x, col.y + 6}, scope, Scope::Span, t("From"));
  if (from_choice.changed) spanned();
  // The minimum keeps the number field at least 72 from `value_x` when the translated "From" is
  // short; a longer label pushes it on.
  const float x = std::max(from_choice.rect.x1, value_x + 60) + 12;
  Ui a = ui.child((prefix + "-from").c_str(), ui.rect());
  const bool from_changed =
      widgets::number_field(a, Rect{x, col.y, x + 70, col.y + look.field_height}, t("From"), from,
                            1, most, "")
          .changed;
  Ui cell = ui.child((prefix + "-to-label").c_str(), ui.rect());
  const float tx = widgets::wrapped_text(cell, {x + 70 + 8, col.y + 6}, t("to"),
                                         body_font(ui.ctx()),
                                         theme::Tokens::get(ui.ctx()).text_muted, false)
                       .rect.x1 +
                   8;
  Ui b = ui.child((prefix + "-to").c_str(), ui.rect());
  const bool to_changed =
      widgets::number_field(b, Rect{tx, col.y, tx + 70, col.y + look.field_height}, t("to"), to,
                            1, most, "")
          .changed;
  // Editing either number chooses the span, even if its radio button was not selected.
  if (from_changed || to_changed) spanned();
}

// Tries the entry's host footer first, then the footer bound by the application, and draws the
// default buttons only when neither exists. Returns the y below what was drawn.
float dialog_footer(Ui& ui, float y, Host& host, DialogOutcome& outcome) {
  Column col{ui, y};
  col.space(16);
  if (const DialogEntry* entry = dialog_registry().find(outcome.dialog.kind); entry != nullptr) {
    if (entry->host_footer != nullptr) {
      entry->host_footer(col, host, outcome);
      return col.y;
    }
    if (const DialogBinding* own = host.bound ? host.bound->find(outcome.dialog.kind) : nullptr;
        own != nullptr && own->footer) {
      own->footer(col, outcome);
      return col.y;
    }
  }
  // Pending changes decide the buttons: OK and Cancel when there are some, a single Close
  // otherwise.
  const bool changes = host.draft_changes && !host.draft_changes().empty();
  if (changes) {
    // The document's properties change as one undo step.
    (void)col.confirm_or_cancel(
        outcome, Stage::WhileOpen,
        [](StepContext& c) {
          if (!c.host.draft_changes) return;
          // The edits are asked for again when the step runs, so it applies the draft as it stands
          // then, and an empty list applies nothing.
          std::vector<folium_engine::Edit> edits = c.host.draft_changes();
          if (!edits.empty())
            (void)c.services.apply_edit(
                folium_engine::batch_of("Change document properties", std::move(edits)));
        },
        {t("OK"), true});
  } else if (col.buttons({{t("Close"), true}})) {
    outcome.close = true;
  }
  return col.y;
}

}  // namespace folium_ui::dialogs
