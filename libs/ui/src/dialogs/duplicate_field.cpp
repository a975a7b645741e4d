// The Duplicate Field dialog: onto all pages or a range of pages; OK makes the one
// "Duplicate field" edit (the footer, in bodies.cpp).

#include <algorithm>
#include <string>

#include "dialogs/parts.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/forms/duplicate_field.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::dialogs {

using i18n::fmt;
using i18n::t;

namespace {
constexpr float kDuplicateRow = 30;
}  // namespace

// Turns the draft's one-based inclusive range into zero-based page indexes, in rising order. With
// 10 pages, from 3 to 5 gives 2, 3, 4. A start of 0 counts as 1, and a start after the end gives
// an empty list.
std::vector<std::size_t> duplicate_pages(const DuplicateDraft& draft, std::uint64_t pages) {
  std::vector<std::size_t> out;
  if (draft.all_pages) {
    for (std::uint64_t i = 0; i < pages; ++i) out.push_back(static_cast<std::size_t>(i));
    return out;
  }
  const std::uint64_t from = std::max<std::uint64_t>(draft.from, 1);
  // The end is cut to the page count, so from 3 to 99 in a 4-page document gives 2 and 3.
  for (std::uint64_t i = from - 1; i < std::min(draft.to, pages); ++i)
    out.push_back(static_cast<std::size_t>(i));
  return out;
}

// Draws one frame straight from the draft kept by the host and writes the controls' changes back
// to it, so the choices last between frames. Returns the height used.
float draw_duplicate_field(Ui& ui, Host& host, DialogOutcome& outcome) {
  auto& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  DuplicateDraft* kept = host.draft<DuplicateDraft>(Dialog::DuplicateField);
  // Without a draft or a field name there is nothing to duplicate, so the dialog asks to be closed
  // and uses no height.
  if (kept == nullptr || !kept->name) {
    outcome.close = true;
    return 0;
  }
  DuplicateDraft& draft = *kept;
  const auto id = host.services.documents.active();
  const folium_engine::Document* doc = id ? host.services.documents.document(*id) : nullptr;
  // No document, or one without pages, counts as one page. That keeps 1..n a valid range for the
  // clamps below, since std::clamp needs its low bound not above its high one.
  const std::uint64_t pages = doc != nullptr ? std::max<std::size_t>(doc->info.pages.size(), 1) : 1;
  // Capped so that the count fits the int of the number fields; the "of" text still shows the
  // uncapped count.
  const int n = static_cast<int>(std::min<std::uint64_t>(pages, 1'000'000));
  Column col{ui, ui.rect().y0};
  col.title(t("Duplicate Field"));
  const auto font = body_font(ctx);
  const float line = theme::text_size(ctx, font, "Ag").y;
  // The field's name is shown as it is written.
  col.text(fmt(t("Duplicate \"{name}\" onto:"), {{"name", *draft.name}}), font, tokens.text);
  col.space(8);
  {
    Ui cell = ui.child("duplicate-all", ui.rect());
    bool all = draft.all_pages;
    (void)widgets::radio_value(cell, {col.x(), col.y + 6}, all, true, t("All pages"));
    // Written back before the second radio reads it, so both work from the same choice within the
    // frame.
    draft.all_pages = all;
  }
  col.space(kDuplicateRow + 4);
  {
    Ui cell = ui.child("duplicate-range", ui.rect());
    bool all = draft.all_pages;
    const auto from_choice =
        widgets::radio_value(cell, {col.x(), col.y + 6}, all, false, t("From"));
    draft.all_pages = all;
    float x = std::max(from_choice.rect.x1, col.x() + 60) + 12;
    // Clamped while still 64-bit, so the cast to int can't overflow.
    int from =
        static_cast<int>(std::clamp<std::uint64_t>(draft.from, 1, static_cast<std::uint64_t>(n)));
    int to =
        static_cast<int>(std::clamp<std::uint64_t>(draft.to, 1, static_cast<std::uint64_t>(n)));
    Ui a = ui.child("duplicate-from", ui.rect());
    // With all pages chosen the range fields are disabled but still drawn, and the draft keeps its
    // numbers for a switch back.
    a.set_enabled(!draft.all_pages);
    if (widgets::number_field(a, Rect{x, col.y, x + 80, col.y + kDuplicateRow}, t("From"), from, 1, n, "")
            .changed)
      draft.from = static_cast<std::uint64_t>(from);
    x += 80 + 12;
    Ui to_label = ui.child("duplicate-to-label", ui.rect());
    x = widgets::wrapped_text(to_label, {x, col.y + (kDuplicateRow - line) / 2}, t("to"), font,
                              tokens.text_muted, false)
            .rect.x1 +
        12;
    Ui b = ui.child("duplicate-to", ui.rect());
    b.set_enabled(!draft.all_pages);
    if (widgets::number_field(b, Rect{x, col.y, x + 80, col.y + kDuplicateRow}, t("to"), to, 1, n, "")
            .changed)
      draft.to = static_cast<std::uint64_t>(to);
    Ui of = ui.child("duplicate-of", ui.rect());
    (void)widgets::wrapped_text(of, {x + 80 + 12, col.y + (kDuplicateRow - line) / 2},
                                fmt(t("of {name}"), {{"name", std::to_string(pages)}}), font,
                                tokens.text_muted, false);
  }
  // The range never runs backwards: the last page follows the first.
  if (draft.from > draft.to) draft.to = draft.from;
  // The column moves on only now, because the radio, both fields and the labels share one col.y.
  col.space(kDuplicateRow + 12);
  return dialog_footer(ui, col.y, host, outcome) - ui.rect().y0;
}

}  // namespace folium_ui::dialogs
