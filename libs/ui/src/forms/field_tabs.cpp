// The field properties dialog's Format, Validate, Calculate and Actions tabs. They edit
// the draft's records only: scripts and addresses typed here are stored by the edit OK
// makes, never run or opened while editing.

#include <array>
#include <limits>
#include <string>

#include "folium/ui/shared/dialog_parts.hpp"
#include "folium/ui/forms/field_props.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/code_editor.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/line_edit.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "forms/field_dialog_parts.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::prepare {

namespace af = folium_forms::af;
using i18n::fmt;
using i18n::t;
namespace parts = dialog_parts;

// Named, so that these helpers never meet the other files' in a unity build.
namespace tabs_impl {

constexpr float kGap = 12;

// The position in this table is the category number passed to `choose_category` and expected back
// from `format_category`, so the order is part of the contract with both. The entries are only
// marked for translation here; `translated` looks them up when the list is drawn.
constexpr std::array<const char*, 6> kCategories{i18n::en("None"), i18n::en("Number"),
                                                 i18n::en("Percentage"), i18n::en("Date"),
                                                 i18n::en("Time"), i18n::en("Special")};
// The index, not the text, is what the format record stores. Reordering the rows would change the
// meaning of separators already stored.
constexpr std::array<const char*, 5> kSeparators{"1,234.56", "1234.56", "1.234,56", "1234,56",
                                                 "1'234.56"};
// Stored by index as well, so new styles may only go at the end, together with the clamp in
// `number_rows`.
constexpr std::array<const char*, 4> kNegatives{"-1,234.01", "1,234.01 (red)", "(1,234.01)",
                                                "(1,234.01) (red)"};
// "None" stores no currency; the others are shown as they are.
constexpr std::array<const char*, 6> kCurrencies{"", "$", "\u20ac", "\u00a3", "\u00a5", "CHF "};
// The order must match the numbers used by `special_choice` and `choose_special`.
constexpr std::array<const char*, 5> kSpecials{i18n::en("Zip Code"), i18n::en("Zip Code + 4"),
                                               i18n::en("Phone Number"),
                                               i18n::en("Social Security Number"),
                                               i18n::en("Arbitrary Mask")};
// Here the pattern text itself is stored, so rows can be reordered or added without touching
// existing fields.
constexpr std::array<const char*, 18> kDatePatterns{
    "m/d",         "m/d/yy",       "mm/dd/yy",       "mm/yy",         "d-mmm",    "d-mmm-yy",
    "dd-mmm-yy",   "yy-mm-dd",     "mmm-yy",         "mmmm-yy",       "mmm d, yyyy",
    "mmmm d, yyyy", "m/d/yy h:MM tt", "m/d/yy HH:MM", "m/d/yyyy",      "mm/dd/yyyy",
    "yyyy-mm-dd",  "dd/mm/yyyy"};
constexpr std::array<const char*, 4> kTimePatterns{"HH:MM", "h:MM tt", "HH:MM:ss", "h:MM:ss tt"};
// The index is cast straight to `af::Calculate::Op`, so the rows must follow the order of that
// enumeration.
constexpr std::array<const char*, 5> kOperations{i18n::en("sum (+)"), i18n::en("product (x)"),
                                                 i18n::en("average"), i18n::en("minimum"),
                                                 i18n::en("maximum")};
// One row of the action list: its name, the label of its input box and the hint for that box. The
// row's index is the `kind` kept in the action draft.
struct ActionKind {
  const char* label;
  const char* box;
  const char* hint;
  // False for hints that are shown literally in every language, such as "JavaScript".
  bool translate_hint;
};
// Row 0 has a special role: `actions_tab` gives kind 0 the script editor and all other kinds a
// one-line field.
constexpr std::array<ActionKind, 8> kActionKinds{{
    {i18n::en("Run a JavaScript"), i18n::en("Script:"), "JavaScript", false},
    {i18n::en("Open a web link"), i18n::en("Value:"), "https://\u2026", false},
    {i18n::en("Reset a form"), i18n::en("Value:"),
     i18n::en("Fields to reset (comma-separated; empty: all)"), true},
    {i18n::en("Execute a menu item"), i18n::en("Value:"),
     i18n::en("Print, NextPage, PrevPage, FirstPage or LastPage"), true},
    {i18n::en("Go to a page view"), i18n::en("Value:"), i18n::en("Page number"), true},
    {i18n::en("Show a field"), i18n::en("Value:"), i18n::en("Field names (comma-separated)"), true},
    {i18n::en("Hide a field"), i18n::en("Value:"), i18n::en("Field names (comma-separated)"), true},
    {i18n::en("Submit a form"), i18n::en("Value:"), i18n::en("URL to submit to"), true},
}};

template <std::size_t N>
std::vector<std::string> shown_as_is(const std::array<const char*, N>& entries) {
  return {entries.begin(), entries.end()};
}
template <std::size_t N>
std::vector<std::string> translated(const std::array<const char*, N>& entries) {
  std::vector<std::string> out;
  for (const char* e : entries) out.emplace_back(t(e));
  return out;
}

// A one-line field with a hint painted while it is empty and not being typed into.
Response hinted_field(Ui& ui, Rect rect, std::string_view label, std::string& text,
                      std::string_view hint, const theme::Tokens& tokens) {
  // The field runs first, so the test below already sees text typed in this pass. The hint is only
  // painted and never enters `text`.
  const Response r = widgets::text_field(ui, rect, label, text, 65536);
  if (text.empty() && !r.has_focus) {
    widgets::row_text(ui, rect.x0 + 8, (rect.y0 + rect.y1) / 2, hint, parts::font(ui.ctx()),
                      tokens.text_faint, rect.width() - 16);
  }
  return r;
}

// A whole number of a small record (decimals) through the shared number field.
void small_count(Ui& ui, Rect rect, std::string_view label, std::uint8_t& value, int lo, int hi) {
  // The number field edits an int, so the byte goes through a copy and is written back only on a
  // change in an enabled dialog. `lo` and `hi` must lie within 0 to 255 for the cast to keep the
  // value.
  int shown = value;
  if (widgets::number_field(ui, rect, label, shown, lo, hi, "").changed && ui.enabled())
    value = static_cast<std::uint8_t>(shown);
}

float heading(Ui& ui, float y, std::string_view text, const theme::Tokens& tokens) {
  // The text is part of the child's name, so the two headings of the Actions tab get separate
  // children. Returns the bottom edge, from which the caller goes on.
  Ui cell = ui.child(widgets::Salt("heading", text).c_str(), ui.rect());
  return widgets::wrapped_text(cell, {ui.rect().x0, y}, text, theme::semibold(13), tokens.text, false)
      .rect.y1;
}

// Draws the rows for both number and percentage formats and moves `y` down past them. The format
// must hold one of these two; `format_tab` calls it only for those cases.
void number_rows(Ui& ui, float& y, af::Format& format, const theme::Tokens& tokens) {
  auto& ctx = ui.ctx();
  const float x0 = ui.rect().x0;
  auto* number = std::get_if<af::Format::Number>(&format.kind);
  auto* percent = std::get_if<af::Format::Percent>(&format.kind);
  // Both formats have these two settings, so the references let the shared rows edit whichever
  // record is present.
  std::uint8_t& decimals = number ? number->decimals : percent->decimals;
  std::uint8_t& separator = number ? number->separator : percent->separator;
  const std::string places(t("Decimal places:"));
  const std::string sep(t("Separator style:"));
  const std::string currency(t("Currency symbol:"));
  const std::string negative(t("Negative number style:"));
  Ui grid = ui.child(number ? "fmt-number" : "fmt-pct", ui.rect());
  // The label column is measured from the labels that will really be drawn, so a percentage does
  // not leave room for the currency and negative rows.
  const float vx = x0 + (number ? parts::label_width(ctx, {places, sep, currency, negative})
                                : parts::label_width(ctx, {places, sep})) +
                   kGap;
  parts::label(grid, {x0, y}, places, tokens.text);
  small_count(grid, Rect{vx, y, vx + 90, y + parts::kRow}, places, decimals, 0, 10);
  y += parts::kRow + 8;
  parts::label(grid, {x0, y}, sep, tokens.text);
  {
    const auto entries = shown_as_is(kSeparators);
    // A stored separator beyond the table shows as the last row: 9 displays entry 4. The record
    // keeps its 9 until the user picks something.
    const std::size_t at = std::min<std::size_t>(separator, 4);
    y = parts::drop_down(grid, {vx, y}, 160, sep, entries[at], entries, at,
                         [&](std::size_t i) { separator = static_cast<std::uint8_t>(i); })
            .y1 +
        8;
  }
  if (!number) return;
  parts::label(grid, {x0, y}, currency, tokens.text);
  {
    std::vector<std::string> entries{std::string(t("None"))};
    std::size_t at = 0;
    // Starts at 1 because slot 0 already holds the translated "None". `at` stays 0 when the stored
    // currency is not in the table.
    for (std::size_t i = 1; i < kCurrencies.size(); ++i) {
      entries.emplace_back(kCurrencies[i]);
      if (number->currency == kCurrencies[i]) at = i;
    }
    // The closed box shows the stored symbol itself, so a currency missing from the table, such as
    // "kr", is still visible and is kept until another is picked.
    const std::string closed = number->currency.empty() ? entries[0] : number->currency;
    const Rect box = parts::drop_down(grid, {vx, y}, 70, currency, closed, entries, at,
                                      [&](std::size_t i) { number->currency = kCurrencies[i]; });
    Ui cell = grid.child("before", grid.rect());
    (void)widgets::toggle(cell, {box.x1 + kGap, y + 4}, cell.enabled(),
                          widgets::CheckBox{&number->currency_first,
                                            std::string(t("Before the number"))},
                          std::uint8_t{3});
    y = box.y1 + 8;
  }
  parts::label(grid, {x0, y}, negative, tokens.text);
  {
    const auto entries = shown_as_is(kNegatives);
    // Only the displayed index is clamped, as for the separator above.
    const std::size_t at = std::min<std::size_t>(number->negative, 3);
    y = parts::drop_down(grid, {vx, y}, 160, negative, entries[at], entries, at,
                         [&](std::size_t i) { number->negative = static_cast<std::uint8_t>(i); })
            .y1;
  }
}

// Used for the special formats and for the mask, which is one of the choices. `choose_special` can
// leave `format` holding another alternative, so pointers into it must be fetched again after this
// call.
void special_list(Ui& ui, float& y, af::Format& format) {
  const std::string label(t("Special"));
  const auto entries = translated(kSpecials);
  const std::uint8_t at = special_choice(format);
  y = parts::drop_down(ui, {ui.rect().x0, y}, 240, label, entries[at], entries, at,
                       [&](std::size_t i) { choose_special(format, static_cast<std::uint8_t>(i)); })
          .y1;
}

// Inserts `piece` at the caret, in place of a selection.
void insert_at_caret(std::string& text, widgets::LineCaret& caret, std::string_view piece) {
  // Both ends are limited to the text length, since the caret may have been left beyond a text
  // that has become shorter. With "abcd", a selection from 1 to 3 and a tab as the piece, the
  // result is "a", tab, "d" and the caret goes to 2.
  const std::size_t from = std::min(caret.start(), text.size());
  const std::size_t to = std::min(caret.end(), text.size());
  text.replace(from, to - from, piece);
  // Setting the anchor too ends the selection, so a second insertion follows the first instead of
  // replacing it.
  caret.caret = caret.anchor = from + piece.size();
}

}  // namespace tabs_impl
using namespace tabs_impl;

