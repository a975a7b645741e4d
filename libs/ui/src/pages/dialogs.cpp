// The page dialogs: Number pages (its span, style, prefix and start, the preview of the
// labels and the edit OK applies), and the registration of it with Set Page Boxes, Split,
// Replace Pages, Extract and Rotate pages, whose bodies are beside it (page_dialogs.cpp,
// page_boxes.cpp).

#include <algorithm>
#include <array>
#include <string>

#include "folium/ui/shared/dialog_parts.hpp"
#include "folium/ui/shared/dialog_registry.hpp"
#include "folium/ui/shared/dialog_services.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/organize/labels.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/pages/page_boxes.hpp"
#include "folium/ui/pages/page_dialogs.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "folium/ui/pages/number_pages.hpp"
#include "folium/ui/pages/page_operations.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::dialogs {

using folium_organize::labels::LabelStyle;
using i18n::fmt;
using i18n::t;

namespace {

// The combo box's entries in their order, with the style each stands for.
struct StyleEntry {
  // Held untranslated, since the table is a compile-time constant; draw_number_pages passes it
  // through t() on each draw.
  const char* text;
  LabelStyle style;
};
// The combo box reports a choice as an index into this array, so the items must be pushed in this
// order, one for each entry.
constexpr std::array<StyleEntry, 6> kStyles{{
    {i18n::en("1, 2, 3"), LabelStyle::Decimal},
    {i18n::en("i, ii, iii"), LabelStyle::LowerRoman},
    {i18n::en("I, II, III"), LabelStyle::UpperRoman},
    {i18n::en("a, b, c"), LabelStyle::LowerLetters},
    {i18n::en("A, B, C"), LabelStyle::UpperLetters},
    {i18n::en("None (prefix only)"), LabelStyle::None},
}};

constexpr float kRow = 30;
// Upper limit of the Start field; draw_number_pages also forces a kept draft's start into 1 to
// this value.
constexpr int kLargestStart = 99'999;

// Takes 64 bits because a start plus a span can pass the 32-bit range; such a number is held at
// the largest 32-bit value instead of wrapping round to a small one.
std::string label_of(const NumberDraft& draft, std::uint64_t number) {
  const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(number, 0xFFFF'FFFFu));
  return draft.prefix + folium_organize::labels::format(draft.style, n);
}

// Clamps while still in 64 bits, so the narrowing cannot change the value: 5'000'000'000 with hi
// 99'999 gives 99'999. lo must not be negative, as it is converted to unsigned, and must not
// exceed hi.
int clamp_int(std::uint64_t value, int lo, int hi) {
  return static_cast<int>(std::clamp<std::uint64_t>(value, static_cast<std::uint64_t>(lo),
                                                    static_cast<std::uint64_t>(hi)));
}

}  // namespace

// Shows the first two labels and the last. Pages 3 to 7 with start 1, prefix "A-" and decimal
// style give "A-1, A-2 … A-5"; a span of one page gives its single label.
std::string numbering_preview(const NumberDraft& draft) {
  // Widened before the additions below, so that start + 1 and the last number are computed without
  // wrapping.
  const std::uint64_t start = draft.start;
  if (draft.from >= draft.to) return label_of(draft, start);
  return label_of(draft, start) + ", " + label_of(draft, start + 1) + " \u2026 " +
         label_of(draft, start + (draft.to - draft.from));
}

// Turns the draft's one-based inclusive span into the zero-based inclusive one of the edit: pages
// 3 to 7 become 2 to 6. A from of 0 is raised to 1 first, because the subtraction would wrap, and
// to is never left below from.
folium_engine::Edit numbering_edit(const NumberDraft& draft) {
  const std::uint64_t from = std::max<std::uint64_t>(draft.from, 1);
  const std::uint64_t to = std::max(draft.to, from);
  return folium_engine::Edit{folium_engine::Edit::NumberPages{
      static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - 1), draft.style,
      draft.prefix, draft.start}};
}

