// The field properties dialog's frame (title, wrapping tab bar, locked banner, Locked,
// OK and Cancel) and its General, Appearance, Position and Options tabs. Every control
// edits the draft; the document changes only on OK, through the host.

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <utility>

#include "folium/ui/shared/dialog_parts.hpp"
#include "folium/ui/look/swatches.hpp"
#include "folium/ui/look/logo.hpp"
#include "folium/ui/forms/field_props.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "forms/field_dialog_parts.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::prepare {

namespace author = folium_forms::author;
using i18n::fmt;
using i18n::t;
namespace parts = dialog_parts;

// ---- Shared pieces ----

namespace dialog_parts {

// The measuring helpers and the label and text drawing below take their font from here, so a
// label's measured width and its drawn width agree.
theme::FontId font(loom_ui::gui::Context& ctx) { return dialogs::body_font(ctx); }

// Takes the maximum over the labels, starting at 0, so an empty list gives 0. The tabs pass their
// translated labels and add kGapX to get the x of the value column, which therefore moves with the
// language.
float label_width(loom_ui::gui::Context& ctx, std::initializer_list<std::string_view> labels) {
  float w = 0;
  for (auto l : labels) w = std::max(w, widgets::text_width(ctx, l, font(ctx)));
  return w;
}

// Centres the text by measuring "Ag" rather than the label itself, so that labels with and without
// descenders share one baseline offset. With a row of 30 and a line of 18 the text starts 6 below
// at.y; a row lower than the line gives 0, never a negative shift.
float label(Ui& ui, Vec2 at, std::string_view text, theme::Color color, float row) {
  auto& ctx = ui.ctx();
  const float line = theme::text_size(ctx, font(ctx), "Ag").y;
  // The scope is salted with the label's text, so the same text drawn twice in one Ui would get
  // the same scope. Draw the second one from another child scope, as text_options does for its two
  // "characters" labels.
  Ui cell = ui.child(widgets::Salt("label", text).c_str(), ui.rect());
  const auto r = widgets::wrapped_text(cell, {at.x, at.y + std::max(0.0f, (row - line) / 2)}, text,
                                       font(ctx), color, true);
  return r.rect.x1;
}

float text(Ui& ui, Vec2 at, std::string_view text, theme::Color color) {
  Ui cell = ui.child(widgets::Salt("text", text).c_str(), ui.rect());
  return widgets::wrapped_text(cell, at, text, font(ui.ctx()), color, false).rect.y1;
}

// Marks the entry whose index equals current. A current at or past entries.size() marks none,
// which position_tab and choice_options use for a value that is not among the entries; closed then
// still shows that value.
Rect drop_down(Ui& ui, Vec2 at, float width, std::string_view label, std::string_view closed,
               const std::vector<std::string>& entries, std::size_t current,
               const std::function<void(std::size_t)>& choose) {
  Ui cell = ui.child(widgets::Salt("drop", label).c_str(), ui.rect());
  std::vector<widgets::ComboItem> items;
  for (std::size_t i = 0; i < entries.size(); ++i) items.push_back({entries[i], i == current});
  // Read once before the list is drawn and tested again inside the callback, so that a pick made
  // while the scope is disabled never reaches choose. The callback refers to locals of this call
  // and must not be kept beyond it.
  const bool enabled = cell.enabled();
  return widgets::combo(cell, at, width, label, closed, items,
                        [&](std::size_t i) {
                          if (enabled) choose(i);
                          return true;
                        })
      .rect;
}

// Measures each entry as a closed drop-down, so the result already includes what combo_width adds
// around the text.
float drop_width(loom_ui::gui::Context& ctx, const std::vector<std::string>& entries) {
  float w = 0;
  for (const auto& e : entries) w = std::max(w, widgets::combo_width(ctx, e));
  return w;
}

}  // namespace dialog_parts

