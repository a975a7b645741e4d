// The Preferences body: the interface rows, the documents and view settings, identity,
// Fill & Sign and JavaScript, with the appearance, reading colours and date sections in
// their order; and the host's arm that scrolls it.

#include "folium/ui/dialogs/preferences.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "dialogs/parts.hpp"
#include "dialogs/preferences_rows.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/view_defaults.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/ui_scale.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/appearance.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/ui_scale_window.hpp"
#include "folium/ui/look/regional.hpp"

namespace folium_ui::js_ui {

using i18n::fmt;
using i18n::t;

namespace {

// Rounds to a whole percent within 0..1000: 149.6 gives 150 and 1250 gives 1000. The limits come
// before the cast because converting an out-of-range double to an integer is undefined.
std::uint32_t clamp_percent(double value) {
  // std::round rounds halves away from zero.
  const double r = std::round(value);
  // Written as a negated test so that NaN, which fails every comparison, ends up here with zero
  // and the negatives.
  if (!(r > 0)) return 0;
  return static_cast<std::uint32_t>(std::min(r, 1000.0));
}

std::string auto_label(std::optional<float> native_ppp, float text_scale) {
  return fmt(t("Auto ({percent}%)"),
             {{"percent", std::to_string(auto_percent(native_ppp, text_scale))}});
}

std::optional<float> window_native_ppp(Context& ctx) {
  return ui_scale::native_pixels_per_point(ctx);
}

// Draws the language choice and applies a change at once. The rows take their top y and return the
// y where the next one starts.
float language_row(Ui& ui, float y, PreferenceBindings& settings, const theme::Tokens& tokens) {
  Context& ctx = ui.ctx();
  // A copy, since the combo's callback overwrites the preference; it serves to detect the change
  // and to tell follow_language the old code.
  const std::string before = settings.prefs.language;
  Row row(ui, y, "language");
  const std::string label(t("Interface language"));
  row.label(label, tokens);
  std::vector<widgets::ComboItem> items;
  items.push_back({std::string(t("Auto")), settings.prefs.language == "auto"});
  for (const auto& lang : i18n::LANGUAGES)
    items.push_back({std::string(lang.native_name), settings.prefs.language == lang.code});
  const std::string closed = language_closed_text(settings.prefs.language);
  float width = 0;
  // The box is as wide as its widest item, so its width doesn't change with the selection.
  for (const auto& item : items) width = std::max(width, widgets::combo_width(ctx, item.label));
  Ui cell = row.cell();
  widgets::combo(cell, row.place(width), width, label, closed, items, [&](std::size_t i) {
    // Item 0 is "Auto", so the languages are shifted by one: item 3 is LANGUAGES[2].
    settings.prefs.language = i == 0 ? std::string("auto") : std::string(i18n::LANGUAGES[i - 1].code);
    return true;
  });
  // The rest of this frame is drawn in the new language already.
  if (settings.prefs.language != before) {
    i18n::set_current(i18n::Lang::from_pref(settings.prefs.language));
    follow_language(settings.prefs, settings.session, before, settings.prefs.language,
                    units::Unit::system());
  }
  return row.bottom();
}

// Draws the interface size choice. An empty ui_scale means Auto; otherwise it holds a factor, so
// 125% is kept as 1.25.
float size_row(Ui& ui, float y, PreferenceBindings& settings, const theme::Tokens& tokens) {
  Context& ctx = ui.ctx();
  const std::optional<float> native = window_native_ppp(ctx);
  Row row(ui, y, "size");
  const std::string label(t("Interface size"));
  row.label(label, tokens);
  std::vector<widgets::ComboItem> items;
  items.push_back({auto_label(native, settings.interface_zoom), !settings.prefs.ui_scale.has_value()});
  // Compared as whole percents, not as floats: 1.1f times 100 is slightly above 110 but rounds to
  // it. A scale that matches no listed size marks no item, while the closed box still shows its
  // percent.
  for (std::uint32_t size : kInterfaceSizes)
    items.push_back({std::to_string(size) + "%",
                     settings.prefs.ui_scale.has_value() && size_percent(*settings.prefs.ui_scale) == size});
  const std::string closed = size_closed_text(settings.prefs.ui_scale, native, settings.interface_zoom);
  // Only the Auto label is measured, as the other items are just a number and a percent sign; 120
  // is the least width.
  const float width = std::max(widgets::combo_width(ctx, items[0].label), 120.0f);
  Ui cell = row.cell();
  widgets::combo(cell, row.place(width), width, label, closed, items, [&](std::size_t i) {
    if (i == 0) {
      settings.prefs.ui_scale.reset();
    } else {
      settings.prefs.ui_scale = static_cast<float>(kInterfaceSizes[i - 1]) / 100.0f;
    }
    return true;
  });
  y = row.bottom();
  return note(ui, y,
              t("Auto follows the system's text size. Pages always render at the display's full "
                "resolution."),
              tokens);
}

float tools_side_row(Ui& ui, float y, PreferenceBindings& settings, const theme::Tokens& tokens) {
  Row row(ui, y, "tools-side");
  row.label(t("Tools panel side"), tokens);
  const bool right = settings.tools_on_right();
  // The click is only noted here and acted on after the loop, so both sides are drawn from the
  // same state.
  std::optional<bool> asked;
  for (const bool side : {false, true}) {
    const std::string text(side ? t("Right") : t("Left"));
    Ui cell = row.cell();
    const float w = theme::text_size(ui.ctx(), body_font(ui.ctx()), text).x + 20;
    if (widgets::selectable(cell, row.place(w), text, right == side).clicked) asked = side;
  }
  // Asked also when that side is already the one: the workspace decides.
  if (asked) {
    // The move can be refused. The error then goes to the user as a notice, and the marked side
    // still comes from tools_on_right, not from the click.
    if (auto moved = settings.set_tools_on_right(*asked); !moved)
      settings.notices.notify("Panel move was not applied: {error}", {{"error", moved.error().shown()}});
  }
  return row.bottom();
}

// Draws the settings for opening and viewing documents. Each block builds its own Row and hands
// its bottom on through y; the controls write straight into the preferences or the view defaults,
// with no draft in between.
float documents_section(Ui& ui, float y, PreferenceBindings& settings, const theme::Tokens& tokens) {
  Context& ctx = ui.ctx();
  canvas::ViewDefaults& view = settings.view_defaults;
  {
    Row row(ui, y, "mode");
    row.label(t("Default workspace mode"), tokens);
    const std::pair<Mode::Value, std::string_view> modes[] = {
        {Mode::All, t("All tools")}, {Mode::Read, t("Read")},   {Mode::Edit, t("Edit")},
        {Mode::Convert, t("Convert")}, {Mode::Sign, t("E-Sign")}};
    for (const auto& [mode, text] : modes)
      if (radio(row, text, settings.prefs.default_mode == mode)) settings.prefs.default_mode = mode;
    y = note(ui, row.bottom(),
             t("Used when opening PDFs. An explicit launch or control mode takes precedence for "
               "the session."),
             tokens);
  }
  {
    Row row(ui, y, "display");
    row.label(t("Default page display"), tokens);
    if (radio(row, t("Single page"), !view.two_up)) view.two_up = false;
    if (radio(row, t("Two-page view"), view.two_up)) view.two_up = true;
    Ui cell = row.cell();
    const std::string continuous(t("Continuous scrolling"));
    // The check box gets a pointer to view.continuous and changes it in place, so the result needs
    // no handling here.
    widgets::toggle(cell, row.place(toggle_width(ctx, continuous)), true,
                    widgets::CheckBox{&view.continuous, continuous}, std::uint8_t{3});
    y = row.bottom();
  }
  {
    Row row(ui, y, "zoom");
    const std::string label(t("Default zoom"));
    row.label(label, tokens);
    // Kinds 0, 1 and 3 have a radio here; with any other value none of the three is marked.
    if (radio(row, t("Fit to width"), view.zoom_kind == 0)) view.zoom_kind = 0;
    if (radio(row, t("Zoom to page level"), view.zoom_kind == 1)) view.zoom_kind = 1;
    if (radio(row, t("Custom"), view.zoom_kind == 3)) view.zoom_kind = 3;
    // The factor is shown as a whole percent, 1.25 as 125, and held to the same 8..6400 limits as
    // the field.
    int percent = static_cast<int>(std::clamp(std::round(view.zoom * 100.0f), 8.0f, 6400.0f));
    Ui cell = row.cell();
    const Vec2 at = row.place(80);
    if (widgets::number_field(cell, Rect{at.x, at.y, at.x + 80, at.y + kRowHeight}, label,
                              percent, 8, 6400, "%")
            .changed) {
      view.zoom = static_cast<float>(percent) / 100.0f;
      // Entering a percent also selects Custom; otherwise a fit kind would stay chosen and the new
      // number would not be the selected zoom. The Custom radio was drawn before the field, so its
      // mark follows on the next draw.
      view.zoom_kind = 3;
    }
    y = note(ui, row.bottom(),
             t("Used when a PDF doesn't ask for a layout or zoom. Continuous scrolling never snaps "
               "between pages."),
             tokens);
  }
  {
    Row row(ui, y, "units");
    row.label(t("Units"), tokens);
    // The unit symbols read the same in every language.
    const std::pair<units::Unit::Value, std::string_view> list[] = {
        {units::Unit::Millimetres, "mm"},
        {units::Unit::Centimetres, "cm"},
        {units::Unit::Inches, "in"},
        {units::Unit::Points, "pt"}};
    for (const auto& [unit, text] : list)
      if (radio(row, text, settings.prefs.units == unit)) settings.prefs.units = unit;
    y = note(ui, row.bottom(), t("For page sizes and margins."), tokens);
  }
  {
    Row row(ui, y, "decimals");
    row.label(t("Decimal separator"), tokens);
    // Each choice is shown as a number written with it, which reads the same in every
    // language.
    for (const bool comma : {true, false})
      if (radio(row, comma ? "2,5" : "2.5", settings.prefs.decimal_comma == comma)) {
        settings.prefs.decimal_comma = comma;
        // The preference only stores the choice; this call passes it to the decimals module at
        // once.
        folium_ui::decimals::set_comma(comma);
      }
    y = row.bottom();
  }
  // The check helper changes the flag it is given and returns the y for the next row.
  y = check(ui, y, t("Reopen the files that were open when Folium last closed"),
            settings.prefs.reopen_last_session);
  y = check(ui, y, t("Reload documents when their files change on disk"),
            settings.prefs.reload_changed_files);
  {
    Row row(ui, y, "wheel");
    row.label(t("Mouse wheel scroll speed"), tokens);
    using S = scroll_speed::ScrollSpeed;
    // The context string goes along with each word because a short word such as "Normal" can need
    // another translation elsewhere.
    const std::pair<S::Value, std::string_view> list[] = {
        {S::Slow, i18n::tr_ctx("scroll speed", "Slow")},
        {S::Normal, i18n::tr_ctx("scroll speed", "Normal")},
        {S::Fast, i18n::tr_ctx("scroll speed", "Fast")}};
    for (const auto& [speed, text] : list)
      if (radio(row, text, settings.prefs.scroll_speed == speed)) settings.prefs.scroll_speed = speed;
    y = row.bottom();
  }
  {
    Row row(ui, y, "animation");
    row.label(t("Animation effects"), tokens);
    using A = motion::AnimationEffects;
    const std::pair<A::Value, std::string_view> list[] = {
        {A::System, i18n::tr_ctx("animation effects", "Use system setting")},
        {A::On, i18n::tr_ctx("animation effects", "On")},
        {A::Off, i18n::tr_ctx("animation effects", "Off")}};
    for (const auto& [effects, text] : list)
      if (radio(row, text, settings.prefs.animation_effects == effects))
        settings.prefs.animation_effects = effects;
    y = row.bottom();
  }
  return y;
}

// Draws the author name field, which edits settings.author in place.
float identity_section(Ui& ui, float y, PreferenceBindings& settings, const theme::Tokens& tokens) {
  Row row(ui, y, "identity");
  const std::string label(t("Name on new comments"));
  row.label(label, tokens);
  Ui cell = row.cell();
  const Vec2 at = row.place(220);
  widgets::text_field(cell, Rect{at.x, at.y, at.x + 220, at.y + kRowHeight}, label,
                      settings.author, 200);
  return row.bottom();
}

// Draws the JavaScript switch and its note in a tinted box. The box must be painted first to lie
// behind the text, yet its height is known only after the text is laid out, so the height is
// carried from frame to frame in the context's memory.
float javascript_section(Ui& ui, float y, PreferenceBindings& settings, const theme::Tokens& tokens) {
  Context& ctx = ui.ctx();
  // The box is painted behind its content with the height the content took last frame.
  auto& box_height = ctx.memory<float>(loom_ui::gui::derive_id(ui.id(), "javascript-box"));
  const Rect box{ui.rect().x0, y, ui.rect().x1, y + box_height};
  // On the first frame the remembered height is still 0 and no box is painted.
  if (box_height > 0) ui.painter().rect_filled(box, tokens.hover, 6);
  // The lower edge comes from the outer area, not from the box, whose height may be out of date or
  // still 0.
  Ui inner = ui.child("javascript", Rect{box.x0 + 10, y + 10, box.x1 - 10, ui.rect().y1});
  // The session stores "off" while the box shows "enabled", so the value is inverted on the way in
  // and again on the way out.
  bool enabled = !settings.session.javascript_off;
  float iy = check(inner, y + 10, t("Enable Acrobat JavaScript"), enabled);
  settings.session.javascript_off = !enabled;
  iy = note(inner, iy,
            t("Scripts run in a sandbox without file or network access. A script that asks to "
              "open a web page needs your permission first. With JavaScript off, Acrobat's "
              "standard format, validate and calculate functions still work."),
            tokens);
  // Height from the box's top: 4 is taken off the note's end and 10 added as bottom padding. With
  // y at 500 and iy at 600 this gives 106.
  const float used = iy - 4 + 10 - y;
  // A new height, for instance after the note wraps differently, asks for one more frame to paint
  // the box at the right size. Once the layout repeats, the values are equal and the repaints
  // stop.
  if (used != box_height) {
    box_height = used;
    ctx.request_repaint();
  }
  return y + used;
}

}  // namespace

// Text of the closed language box: the language's own name, or "Auto" for a preference that is not
// a known code.
std::string language_closed_text(std::string_view pref) {
  if (const auto lang = i18n::Lang::from_code(pref)) return std::string(lang->info().native_name);
  return std::string(t("Auto"));
}

// The percent that Auto stands for: display scale times text scale. 1.5 and 1.2 give 180.
std::uint32_t auto_percent(std::optional<float> native_ppp, float text_scale) {
  float p = native_ppp.value_or(1.0f);
  // A missing, zero, negative, infinite or NaN scale counts as 1, so the label still shows a
  // usable number.
  if (!std::isnormal(p) || p <= 0) p = 1.0f;
  float s = text_scale;
  // A text scale outside 0.5..3 is replaced by 1, not moved to the nearest limit: a display scale
  // of 2 with a text scale of 4 gives 200, not 600.
  if (!std::isfinite(s) || s < 0.5f || s > 3.0f) s = 1.0f;
  return clamp_percent(100.0 * static_cast<double>(p) * static_cast<double>(s));
}

std::uint32_t size_percent(float ui_scale) { return clamp_percent(100.0 * ui_scale); }

// A chosen size reads as its percent alone. Otherwise the text comes from auto_label, as for the
// list's first item, so the two agree.
std::string size_closed_text(std::optional<float> ui_scale, std::optional<float> native_ppp,
                             float text_scale) {
  if (ui_scale) return std::to_string(size_percent(*ui_scale)) + "%";
  return auto_label(native_ppp, text_scale);
}

// Lays out the whole body from top to bottom by passing y through the sections, and reports the
// full height through the reference. The language row comes first, so a new language already
// applies to the sections after it. Changes take effect as they are made; the returned true only
// says that OK was pressed.
bool preferences_body(Ui& ui, PreferenceBindings& settings, const theme::Tokens& tokens, float& height) {
  const float top = ui.rect().y0;
  dialogs::Column col{ui, top};
  col.text(t("Preferences"), theme::semibold(18), tokens.text);
  float y = col.y + 6;
  y = language_row(ui, y, settings, tokens);
  y = size_row(ui, y, settings, tokens);
  y = tools_side_row(ui, y, settings, tokens);
  y = heading(ui, y, t("Appearance"), tokens);
  // The appearance section issues its commands through this callback, which hands them to
  // settings.run.
  y = appearance::preferences_section(ui, y, settings.prefs.theme, settings.dark, tokens,
                                     [&](std::string_view command) { settings.run(command); });
  y += 8;
  y = heading(ui, y, t("Documents and view"), tokens);
  y = documents_section(ui, y, settings, tokens);
  y = heading(ui, y, t("Reading colours"), tokens);
  y = reading_colours_section(ui, y, settings, tokens);
  y = heading(ui, y, t("Identity"), tokens);
  y = identity_section(ui, y, settings, tokens);
  y = heading(ui, y, t("Fill & Sign"), tokens);
  y = check(ui, y, t("Flatten Fill & Sign when saving"), settings.prefs.flatten_fill_sign);
  y = note(ui, y, t("Text, marks and signatures become part of the page. Other comments stay "
                    "editable."),
           tokens);
  y = heading(ui, y, t("Date format"), tokens);
  y = date_format_section(ui, y, settings, tokens);
  // A product name: the heading reads the same in every language.
  y = heading(ui, y, "JavaScript", tokens);
  y = javascript_section(ui, y, settings, tokens);
  // The sections move y, not the column, so the column must catch up before it places the button.
  col.y = y + 10;
  // There is just one button, so any answer means OK.
  const bool ok = col.buttons({{t("OK"), true}}).has_value();
  height = col.y - top;
  return ok;
}

}  // namespace folium_ui::js_ui

