// The redaction dialogs: the bodies of Redaction Tool Properties, Apply redactions, Mark Page
// Range, Find text and redact, Remove hidden information and Sanitize, and what confirming
// each of them does, each the family's own.

#include <algorithm>
#include <expected>
#include <filesystem>
#include <array>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <utility>

#include "folium/engine/document.hpp"
#include "folium/engine/edit.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/dialog_outcome.hpp"
#include "folium/ui/shared/dialog_parts.hpp"
#include "folium/ui/shared/dialog_registry.hpp"
#include "folium/ui/shared/dialog_services.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/swatches.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "folium/ui/redaction/drafts.hpp"
#include "folium/ui/redaction/family.hpp"
#include "folium/ui/redaction/prefs.hpp"
#include "folium/ui/redaction/search.hpp"
#include "folium/ui/shared/file_reading.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/look/code_editor.hpp"
#include "folium/ui/look/line_edit.hpp"

namespace folium_ui::dialogs {

using i18n::t;
using loom_ui::gui::Rect;
using loom_ui::gui::Ui;
using redact_ui::RedactPrefs;

namespace {

// The two columns of the properties grid: labels, then the controls 12 points to their right.
constexpr float kLabelColumn = 120;
constexpr float kColumnGap = 12;
constexpr float kRowGap = 10;
// Codes four to a row across the whole grid (their label cell is empty), each cell at least
// 62 by 18 points.
constexpr float kCodeCell[2] = {62, 18};
// The tallest a control row gets; the swatch grids take two rows of swatches.
constexpr float kRowHeight = 32;
constexpr float kSwatchRows = 60;

// Lays out one row after another. `y` is the top of the row being drawn; `label` and `cell` leave
// it alone so that both columns share a row, while `check` and `next` move it below what was
// drawn.
struct Grid {
  Ui& ui;
  float y;
  theme::Tokens tokens;
  float value_x() const { return ui.rect().x0 + kLabelColumn + kColumnGap; }