// Named, so that these helpers never meet the other files' in a unity build.
namespace dialog_impl {

constexpr float kGapX = 12;

std::vector<std::string> translated(std::initializer_list<const char*> english) {
  std::vector<std::string> out;
  for (const char* e : english) out.emplace_back(t(e));
  return out;
}

// A check box bound to a bool, in its own scope; returns its response.
Response check(Ui& ui, Vec2 at, bool& value, std::string_view label) {
  // The label names the scope, so two boxes with the same label need different parent scopes;
  // colour_row opens one for each of its "No color" boxes. The box writes straight to value
  // through the pointer it is given.
  Ui cell = ui.child(widgets::Salt("check", label).c_str(), ui.rect());
  return widgets::toggle(cell, at, cell.enabled(), widgets::CheckBox{&value, std::string(label)},
                         std::uint8_t{3});
}

// A whole-number field over a size that writes back only what the user changed (a value
// shown clamped into the range stays as it is).
Response count_field(Ui& ui, Rect rect, std::string_view label, std::size_t& value, int lo, int hi) {
  // The comparison is made in std::size_t before the cast, so a huge stored value can't overflow
  // int. hi must not be negative, or its cast would turn into a huge bound.
  int shown = static_cast<int>(std::min<std::size_t>(value, static_cast<std::size_t>(hi)));
  const Response r = widgets::number_field(ui, rect, label, shown, lo, hi, "");
  // Writes only on a change. A max_len of 800 in a field that ends at 500 is shown as 500 but
  // stays 800 in the draft until the user edits it, so merely opening a tab makes no difference
  // for props() to report.
  if (r.changed && ui.enabled()) value = static_cast<std::size_t>(shown);
  return r;
}

// Gives the closed text of the font drop-down. These are names, not phrases to translate, and they
// must match the entries listed in appearance_tab. An unknown value reads as Helvetica.
std::string_view font_name(author::FieldFont f) {
  switch (f) {
    case author::FieldFont::TimesRoman:
      return "Times Roman";
    case author::FieldFont::Courier:
      return "Courier";
    case author::FieldFont::Helvetica:
      break;
  }
  return "Helvetica";
}

// The position in this table is the numeric value of author::BorderStyle: appearance_tab casts in
// both directions. Reordering the entries would change which style a pick stores.
constexpr std::array<const char*, 5> kStyles{i18n::en("Solid"), i18n::en("Dashed"),
                                             i18n::en("Beveled"), i18n::en("Inset"),
                                             i18n::en("Underline")};
constexpr std::array<const char*, 6> kChecks{i18n::en("Check"),   i18n::en("Circle"),
                                             i18n::en("Cross"),   i18n::en("Diamond"),
                                             i18n::en("Square"),  i18n::en("Star")};
// Indexed by the draft's alignment number, so 0 is Left, 1 is Center and 2 is Right.
constexpr std::array<const char*, 3> kAlignments{i18n::en("Left"), i18n::en("Center"),
                                                 i18n::en("Right")};

// "No color" and the swatch grid of one optional colour, in the scope ("field-color", n).
float colour_row(Ui& ui, Vec2 at, std::optional<author::Colour>& colour, std::uint64_t n) {
  // n keeps the border row and the fill row apart: both draw a "No color" box and a "grid" scope,
  // which would otherwise share their identity.
  Ui scope = ui.child(widgets::Salt("field-color", std::to_string(n)).c_str(), ui.rect());
  // The box works on a local that is derived from the colour again on each draw, so picking a
  // swatch unticks "No color" without any extra step.
  bool none = !colour.has_value();
  const Response r = check(scope, at, none, t("No color"));
  // Ticking the box drops the colour. Unticking it needs some colour to put in place, and that is
  // black, since an empty optional would tick the box again on the next draw.
  if (r.changed && scope.enabled()) {
    if (none)
      colour.reset();
    else
      colour = author::Colour{0, 0, 0};
  }
  Ui grid = scope.child("grid", scope.rect());
  const auto pick = swatches::swatch_grid(grid, {r.rect.x1 + kGapX, at.y}, colour);
  if (pick.chosen && scope.enabled()) colour = *pick.chosen;
  // The box and the grid stand side by side, so the row is as high as the taller of the two.
  return std::max(r.rect.height(), pick.size.y);
}

}  // namespace dialog_impl
using namespace dialog_impl;

Response flag_box(Ui& ui, Vec2 at, std::uint32_t& flags, std::uint32_t mask, bool inverted,
                  std::string_view label) {
  // Turns the bit into a plain bool for the check box and writes it back only when the user
  // changed it. With inverted the box shows the opposite of the bit: for "Check spelling" a set
  // bit is an unticked box.
  bool checked = flag_checked(flags, mask, inverted);
  Response r = check(ui, at, checked, label);
  if (r.changed && ui.enabled()) set_flag(flags, mask, inverted, checked);
  return r;
}

// ---- The frame ----

