// The Reading colours section of the Preferences: the mode, the custom colours and the
// two toggles. Every change goes at once to every open document, whose pages are drawn
// again only when its colours changed.

#include <string>

#include "dialogs/preferences_rows.hpp"
#include "folium/engine/session.hpp"
#include "folium/render/reading/reading_colors.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/dialogs/preferences.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"

namespace folium_ui::js_ui {

using folium_render::reading::ReadingColors;
using i18n::t;

namespace {

// The name is the key compared with the current mode and handed to the parser; the label is
// English text that goes through t() when the list is built.
struct Choice {
  std::string_view name;
  std::string_view label;
};
// The combo's callback finds its choice by position here, so rows may be moved freely. The names
// "off" and "custom" are handled by the callback itself; the other names go to
// ReadingColors::parse and must be ones it knows.
constexpr Choice kChoices[] = {{"off", i18n::en("Off")},
                               {"black-on-white", i18n::en("Black on white")},
                               {"white-on-black", i18n::en("White on black")},
                               {"yellow-on-black", i18n::en("Yellow on black")},
                               {"green-on-black", i18n::en("Green on black")},
                               {"custom", i18n::en("Custom")}};

}  // namespace

float reading_colours_section(Ui& ui, float y, PreferenceBindings& settings, const theme::Tokens& tokens) {
  Context& ctx = ui.ctx();
  // 1. The mode.
  {
    Row row(ui, y, "reading-mode");
    const std::string label(t("Replace document colours"));
    row.label(label, tokens);
    // Works on the optional itself, so having no colours also gives a name to compare with the
    // choices.
    const std::string_view mode = ReadingColors::mode_name(settings.reading_colors);
    std::vector<widgets::ComboItem> items;
    std::string closed;
    float width = 0;
    for (const Choice& c : kChoices) {
      items.push_back({std::string(t(c.label)), c.name == mode});
      if (c.name == mode) closed = items.back().label;
      // The box gets the width of its widest translated label, so it does not change size with the
      // chosen mode.
      width = std::max(width, widgets::combo_width(ctx, items.back().label));
    }
    Ui cell = row.cell();
    widgets::combo(cell, row.place(width), width, label, closed, items, [&](std::size_t i) {
      const std::string_view name = kChoices[i].name;
      if (name == "off") {
        // An empty optional is the "off" state; it also hides the colour row and the two toggles
        // below.
        settings.reading_colors.reset();
      } else if (name == "custom") {
        // Colours that are already on are left alone, so switching from a preset to "custom" does
        // not lose them. These starting values serve just when reading colours were off.
        if (!settings.reading_colors)
          settings.reading_colors = ReadingColors{{0, 0, 0}, {255, 255, 255}, false, true};
      } else if (auto preset = ReadingColors::parse(name, std::nullopt, std::nullopt,
                                                    std::nullopt, std::nullopt)) {
        // Reached when the parser knows the name; otherwise the colours stay as they were.
        settings.reading_colors = *preset;
      }
      // Called for whichever branch ran, even when it changed nothing.
      settings.reading_colors_changed();
      return true;
    });
    y = row.bottom();
  }
  // 2. The colours and toggles, while reading colours are on.
  if (settings.reading_colors) {
    // A reference into the optional, so nothing in this block may reset settings.reading_colors.
    // The controls below write straight through it.
    ReadingColors& colors = *settings.reading_colors;
    bool changed = false;
    Row row(ui, y, "reading-colours");
    // Both colours share one row. The pointer lets the button edit the stored colour in place,
    // while its label doubles as the button's name.
    for (auto [text, rgb] : {std::pair{t("Text"), &colors.text},
                             std::pair{t("Page background"), &colors.background}}) {
      row.label(text, tokens);
      Ui cell = row.cell();
      const Vec2 at = row.place(44);
      // The button is inset by 2 points above and below, which makes it 26 points high in a row of
      // 30.
      if (widgets::color_button(cell, Rect{at.x, at.y + 2, at.x + 44, at.y + kRowHeight - 2}, text,
                                *rgb)
              .changed)
        changed = true;
    }
    y = row.bottom();
    y = check(ui, y, t("Only change the colour of black text or line art"), colors.only_black,
              &changed);
    y = check(ui, y, t("Change the colour of line art as well as text"), colors.line_art, &changed);
    // One call covers the buttons and toggles of this frame, made after they have all written
    // their values.
    if (changed) settings.reading_colors_changed();
  }
  // 3. The note, shown also while off.
  return note(ui, y, t("Colours are remapped while rendering; the document itself never changes."),
              tokens);
}

}  // namespace folium_ui::js_ui