// ---- Format ----

void format_tab(Ui& ui, float& y, FieldDraft& d, bool&, const theme::Tokens& tokens) {
  // Like the other tabs, it draws from `y` downwards, leaves `y` at the bottom of what it drew and
  // edits the draft in place. The category choice comes first and decides which rows follow.
  const float x0 = ui.rect().x0;
  {
    const std::string label(t("Select format category:"));
    const float x = parts::label(ui, {x0, y}, label, tokens.text) + kGap;
    const auto entries = translated(kCategories);
    const std::uint8_t at = format_category(d.format);
    y = parts::drop_down(ui, {x, y}, 180, label, entries[at], entries, at,
                         [&](std::size_t i) { choose_category(d.format, static_cast<std::uint8_t>(i)); })
            .y1;
  }
  y += 8;
  // Reads the kind only after the drop-down has run, so a new category shows its own rows at once.
  // The case numbers are the positions of the alternatives in the format variant and must change
  // with them.
  switch (d.format.kind.index()) {
    case 0:
      y = parts::text(ui, {x0, y}, t("The value is shown as typed."), tokens.text_muted);
      return;
    case 1:
    case 2:
      number_rows(ui, y, d.format, tokens);
      break;
    case 3:
    case 4: {
      const bool time = d.format.kind.index() == 4;
      std::string& pattern = time ? std::get<af::Format::Time>(d.format.kind).pattern
                                  : std::get<af::Format::Date>(d.format.kind).pattern;
      const std::string label(t("Format:"));
      float x = parts::label(ui, {x0, y}, label, tokens.text) + kGap;
      const auto entries = time ? shown_as_is(kTimePatterns) : shown_as_is(kDatePatterns);
      // One past the end means that no listed pattern matches, which is how a custom pattern
      // appears: with the 18 date patterns `at` is then 18.
      std::size_t at = entries.size();
      for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == pattern) at = i;
      // The drop-down and the custom field below edit the same string. Picking a pattern fills the
      // custom field, and a typed pattern becomes the text of the closed box.
      const Rect box = parts::drop_down(ui, {x, y}, 170, label, pattern, entries, at,
                                        [&](std::size_t i) { pattern = entries[i]; });
      const std::string custom(t("Custom:"));
      x = parts::label(ui, {box.x1 + kGap, y}, custom, tokens.text) + kGap;
      (void)widgets::text_field(ui, Rect{x, y, x + 120, y + parts::kRow}, custom, pattern, 256);
      y = box.y1;
      break;
    }
    case 5:
      special_list(ui, y, d.format);
      break;
    // The mask is a separate alternative in the variant but belongs to the special formats, so it
    // shows the same list with its own field below.
    default: {
      special_list(ui, y, d.format);
      // Picking a special format above replaces the mask.
      auto* mask = std::get_if<af::Format::Mask>(&d.format.kind);
      // After such a pick the mask record is gone, so the rest is skipped and control goes on to
      // the example line.
      if (mask == nullptr) break;
      y += 8;
      const std::string label(t("Mask:"));
      const float x = parts::label(ui, {x0, y}, label, tokens.text) + kGap;
      (void)widgets::text_field(ui, Rect{x, y, x + 160, y + parts::kRow}, label, mask->mask, 256);
      y += parts::kRow + 4;
      y = parts::text(ui, {x0, y}, t("9 digit, A letter, O letter or digit, X any character"),
                      tokens.text_faint);
      // Leaves before the example line; the legend of mask characters takes its place.
      return;
    }
  }
  // No line is drawn and `y` stays put when the format yields no example.
  if (const auto sample = format_example(d.format)) {
    y += 6;
    y = parts::text(ui, {x0, y}, fmt(t("Example: {sample}"), {{"sample", *sample}}), tokens.text_muted);
  }
}