BodyAnswer body(Ui& ui, FieldDraft& d, const theme::Tokens& tokens) {
  // Draws the whole dialog from top to bottom, with y carrying the next free position from part to
  // part. A tab reports Enter through apply, the buttons add their own answer, and the caller gets
  // both together with the height used.
  auto& ctx = ui.ctx();
  const float x0 = ui.rect().x0;
  const float width = 600;
  // The frame is 600 wide whatever the width of ui, and the tab bar wraps against that same
  // number.
  Ui frame = ui.child("field-props", Rect{x0, ui.rect().y0, x0 + width, ui.rect().y1});
  float y = frame.rect().y0;
  {
    Ui title = frame.child("title", frame.rect());
    y = widgets::wrapped_text(title, {x0, y}, t(title_for(d.kind)), theme::semibold(18), tokens.text,
                              false)
            .rect.y1;
  }
  y += 6;
  // The tab bar wraps onto further rows when the tabs do not fit the width.
  {
    float x = x0;
    float row_h = 0;
    for (const std::uint8_t tab : tabs_for(d.kind)) {
      const std::string label(t(tab_label(tab)));
      const float w = widgets::mode_tab_size(theme::text_size(ctx, theme::semibold(13.5f), label).x).x;
      // The test x > x0 keeps the first tab of a row from wrapping, so a tab wider than the whole
      // frame doesn't leave an empty row above it. As an example, a tab 70 wide at offset 560
      // would end at 630, past 600, and moves to the next row.
      if (x > x0 && x + w > x0 + width) {
        x = x0;
        y += row_h;
        row_h = 0;
      }
      // Salted with the English label, not the translated one, so a tab keeps its identity when
      // the language changes.
      Ui cell = frame.child(widgets::Salt("tab", tab_label(tab)).c_str(), frame.rect());
      const Response r = widgets::mode_tab(cell, {x, y}, label, d.tab == tab, Role::Tab);
      // The click takes effect within this same draw: the content further down is already that of
      // the new tab, while tabs drawn earlier in the loop still show the old selection until the
      // next draw.
      if (r.clicked) d.tab = tab;
      x = r.rect.x1 + 4;
      row_h = std::max(row_h, r.rect.height());
    }
    y += row_h;
  }
  frame.painter().line({x0, y}, {x0 + width, y}, tokens.border, 1);
  y += 6;
  // A tab the kind does not have shows General.
  const auto tabs = tabs_for(d.kind);
  // The draft can hold a number its kind has no tab for, such as 3 (Options) for a signature
  // field. It is corrected here, before the number picks the content's scope and function.
  if (std::find(tabs.begin(), tabs.end(), d.tab) == tabs.end()) d.tab = 0;
  // Evaluated before the Locked box is drawn, so unticking that box enables the content on the
  // next draw, not on this one.
  const bool disabled = locked_out(d);
  if (disabled) {
    y = parts::text(frame, {x0, y}, t("This field is locked. Unlock it to change its properties."),
                    tokens.text_muted) +
        8;
  }
  bool apply = false;
  {
    // Each tab's content gets its own scope number, 100 plus the tab, so that controls in
    // different tabs don't share state.
    Ui content = frame.child(static_cast<std::uint64_t>(100 + d.tab), frame.rect());
    // Only the content is disabled. The Locked box and the buttons belong to the frame and stay
    // usable, otherwise a locked field could not be unlocked here.
    content.set_enabled(!disabled);
    // The tabs by their numbers; any other number shows General.
    static constexpr std::array<TabBody*, 8> kTabs{general_tab,   appearance_tab, position_tab,
                                                   options_tab,   format_tab,     validate_tab,
                                                   calculate_tab, actions_tab};
    // The table's order must match the numbers used by tabs_for and tab_label. The bounds test
    // guards the array access.
    kTabs[d.tab < kTabs.size() ? d.tab : 0](content, y, d, apply, tokens);
  }
  y += 8;
  {
    // Edits the draft's own locked value; the one in the snapshot stays as it was, and locked_out
    // compares the two.
    const Response r = check(frame, {x0, y}, d.locked, t("Locked"));
    y = r.rect.y1 + 6;
  }
  BodyAnswer answer;
  dialogs::Column col{frame, y};
  // The answer is the index of the button in the list: 0 is OK, and anything else counts as
  // Cancel.
  if (auto c = col.buttons({{t("OK"), true}, {t("Cancel"), false}})) {
    if (*c == 0)
      apply = true;
    else
      answer.cancel = true;
  }
  answer.apply = apply;
  // Measured from the top of ui to the end of the button column, so it includes the wrapped tab
  // rows and the locked banner when they are there.
  answer.height = col.y - ui.rect().y0;
  return answer;
}

// ---- General ----

