// The Recognize Text dialog: which pages, the document's language, the output, the
// resolution pages are read at and whether pages with text are read again; the line that
// says the models are missing, and the buttons. Everything it shows is the application's
// choices, clamped to the active document before anything is drawn.

#include <algorithm>
#include <string>
#include <vector>

#include "folium/ui/shared/dialog_parts.hpp"
#include "folium/engine/ocr.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/dialog_outcome.hpp"
#include "folium/ui/shared/dialog_registry.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "folium/ui/ocr/ocr_ui.hpp"
#include "folium/ui/ocr/recognition.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::ocr_ui {

namespace {

using dialogs::Column;
using i18n::t;

// Width of the three drop-downs in the settings card.
constexpr float kCombo = 220;
// Height given to a row of fields or drop-downs. The settings add 8 or 4 below it as a gap, and a
// wrapped page field moves down by it plus 4.
constexpr float kRow = 28;

// Serves both the closed drop-down and its list, so a resolution reads the same in both places:
// 300 gives "300 dpi".
std::string dpi_text(std::uint32_t dpi) { return std::to_string(dpi) + " dpi"; }

// Draws the page choice and returns the y below its last row. The radio buttons write straight
// into `c.pages` and the two number fields into `c.from` and `c.to`, counted from 1. `n` must be
// at least 1, because it is the upper limit of fields whose lower limit is 1; body() sees to that.
float pages_rows(Ui& ui, OcrChoices& c, std::size_t n, float x, float y) {
  const auto radio = [&](PageChoice value, std::string_view label, float at_x, float at_y) {
    // The child id comes from the enum value, plus one so that it doesn't start at zero. The three
    // radio buttons therefore keep separate identities whatever their translated labels are.
    Ui row = ui.child(static_cast<std::uint64_t>(value) + 1, ui.rect());
    return widgets::radio_value(row, {at_x, at_y}, c.pages, value, label);
  };
  // The next row starts from the bottom of the one just drawn, not from a fixed height, so a
  // taller label pushes the rest down.
  y = radio(PageChoice::All, t("All pages"), x, y).rect.y1 + 4;
  y = radio(PageChoice::Current, t("Current page"), x, y).rect.y1 + 4;
  // The range row wraps when the dialog is too narrow for it.
  const auto from = radio(PageChoice::Range, t("From"), x, y);
  // Capped at 2^30 before the cast, so the page count fits the int the number field works with.
  const int hi = static_cast<int>(std::min<std::size_t>(n, 1u << 30));
  Ui fields = ui.child("range", ui.rect());
  // The fields stay visible but disabled until Range is chosen, so the numbers entered earlier can
  // still be seen.
  fields.set_enabled(c.pages == PageChoice::Range);
  // The fields and "to" centred on the radio's row.
  const float row_h = from.rect.y1 - from.rect.y0;
  float fx = from.rect.x1 + 8;
  // With a radio row 30 high and fields 24 high the offset is 3. The max keeps the fields from
  // rising above the row when the row is shorter than 24.
  float fy = y + std::max(0.0f, (row_h - 24) / 2);
  const auto field = [&](std::string_view label, std::size_t& value) {
    if (fx + 80 > ui.rect().x1) {
      fx = x + 24;
      fy += kRow + 4;
    }
    // The field edits an int copy, written back only on a change. Drawing alone thus leaves the
    // stored value as it is, even where the copy had to be lowered to `hi`.
    int v = static_cast<int>(std::min<std::size_t>(value, static_cast<std::size_t>(hi)));
    if (widgets::number_field(fields, Rect{fx, fy, fx + 80, fy + 24}, label, v, 1, hi, "").changed)
      value = static_cast<std::size_t>(v);
    // 80 for the field and 8 for the gap before "to" or whatever comes next.
    fx += 88;
  };
  // Nothing here compares the two ends. If From is typed as 5 while To is 3, clamp_range() lowers
  // From to 3 the next time body() runs.
  field(t("From"), c.from);
  const theme::Tokens tokens = theme::Tokens::get(ui.ctx());
  const float line = theme::text_size(ui.ctx(), dialogs::body_font(ui.ctx()), "Ag").y;
  const auto to_label = widgets::wrapped_text(ui, {fx, fy + (24 - line) / 2}, t("to"),
                                              dialogs::body_font(ui.ctx()), tokens.text, false);
  // The second field begins where the word really ends, since "to" differs in length between
  // languages.
  fx = to_label.rect.x1 + 8;
  field(t("to"), c.to);
  // Takes the lower of the radio row and the fields' row. After a wrap `fy` has moved down, so the
  // card still covers the second line.
  return std::max(from.rect.y1, fy + kRow);
}

// A drop-down `kCombo` wide whose list holds `labels`; gives the index chosen this frame.
std::optional<std::size_t> drop_down(Ui& ui, const char* salt, float x, float y,
                                     std::string_view caption, std::string_view closed,
                                     const std::vector<std::string>& labels,
                                     std::optional<std::size_t> selected,
                                     std::optional<std::string_view> hover = std::nullopt) {
  std::vector<widgets::ComboItem> items;
  // An empty `selected` equals no index, so in that case no item is marked.
  for (std::size_t i = 0; i < labels.size(); ++i) items.push_back({labels[i], selected == i});
  std::optional<std::size_t> chosen;
  Ui cell = ui.child(salt, ui.rect());
  const auto r = widgets::combo(cell, {x, y}, kCombo, caption, closed, items, [&](std::size_t i) {
    // The callback runs inside combo(), so `chosen` is already set when this function returns;
    // without a pick it stays empty and the caller changes nothing.
    chosen = i;
    return true;
  });
  if (hover) widgets::hover_text(cell, r, *hover);
  return chosen;
}

// Draws the three labelled drop-downs and the check box with its note, and returns the y below the
// note. Choices go directly into `c`, which start() reads later.
float settings_rows(Ui& ui, OcrChoices& c, float x, float y) {
  auto& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  const theme::FontId font = dialogs::body_font(ctx);
  const std::string_view labels[] = {t("Document language"), t("Output"), t("Downsample to")};
  float label_w = 0;
  // The widest translated label sets the column, so the three drop-downs line up in any language.
  for (const auto l : labels) label_w = std::max(label_w, widgets::text_width(ctx, l, font));
  const float cx = x + label_w + 12;
  const float line = theme::text_size(ctx, font, "Ag").y;
  const auto label = [&](std::string_view text, float at_y) {
    // Salted with the label's own text, which keeps the ids of the three labels apart under the
    // same parent.
    Ui cell = ui.child(widgets::Salt("ocr-label", text).c_str(), ui.rect());
    (void)widgets::wrapped_text(cell, {x, at_y + (kRow - line) / 2}, text, font, tokens.text,
                                false);
  };
  label(labels[0], y);
  const std::string english(t("English"));
  // The list holds a single language, so a pick can only store "en".
  if (drop_down(ui, "language", cx, y, labels[0], english, {english}, 0)) c.language = "en";
  y += kRow + 8;
  label(labels[1], y);
  const std::string exact(t("Searchable Image (Exact)"));
  (void)drop_down(ui, "output", cx, y, labels[1], exact, {exact}, 0,
                  t("Adds invisible text over each word; the page image is not changed"));
  y += kRow + 8;
  label(labels[2], y);
  std::vector<std::string> dpis;
  // Stays empty when `c.dpi` is not among kDpiChoices. The closed box still shows the real value,
  // and no list item is marked.
  std::optional<std::size_t> current;
  for (std::size_t i = 0; i < std::size(kDpiChoices); ++i) {
    dpis.push_back(dpi_text(kDpiChoices[i]));
    if (kDpiChoices[i] == c.dpi) current = i;
  }
  if (auto chosen = drop_down(ui, "dpi", cx, y, labels[2], dpi_text(c.dpi), dpis, current))
    c.dpi = kDpiChoices[*chosen];
  y += kRow + 4;
  Ui check = ui.child("text-pages", ui.rect());
  const auto r = widgets::toggle(
      check, {x, y}, true,
      widgets::CheckBox{&c.include_text_pages, std::string(t("Also recognize pages that "
                                                             "already have text"))},
      std::uint8_t{3});
  y = r.rect.y1 + 2;
  // The note sits 22 to the right of the check box's left edge and follows the toggle's actual
  // bottom, as a long label can wrap.
  Ui note = ui.child("text-pages-note", ui.rect());
  return widgets::wrapped_text(note, {x + 22, y},
                               t("Pictures on those pages are recognized too; words already "
                                 "in the page's text are not added again"),
                               dialogs::small_font(ctx), tokens.text_muted, false)
      .rect.y1;
}

}  // namespace

}  // namespace folium_ui::ocr_ui