// ---- Validate ----

void validate_tab(Ui& ui, float& y, FieldDraft& d, bool&, const theme::Tokens&) {
  const float x0 = ui.rect().x0;
  // The radio buttons work on this local flag, and the presence of the range is then brought into
  // line with it.
  bool ranged = d.validate.range.has_value();
  {
    Ui a = ui.child("not-validated", ui.rect());
    y = widgets::radio_value(a, {x0, y}, ranged, false, t("Field value is not validated")).rect.y1 + 4;
    Ui b = ui.child("in-range", ui.rect());
    y = widgets::radio_value(b, {x0, y}, ranged, true, t("Field value is in range:")).rect.y1 + 6;
  }
  // Runs on every enabled pass, not only after a click, so `set_range` has to leave an existing
  // range alone when the flag is already true; otherwise typed bounds would be lost. It must also
  // come before the reference to the range is taken below.
  if (ui.enabled()) set_range(d.validate, ranged);
  if (!d.validate.range) return;
  auto& range = *d.validate.range;
  // The limits are the largest finite doubles, so the field sets no practical limit of its own.
  // The lowest value is the negated maximum because `min()` of a double is the smallest positive
  // normal number.
  constexpr double kLow = -std::numeric_limits<double>::max();
  constexpr double kHigh = std::numeric_limits<double>::max();
  float x = x0 + 24;
  // Draws one optional bound as a check box with a number beside it, then moves `x` on so the next
  // bound lands to its right. Ticking the box sets the bound to `start`; clearing it removes the
  // bound, which leaves that side of the range open.
  const auto bound = [&](std::optional<double>& value, std::string_view label, double start) {
    bool present = value.has_value();
    Ui cell = ui.child(widgets::Salt("bound", label).c_str(), ui.rect());
    const Response c = widgets::toggle(cell, {x, y + 4}, cell.enabled(),
                                       widgets::CheckBox{&present, std::string(label)}, std::uint8_t{3});
    if (c.changed && cell.enabled()) {
      if (present)
        value = start;
      else
        value.reset();
    }
    Ui drag = cell.child("value", cell.rect());
    // Set after the check box has been handled, so the number becomes usable or greyed in the same
    // pass as the click.
    drag.set_enabled(value.has_value());
    double v = value.value_or(start);
    const float dx = c.rect.x1 + 8;
    // The extra test on `value` keeps an absent bound absent: the number shown for it is only
    // `start` and must not be stored.
    if (widgets::drag_value(drag, Rect{dx, y, dx + 120, y + parts::kRow}, label, v, kLow, kHigh, 1, 4, "")
            .changed &&
        value)
      value = v;
    x = dx + 120 + 24;
  };
  // Ticking both boxes on a range without bounds gives 0 to 100. The bounds are handled
  // independently, and nothing here compares them.
  bound(range.min, t("From:"), 0);
  bound(range.max, t("To:"), 100);
  y += parts::kRow;
}