void general_tab(Ui& ui, float& y, FieldDraft& d, bool& apply, const theme::Tokens& tokens) {
  // Lays out two labelled text fields on a common value column and then the common check boxes. Of
  // the four tabs in this file it is the one that uses apply.
  auto& ctx = ui.ctx();
  const float x0 = ui.rect().x0;
  const std::string name(t("Name:"));
  const std::string tip(t("Tooltip:"));
  const float vx = x0 + parts::label_width(ctx, {name, tip}) + kGapX;
  parts::label(ui, {x0, y}, name, tokens.text);
  const Response r = widgets::text_field(ui, Rect{vx, y, vx + 340, y + parts::kRow}, name,
                                         d.partial_name, 4096);
  // Enter ends the editing of the name as OK does.
  if (r.has_focus && ui.enabled() &&
      (ctx.consume_key(loom_ui::gui::Key::Enter) || ctx.consume_key(loom_ui::gui::Key::KeypadEnter))) {
    // Reached only when the name has the focus and the tab is enabled. The conditions stand before
    // consume_key so that in other cases the key press is not used up here and stays available to
    // other controls.
    ctx.surrender_focus();
    apply = true;
  }
  y += parts::kRow + 10;
  parts::label(ui, {x0, y}, tip, tokens.text);
  (void)widgets::text_field(ui, Rect{vx, y, vx + 340, y + parts::kRow}, tip, d.tooltip, 4096);
  y += parts::kRow + 12;
  y = widgets::section_title(ui, {x0, y}, i18n::en("Common Properties"));
  y = check(ui, {x0, y}, d.read_only, t("Read Only")).rect.y1 + 4;
  y = check(ui, {x0, y}, d.required, t("Required")).rect.y1;
}

// ---- Appearance ----

void appearance_tab(Ui& ui, float& y, FieldDraft& d, bool&, const theme::Tokens& tokens) {
  // The font size is part of the draft itself, the rest of the tab edits the optional look.
  // Colours, thickness and style are therefore drawn only when the draft has one.
  auto& ctx = ui.ctx();
  const float x0 = ui.rect().x0;
  const std::string size(t("Font Size:"));
  const std::string font(t("Font:"));
  const std::string colour(t("Text Color:"));
  const std::string border(t("Border Color:"));
  const std::string fill(t("Fill Color:"));
  const std::string thickness(t("Line Thickness:"));
  const std::string style(t("Line Style:"));
  const float vx =
      x0 + parts::label_width(ctx, {size, font, colour, border, fill, thickness, style}) + kGapX;
  parts::label(ui, {x0, y}, size, tokens.text);
  {
    // A font size of 0 stands for the automatic size, so there is no separate flag to keep in
    // step. Unticking Auto starts from 12.
    bool automatic = d.font_size == 0;
    const Response a = check(ui, {vx, y + 4}, automatic, t("Auto"));
    if (a.changed && ui.enabled()) d.font_size = automatic ? 0 : 12;
    Ui drag = ui.child("font-size", ui.rect());
    // Disabled while the size is 0. The slider's range begins at 2, so 0 can be reached only
    // through the Auto box.
    drag.set_enabled(d.font_size != 0);
    const float dx = a.rect.x1 + kGapX;
    (void)widgets::drag_value(drag, Rect{dx, y, dx + 110, y + parts::kRow}, size, d.font_size, 2,
                              100, 0.25, 2, " pt");
  }
  y += parts::kRow + 10;
  // Without a look the tab ends after the font size; y has already moved past that row, so the
  // frame continues in the right place.
  if (!d.look) return;
  author::Look& look = *d.look;
  parts::label(ui, {x0, y}, font, tokens.text);
  {
    // The order is the numeric order of author::FieldFont, because the index is cast to and from
    // the enum below. The names are the same as those font_name returns.
    const std::vector<std::string> names{"Helvetica", "Times Roman", "Courier"};
    const auto r = parts::drop_down(ui, {vx, y}, 200, font, font_name(look.font), names,
                                    static_cast<std::size_t>(look.font), [&](std::size_t i) {
                                      look.font = static_cast<author::FieldFont>(i);
                                    });
    y = r.y1 + 10;
  }
  // Centred on the height of one swatch cell, so that the label lines up with the grid's first
  // row.
  parts::label(ui, {x0, y}, colour, tokens.text, swatches::kSwatchCell);
  {
    Ui grid = ui.child("text-colour", ui.rect());
    const auto pick = swatches::swatch_grid(grid, {vx, y}, look.text_colour);
    if (pick.chosen && ui.enabled()) look.text_colour = *pick.chosen;
    y += pick.size.y + 10;
  }
  y = widgets::section_title(ui, {x0, y}, i18n::en("Borders and Colors"));
  parts::label(ui, {x0, y}, border, tokens.text, 28);
  y += colour_row(ui, {vx, y + 2}, look.border, 0) + 8;
  parts::label(ui, {x0, y}, fill, tokens.text, 28);
  y += colour_row(ui, {vx, y + 2}, look.fill, 1) + 8;
  parts::label(ui, {x0, y}, thickness, tokens.text);
  {
    const auto names = translated({i18n::en("Thin"), i18n::en("Medium"), i18n::en("Thick")});
    // Uses the same limits as thickness_label, so the marked entry and the closed text agree;
    // change both together. A width of 1.5 gives index 1, Medium.
    const std::size_t at = look.border_width <= 1 ? 0 : look.border_width <= 2 ? 1 : 2;
    const auto r = parts::drop_down(ui, {vx, y}, 200, thickness, t(thickness_label(look.border_width)),
                                    names, at, [&](std::size_t i) {
                                      // Entries 0, 1 and 2 store the widths 1, 2 and 3. A field
                                      // that came with a width of 5 shows Thick and keeps 5 until
                                      // an entry is picked; picking Thick then makes it 3.
                                      look.border_width = static_cast<double>(i + 1);
                                    });
    y = r.y1 + 8;
  }
  parts::label(ui, {x0, y}, style, tokens.text);
  {
    std::vector<std::string> names;
    for (const char* s : kStyles) names.emplace_back(t(s));
    // Limited to the last entry, so that a style value outside the table can't index past names.
    const auto at = std::min<std::size_t>(static_cast<std::size_t>(look.border_style), 4);
    const auto r = parts::drop_down(ui, {vx, y}, 200, style, names[at], names, at, [&](std::size_t i) {
      look.border_style = static_cast<author::BorderStyle>(i);
    });
    y = r.y1;
  }
}

