// The two entries of the saved signature and initials in the tool panel and the quick bar.

#include <algorithm>
#include <cmath>
#include <limits>

#include "folium/engine/typed_signature.hpp"
#include "folium/ui/fill_sign/fill_sign.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"
#include "loom/ui/gui/context.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::fill_sign {

// Lays out two rows from y downwards, the signature above the initials, and returns the id of the
// control clicked in this pass, or nothing. The saved entries are only read here, so placing,
// changing or removing is left to whoever gets the id. Each table row ties a word to its ids, its
// saved value and its own slot in state.previews. An empty entry gets a single add button with the
// same id as clicking a saved card.
std::optional<std::string> signature_entries(Ui& ui, float y, FillSignState& state,
                                             const theme::Tokens& tokens, float* bottom) {
  // The width is held between 240 and 248 even when the panel is narrower or wider, so the rows
  // can reach past a panel under 240.
  const float width = std::clamp(ui.rect().width(), 240.0f, 248.0f);
  const float x = ui.rect().x0;
  std::optional<std::string> chosen;
  struct Entry {
    const char* word;
    const char* place;
    const char* change;
    const char* remove;
    std::optional<SavedSig>* saved;
    PreviewCache* cache;
  };
  const Entry entries[] = {
      {i18n::en("signature"), "sign.fill.signature", "sign.fill.signature.change",
       "sign.fill.signature.remove", &state.signature, &state.previews[0]},
      {i18n::en("initials"), "sign.fill.initials", "sign.fill.initials.change",
       "sign.fill.initials.remove", &state.initials, &state.previews[1]},
  };
  for (const Entry& e : entries) {
    const std::string what(i18n::t(e.word));
    Ui row = ui.child(e.word, {x, y, x + width, ui.rect().y1});
    if (!*e.saved) {
      const std::string text = i18n::fmt(i18n::t("Add {what}"), {{"what", what}});
      if (widgets::ghost_button_sized(row, {x, y}, "plus", text, 30).clicked) chosen = e.place;
      y += 30 + 4;
      continue;
    }
    // Leaves 68 beside the card: a gap of 6, two buttons of 26 with 4 between them, and 6 spare. A
    // width of 240 gives a card of 172.
    const float card_w = std::max(width - 68, 140.0f);
    const Rect card{x, y, x + card_w, y + 52};
    const std::string use = i18n::fmt(i18n::t("Use {what}"), {{"what", what}});
    const auto r = row.interact("card", card, Role::Button, use, {true, false, true},
                                {.clickable = true, .focusable = true});
    auto painter = row.painter();
    painter.rect_filled(card, theme::kWhite, 4);
    painter.rect_stroke(card, r.hovered ? tokens.accent : tokens.border, 1, 4);
    paint_saved(row, {card.x0 + 8, card.y0 + 8, card.x1 - 8, card.y1 - 8}, **e.saved, *e.cache,
                std::string("saved-") + e.word);
    widgets::hover_text(row, r, i18n::fmt(i18n::t("Place saved {what}"), {{"what", what}}));
    if (r.clicked) chosen = e.place;
    const float by = y + (52 - 26) / 2.0f;
    if (icons::button(row, {card.x1 + 6, by}, "pencil", 26, false,
                      i18n::fmt(i18n::t("Change {what}"), {{"what", what}}))
            .clicked)
      chosen = e.change;
    if (icons::button(row, {card.x1 + 6 + 30, by}, "x", 26, false,
                      i18n::fmt(i18n::t("Remove saved {what}"), {{"what", what}}))
            .clicked)
      chosen = e.remove;
    y += 52 + 4;
  }
  // The position where the next content may start, with the last gap of 4 included: 68 below the
  // starting y for two empty entries, 112 for two cards.
  if (bottom != nullptr) *bottom = y;
  return chosen;
}

}  // namespace folium_ui::fill_sign