namespace {

// Runs as a step queued by the footer, not during drawing, so the active document and the draft
// are looked up afresh; if either is gone nothing happens. The page-count limit is not applied
// here: it comes from the clamping in the last draw.
void apply_numbering(Host& host) {
  const auto id = host.services.documents.active();
  const NumberDraft* draft = host.draft<NumberDraft>("NumberPages");
  if (id && draft && host.services.documents.document(*id))
    (void)host.operations.apply_edit(numbering_edit(*draft));
}

// Edits the kept draft in place on each frame and returns the height used, measured from the top
// of ui. The document itself changes when the footer's OK step runs.
float draw_number_pages(Ui& ui, Host& host, DialogOutcome& outcome) {
  auto& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  Column col{ui, ui.rect().y0};
  col.title(t("Number pages"));
  const folium_engine::Document* doc = front_document(host);
  NumberDraft* kept = host.draft_or_close<NumberDraft>("NumberPages", outcome);
  // Without a draft there is nothing to edit, so the height of the title alone is returned and no
  // footer is drawn.
  if (kept == nullptr) return col.y - ui.rect().y0;
  NumberDraft& draft = *kept;
  // With no document in front the fields are left out, but the footer below is still drawn.
  if (doc != nullptr) {
    // At least 1 even for a document without pages, so that the clamps and the number fields
    // always get a valid range.
    const int count = clamp_int(doc->info.pages.size(), 1, 1'000'000);
    // The draft outlives the dialog and may come from a longer document. to is settled first
    // because it is the upper limit for from: 5 to 12 in an 8-page document becomes 5 to 8.
    draft.to = static_cast<std::uint64_t>(clamp_int(draft.to, 1, count));
    draft.from = static_cast<std::uint64_t>(clamp_int(draft.from, 1, static_cast<int>(draft.to)));
    const auto font = body_font(ctx);
    const float line = theme::text_size(ctx, font, "Ag").y;
    const float value_x = col.x() + 80;
    // Draws a translated caption centred on the height of the current row. The salt is the
    // untranslated text, which differs from row to row.
    const auto label = [&](const char* text) {
      Ui cell = ui.child(widgets::Salt("number-label", text).c_str(), ui.rect());
      (void)widgets::wrapped_text(cell, {col.x(), col.y + (kRow - line) / 2}, t(text), font,
                                  tokens.text_muted, false);
    };
    // Returns the right edge of the text, so that the next field can be placed after a word whose
    // width depends on the language.
    const auto muted = [&](const char* salt, float x, const std::string& text) {
      Ui cell = ui.child(widgets::Salt("number-text", salt).c_str(), ui.rect());
      return widgets::wrapped_text(cell, {x, col.y + (kRow - line) / 2}, text, font,
                                   tokens.text_muted, false)
          .rect.x1;
    };

    label(i18n::en("Pages"));
    {
      // The fields edit int copies, written back when changed. Each is limited to 1..count and not
      // by the other; the order of the two is restored after the last row.
      int from = static_cast<int>(draft.from);
      int to = static_cast<int>(draft.to);
      Ui a = ui.child("number-from", ui.rect());
      if (widgets::number_field(a, Rect{value_x, col.y, value_x + 80, col.y + kRow}, t("Pages"),
                                from, 1, count, "")
              .changed)
        draft.from = static_cast<std::uint64_t>(from);
      const float x = muted("to", value_x + 80 + 12, std::string(t("to"))) + 12;
      Ui b = ui.child("number-to", ui.rect());
      if (widgets::number_field(b, Rect{x, col.y, x + 80, col.y + kRow}, t("to"), to, 1, count, "")
              .changed)
        draft.to = static_cast<std::uint64_t>(to);
      (void)muted("of", x + 80 + 12,
                  fmt(t("of {name}"), {{"name", std::to_string(doc->info.pages.size())}}));
    }
    col.space(kRow + 8);

    label(i18n::en("Style"));
    {
      std::vector<widgets::ComboItem> items;
      std::string closed;
      // A minimum; the loop widens the box until the longest translated entry fits.
      float width = 180;
      for (const auto& entry : kStyles) {
        items.push_back({std::string(t(entry.text)), entry.style == draft.style});
        if (entry.style == draft.style) closed = items.back().label;
        width = std::max(width, widgets::combo_width(ctx, items.back().label));
      }
      Ui cell = ui.child("number-style", ui.rect());
      (void)widgets::combo(cell, {value_x, col.y}, width, t("Style"), closed, items,
                           [&](std::size_t i) {
                             draft.style = kStyles[i].style;
                             return true;
                           });
    }
    col.space(kRow + 8);

    label(i18n::en("Prefix"));
    {
      // MAX_PREFIX serves first as a limit in characters. Text with multi-byte characters can meet
      // it and still be too long in bytes, so the loop takes off one whole character at a time
      // until it fits.
      Ui cell = ui.child("number-prefix", ui.rect());
      (void)widgets::text_field(cell, Rect{value_x, col.y, value_x + 160, col.y + kRow},
                                t("Prefix"), draft.prefix, folium_organize::labels::MAX_PREFIX);
      // The field counts characters; the file's limit is in bytes.
      while (draft.prefix.size() > folium_organize::labels::MAX_PREFIX)
        draft.prefix = widgets::clip_chars(draft.prefix, widgets::char_count(draft.prefix) - 1);
    }
    col.space(kRow + 8);

    label(i18n::en("Start"));
    {
      int start = clamp_int(draft.start, 1, kLargestStart);
      Ui cell = ui.child("number-start", ui.rect());
      (void)widgets::number_field(cell, Rect{value_x, col.y, value_x + 80, col.y + kRow},
                                  t("Start"), start, 1, kLargestStart, "");
      // Written back on every draw, changed or not, so a kept start of 0 becomes 1 before the
      // preview and the edit read it.
      draft.start = static_cast<std::uint32_t>(start);
    }
    col.space(kRow);

    // With from set to 9 and to still 5, to becomes 9. Without this the next draw would clamp from
    // back down to 5 and undo the entry.
    draft.to = std::max(draft.to, draft.from);
    col.space(8);
    col.text(fmt(t("Labels: {preview}. Later pages keep their labels."),
                 {{"preview", numbering_preview(draft)}}),
             font, tokens.text_muted);
  }
  return dialog_footer(ui, col.y, host, outcome) - ui.rect().y0;
}

}  // namespace

}  // namespace folium_ui::dialogs