// ---- Position ----

void position_tab(Ui& ui, float& y, FieldDraft& d, bool&, const theme::Tokens& tokens) {
  auto& ctx = ui.ctx();
  const float x0 = ui.rect().x0;
  // The order is that of d.position: left, bottom, width, height. The grid below goes through both
  // arrays with the one index row * 2 + col.
  const std::array<std::string, 4> labels{std::string(t("Left:")), std::string(t("Bottom:")),
                                          std::string(t("Width:")), std::string(t("Height:"))};
  // Left and Width share the first label column and Bottom and Height the second, so each column
  // is as wide as the wider of its two labels.
  const float c1 = parts::label_width(ctx, {labels[0], labels[2]});
  const float c3 = parts::label_width(ctx, {labels[1], labels[3]});
  constexpr float kDrag = 140;
  for (int row = 0; row < 2; ++row) {
    float x = x0;
    for (int col = 0; col < 2; ++col) {
      const std::size_t i = static_cast<std::size_t>(row * 2 + col);
      parts::label(ui, {x, y}, labels[i], tokens.text);
      x += (col == 0 ? c1 : c3) + kGapX;
      // Left and bottom may be negative, as a widget can lie outside the page's corner. Width and
      // height start at 4, the same minimum that props() enforces when it builds the rectangle.
      const double lo = row == 0 ? -14400 : 4;
      (void)widgets::drag_value(ui, Rect{x, y, x + kDrag, y + parts::kRow}, labels[i], d.position[i],
                                lo, 14400, 0.5, 2, " pt");
      x += kDrag + kGapX;
    }
    y += parts::kRow + 10;
  }
  y = parts::text(ui, {x0, y}, t("Points from the page's bottom-left corner."), tokens.text_faint);
  y += 8;
  const std::string rotation(t("Rotation:"));
  const float rx = parts::label(ui, {x0, y}, rotation, tokens.text) + kGapX;
  constexpr std::array<std::int64_t, 4> kAngles{0, 90, 180, 270};
  std::vector<std::string> names;
  // The value 4 is one past the last angle and means no match. A rotation of 45 then shows as 45°
  // in the closed drop-down with no entry marked.
  std::size_t at = 4;
  for (std::size_t i = 0; i < kAngles.size(); ++i) {
    names.push_back(std::to_string(kAngles[i]) + "\u00b0");
    if (kAngles[i] == d.rotation) at = i;
  }
  // Angles are shown as they are, never translated.
  const std::string shown = std::to_string(d.rotation) + "\u00b0";
  // Goes through rotate_to rather than setting d.rotation, because a quarter turn must also swap
  // the width and height.
  const auto r = parts::drop_down(ui, {rx, y}, 120, rotation, shown, names, at,
                                  [&](std::size_t i) { rotate_to(d, kAngles[i]); });
  y = r.y1;
}