namespace folium_ui {

// Falls back to 1 when no document is active or it can't be found, so the dialog can still be
// drawn. A document that is found reports its real count, which may be 0.
std::size_t TextRecognition::page_count() const {
  const auto id = documents_.active();
  if (!id) return 1;
  const auto* doc = documents_.document(*id);
  return doc ? doc->info.pages.size() : 1;
}

// Draws the whole dialog for one frame and returns what confirm_or_cancel() gives back. The
// choices are edited in place, so they outlast the dialog and are there when it opens again.
float TextRecognition::body(loom_ui::gui::Ui& ui, dialogs::DialogOutcome& outcome) {
  using namespace ocr_ui;
  using dialogs::Column;
  using i18n::t;
  using loom_ui::gui::Ui;
  OcrChoices& c = choices;
  const std::size_t n = page_count();
  // Done on each draw because the active document may have changed since the range was typed: 7 to
  // 12 becomes 5 to 5 for a document of five pages.
  clamp_range(c, n);
  // An unset `available` counts as not installed; the first test keeps it from being called.
  const bool available = this->available && this->available();
  auto& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  Column col{ui, ui.rect().y0};
  col.title(t("Recognize Text"));
  dialogs::section_card(col, "ocr-pages", t("Pages"), [&](Ui& inner, float x, float y, float) {
    return pages_rows(inner, c, std::max<std::size_t>(n, 1), x, y);
  });
  dialogs::section_card(
      col, "ocr-settings", t("Settings"),
      [&](Ui& inner, float x, float y, float) { return settings_rows(inner, c, x, y); });
  if (!available) {
    (void)col.text(t("Text recognition isn't installed: its model files are missing. Reinstall "
                     "Folium, or set FOLIUM_MODELS to the folder that holds them."),
                   dialogs::body_font(ctx), tokens.text_muted);
    col.space(6);
  }
  col.space(6);
  // The job is handed over as a step for after the dialog closes. start() then looks up the active
  // document again and clamps the range once more, so it does not depend on what this frame saw.
  return col.confirm_or_cancel(outcome, dialogs::Stage::AfterClose,
                               [this](dialogs::StepContext&) { start(); },
                               {t("Recognize text"), true, 8, available});
}

}  // namespace folium_ui

namespace folium_ui::dialogs {

// The name must match the one in bind_dialogs() and the one TextRecognition::recognize() opens.
void register_ocr_dialogs(DialogRegistry& r) { r.add("RecognizeText", bound(520)); }

}  // namespace folium_ui::dialogs

namespace folium_ui {

void TextRecognition::bind_dialogs(dialogs::DialogBindings& bindings) {
  bindings.bind("RecognizeText", dialogs::drawn_by(*this, &TextRecognition::body));
}

}  // namespace folium_ui