  // A muted label in the first column.
  void label(std::string_view text) {
    // The child's id comes from the untranslated text, so labels in one grid need different texts.
    // Its height of two rows leaves room for a label that wraps.
    Ui cell = ui.child(widgets::Salt("label", text).c_str(),
                       Rect{ui.rect().x0, y, ui.rect().x0 + kLabelColumn, y + 2 * kRowHeight});
    (void)widgets::wrapped_text(cell, {cell.rect().x0, y + 4}, t(text), body_font(ui.ctx()),
                                tokens.text_muted, false);
  }
  // A content cell from the value column to the right edge, `height` tall, enabled or not.
  Ui cell(std::string_view salt, bool enabled, float height = kRowHeight) {
    // The height only bounds the cell. The caller moves `y` on with `next`, from the bottom of
    // what it really drew.
    Ui c = ui.child(widgets::Salt("cell", salt).c_str(), Rect{value_x(), y, ui.rect().x1, y + height});
    c.set_enabled(enabled);
    return c;
  }
  // A check box in the content cell; true when it was clicked.
  bool check(std::string_view text, bool& flag, bool enabled) {
    Ui c = cell(text, enabled);
    const auto r = widgets::toggle(c, {value_x(), y}, enabled,
                                   widgets::CheckBox{&flag, std::string(t(text))}, std::uint8_t{3});
    // Moves on from the toggle's own bottom and not by a fixed row height, so a taller toggle
    // pushes the later rows down.
    y = r.rect.y1 + kRowGap;
    return r.changed;
  }
  void next(float bottom) { y = bottom + kRowGap; }
};

// "No colour" and the fill's swatches.
void fill_rows(Grid& g, RedactPrefs& p) {
  g.label(i18n::en("Redacted area fill colour:"));
  // An empty fill means no colour, so the box shows the reverse of the stored value. Clearing the
  // box has to supply some colour and starts with black; without a click the stored fill is
  // untouched.
  bool none = !p.fill;
  if (g.check(i18n::en("No colour"), none, true)) p.fill = none ? std::nullopt : std::optional(redact_ui::Rgb{0, 0, 0});
  Ui c = g.cell("fill swatches", true, kSwatchRows);
  const auto pick = swatches::swatch_grid(c, {g.value_x(), g.y}, p.fill);
  // A chosen swatch fills the optional, which also clears the "No colour" box when the next frame
  // reads it.
  if (pick.chosen) p.fill = *pick.chosen;
  g.next(g.y + pick.size.y);
}

// The custom text, or the codes of a chosen set.
void overlay_rows(Grid& g, RedactPrefs& p) {
  (void)g.check(i18n::en("Use overlay text"), p.use_overlay, true);
  auto& ctx = g.ui.ctx();
  const float field_h = theme::text_size(ctx, body_font(ctx), "Ag").y + 12;
  {
    // The radio takes the place of a label, so its box ends where the value column starts. Both
    // radios write the same flag, `use_codes`, one with false and the other with true, which makes
    // them exclude each other.
    Ui radio = g.ui.child("custom radio", Rect{g.ui.rect().x0, g.y, g.value_x(), g.y + kRowHeight});
    radio.set_enabled(p.use_overlay);
    (void)widgets::radio_value(radio, {radio.rect().x0, g.y}, p.use_codes, false, t("Custom text:"));
    // The text can be edited only while overlay text is on and the custom radio is chosen. It is
    // kept when disabled, so switching to the codes and back loses nothing.
    Ui c = g.cell("custom text", p.use_overlay && !p.use_codes);
    (void)widgets::text_field(c, Rect{g.value_x(), g.y, g.value_x() + 220, g.y + field_h},
                              t("Custom text:"), p.custom_text,
                              std::numeric_limits<std::size_t>::max());
    g.next(g.y + field_h);
  }
  // Both flags are needed: `use_codes` keeps its value while overlay text is off, and alone would
  // leave the codes enabled.
  const bool codes_on = p.use_overlay && p.use_codes;
  {
    Ui radio = g.ui.child("code radio", Rect{g.ui.rect().x0, g.y, g.value_x(), g.y + kRowHeight});
    radio.set_enabled(p.use_overlay);
    (void)widgets::radio_value(radio, {radio.rect().x0, g.y}, p.use_codes, true, t("Redaction code:"));
    Ui c = g.cell("code set", codes_on);
    std::vector<widgets::ComboItem> items;
    // The items are listed in the order of CODE_SETS, because the index the combo gives back is
    // used directly on that table.
    for (const auto& set : folium_redact::codes::CODE_SETS)
      items.push_back({std::string(set.name), set.id == p.code_set.id});
    const auto r = widgets::combo(c, {g.value_x(), g.y}, 220, t("Redaction code:"), p.code_set.name,
                                  items, [&p](std::size_t i) {
                                    redact_ui::choose_code_set(p, folium_redact::codes::CODE_SETS[i]);
                                    return true;
                                  });
    g.next(r.rect.y1);
  }
  const auto codes = p.code_set.codes;
  // A quarter of the grid's width, but at least 62: a grid 400 wide gives cells of 100, and one
  // narrower than 248 keeps them at 62.
  const float code_w = std::max(kCodeCell[0], g.ui.rect().width() / 4);
  // The last row may be short: ten codes make rows of 4, 4 and 2. An empty set draws no row at
  // all.
  for (std::size_t row = 0; row * 4 < codes.size(); ++row) {
    for (std::size_t i = row * 4; i < std::min(codes.size(), row * 4 + 4); ++i) {
      const float x = g.ui.rect().x0 + code_w * static_cast<float>(i - row * 4);
      Ui c = g.ui.child(widgets::Salt("code", codes[i]).c_str(),
                        Rect{x, g.y, x + code_w, g.y + kCodeCell[1] + 8});
      c.set_enabled(codes_on);
      // The tick is worked out afresh each frame from the list of chosen codes. The toggle changes
      // only this local flag, so a click has to be passed on through `tick_code`.
      bool ticked = std::find(p.codes.begin(), p.codes.end(), codes[i]) != p.codes.end();
      if (widgets::toggle(c, {x, g.y}, codes_on, widgets::CheckBox{&ticked, std::string(codes[i])},
                          std::uint8_t{3})
              .changed)
        redact_ui::tick_code(p, codes[i], ticked);
    }
    // Moves by a fixed step of 18 + 10 = 28 points, since the cells of a row share one top. The
    // last step leaves a row gap below the codes, as `next` does.
    g.y += kCodeCell[1] + kRowGap;
  }
}

// Font, size, colour, repetition and alignment of the overlay text.
void style_rows(Grid& g, RedactPrefs& p) {
  // The position in this list is the value stored in `s.font`: 0, 1 or 2. Reordering the names
  // would change the meaning of settings already made.
  constexpr std::array<const char*, 3> kFonts{"Helvetica", "Times Roman", "Courier"};
  auto& s = p.style;
  g.label(i18n::en("Font:"));
  {
    Ui c = g.cell("font", p.use_overlay);
    std::vector<widgets::ComboItem> items;
    for (std::size_t i = 0; i < kFonts.size(); ++i) items.push_back({kFonts[i], i == s.font});
    // The index is held at 2 or below, so a larger stored value shows the last name and never
    // reads past the list; no item is then marked as chosen.
    const auto r = widgets::combo(c, {g.value_x(), g.y}, 220, t("Font:"), kFonts[std::min<std::size_t>(s.font, 2)],
                                  items, [&s](std::size_t i) {
                                    s.font = static_cast<std::uint8_t>(i);
                                    return true;
                                  });
    g.next(r.rect.y1);
  }
  g.label(i18n::en("Font size:"));
  {
    Ui c = g.cell("auto size", p.use_overlay, 2 * kRowHeight);
    // A font size of zero or less stands for fitting the text to the region, so no separate flag
    // is stored.
    bool fit = s.font_size <= 0;
    const auto r = widgets::toggle(c, {g.value_x(), g.y}, p.use_overlay,
                                   widgets::CheckBox{&fit, std::string(t("Auto-size text to fit redaction region"))},
                                   std::uint8_t{3});
    // Ticking stores 0 and unticking starts at 10 points. This runs only on a click, because
    // otherwise a size the user typed would be overwritten every frame.
    if (r.changed) s.font_size = fit ? 0 : 10;
    float bottom = r.rect.y1;
    // The toggle has already updated `fit`, so the size field appears in the same frame the box is
    // cleared.
    if (!fit) {
      // The field is 80 wide after a gap of 8. With the right edge at 380, a check box ending at
      // 280 leaves room (368), while one ending at 300 does not (388) and the field goes 4 points
      // below it. The cell is two rows tall for that case.
      const bool beside = r.rect.x1 + 8 + 80 <= g.ui.rect().x1;
      const float x = beside ? r.rect.x1 + 8 : g.value_x();
      const float y = beside ? g.y : r.rect.y1 + 4;
      (void)widgets::drag_value(c, Rect{x, y, x + 80, y + r.rect.height()}, t("Font size:"), s.font_size, 2,
                                144, 0.5, 1, " pt");
      // Takes the lower of the two bottoms, so the next row clears the field whether it sits
      // beside the check box or under it.
      bottom = std::max(bottom, y + r.rect.height());
    }
    g.next(bottom);
  }
  g.label(i18n::en("Font colour:"));
  {
    Ui c = g.cell("font swatches", p.use_overlay, kSwatchRows);
    const auto pick = swatches::swatch_grid(c, {g.value_x(), g.y}, s.font_colour);
    // The choice is taken only while overlay text is on, in addition to the cell being disabled.
    if (pick.chosen && p.use_overlay) s.font_colour = *pick.chosen;
    g.next(g.y + pick.size.y);
  }
  (void)g.check(i18n::en("Repeat overlay text"), s.repeat, p.use_overlay);
  g.label(i18n::en("Text alignment:"));
  Ui c = g.cell("alignment", p.use_overlay);
  float x = g.value_x();
  float bottom = g.y;
  constexpr std::array<const char*, 3> kAlign{i18n::en("Left"), i18n::en("Center"), i18n::en("Right")};
  // The index is the stored alignment: 0 left, 1 centre, 2 right. Each radio starts 10 points
  // after the end of the one before, so translated labels of any length don't overlap.
  for (std::size_t i = 0; i < kAlign.size(); ++i) {
    const auto value = static_cast<std::uint8_t>(i);
    const auto r = widgets::radio_value(c, {x, g.y}, s.align, value, t(kAlign[i]));
    x = r.rect.x1 + 10;
    bottom = std::max(bottom, r.rect.y1);
  }
  g.next(bottom);
}

// Returns the height drawn, as the other dialog bodies do. Without its draft it draws nothing and
// gives 0.
float draw_props(Ui& ui, Host& host, DialogOutcome& outcome) {
  auto* prefs = host.draft_or_close<RedactPrefs>("RedactProps", outcome);
  if (prefs == nullptr) return 0;
  // The rows work on a copy that is written back every frame, whatever was pressed: every
  // change takes effect at once, and Cancel keeps it.
  RedactPrefs copy = *prefs;
  Column col{ui, ui.rect().y0};
  col.title(t("Redaction Tool Properties"));
  Ui body = ui.child("redact-props", ui.rect());
  Grid g{body, col.y, theme::Tokens::get(ui.ctx())};
  fill_rows(g, copy);
  overlay_rows(g, copy);
  style_rows(g, copy);
  // The last row already added a gap below itself. It is taken off here so that only the 12 points
  // that follow separate the rows from the buttons.
  col.y = g.y - kRowGap;
  col.space(12);
  const auto pressed = redact_ui::buttons(col, i18n::en("OK"));
  *prefs = std::move(copy);
  // Both buttons do no more than close. There is no step to run, since the settings were written
  // back above, and `bind_dialogs` binds no confirmation for this dialog.
  if (pressed.primary || pressed.cancel) outcome.close = true;
  return col.y - ui.rect().y0;
}

// What the bound confirmation of the dialog does, run as the host runs a confirmed dialog.
DialogStep confirmed(DialogId kind) {
  // The binding is looked up when the step runs, not when the button is pressed, and `kind` is
  // captured by value because the step outlives this call. A host without bindings, or a dialog
  // without a confirmation, makes the step do nothing.
  return [kind](StepContext& c) {
    if (const DialogBinding* own = c.host.bound ? c.host.bound->find(kind) : nullptr;
        own != nullptr && own->confirm)
      own->confirm(c.host);
  };
}

// The buttons that end a dialog whose primary one runs the bound confirmation of `kind`;
// either closes it. Gives the dialog's height.
float confirm_buttons(Ui& ui, Column& col, std::string_view label, DialogId kind,
                      DialogOutcome& outcome) {
  const auto pressed = redact_ui::buttons(col, label);
  // The step and the closing are only recorded in `outcome`; nothing is applied while the dialog
  // is being drawn.
  if (pressed.primary) outcome.then(Stage::WhileOpen, confirmed(kind));
  if (pressed.primary || pressed.cancel) outcome.close = true;
  return col.y - ui.rect().y0;
}

float draw_apply(Ui& ui, Host& host, DialogOutcome& outcome) {
  // The count is read from the active document every frame, so the text follows the marks. Without
  // a document it stays 0.
  std::size_t n = 0;
  if (const auto id = host.services.documents.active())
    if (const folium_engine::Document* doc = host.services.documents.document(*id))
      n = doc->redaction_marks();
  const theme::Tokens tokens = theme::Tokens::get(ui.ctx());
  Column col{ui, ui.rect().y0};
  col.title(t("Apply redactions"));
  (void)col.text(redact_ui::apply_text(n), body_font(ui.ctx()), tokens.text);
  col.space(4);
  (void)col.text(t("Save the document afterwards: saving rewrites the whole file so no trace of the "
                   "removed content stays in it."),
                 body_font(ui.ctx()), tokens.text_muted);
  col.space(12);
  // Applying runs once the dialog has closed: what it finds left of a search's words opens
  // a dialog of its own.
  const auto pressed = redact_ui::buttons(col, i18n::en("Apply"));
  if (pressed.primary) outcome.then(Stage::AfterClose, confirmed(DialogId{"RedactApply"}));
  if (pressed.primary || pressed.cancel) outcome.close = true;
  return col.y - ui.rect().y0;
}

float draw_pages(Ui& ui, Host& host, DialogOutcome& outcome) {
  // The fields edit the draft directly, and `mark_pages` reads the same draft on confirmation.
  // Cancel doesn't restore it; `Redaction::pages_command` sets it again at each opening.
  auto* range = host.draft_or_close<redact_ui::PageRange>("RedactPages", outcome);
  if (range == nullptr) return 0;
  // Never below 1, even with no document or no pages: `std::clamp` needs its upper bound to be at
  // least its lower one, which is 1 here.
  int count = 1;
  if (const auto id = host.services.documents.active())
    if (const folium_engine::Document* doc = host.services.documents.document(*id))
      count = std::max(1, static_cast<int>(doc->info.pages.size()));
  auto& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  Column col{ui, ui.rect().y0};
  col.title(t("Mark Page Range"));
  {
    Ui row = ui.child("current", Rect{ui.rect().x0, col.y, ui.rect().x1, col.y + kRowHeight});
    const auto r = widgets::radio_value(row, {row.rect().x0, col.y}, range->current_page, true, t("Current page"));
    col.y = r.rect.y1 + 6;
  }
  const float h = theme::text_size(ctx, body_font(ctx), "Ag").y + 12;
  Ui row = ui.child("span", Rect{ui.rect().x0, col.y, ui.rect().x1, col.y + kRowHeight});
  const auto radio = widgets::radio_value(row, {row.rect().x0, col.y}, range->current_page, false, t("Pages from"));
  float x = radio.rect.x1 + 8;
  // Centres the fields on the radio. A radio 20 tall with fields of 28 starts them 4 points above
  // the row's top.
  const float y = col.y + (radio.rect.height() - h) / 2;
  Ui fields = ui.child("span fields", Rect{x, col.y, ui.rect().x1, col.y + kRowHeight});
  // Only the numbers are disabled. The radio stays in its own child, so it can still be clicked to
  // enable them.
  fields.set_enabled(!range->current_page);
  // Clamped before drawing, since the draft may hold numbers from a document with more pages. With
  // 5 pages, a span of 3 to 9 becomes 3 to 5.
  range->from_page = std::clamp(range->from_page, 1, count);
  range->to_page = std::clamp(range->to_page, 1, count);
  (void)widgets::number_field(fields, Rect{x, y, x + 70, y + h}, t("Pages from"), range->from_page, 1, count, "");
  // Past the field's 70 points and a gap of 8.
  x += 78;
  const auto to = widgets::wrapped_text(fields, {x, y + 6}, t("to"), body_font(ctx), tokens.text, false);
  x = to.rect.x1 + 8;
  (void)widgets::number_field(fields, Rect{x, y, x + 70, y + h}, t("to"), range->to_page, 1, count, "");
  x += 78;
  (void)widgets::wrapped_text(fields, {x, y + 6}, i18n::fmt(t("of {name}"), {{"name", std::to_string(count)}}),
                              body_font(ctx), tokens.text, false);
  // A span that would run backwards runs from its first page to itself.
  range->to_page = std::max(range->to_page, range->from_page);
  // The taller of the radio and the fields sets where the buttons go.
  col.y = std::max(radio.rect.y1, y + h);
  col.space(12);
  return confirm_buttons(ui, col, i18n::en("OK"), DialogId{"RedactPages"}, outcome);
}

// The most bytes a word list file may hold.
constexpr std::uint64_t kWordListBytes = 1048576;

// Asks for a word list; its distinct terms replace the words, one a line. The answer comes in
// a later frame and is dropped once the dialog is closed.
void browse_word_list(Host& host) {
  pickers::DialogRequest request;
  request.filters = {{std::string(t("Text")), {"txt"}}};
  (void)host.services.dialogs.ask_and_read(
      request, std::nullopt, kWordListBytes,
      [&open = host.dialog, &drafts = host.drafts, &notices = host.services.notices](
          std::string path, std::expected<std::vector<std::uint8_t>, files::ReadFailure> bytes) {
        // `open` refers to the host's dialog, so this sees what is open when the answer comes, not
        // when the file was asked for. Another dialog may have taken its place by then. The draft
        // is fetched again for the same reason and not kept from the asking frame.
        if (!open || open->kind != DialogId{"RedactSearch"}) return;
        auto* search = drafts.get<redact_ui::SearchDraft>("RedactSearch");
        if (search == nullptr) return;
        // A file name may hold bytes that aren't UTF-8, so it is made valid before it goes into a
        // notice.
        const std::string name = files::valid_utf8(std::filesystem::path(path).filename().string());
        if (!bytes) {
          if (bytes.error().too_large())
            notices.notify("{name} is too large for a word list (at most 1 MB).", {{"name", name}});
          else
            notices.notify("Couldn't read {name}: {e}", {{"name", name}, {"e", i18n::describe(bytes.error())}});
          // After a failed read the words and the mode stay as they were.
          return;
        }
        // The file's bytes are made valid UTF-8 before they are split into words. The result
        // replaces the editor's text and isn't added to it.
        search->words = redact_ui::word_lines(files::valid_utf8(std::string(bytes->begin(), bytes->end())));
        // Switches to the list of words, in case another mode was chosen while the file was being
        // picked.
        search->mode = 1;
      });
}

// A section of the search enabled only in its mode.
Ui section(Ui& ui, const char* salt, float y, float height, bool enabled) {
  Ui s = ui.child(salt, Rect{ui.rect().x0, y, ui.rect().x1, y + height});
  s.set_enabled(enabled);
  return s;
}

// The three ways to search, each with its section; true when Enter was pressed in the text.
bool search_modes(Ui& ui, Column& col, redact_ui::SearchDraft& d, Host& host) {
  auto& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  const float field_h = theme::text_size(ctx, body_font(ctx), "Ag").y + 12;
  // Draws one mode's radio and moves the column 4 points below it, so the section drawn next
  // belongs to that radio. All three write `d.mode`.
  const auto radio = [&](const char* salt, std::uint8_t mode, std::string_view label) {
    Ui row = ui.child(salt, Rect{ui.rect().x0, col.y, ui.rect().x1, col.y + kRowHeight});
    col.y = widgets::radio_value(row, {row.rect().x0, col.y}, d.mode, mode, t(label)).rect.y1 + 4;
  };
  radio("single", 0, i18n::en("Single word or phrase"));
  // The mode is read as each section is drawn. A click on a radio further down changes it only
  // after this section is done, so this one follows in the next frame.
  Ui single = section(ui, "single text", col.y, field_h, d.mode == 0);
  const auto field = widgets::text_field(single, Rect{col.x(), col.y, col.x() + 380, col.y + field_h},
                                         t("Text to find"), d.text, 4096);
  // The tests run in order, and the key is consumed only when the text field has the focus in its
  // own mode. Tested first, it would take Enter away from the word list, where it starts a new
  // line.
  const bool enter = d.mode == 0 && field.has_focus && ctx.consume_key(loom_ui::gui::Key::Enter);
  col.y += field_h + 6;
  radio("several", 1, i18n::en("Multiple words or phrases"));
  // At most 120 points, however tall the editor would otherwise be, so the dialog's height stays
  // bounded.
  const float editor_h = std::min(120.0f, widgets::code_editor_height(ctx, 4));
  // One section covers both the editor and the import row below it, so the mode enables or
  // disables them together.
  Ui several = section(ui, "several words", col.y, editor_h + kRowHeight + 4, d.mode == 1);
  (void)widgets::code_editor(several, Rect{col.x(), col.y, col.x() + 380, col.y + editor_h}, "redact-words",
                             t("One word or phrase per line"), d.words, 1u << 20, widgets::field_clipboard(ctx));
  col.y += editor_h + 4;
  const auto import = widgets::pill_button(several, {col.x(), col.y}, t("Import list…"), false);
  if (import.clicked && d.mode == 1) browse_word_list(host);
  (void)widgets::wrapped_text(several, {import.rect.x1 + 10, col.y + 6},
                              i18n::fmt(t("{n} word(s) or phrase(s)"), {{"n", std::to_string(redact_ui::word_count(d.words))}}),
                              body_font(ctx), tokens.text_muted, false);
  col.y = import.rect.y1 + 6;
  // Whole words and case apply to typed words, so both text modes share these boxes and only the
  // patterns disable them.
  Ui options = section(ui, "options", col.y, kRowHeight, d.mode != 2);
  const auto whole = widgets::toggle(options, {col.x(), col.y}, d.mode != 2,
                                     widgets::CheckBox{&d.whole_words, std::string(t("Whole words only"))}, std::uint8_t{3});
  (void)widgets::toggle(options, {whole.rect.x1 + 16, col.y}, d.mode != 2,
                        widgets::CheckBox{&d.case_sensitive, std::string(t("Case-sensitive"))}, std::uint8_t{3});
  col.y = whole.rect.y1 + 6;
  radio("patterns", 2, i18n::en("Patterns"));
  Ui kinds = section(ui, "pattern kind", col.y, kRowHeight + 4, d.mode == 2);
  std::vector<widgets::ComboItem> items;
  // The position in kPatternNames is the value stored in `d.pattern`, so the order of the names
  // carries meaning.
  for (std::size_t i = 0; i < std::size(redact_ui::kPatternNames); ++i)
    items.push_back({std::string(t(redact_ui::kPatternNames[i])), i == d.pattern});
  // The shown name's index is held at 4 or below, whatever number the draft holds.
  const auto combo = widgets::combo(kinds, {col.x(), col.y}, 240, t("Patterns"),
                                    t(redact_ui::kPatternNames[std::min<std::size_t>(d.pattern, 4)]), items,
                                    [&d](std::size_t i) {
                                      d.pattern = static_cast<std::uint8_t>(i);
                                      return true;
                                    });
  col.y = combo.rect.y1;
  return enter;
}

float draw_search(Ui& ui, Host& host, DialogOutcome& outcome) {
  auto* d = host.draft_or_close<redact_ui::SearchDraft>("RedactSearch", outcome);
  if (d == nullptr) return 0;
  const theme::Tokens tokens = theme::Tokens::get(ui.ctx());
  Column col{ui, ui.rect().y0};
  col.title(t("Find text and redact"));
  const bool enter = search_modes(ui, col, *d, host);
  col.space(6);
  (void)col.text(t("Text in images isn't found; recognise text (OCR) first."), body_font(ui.ctx()),
                 tokens.text_faint);
  // `marked` is empty until a search has run, which differs from a count of 0: empty shows
  // nothing, 0 shows "No matches." `Redaction::search_command` empties it at each opening, so an
  // old count doesn't come back.
  if (d->marked) {
    const std::string said = *d->marked > 0
                                 ? i18n::fmt(t("{n} match(es) marked for redaction."), {{"n", std::to_string(*d->marked)}})
                                 : std::string(t("No matches."));
    (void)col.text(said, body_font(ui.ctx()), tokens.text_muted);
    if (d->unsearchable)
      (void)col.text(t("Some pages have text that can't be searched; mark those areas by hand."),
                     body_font(ui.ctx()), tokens.text_muted);
  }
  col.space(12);
  const auto pressed = redact_ui::buttons(col, i18n::en("Mark all"));
  // Marking keeps the dialog open: the count shows in the next frame.
  if (pressed.primary || enter) outcome.then(Stage::WhileOpen, confirmed(DialogId{"RedactSearch"}));
  // Only Cancel closes. Marking leaves the dialog up, so several searches can be made one after
  // another.
  if (pressed.cancel) outcome.close = true;
  return col.y - ui.rect().y0;
}

// One kind the scan found: its switch, disabled when nothing of it was found, and on the
// right its count or "None found".
void hidden_row(Ui& ui, Column& col, HiddenEntry& entry, const theme::Tokens& tokens) {
  const bool found = entry.count > 0;
  const std::string label(t(folium_redact::sanitize::label(entry.kind)));
  Ui row = ui.child(widgets::Salt("hidden kind", label).c_str(),
                    Rect{col.x(), col.y, ui.rect().x1, col.y + kRowHeight});
  row.set_enabled(found);
  // The toggle writes straight into the draft's entry, which is what the confirmation later reads.
  const auto r = widgets::toggle(row, {col.x(), col.y}, found, widgets::CheckBox{&entry.selected, label},
                                 std::uint8_t{3});
  const std::string count = found ? std::to_string(entry.count) : std::string(t("None found"));
  const auto& font = body_font(ui.ctx());
  // The count is measured first so that it can start its own width before the right edge, which
  // lines the counts up on the right.
  const float w = theme::text_size(ui.ctx(), font, count).x;
  (void)widgets::wrapped_text(row, {ui.rect().x1 - w, col.y + 7}, count, font, tokens.text_muted, true);
  // At least 20 points for the row, so a short toggle still leaves room for the count.
  col.y = std::max(r.rect.y1, col.y + 20) + 6;
}

float draw_remove_hidden(Ui& ui, Host& host, DialogOutcome& outcome) {
  auto* scan = host.draft_or_close<HiddenScan>("RemoveHidden", outcome);
  if (scan == nullptr) return 0;
  const theme::Tokens tokens = theme::Tokens::get(ui.ctx());
  Column col{ui, ui.rect().y0};
  col.title(t("Remove hidden information"));
  col.space(-4);
  (void)col.text(t("Select the items to remove from this document."), body_font(ui.ctx()), tokens.text_muted);
  col.space(8);
  std::size_t total = 0;
  bool chosen = false;
  // The rows are drawn before the buttons, so a tick made in this frame already counts when Remove
  // is enabled or disabled below.
  for (HiddenEntry& entry : scan->entries) {
    hidden_row(ui, col, entry, tokens);
    total += entry.count;
    // A tick counts only on a kind that was found, so a selected entry with a count of 0 doesn't
    // enable Remove.
    chosen = chosen || (entry.selected && entry.count > 0);
  }
  col.space(6);
  (void)col.text(t("Form fields go with what they show on the pages. Saving rewrites the whole file."),
                 body_font(ui.ctx()), tokens.text_faint);
  col.space(12);
  const auto clicked = col.buttons({{t("Remove"), true, 8, chosen && total > 0}, {t("Cancel"), false}});
  // `clicked` is an optional index: 0 is Remove, 1 is Cancel, and empty means no click. An empty
  // optional doesn't equal 0, so no click starts nothing.
  if (clicked == 0u) outcome.then(Stage::WhileOpen, confirmed(DialogId{"RemoveHidden"}));
  // This tests whether there was a click, not its index, so Remove closes the dialog too even
  // though its index is 0.
  if (clicked) outcome.close = true;
  return col.y - ui.rect().y0;
}

// Where the searched words are still found, kind by kind, and the way to remove them.
float draw_words_remain(Ui& ui, Host& host, DialogOutcome& outcome) {
  // The findings were put in this draft by `Redaction::apply_marks`, which opens the dialog only
  // when there is at least one.
  auto* remain = host.draft_or_close<WordsRemain>("RedactWordsRemain", outcome);
  if (remain == nullptr) return 0;
  const theme::Tokens tokens = theme::Tokens::get(ui.ctx());
  const auto& font = body_font(ui.ctx());
  Column col{ui, ui.rect().y0};
  col.title(t("Searched words remain"));
  (void)col.text(t("The words searched for are still found outside the pages' text:"), font, tokens.text);
  col.space(6);
  for (const auto& found : remain->found) {
    const std::string label(t(folium_redact::sanitize::label(found.kind)));
    const std::string count = std::to_string(found.count);
    (void)widgets::wrapped_text(ui, {col.x(), col.y}, label, font, tokens.text, true);
    const float w = theme::text_size(ui.ctx(), font, count).x;
    (void)widgets::wrapped_text(ui, {ui.rect().x1 - w, col.y}, count, font, tokens.text_muted, true);
    // A fixed step of 24 points for each kind, one line to a row.
    col.y += 24;
  }
  col.space(12);
  const auto clicked = col.buttons({{t("Remove hidden information…"), true}, {t("Close"), false}});
  // This confirmation opens the Remove hidden information dialog, so it waits until this one has
  // closed.
  if (clicked == 0u) outcome.then(Stage::AfterClose, confirmed(DialogId{"RedactWordsRemain"}));
  if (clicked) outcome.close = true;
  return col.y - ui.rect().y0;
}

// Has no draft and no choices: the confirmation sends one edit without options, so the host isn't
// needed here.
float draw_sanitize(Ui& ui, Host&, DialogOutcome& outcome) {
  const theme::Tokens tokens = theme::Tokens::get(ui.ctx());
  Column col{ui, ui.rect().y0};
  col.title(t("Sanitize document"));
  (void)col.text(t("Sanitizing removes hidden information from the document: metadata, file attachments, "
                   "comments, form fields, hidden text and layers, bookmarks, links, actions "
                   "and scripts, and private application data."),
                 body_font(ui.ctx()), tokens.text);
  col.space(4);
  (void)col.text(t("Save the document afterwards; saving rewrites the whole file so nothing removed stays in it."),
                 body_font(ui.ctx()), tokens.text_muted);
  col.space(12);
  return confirm_buttons(ui, col, i18n::en("Sanitize"), DialogId{"Sanitize"}, outcome);
}

}  // namespace

// The ids are plain strings that must match in three places: here, where the commands open the
// dialogs, and in `bind_dialogs`. Each draft's type must also be the one its users ask for under
// that id. Sanitize and RedactApply keep no draft.
void register_redaction_dialogs(DialogRegistry& r) {
  // What confirming each does is the family's.
  r.add("RemoveHidden", hosted(draw_remove_hidden, 440));
  r.add("Sanitize", hosted(draw_sanitize, 440));
  r.add("RedactSearch", hosted(draw_search, 420));
  r.add("RedactPages", hosted(draw_pages));
  r.add("RedactApply", hosted(draw_apply, 420));
  r.add("RedactProps", hosted(draw_props, 380));
  r.add("RedactWordsRemain", hosted(draw_words_remain, 420));
  r.add_draft("RedactSearch", draft_of<redact_ui::SearchDraft>());
  r.add_draft("RemoveHidden", draft_of<HiddenScan>());
  r.add_draft("RedactWordsRemain", draft_of<WordsRemain>());
  // The tool's settings, made with the application and never started over.
  r.add_draft("RedactProps", draft_of<RedactPrefs>());
  r.add_draft("RedactPages", draft_of<redact_ui::PageRange>());
}

}  // namespace folium_ui::dialogs

