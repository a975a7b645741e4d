// Compare Files: the older version chosen among the other open documents, the newer one
// named, and Compare, which runs the comparison once the dialog has closed.

#include <string>
#include <vector>

#include "folium/engine/document.hpp"
#include "folium/ui/compare/family.hpp"
#include "folium/ui/shared/dialog_parts.hpp"
#include "folium/ui/shared/dialog_registry.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"

namespace folium_ui {

namespace {

// Draws the Compare Files dialog, where an older version is picked for the active document, and
// starts the comparison on confirmation. The choice lives in the member compare_old, which
// run_compare reads after the dialog has closed. Each pass lists the candidates again and corrects
// the choice before drawing, so the combo and the Compare button agree with the documents open at
// that moment.
constexpr float kComboWidth = 320;
constexpr float kRowHeight = 28;

}  // namespace

float Comparing::body(loom_ui::gui::Ui& ui, dialogs::DialogOutcome& outcome) {
  using i18n::t;
  const auto active = documents_.active();
  const folium_engine::Document* newer = active ? documents_.document(*active) : nullptr;
  // With no active document there is nothing to compare against, so the dialog asks to be closed
  // and takes no height.
  if (newer == nullptr) {
    outcome.close = true;
    return 0;
  }
  const std::vector<compare_ui::Candidate> listed = candidates();
  // Must come before the combo and the button: a chosen document that is no longer listed gives
  // way to the first candidate, or to no choice if the list is empty.
  compare_old = compare_ui::keep_choice(compare_old, listed);
  auto& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  const theme::FontId font = dialogs::body_font(ctx);
  dialogs::Column col{ui, ui.rect().y0};
  col.title(t("Compare Files"));
  // The grid: the labels' column as wide as the wider label, 12 points before the values.
  const std::string_view old_label = t("Old file:");
  const std::string_view new_label = t("New file:");
  const float label_w = std::max(widgets::text_width(ctx, old_label, font),
                                 widgets::text_width(ctx, new_label, font));
  const float x = col.x() + label_w + 12;
  loom_ui::gui::Ui grid = ui.child("compare-files", ui.rect());
  theme::paint_text(grid, {col.x(), col.y + 6}, font, tokens.text_muted, old_label);
  std::vector<widgets::ComboItem> items;
  // This text remains only when the list is empty, since keep_choice otherwise guarantees that one
  // candidate matches.
  std::string shown(t("Open the older version first"));
  for (const auto& c : listed) {
    items.push_back({c.name, compare_old == c.id});
    if (compare_old == c.id) shown = c.name;
  }
  (void)widgets::combo(grid, {x, col.y}, kComboWidth, old_label, shown, items,
                       [this, &listed](std::size_t i) {
                         // Items and candidates are in the same order, so one index serves both.
                         // The list is a local held by reference, so this callback must not be
                         // kept beyond the current pass.
                         if (i < listed.size()) compare_old = listed[i].id;
                         return true;
                       });
  col.y += kRowHeight + 10;
  theme::paint_text(grid, {col.x(), col.y + 6}, font, tokens.text_muted, new_label);
  theme::paint_text(grid, {x, col.y + 6}, theme::semibold(13), tokens.text, newer->name);
  col.y += kRowHeight;
  col.space(4);
  (void)col.text(t("Text is compared word by word; the differences are shown on the new file."),
                 font, tokens.text_muted);
  col.space(10);
  // The last argument enables Compare only while an older version is chosen.
  return col.confirm_or_cancel(outcome, dialogs::Stage::AfterClose,
                               [this](dialogs::StepContext&) { run_compare(); },
                               {t("Compare"), true, 8, compare_old.has_value()});
}

void Comparing::bind_dialogs(dialogs::DialogBindings& bindings) {
  // The same name has to be used here, in register_compare_dialogs and in the command that opens
  // the dialog, as the string is what links them.
  bindings.bind("CompareFiles", dialogs::drawn_by(*this, &Comparing::body));
}

}  // namespace folium_ui

namespace folium_ui::dialogs {

void register_compare_dialogs(DialogRegistry& r) { r.add("CompareFiles", bound(520)); }

}  // namespace folium_ui::dialogs