// ---- Calculate ----

void calculate_tab(Ui& ui, float& y, FieldDraft& d, bool&, const theme::Tokens& tokens) {
  auto& ctx = ui.ctx();
  const float x0 = ui.rect().x0;
  // Mode 0 is no calculation, 1 the simple operation over fields and 2 the notation. The three
  // radio buttons form one group but are drawn in two parts, because the details of mode 1 sit
  // between them.
  std::uint8_t mode = calculate_mode(d.calculate);
  {
    Ui a = ui.child("not-calculated", ui.rect());
    y = widgets::radio_value(a, {x0, y}, mode, std::uint8_t{0}, t("Value is not calculated")).rect.y1 + 4;
    Ui b = ui.child("value-is", ui.rect());
    y = widgets::radio_value(b, {x0, y}, mode, std::uint8_t{1}, t("Value is the")).rect.y1 + 4;
    // The mode is applied before the variant is examined, so choosing the simple operation shows
    // its field list at once. Mode 2 is left out because its button comes later and applies it
    // itself.
    if (ui.enabled() && mode != 2) choose_calculate_mode(d.calculate, mode);
  }
  if (auto* simple = std::get_if<af::Calculate::Simple>(&d.calculate.kind)) {
    const float x = x0 + 24;
    const std::string label(t("Value is the"));
    const auto entries = translated(kOperations);
    // Clamped for the same reason as the other stored choices: an operation beyond the table must
    // not index past the entries.
    const auto at = std::min<std::size_t>(static_cast<std::size_t>(simple->op), 4);
    const Rect box = parts::drop_down(ui, {x, y}, 160, label, entries[at], entries, at, [&](std::size_t i) {
      simple->op = static_cast<af::Calculate::Op>(i);
    });
    parts::label(ui, {box.x1 + kGap, y}, t("of the following fields:"), tokens.text);
    y = box.y1 + 6;
    // The callback draws the rows from `top` and returns the height they used, which is a
    // difference and not a position.
    y = dialogs::scroll_area(ui, "calc-fields", y, 110, [&](Ui& area, float top) {
      float row = top;
      for (std::size_t i = 0; i < d.other_names.size(); ++i) {
        const std::string& name = d.other_names[i];
        // Rebuilt from the record on each pass, so the record stays the only source of the ticks.
        // A name in the record that is not among `other_names` gets no row and is not touched
        // here.
        bool on = std::find(simple->fields.begin(), simple->fields.end(), name) != simple->fields.end();
        Ui cell = area.child(static_cast<std::uint64_t>(i + 1), area.rect());
        const Response r = widgets::toggle(cell, {x, row}, cell.enabled(), widgets::CheckBox{&on, name},
                                           std::uint8_t{3});
        if (r.changed && cell.enabled()) check_field(*simple, name, on);
        row = r.rect.y1 + 2;
      }
      return row - top;
    });
    y += 6;
  }
  {
    Ui c = ui.child("notation", ui.rect());
    // Read again rather than reusing `mode`, because the block above may have changed it. If the
    // user has just left the notation for mode 0, `now` is 0 and the call below does not switch
    // back to 2.
    std::uint8_t now = calculate_mode(d.calculate);
    y = widgets::radio_value(c, {x0, y}, now, std::uint8_t{2}, t("Simplified field notation:")).rect.y1 + 4;
    if (ui.enabled()) choose_calculate_mode(d.calculate, now);
  }
  // Looked up after the last mode change, so the expression field appears or vanishes in the same
  // pass as the click.
  if (auto* notation = std::get_if<af::Calculate::Notation>(&d.calculate.kind)) {
    const float x = x0 + 24;
    (void)hinted_field(ui, Rect{x, y, x + 420, y + parts::kRow}, t("Simplified field notation:"),
                       notation->expression, "Price * Quantity", tokens);
    y += parts::kRow + 4;
    y = parts::text(ui, {x, y}, t("Field names with + - * / and parentheses; put \\ before spaces in names."),
                    tokens.text_faint);
  }
  (void)ctx;
}

