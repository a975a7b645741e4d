// The form focus: opening it on a widget, the value its commit makes, the editor's font
// size from the default appearance, and the order Tab visits the fields in.

#include <algorithm>
#include <charconv>
#include <cmath>

#include "folium/engine/edit.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/forms/forms_ui.hpp"

namespace folium_ui::forms_ui {

namespace {

using folium_forms::FieldKind;

// The flag counts only for list boxes; a combo box that carries it is still treated as a single
// choice.
bool multi_select(const folium_forms::Field& f) {
  return f.kind == FieldKind::List && (f.flags & folium_forms::FF_MULTI_SELECT) != 0;
}

// Splits at PDF white space, which includes the NUL byte. The results are views into s and must
// not outlive it.
std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  const auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0';
  };
  while (i < s.size()) {
    while (i < s.size() && space(s[i])) ++i;
    const std::size_t start = i;
    while (i < s.size() && !space(s[i])) ++i;
    // Trailing white space ends with i equal to start, and this test keeps that from adding an
    // empty word.
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

}  // namespace

// Gives the first match, or null. The pointer goes into fields and is only good while that list is
// unchanged.
const folium_forms::Field* find_field(const Fields& fields, std::string_view name) {
  const auto it = std::ranges::find(fields, name, &folium_forms::Field::name);
  return it == fields.end() ? nullptr : &*it;
}

// The draft starts as the field's value, and opened keeps a copy of it so that take_new_value can
// later tell whether the user has changed anything.
Focus open_focus(const folium_forms::Field& field, std::size_t widget) {
  Focus f;
  f.name = field.name;
  f.text = field.value.empty() ? std::string() : field.value.front();
  f.selection = field.value;
  f.opened = field.value;
  f.widget = widget;
  f.grab_focus = true;
  return f;
}

// Lets an open editor follow a value changed elsewhere, but only while the draft is untouched.
// Opened on "5" with the field now "7", a draft of "5" becomes "7", while "56" is kept.
void take_new_value(Focus& focus, const folium_forms::Field& field) {
  if (field.value == focus.opened) return;
  const std::string first = focus.opened.empty() ? std::string() : focus.opened.front();
  if (focus.text != first || focus.selection != focus.opened) return;
  focus.text = field.value.empty() ? std::string() : field.value.front();
  focus.selection = field.value;
  focus.opened = field.value;
  focus.caret_to_end = true;
}

// Gives an edit only when the draft differs from the field. Combos and single-choice lists always
// give none here, because choices() makes their edit at the click.
std::optional<folium_engine::Edit> draft_edit(const Focus& focus, const Fields& fields) {
  const folium_forms::Field* field = find_field(fields, focus.name);
  if (field == nullptr) return std::nullopt;
  using SetValue = folium_engine::Edit::SetFieldValue;
  if (field->kind == FieldKind::Text) {
    const std::string current = field->value.empty() ? std::string() : field->value.front();
    if (focus.text == current) return std::nullopt;
    return folium_engine::Edit(SetValue{field->name, folium_forms::FieldValue::text(focus.text)});
  }
  if (multi_select(*field)) {
    if (focus.selection == field->value) return std::nullopt;
    return folium_engine::Edit(
        SetValue{field->name, folium_forms::FieldValue::choice(focus.selection)});
  }
  return std::nullopt;
}

// Always closes the focus, even if there is nothing to save. The edit is only queued on the view,
// and the draft is kept in form.committed; fields still holds the old value afterwards.
void commit(canvas::DocView& view, FormView& form, const Fields& fields) {
  std::optional<Focus> taken = std::exchange(form.focus, std::nullopt);
  if (!taken) return;
  if (auto edit = draft_edit(*taken, fields)) {
    view.queued_edit = std::move(*edit);
    form.committed = std::move(*taken);
  }
}

// Reads the operand before Tf: "/Helv 12 Tf 0 g" gives 12. A size of 0, which in PDF means
// automatic, gives nothing, so the caller picks one.
std::optional<double> da_size(std::string_view da) {
  const auto tokens = words(da);
  const auto tf = std::ranges::find(tokens, std::string_view("Tf"));
  // A leading Tf has no operand, and tf - 1 would point before the first word.
  if (tf == tokens.end() || tf == tokens.begin()) return std::nullopt;
  const std::string_view n = *(tf - 1);
  double size = 0;
  const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), size);
  // The whole word must be a number, so "12pt" is refused although from_chars would read its 12.
  if (ec != std::errc() || end != n.data() + n.size() || !std::isfinite(size) || size <= 0)
    return std::nullopt;
  return size;
}

double editor_points(std::string_view da, double height) {
  if (const auto size = da_size(da)) return *size;
  // A widget 15 high gives 9 points; 30 gives 18, cut to 12; 8 gives 4.8, raised to 6.
  const double automatic = 0.6 * height;
  return std::isfinite(automatic) ? std::clamp(automatic, 6.0, 12.0) : 12.0;
}

float editor_pixels(double points, float scale) {
  const double px = points * static_cast<double>(scale);
  // Clamping NaN would return NaN, so it is caught here and gives 6, as NaN > 0 is false. Positive
  // infinity gives 64.
  if (!std::isfinite(px)) return px > 0 ? 64.0f : 6.0f;
  return static_cast<float>(std::clamp(px, 6.0, 64.0));
}

// Each visible, placed widget of a writable text, combo or list field is a stop of its own, so one
// field can have several.
std::vector<TabStop> tab_stops(const Fields& fields) {
  struct Ranked {
    TabStop stop;
    std::size_t rank;
  };
  std::vector<Ranked> list;
  for (std::size_t f = 0; f < fields.size(); ++f) {
    const auto& field = fields[f];
    if ((field.flags & folium_forms::FF_READ_ONLY) != 0) continue;
    if (field.kind != FieldKind::Text && field.kind != FieldKind::Combo &&
        field.kind != FieldKind::List)
      continue;
    for (std::size_t w = 0; w < field.widgets.size(); ++w) {
      const auto& widget = field.widgets[w];
      if (!widget.page || widget.hidden) continue;
      list.push_back({{f, w}, widget.tab});
    }
  }
  // Only the tab number is compared; equal numbers keep the order of fields and their widgets.
  std::ranges::stable_sort(list, {}, &Ranked::rank);
  std::vector<TabStop> out;
  out.reserve(list.size());
  for (const auto& r : list) out.push_back(r.stop);
  return out;
}

std::optional<TabStop> tab_move(const Fields& fields, const Focus& focus, bool forward) {
  const auto stops = tab_stops(fields);
  const auto named = [&](const TabStop& s) { return fields[s.field].name == focus.name; };
  auto at = std::ranges::find_if(
      stops, [&](const TabStop& s) { return named(s) && s.widget == focus.widget; });
  // If the focused widget itself is no stop, the move starts from the field's first stop.
  if (at == stops.end()) at = std::ranges::find_if(stops, named);
  if (at == stops.end()) return std::nullopt;
  const std::size_t n = stops.size();
  const auto pos = static_cast<std::size_t>(at - stops.begin());
  // Wraps at both ends. With three stops, forward from 2 gives 0, and back from 0 gives (0 + 3 -
  // 1) % 3 = 2. A single stop leads to itself.
  return stops[forward ? (pos + 1) % n : (pos + n - 1) % n];
}

}  // namespace folium_ui::forms_ui
