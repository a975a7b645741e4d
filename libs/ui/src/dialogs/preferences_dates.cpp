// The Date format section of the Preferences: the presets with today's date, the
// pattern field with its draft and preview, the warning for characters the Fill & Sign
// text cannot write, and the date language.

#include <array>
#include <string>

#include "dialogs/preferences_rows.hpp"
#include "folium/engine/dates.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/dialogs/preferences.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"

namespace folium_ui::js_ui {

using i18n::fmt;
using i18n::t;
namespace dates = folium_engine::dates;

namespace {

// Stands in wherever the session holds no pattern. It is also the first entry of kPresets, so a
// session without a pattern shows that preset as selected rather than "Custom".
constexpr std::string_view kDefaultPattern = "m/d/yyyy";
constexpr std::array<std::string_view, 12> kPresets = {
    "m/d/yyyy",    "mm/dd/yyyy",  "d/m/yyyy",    "dd/mm/yyyy",   "dd.mm.yyyy",   "yyyy-mm-dd",
    "yyyy.mm.dd.", "d mmm yyyy", "d mmmm yyyy", "mmm d, yyyy", "mmmm d, yyyy", "dddd, mmmm d, yyyy"};

// The label joins today's date, three spaces and the raw pattern. A pattern that gives no date
// leaves the first part empty, so the label still names the pattern.
std::string preset_label(const PreferenceBindings& settings, std::string_view pattern) {
  return settings.date_text(pattern).value_or("") + "   " + std::string(pattern);
}

}  // namespace

float date_format_section(Ui& ui, float y, PreferenceBindings& settings, const theme::Tokens& tokens) {
  Context& ctx = ui.ctx();
  // Taken once, before the controls run: a preset chosen during this call is not marked until the
  // section is drawn again.
  const std::string current = settings.session.date_pattern.value_or(std::string(kDefaultPattern));
  // 1. The presets.
  {
    Row row(ui, y, "date-presets");
    const std::string label(t("Fill & Sign dates"));
    row.label(label, tokens);
    std::vector<widgets::ComboItem> items;
    // The closed box keeps this text unless the loop finds a preset byte-equal to the current
    // pattern, so a hand-written pattern reads as custom.
    std::string closed(t("Custom"));
    for (std::string_view preset : kPresets) {
      items.push_back({preset_label(settings, preset), current == preset});
      if (current == preset) closed = items.back().label;
    }
    Ui cell = row.cell();
    // The items were pushed in the order of kPresets, so the index handed back picks the same
    // pattern. A refused pattern returns false before the draft is touched.
    widgets::combo(cell, row.place(240), 240, label, closed, items, [&](std::size_t i) {
      if (!folium_engine::dates::set_date_format(settings.session.date_pattern, kPresets[i]))
        return false;
      // Without this reset an older draft would go on hiding the chosen preset, because the
      // pattern field below prefers the draft to the session's pattern.
      settings.prefs.js_date_pattern.reset();
      return true;
    });
    // Read after place(), which may have moved the row down to a second line.
    y = row.bottom();
  }
  // 2. The pattern field and today's date in it.
  {
    Row row(ui, y, "date-pattern");
    const std::string label(t("Pattern"));
    row.label(label, tokens);
    // The draft comes first so that text which is not yet a valid pattern survives from frame to
    // frame; then the session's pattern, then the default.
    std::string text = settings.prefs.js_date_pattern.value_or(
        settings.session.date_pattern.value_or(std::string(kDefaultPattern)));
    Ui cell = row.cell();
    const Vec2 at = row.place(160);
    const Response r =
        widgets::text_field(cell, Rect{at.x, at.y, at.x + 160, at.y + kRowHeight}, label, text, 64);
    if (r.changed) {
      // A valid pattern takes effect at once; an invalid one leaves the stored one.
      (void)folium_engine::dates::set_date_format(settings.session.date_pattern, text);
      // Stored whether or not the pattern was accepted. If the draft held just valid text, an
      // unfinished pattern would jump back to the session's one while the user is typing.
      settings.prefs.js_date_pattern = text;
    }
    const bool focused = ctx.focused() && *ctx.focused() == r.id;
    // Once the focus has left, a valid draft is dropped and the field follows the session again.
    // An invalid draft stays, together with its error in the preview.
    if (!focused && settings.prefs.js_date_pattern &&
        dates::check_date_format(*settings.prefs.js_date_pattern))
      settings.prefs.js_date_pattern.reset();
    // Built from this frame's text, so the preview or the error matches what has just been typed
    // and not the pattern the session still holds.
    const auto preview = settings.date_text(text);
    const std::string shown =
        preview ? fmt(t("Today: {date}"), {{"date", *preview}}) : i18n::describe(preview.error());
    Ui preview_ui = row.cell();
    // The preview takes the rest of the row, but at least 40 points. With 25 points left, w is 40,
    // which does not fit, and place() starts a second line.
    const float w = std::max(40.0f, row.right - row.x);
    const Vec2 pat = row.place(w);
    const float line = theme::text_size(ctx, body_font(ctx), "Ag").y;
    Ui clip = preview_ui.child("preview", Rect{pat.x, pat.y, pat.x + w, pat.y + kRowHeight});
    widgets::wrapped_text(clip, {pat.x, pat.y + (kRowHeight - line) / 2}, shown, body_font(ctx),
                          preview ? tokens.text_muted : dialogs::kErrorRed, true);
    y = row.bottom();
  }
  // 3. What the Fill & Sign text cannot write of today's date.
  if (const auto today = settings.date_text(std::nullopt)) {
    const std::string chars = dates::unwritable(*today);
    // With nothing to warn about, y stays as it was and the language row moves up, so the
    // section's height depends on today's date text.
    if (!chars.empty()) {
      dialogs::Column col{ui, y};
      col.text(fmt(t("{chars} can't be written into the PDF yet: Fill & Sign text is Western "
                     "European only. Pick a numeric format such as dd.mm.yyyy."),
                   {{"chars", chars}}),
               body_font(ctx), dialogs::kErrorRed);
      y = col.y + 4;
    }
  }
  // 4. The date language.
  {
    const i18n::Lang interface = i18n::current();
    // The Portuguese label is the product's own wording for this row.
    const std::string label =
        interface.code() == "pt-br" ? std::string("Idioma da data") : std::string(t("Language"));
    Row row(ui, y, "date-language");
    row.label(label, tokens);
    const std::string fallback = fmt(t("Same as interface ({language})"),
                                     {{"language", interface.info().native_name}});
    const std::optional<std::string>& stored = settings.session.date_language;
    std::vector<widgets::ComboItem> items;
    // Entry 0 means that no language is stored and the dates follow the interface. It moves the
    // date languages one place down, which the callback below has to undo.
    items.push_back({fallback, !stored.has_value()});
    std::string closed = fallback;
    for (const auto& lang : dates::DATE_LANGUAGES) {
      // A stored code that matches no entry marks nothing, and the closed box keeps the fallback
      // text.
      const bool selected = stored && *stored == lang.code;
      items.push_back({std::string(lang.name), selected});
      if (selected) closed = lang.name;
    }
    Ui cell = row.cell();
    // Index 0 passes nullopt; index 3 passes the code of DATE_LANGUAGES[2]. The result of
    // set_date_language decides whether the choice counts as made.
    widgets::combo(cell, row.place(240), 240, label, closed, items, [&](std::size_t i) {
      const std::optional<std::string_view> code =
          i == 0 ? std::nullopt : std::optional<std::string_view>(dates::DATE_LANGUAGES[i - 1].code);
      return folium_engine::dates::set_date_language(settings.session.date_language, code)
          .has_value();
    });
    y = row.bottom();
  }
  // 5. The pattern letters.
  return note(ui, y,
              fmt(t("yyyy or yy year \u00b7 m or mm month \u00b7 mmm or mmmm month name \u00b7 d or "
                    "dd day \u00b7 ddd or dddd weekday. H, h, M, s and t are time letters and "
                    "can't be used on their own: put {escape} before a letter to show it as is."),
                  {{"escape", "\\"}}),
              tokens);
}

}  // namespace folium_ui::js_ui