// ---- Actions ----

void actions_tab(Ui& ui, float& y, FieldDraft& d, bool&, const theme::Tokens& tokens) {
  // The upper part composes one action in `d.action`, "Add" hands it to `add_action`, and the
  // lower part lists the actions in `d.field_actions` with a delete button each.
  auto& ctx = ui.ctx();
  const float x0 = ui.rect().x0;
  y = heading(ui, y, t("Add an Action"), tokens) + 8;
  const std::string trigger(t("Select Trigger:"));
  const std::string action(t("Select Action:"));
  // Needed before the rows are drawn, because the label of the input box counts towards the width
  // of the label column. A kind beyond the table falls back to the last row.
  const ActionKind& kind = kActionKinds[std::min<std::size_t>(d.action.kind, 7)];
  const std::string box(t(kind.box));
  const float vx = x0 + parts::label_width(ctx, {trigger, action, box}) + kGap;
  parts::label(ui, {x0, y}, trigger, tokens.text);
  {
    std::vector<std::string> entries;
    for (std::uint8_t i = 0; i < 6; ++i) entries.emplace_back(t(trigger_label(static_cast<Trigger>(i))));
    // Not clamped, unlike the kind below: the draft's trigger must be one of the six values listed
    // by the loop.
    const auto at = static_cast<std::size_t>(d.action.trigger);
    y = parts::drop_down(ui, {vx, y}, 220, trigger, entries[at], entries, at,
                         [&](std::size_t i) { d.action.trigger = static_cast<Trigger>(i); })
            .y1 +
        8;
  }
  parts::label(ui, {x0, y}, action, tokens.text);
  {
    std::vector<std::string> entries;
    for (const auto& k : kActionKinds) entries.emplace_back(t(k.label));
    const auto at = std::min<std::size_t>(d.action.kind, 7);
    y = parts::drop_down(ui, {vx, y}, 220, action, entries[at], entries, at,
                         [&](std::size_t i) { d.action.kind = static_cast<std::uint8_t>(i); })
            .y1 +
        8;
  }
  parts::label(ui, {x0, y}, box, tokens.text);
  const std::string hint(kind.translate_hint ? t(kind.hint) : std::string_view(kind.hint));
  if (d.action.kind == 0) {
    const Rect rect{vx, y, vx + 340, y + widgets::code_editor_height(ctx, 3)};
    const Response r = widgets::code_editor(ui, rect, "action-script", hint, d.action.text, 1 << 20,
                                            widgets::field_clipboard(ctx));
    // In the script the Tab key types a tab instead of moving on.
    if (r.has_focus && ui.enabled()) {
      // The presses are consumed so that nothing later in this pass acts on them, and each counted
      // press inserts one tab. This happens only while the editor has the focus and the dialog is
      // enabled.
      auto& caret = widgets::line_caret(ctx, r.id, d.action.text);
      for (int n = ctx.count_and_consume(loom_ui::gui::Key::Tab); n > 0; --n)
        insert_at_caret(d.action.text, caret, "\t");
    }
    y = rect.y1 + 8;
  } else {
    (void)hinted_field(ui, Rect{vx, y, vx + 340, y + parts::kRow}, box, d.action.text, hint, tokens);
    y += parts::kRow + 8;
  }
  // A refusal stays in sight until the composed action changes.
  struct Refusal {
    std::optional<ActionRefusal> message;
    ActionDraft for_draft;
  };
  // Kept in the context under an id derived from this tab, because the message has to outlive the
  // pass in which the button was clicked. It is not part of the field draft.
  auto& refusal = ctx.memory<Refusal>(loom_ui::gui::derive_id(ui.id(), "action-refusal"));
  {
    Ui cell = ui.child("add-action", ui.rect());
    const Response r = widgets::pill_button(cell, {x0, y}, t("Add"), true);
    if (r.clicked && ui.enabled()) {
      refusal.message = add_action(d);
      // Copied after `add_action`, so the comparison below is against the composed action as that
      // call left it.
      refusal.for_draft = d.action;
    }
    y = r.rect.y1 + 4;
  }
  // An edit to the trigger, kind or text makes the drafts differ and drops the message for good;
  // typing the old text again does not bring it back.
  if (refusal.message && refusal.for_draft == d.action)
    y = parts::text(ui, {x0, y}, i18n::describe(*refusal.message), tokens.text_muted) + 4;
  else
    refusal.message.reset();
  y += 8;
  y = heading(ui, y, t("Actions"), tokens) + 6;
  // The framed list, its height known before its rows are drawn.
  constexpr float kRowH = 32;
  constexpr float kMargin = 8;
  // The frame has to be painted first, or its fill would cover the rows, so its height is worked
  // out from the count: three actions give 96, or 112 with both margins, and an empty list gives
  // 24, or 40.
  const float rows = d.field_actions.empty() ? 24 : kRowH * static_cast<float>(d.field_actions.size());
  const Rect frame{x0, y, ui.rect().x1, y + rows + 2 * kMargin};
  ui.painter().rect_filled(frame, tokens.sunken, 6);
  ui.painter().rect_stroke(frame, tokens.border, 1, 6);
  float row = y + kMargin;
  if (d.field_actions.empty()) {
    parts::text(ui, {x0 + kMargin, row + 2}, t("No actions"), tokens.text_muted);
  } else {
    // Remembers the row to delete until the loop is over. Erasing inside it would invalidate the
    // references to the current entry and shift the rows still to be drawn.
    std::optional<std::size_t> remove;
    // Measured over the trigger names and not just those in use, so the descriptions start in one
    // column. A new trigger belongs in this list too, or its name may run into the description.
    const float tw = parts::label_width(ctx, {t("Mouse Up"), t("Mouse Down"), t("Mouse Enter"),
                                              t("Mouse Exit"), t("On Focus"), t("On Blur")});
    const std::string del(t("Delete"));
    const float dw = widgets::pill_size(widgets::text_width(ctx, del, theme::medium(12.5f))).x;
    for (std::size_t i = 0; i < d.field_actions.size(); ++i) {
      const auto& [when, what] = d.field_actions[i];
      // The line ends 8 pixels before the delete button, which is placed against the right margin.
      // The text and the button use children with different numbers so that their ids do not mix.
      Ui line = ui.child(static_cast<std::uint64_t>(500 + i), Rect{x0 + kMargin, row, frame.x1 - kMargin - dw - 8, row + kRowH});
      parts::label(line, {x0 + kMargin, row}, t(trigger_label(when)), tokens.text, 28);
      parts::label(line, {x0 + kMargin + tw + kGap, row}, what.describe(), tokens.text_muted, 28);
      Ui cell = ui.child(static_cast<std::uint64_t>(900 + i), ui.rect());
      if (widgets::pill_button(cell, {frame.x1 - kMargin - dw, row}, del, false).clicked && ui.enabled())
        remove = i;
      row += kRowH;
    }
    // The frame keeps the height computed before the removal; the list shrinks when the tab is
    // next drawn.
    if (remove) d.field_actions.erase(d.field_actions.begin() + static_cast<std::ptrdiff_t>(*remove));
  }
  y = frame.y1;
}

}  // namespace folium_ui::prepare