namespace folium_ui {

// The bound functions hold `this`, so the family must outlive the bindings. Each takes the apply
// operation from the host at the moment it runs and passes it on, so the methods change the
// document through the host.
void Redaction::bind_dialogs(dialogs::DialogBindings& bindings) {
  using dialogs::Host;
  const auto confirm = [&bindings](DialogId kind, std::function<void(Host&)> then) {
    bindings.bind(kind, {.confirm = std::move(then)});
  };
  confirm("RedactPages", [this](Host& host) { mark_pages(host.operations.apply_edit); });
  // The result goes into the draft because the dialog stays open: `draw_search` reads the count
  // and the unsearchable flag from there in the next frame. The draft is looked up again after the
  // search and may be absent.
  confirm("RedactSearch", [this](Host& host) {
    const auto marks = redact_search(host.operations.apply_edit);
    if (auto* search = host.draft<redact_ui::SearchDraft>("RedactSearch")) {
      search->marked = marks.count;
      search->unsearchable = marks.unsearchable;
    }
  });
  // Besides applying the marks, this may open RedactWordsRemain, which is why `draw_apply` asks
  // for it after closing.
  confirm("RedactApply", [this](Host& host) { apply_marks(host.operations.apply_edit); });
  confirm("RemoveHidden", [this](Host& host) {
    // Without a draft an empty span is passed, so nothing counts as selected. The scan made at
    // opening is used as it stands; the document isn't scanned again here.
    const auto* scan = host.draft<dialogs::HiddenScan>("RemoveHidden");
    remove_hidden(scan ? std::span<const dialogs::HiddenEntry>(scan->entries)
                       : std::span<const dialogs::HiddenEntry>(),
                  host.operations.apply_edit);
  });
  confirm("Sanitize", [this](Host& host) { sanitize(host.operations.apply_edit); });
  // Leads on to Remove hidden information with a new scan, in which only the kinds listed here
  // start ticked. A kind the new scan no longer finds stays unticked.
  confirm("RedactWordsRemain", [this](Host& host) {
    if (const auto* remain = host.draft<dialogs::WordsRemain>("RedactWordsRemain"))
      open_remove_hidden_on(remain->found);
  });
}

}  // namespace folium_ui