namespace folium_ui::dialogs {

// The host's arm: the body in a vertically scrolling area at most the window's height
// less 120 points (at least 200) high; "OK" closes.
float draw_preferences(Ui& ui, js_ui::PreferenceBindings& settings, DialogOutcome& outcome) {
  Context& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  struct Scroll {
    float offset = 0;
    float content = 0;
  };
  // Kept in the context's memory under this id, so the scroll position and the last measured
  // content height survive from frame to frame.
  auto& scroll = ctx.memory<Scroll>(loom_ui::gui::derive_id(ui.id(), "preferences-scroll"));
  const float max_height = std::max(ctx.content_rect().height() - 120, 200.0f);
  // Uses the height measured last frame, or the maximum before there is one. In a window 900 high
  // the maximum is 780: content of 500 gives an area of 500, content of 1500 gives 780.
  const float height = scroll.content > 0 ? std::min(scroll.content, max_height) : max_height;
  constexpr float kBar = 12;
  const Rect area{ui.rect().x0, ui.rect().y0, ui.rect().x1, ui.rect().y0 + height};
  // While a combo's list is open the wheel is left alone, so the body doesn't scroll away under
  // it.
  if (area.contains(ctx.mouse()) && !widgets::combo_popup_open(ctx))
    scroll.offset -= ctx.wheel_points().y;
  // Clamped every frame, not only after a wheel turn, because the content or the window may have
  // changed size. Content of 1500 in an area of 780 allows offsets from 0 to 720.
  scroll.offset = std::clamp(scroll.offset, 0.0f, std::max(0.0f, scroll.content - height));
  // The half point keeps a rounding difference from bringing up the bar.
  const bool scrolls = scroll.content > height + 0.5f;
  float content = 0;
  // The body's rectangle starts above the area when scrolled; its clip is the area.
  const float right = area.x1 - (scrolls ? kBar : 0);
  // The rectangle is made far taller than the content so that layout is not limited by the visible
  // area; the clip does the cutting.
  Ui body(ctx, loom_ui::gui::derive_id(ui.id(), "preferences"),
          Rect{area.x0, area.y0 - scroll.offset, right, area.y0 - scroll.offset + 100000},
          ui.clip().intersect(area), ui.layer());
  if (js_ui::preferences_body(body, settings, tokens, content)) outcome.close = true;
  // The new height is used from the next frame on, so one is requested. The bar narrows the body,
  // which can rewrap text and change the height again; the requests end once two frames measure
  // the same.
  if (content != scroll.content) {
    scroll.content = content;
    ctx.request_repaint();
  }
  if (scrolls) {
    const float track = area.height();
    // The thumb's share of the track is the visible share of the content, but at least 24 high.
    // With a height of 780 and content of 1560 it is 390 high, and at the largest offset, 780, it
    // starts at 390 and ends flush with the track.
    const float thumb = std::max(24.0f, track * height / scroll.content);
    // The divisor is held to at least 1 because scroll.content was just updated and may no longer
    // exceed the height, although scrolls was decided from the earlier value.
    const float at = (track - thumb) * scroll.offset / std::max(1.0f, scroll.content - height);
    ui.painter().rect_filled(Rect{area.x1 - 6, area.y0 + at, area.x1 - 2, area.y0 + at + thumb},
                             tokens.border_strong, 2);
  }
  // The visible height, not the content's, so the dialog grows no taller than the scrolling area.
  return height;
}

}  // namespace folium_ui::dialogs