namespace folium_ui::dialogs {

namespace {

// The step captures nothing and reads the draft when it runs, through apply_numbering.
void number_pages_footer(Column& col, Host&, DialogOutcome& outcome) {
  (void)col.confirm_or_cancel(outcome, Stage::WhileOpen,
                              [](StepContext& c) { apply_numbering(c.host); },
                              {i18n::t("OK"), true});
}

void page_boxes_footer(Column& col, Host&, DialogOutcome& outcome) {
  (void)col.confirm_or_cancel(outcome, Stage::WhileOpen,
                              [](StepContext& c) { apply_page_boxes(c.host); },
                              {i18n::t("OK"), true});
}

// Split is offered once the draft makes a plan.
void split_footer(Column& col, Host& host, DialogOutcome& outcome) {
  // The plan is copied out of the draft and again into the step, so the split works from the plan
  // as it was when the button was pressed.
  const SplitDraft* draft = host.draft<SplitDraft>("Split");
  const std::optional<SplitPlan> plan = draft ? draft->plan : std::nullopt;
  if (auto c = col.buttons(
          {{i18n::t("Split"), true, 8, plan.has_value()}, {i18n::t("Cancel"), false}})) {
    // Index 0 is the first button in the list above, Split. Both buttons end by closing the
    // dialog.
    if (*c == 0 && plan)
      outcome.then(Stage::WhileOpen,
                   [plan = *plan](StepContext& s) { s.services.split_active(plan); });
    outcome.close = true;
  }
}

}  // namespace

// The names are lookup keys: the same string must be used here for the dialog and its draft, in
// the draft lookups of the drawing and footer functions, and by whoever opens the dialog.
void register_page_dialogs(DialogRegistry& r) {
  r.add("NumberPages", hosted(draw_number_pages, kDialogWidth, number_pages_footer));
  r.add("PageBoxes", hosted(draw_page_boxes, kDialogWidth, page_boxes_footer));
  r.add("Split", hosted(draw_split, kDialogWidth, split_footer));
  r.add("ReplacePages", hosted(draw_replace_pages));
  r.add("Extract", hosted(draw_extract));
  r.add("RotatePages", hosted(draw_rotate_pages));
  // The choices are kept between openings (each opening sets again what it names); a
  // replacement is made by picking its file and waits only until it is used or its
  // document closes.
  r.add_draft("NumberPages", draft_of<NumberDraft>());
  r.add_draft("PageBoxes", draft_of<pageboxes::BoxesDialog>());
  r.add_draft("Split", draft_of<SplitDraft>());
  r.add_draft("ReplacePages", draft_of<ReplaceDraft>(false));
  r.add_draft("Extract", draft_of<ExtractDraft>());
  r.add_draft("RotatePages", draft_of<RotateDraft>());
}

}  // namespace folium_ui::dialogs

namespace folium_ui {

// The margins are read again from the document each time the dialog opens.
void PageCommands::open_boxes(canvas::DocView*) {
  // Done before opening, so that the first draw already finds the mark. If no draft is held there
  // is nothing to reset and the dialog just opens.
  if (auto* kept = drafts_.get<pageboxes::BoxesDialog>("PageBoxes"))
    kept->draft.cached_box = pageboxes::kNothingRead;
  dialogs_.open("PageBoxes");
}

}  // namespace folium_ui
