// The selectable page choices: a row filled with the selection colour while chosen.

#include "folium/ui/pages/page_choice.hpp"

#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/theme.hpp"

namespace folium_ui::dialogs {
namespace {

using namespace folium_engine;
using widgets::Response;

// The interaction comes before the painting because its hover state picks the colours. The
// widget's salt is built from the displayed label, so rows sharing a parent need distinct labels.
Response selectable_row(widgets::Ui& ui, widgets::Rect rect, std::string_view label, bool selected) {
  const theme::Style& style = theme::style(ui.ctx());
  const theme::Visuals& v = style.visuals;
  const theme::FontId font = style.text_styles.at(theme::TextStyle::Button);
  const widgets::Salt salt("page-choice", label);
  loom_ui::gui::WidgetFlags flags;
  flags.selected = selected;
  flags.clickable = true;
  Response r = ui.interact(salt.c_str(), rect, loom_ui::gui::Role::Button, std::string(label), {}, flags);
  const theme::WidgetVisuals& w = r.hovered ? v.hovered : v.inactive;
  // The selection colour wins over hover, so a chosen row keeps its fill under the pointer. A
  // hover fill with zero alpha is not painted.
  if (selected)
    ui.painter().rect_filled(rect, v.selection_bg, w.rounding);
  else if (r.hovered && w.weak_bg_fill.a != 0)
    ui.painter().rect_filled(rect, w.weak_bg_fill, w.rounding);
  const theme::Color text = v.override_text.value_or(w.fg_stroke.color);
  const widgets::Vec2 size = theme::text_size(ui.ctx(), font, label);
  theme::paint_text(ui, {rect.x0 + style.button_padding.x, rect.y0 + (rect.height() - size.y) / 2},
                    font, text, label);
  return r;
}

// The row is drawn from the value as it was before the click, so the new selection colour appears
// on the next draw. Clicking the row already chosen doesn't set changed, which lets callers react
// to real changes alone.
template <class T>
Response bound(widgets::Ui& ui, widgets::Rect rect, T& value, T choice) {
  Response r = selectable_row(ui, rect, choice_label(choice), value == choice);
  if (r.clicked && value != choice) {
    value = choice;
    r.changed = true;
  }
  return r;
}

}  // namespace

// All leaves the switch and shares the final return with any value outside the enum, so a label
// always comes back.
std::string_view choice_label(PageParity choice) {
  switch (choice) {
    case PageParity::Even: return i18n::t(i18n::en("Even Pages Only"));
    case PageParity::Odd: return i18n::t(i18n::en("Odd Pages Only"));
    case PageParity::All: break;
  }
  return i18n::t(i18n::en("Even and Odd Pages"));
}

// Any takes the final return here, in the same way.
std::string_view choice_label(PageOrientation choice) {
  switch (choice) {
    case PageOrientation::Landscape: return i18n::t(i18n::en("Landscape Pages"));
    case PageOrientation::Portrait: return i18n::t(i18n::en("Portrait Pages"));
    case PageOrientation::Any: break;
  }
  return i18n::t(i18n::en("Landscape and Portrait Pages"));
}

// The value is written in place on a click, and the response reports the change to the caller.
Response page_choice(widgets::Ui& ui, widgets::Rect rect, PageParity& value, PageParity choice) {
  return bound(ui, rect, value, choice);
}

Response page_choice(widgets::Ui& ui, widgets::Rect rect, PageOrientation& value,
                     PageOrientation choice) {
  return bound(ui, rect, value, choice);
}

}  // namespace folium_ui::dialogs