// ---- Options ----

// Named, so that these helpers never meet the other files' in a unity build.
namespace dialog_impl {

// Serves both check boxes and radio buttons; the kind changes the wording and adds the unison
// option. The default is stored as the name of the on state, not as a bool.
void check_options(Ui& ui, float& y, FieldDraft& d, const theme::Tokens& tokens) {
  const float x0 = ui.rect().x0;
  const bool radio = d.kind == folium_forms::FieldKind::Radio;
  y = parts::text(ui, {x0, y}, fmt(t("Export Value: {on}"), {{"on", d.on_state}}), tokens.text) + 8;
  // The empty test comes first because an empty on state would equal an empty default value and
  // show the box as ticked.
  bool by_default = !d.on_state.empty() && d.default_value == d.on_state;
  const Response r = check(ui, {x0, y}, by_default,
                           radio ? t("Button is checked by default") : t("Check box is checked by default"));
  if (r.changed && ui.enabled()) {
    // A widget without an on state can't be checked by default.
    d.default_value = by_default ? d.on_state : std::string();
  }
  y = r.rect.y1 + 8;
  // The style row is left out when the draft holds no check style.
  if (d.check_style) {
    const std::string label(radio ? t("Button Style:") : t("Check Box Style:"));
    const float x = parts::label(ui, {x0, y}, label, tokens.text) + kGapX;
    std::vector<std::string> names;
    for (const char* s : kChecks) names.emplace_back(t(s));
    // Keeps the index within the six names when the stored style is out of range.
    const auto at = std::min<std::size_t>(static_cast<std::size_t>(*d.check_style), 5);
    const auto box = parts::drop_down(ui, {x, y}, 180, label, names[at], names, at, [&](std::size_t i) {
      d.check_style = static_cast<author::CheckStyle>(i);
    });
    y = box.y1 + 8;
  }
  if (radio) {
    // This bit has a meaning that depends on the kind: here it joins equal radio buttons, while
    // text_options shows the same mask as rich text formatting.
    y = flag_box(ui, {x0, y}, d.flags, 33554432,
                 false, t("Buttons with the same name and value are selected in unison"))
            .rect.y1;
  }
}

// Draws the field for a new item, the scrolling list, the default and the flags, in that order. An
// item added at the top already appears in the list and among the default's entries in the same
// draw.
void choice_options(Ui& ui, float& y, FieldDraft& d, const theme::Tokens& tokens) {
  auto& ctx = ui.ctx();
  const float x0 = ui.rect().x0;
  const std::string item(t("Item:"));
  {
    const float x = parts::label(ui, {x0, y}, item, tokens.text) + kGapX;
    const Response r =
        widgets::text_field(ui, Rect{x, y, x + 240, y + parts::kRow}, item, d.new_item, 4096);
    bool add = false;
    if (r.has_focus && ui.enabled() &&
        (ctx.consume_key(loom_ui::gui::Key::Enter) || ctx.consume_key(loom_ui::gui::Key::KeypadEnter))) {
      ctx.surrender_focus();
      add = true;
    }
    Ui cell = ui.child("add-item", ui.rect());
    if (widgets::pill_button(cell, {x + 240 + 8, y + 1}, t("Add"), false).clicked) add = true;
    // Enter and the Add button both set one flag, so an item is added at most once per draw.
    // add_item itself turns down blank text, and the result needs no handling here.
    if (add && ui.enabled()) (void)add_item(d);
    y += parts::kRow + 6;
  }
  y = widgets::section_title(ui, {x0, y}, i18n::en("Item List"));
  // The requests are carried out once the whole list is drawn.
  std::optional<std::size_t> remove;
  std::optional<std::size_t> up;
  y = dialogs::scroll_area(ui, "items", y, 140, [&](Ui& area, float top) {
    float row_y = top;
    for (std::size_t i = 0; i < d.options.size(); ++i) {
      // A row's identity is its position, not its text, so equal options can stand in the list
      // side by side.
      Ui row = area.child(static_cast<std::uint64_t>(i + 1), area.rect());
      // A reference into d.options, used until the end of the row. Erasing or swapping inside the
      // loop would invalidate it or change what the remaining rows show, which is why clicks only
      // record an index.
      const std::string& option = d.options[i];
      const float line = theme::text_size(ctx, parts::font(ctx), "Ag").y;
      const std::string del(t("Delete"));
      const float dw = widgets::pill_size(widgets::text_width(ctx, del, theme::medium(12.5f))).x;
      // The buttons are placed from the right edge inwards, and right ends up as the limit of the
      // space for the option's text.
      float right = area.rect().x1 - 4;
      {
        Ui cell = row.child("delete", row.rect());
        const Response r = widgets::pill_button(cell, {right - dw, row_y}, del, false);
        widgets::hover_text(cell, r, fmt(t("Delete {o}"), {{"o", option}}));
        if (r.clicked && ui.enabled()) remove = i;
        right -= dw + 6;
      }
      // The first item has nothing above it, so it has no Up button and its text gets that room.
      if (i > 0) {
        const std::string up_label(t("Up"));
        const float uw = widgets::pill_size(widgets::text_width(ctx, up_label, theme::medium(12.5f))).x;
        Ui cell = row.child("up", row.rect());
        if (widgets::pill_button(cell, {right - uw, row_y}, up_label, false).clicked && ui.enabled())
          up = i;
        right -= uw + 6;
      }
      // Ends 6 short of the leftmost button, so that a long option stays clear of the buttons.
      Ui text = row.child("text", Rect{area.rect().x0, row_y, right - 6, row_y + 28});
      (void)widgets::wrapped_text(text, {area.rect().x0 + 2, row_y + (28 - line) / 2}, option,
                                  parts::font(ctx), tokens.text, true);
      row_y += 32;
    }
    // The scroll area gets the height of the content, 32 for each row, so 5 options make 160 in an
    // area 140 high.
    return row_y - top;
  });
  // Makes one change per draw, with deletion first, because after an erase the index recorded for
  // Up could mean another item. The bounds are checked again before the list is touched.
  if (remove && *remove < d.options.size()) d.options.erase(d.options.begin() + static_cast<std::ptrdiff_t>(*remove));
  else if (up && *up > 0 && *up < d.options.size()) std::swap(d.options[*up - 1], d.options[*up]);
  if (d.options.empty())
    y = parts::text(ui, {x0, y}, t("Add the choices people pick from."), tokens.text_muted);
  y += 6;
  {
    const std::string label(t("Default:"));
    const float x = parts::label(ui, {x0, y}, label, tokens.text) + kGapX;
    std::vector<std::string> entries{std::string(t("(none)"))};
    // An empty default marks "(none)". Otherwise the start value is one past the last entry: with
    // 3 options it is 4 while the entries run from 0 to 3, so a default that matches no option
    // marks nothing.
    std::size_t at = d.default_value.empty() ? 0 : entries.size() + d.options.size();
    for (std::size_t i = 0; i < d.options.size(); ++i) {
      entries.push_back(d.options[i]);
      // The test on at stops the search at the first match, as at is then no longer past the end.
      // With duplicates the first one is marked; a match at i = 1 gives entry 2, because entry 0
      // is "(none)".
      if (!d.default_value.empty() && d.options[i] == d.default_value && at > d.options.size())
        at = i + 1;
    }
    // Shows the stored default even if it is not in the list, for instance after its option was
    // deleted.
    const std::string closed = d.default_value.empty() ? entries[0] : d.default_value;
    const auto r = parts::drop_down(ui, {x, y}, std::max(200.0f, parts::drop_width(ctx, entries)),
                                    label, closed, entries, at, [&](std::size_t i) {
                                      // Undoes the shift made by the "(none)" entry: entry 3 is
                                      // option 2, and entry 0 clears the default.
                                      d.default_value = i == 0 ? std::string() : d.options[i - 1];
                                    });
    y = r.y1 + 8;
  }
  y = flag_box(ui, {x0, y}, d.flags, 524288, false, t("Sort items")).rect.y1 + 4;
  // A list can offer multiple selection, while a dropdown offers custom text and spelling instead.
  if (d.kind == folium_forms::FieldKind::List) {
    y = flag_box(ui, {x0, y}, d.flags, 2097152, false, t("Multiple selection")).rect.y1 + 4;
  } else {
    y = flag_box(ui, {x0, y}, d.flags, 262144, false, t("Allow user to enter custom text")).rect.y1 + 4;
    y = flag_box(ui, {x0, y}, d.flags, 4194304, true, t("Check spelling")).rect.y1 + 4;
  }
  y = flag_box(ui, {x0, y}, d.flags, 67108864, false, t("Commit selected value immediately")).rect.y1;
}

void text_options(Ui& ui, float& y, FieldDraft& d, const theme::Tokens& tokens) {
  // Draws the text field's options. Comb comes last because it limits several of the settings
  // above it, and keep_comb then corrects the whole draft in one place.
  auto& ctx = ui.ctx();
  const float x0 = ui.rect().x0;
  const std::string align(t("Alignment:"));
  const std::string value(t("Default Value:"));
  const float vx = x0 + parts::label_width(ctx, {align, value}) + kGapX;
  parts::label(ui, {x0, y}, align, tokens.text);
  {
    std::vector<std::string> names;
    for (const char* a : kAlignments) names.emplace_back(t(a));
    // Clamps for display only. An alignment outside 0 to 2 shows the nearest entry and stays
    // unchanged in the draft until the user picks one.
    const std::size_t at = static_cast<std::size_t>(std::clamp<std::int64_t>(d.alignment, 0, 2));
    const auto r = parts::drop_down(ui, {vx, y}, 160, align, names[at], names, at,
                                    [&](std::size_t i) { d.alignment = static_cast<std::int64_t>(i); });
    y = r.y1 + 8;
  }
  parts::label(ui, {x0, y}, value, tokens.text);
  (void)widgets::text_field(ui, Rect{vx, y, vx + 260, y + parts::kRow}, value, d.default_value, 4096);
  y += parts::kRow + 6;
  y = check(ui, {x0, y}, d.multiline, t("Multi-line")).rect.y1 + 4;
  // Inverted: the box is ticked while the bit is clear, so a field with no flags set scrolls long
  // text.
  y = flag_box(ui, {x0, y}, d.flags, 8388608, true, t("Scroll long text")).rect.y1 + 4;
  y = flag_box(ui, {x0, y}, d.flags, 33554432, false, t("Allow Rich Text Formatting")).rect.y1 + 6;
  {
    const Response r = check(ui, {x0, y}, d.has_limit, t("Limit of"));
    Ui cell = ui.child("limit", ui.rect());
    // The box has just written has_limit, so the number becomes editable in the same draw in which
    // the limit is ticked. A limit of 0 is allowed here and counts as no limit in props().
    cell.set_enabled(d.has_limit);
    const float x = r.rect.x1 + 8;
    (void)count_field(cell, Rect{x, y, x + 90, y + parts::kRow}, t("Limit of"), d.max_len, 0, 10000);
    parts::label(ui, {x + 90 + 8, y}, t("characters"), tokens.text);
    y += std::max(parts::kRow, r.rect.height()) + 6;
  }
  y = flag_box(ui, {x0, y}, d.flags, 8192, false, t("Password")).rect.y1 + 4;
  y = flag_box(ui, {x0, y}, d.flags, 1048576, false, t("Field is used for file selection")).rect.y1 + 4;
  y = flag_box(ui, {x0, y}, d.flags, 4194304, true, t("Check spelling")).rect.y1 + 6;
  {
    // A scope of its own, because the label "characters" already stands on the limit row and would
    // get the same identity in ui.
    Ui comb_scope = ui.child("comb", ui.rect());
    const Response r = flag_box(comb_scope, {x0, y}, d.flags, folium_forms::FF_COMB, false, t("Comb of"));
    // Must follow the Comb box, so that ticking it takes effect at once, and also the rows above,
    // whose edits it may undo. With Comb on, ticking Multi-line or Password or unticking the limit
    // is reversed before the draw ends.
    keep_comb(d);
    Ui cell = comb_scope.child("count", comb_scope.rect());
    cell.set_enabled((d.flags & folium_forms::FF_COMB) != 0);
    // The count edits the same d.max_len as the limit row, within 1 to 500, since a comb needs at
    // least one cell.
    const float x = r.rect.x1 + 8;
    (void)count_field(cell, Rect{x, y, x + 90, y + parts::kRow}, t("Comb of"), d.max_len, 1, 500);
    parts::label(comb_scope, {x + 90 + 8, y}, t("characters"), tokens.text);
    y += std::max(parts::kRow, r.rect.height());
  }
}

}  // namespace dialog_impl
using namespace dialog_impl;

void options_tab(Ui& ui, float& y, FieldDraft& d, bool&, const theme::Tokens& tokens) {
  // Push buttons and signatures have no options, and tabs_for gives them no such tab; for them
  // nothing is drawn and y stays where it is.
  switch (d.kind) {
    case folium_forms::FieldKind::CheckBox:
    case folium_forms::FieldKind::Radio:
      check_options(ui, y, d, tokens);
      break;
    case folium_forms::FieldKind::Combo:
    case folium_forms::FieldKind::List:
      choice_options(ui, y, d, tokens);
      break;
    case folium_forms::FieldKind::Text:
      text_options(ui, y, d, tokens);
      break;
    default:
      break;
  }
}

}  // namespace folium_ui::prepare
