// The Accessibility Checker Options dialog: whether a report follows, which pages, and which
// rules of each category the check runs. It edits the window's checker options in place, so
// Cancel keeps what was changed and only leaves the check unrun.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "folium/ui/a11y/checker.hpp"
#include "folium/ui/dialog_outcome.hpp"
#include "folium/ui/shared/dialog_parts.hpp"
#include "folium/ui/shared/dialog_registry.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"

namespace folium_ui::a11y_ui {
namespace {

using dialogs::Column;
using folium_a11y::Category;
using i18n::t;
using loom_ui::gui::Rect;
using loom_ui::gui::Ui;

// Height of the category row and the least height kept for the page-number row; also the fallback
// rule-row height when the shown category lists no rules.
constexpr float kRow = 28;
constexpr float kCombo = 260;

// Draws one check box that writes straight into `value` and returns its bottom edge, from which
// callers work out the next y. The salt names the child region, so rows under the same parent need
// different ones.
float check_row(Ui& ui, const char* salt, float x, float y, bool& value, std::string_view label) {
  Ui cell = ui.child(salt, ui.rect());
  return widgets::toggle(cell, {x, y}, true, widgets::CheckBox{&value, std::string(label)},
                         std::uint8_t{3})
      .rect.y1;
}

// Draws the two radio buttons, the from/to fields and the sentence saying what will be read, and
// returns the y below them. `n` is the document's page count and may be 0.
float page_rows(Ui& ui, CheckerOptions& o, std::size_t n, float x, float y) {
  Ui all = ui.child("a11y-all-pages", ui.rect());
  const auto every = widgets::radio_value(all, {x, y}, o.all_pages, true, t("All pages in document"));
  Ui some = ui.child("a11y-some-pages", ui.rect());
  const auto from = widgets::radio_value(some, {every.rect.x1 + 16, y}, o.all_pages, false,
                                         t("Pages from"));
  // Upper bound of both fields. An `n` of 0 gives 1, so the range 1..hi is never inverted, and the
  // cap at 2^30 keeps the cast to int from overflowing.
  const int hi = static_cast<int>(std::min<std::size_t>(std::max<std::size_t>(n, 1), 1u << 30));
  Ui fields = ui.child("a11y-range", ui.rect());
  // With all pages chosen the fields are still drawn with their numbers but take no input, so the
  // typed range is there again when the user switches back.
  fields.set_enabled(!o.all_pages);
  const float row_h = from.rect.y1 - from.rect.y0;
  const float fy = y + std::max(0.0f, (row_h - 24) / 2);
  float fx = from.rect.x1 + 8;
  const auto field = [&](std::string_view label, std::size_t& value) {
    // The stored number is capped before it is narrowed to int. It is written back only when the
    // field reports a change, so merely drawing a value never alters it.
    int v = static_cast<int>(std::min<std::size_t>(value, static_cast<std::size_t>(hi)));
    if (widgets::number_field(fields, Rect{fx, fy, fx + 80, fy + 24}, label, v, 1, hi, "").changed)
      value = static_cast<std::size_t>(std::max(v, 1));
    // 80 for the field and 8 for the gap; `fx` is captured by reference, so whatever is drawn next
    // starts after this field.
    fx += 88;
  };
  field(t("Pages from"), o.page_from);
  const theme::Tokens tokens = theme::Tokens::get(ui.ctx());
  const float line = theme::text_size(ui.ctx(), dialogs::body_font(ui.ctx()), "Ag").y;
  const auto to = widgets::wrapped_text(ui, {fx, fy + (24 - line) / 2}, t("to"),
                                        dialogs::body_font(ui.ctx()), tokens.text, false);
  fx = to.rect.x1 + 8;
  field(t("to"), o.page_to);
  // The pages the check will read, in the words of the report: a range typed backwards or
  // past the end is not narrowed without a word.
  folium_a11y::Report planned;
  // This report is never the result of a check: it carries just the page count and page list that
  // checked_pages needs to word the sentence.
  planned.page_count = n;
  if (const auto pages = check_options(o).pages) {
    planned.pages = *pages;
  } else {
    // No page list from check_options means the whole document, so every zero-based index is
    // filled in; three pages give 0, 1, 2.
    for (std::size_t p = 0; p < n; ++p) planned.pages.push_back(p);
  }
  const float below = std::max(from.rect.y1, fy + kRow) + 2;
  Ui said = ui.child("a11y-range-said", ui.rect());
  const auto shown = widgets::wrapped_text(
      said, {x, below},
      i18n::fmt(t("To check: {pages}"), {{"pages", folium_a11y::checked_pages(planned, &i18n::t)}}),
      dialogs::body_font(ui.ctx()), tokens.text_muted, false);
  return shown.rect.y1 + 4;
}

// Draws the category picker, the check boxes of the picked category and the two buttons, and
// returns the y below them. Rules of the other categories stay as they are in `o.rules`.
float rule_rows(Ui& ui, CheckerOptions& o, float x, float y) {
  auto& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  const theme::FontId font = dialogs::body_font(ctx);
  const float line = theme::text_size(ctx, font, "Ag").y;
  const std::string_view caption = t("Category:");
  {
    Ui cell = ui.child("a11y-category-label", ui.rect());
    (void)widgets::wrapped_text(cell, {x, y + (kRow - line) / 2}, caption, font, tokens.text, false);
  }
  // A stored category above 6 is shown as 6; `o.category` itself changes only when the user picks
  // an entry.
  const auto shown = static_cast<Category>(std::min<std::uint8_t>(o.category, 6));
  std::vector<widgets::ComboItem> items;
  for (std::size_t c = 0; c < folium_a11y::CATEGORY_COUNT; ++c)
    items.push_back({std::string(t(folium_a11y::category_name(static_cast<Category>(c)))),
                     c == static_cast<std::size_t>(shown)});
  Ui combo = ui.child("a11y-category", ui.rect());
  (void)widgets::combo(combo, {x + widgets::text_width(ctx, caption, font) + 12, y}, kCombo, caption,
                       t(folium_a11y::category_name(shown)), items, [&](std::size_t i) {
                         // The entry index is the category's value because the items were added in
                         // that order. `shown` was read earlier, so the rows below still belong to
                         // the old category in this frame.
                         o.category = static_cast<std::uint8_t>(i);
                         return true;
                       });
  y += kRow + 4;
  std::vector<Rule> listed;
  for (std::size_t i = 0; i < folium_a11y::RULE_COUNT; ++i)
    if (folium_a11y::rule_category(static_cast<Rule>(i)) == shown) listed.push_back(static_cast<Rule>(i));
  float row_h = kRow;
  for (Rule rule : listed) {
    // The check box needs a bool but the choice lives in a set, so membership is copied out and
    // written back each frame. Inserting a rule already there, or erasing an absent one, changes
    // nothing.
    bool on = o.rules.contains(rule);
    const std::string salt = "a11y-rule-" + std::to_string(static_cast<int>(rule));
    const float top = y;
    y = check_row(ui, salt.c_str(), x, y, on, t(folium_a11y::rule_description(rule))) + 2;
    row_h = y - top;
    if (on)
      o.rules.insert(rule);
    else
      o.rules.erase(rule);
  }
  // Room for the longest category's rules whichever is shown, so that the dialog keeps its
  // height, and its place, when the category changes.
  std::size_t most = 0;
  for (std::size_t c = 0; c < folium_a11y::CATEGORY_COUNT; ++c) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < folium_a11y::RULE_COUNT; ++i)
      n += folium_a11y::rule_category(static_cast<Rule>(i)) == static_cast<Category>(c) ? 1 : 0;
    most = std::max(most, n);
  }
  // With 5 rules in the longest category, 3 listed and a last row of 30, this adds 60. The
  // subtraction is unsigned, so `shown` has to be one of the categories counted above, which makes
  // `most` at least the listed number.
  y += row_h * static_cast<float>(most - listed.size());
  y += 4;
  Ui row = ui.child("a11y-rule-buttons", ui.rect());
  Column buttons{row, y};
  const auto pressed = buttons.buttons({{t("Select All")}, {t("Clear All")}});
  // Both buttons touch the listed rules alone. The boxes above are already drawn, so they show the
  // new state in the next frame.
  for (Rule rule : listed) {
    if (pressed == std::optional<std::size_t>(0)) o.rules.insert(rule);
    if (pressed == std::optional<std::size_t>(1)) o.rules.erase(rule);
  }
  return buttons.y;
}

}  // namespace
}  // namespace folium_ui::a11y_ui

namespace folium_ui {

float Accessibility::options_body(loom_ui::gui::Ui& ui, dialogs::DialogOutcome& outcome) {
  using namespace a11y_ui;
  using i18n::t;
  using loom_ui::gui::Ui;
  const std::size_t n = page_count();
  // The range is set for the active document before clamp_pages runs, so the clamping applies to
  // the numbers page_rows then shows.
  if (const auto id = documents_.active()) use_range_of(*id);
  clamp_pages(options, n);
  dialogs::Column col{ui, ui.rect().y0};
  col.title(t("Accessibility Checker Options"));
  dialogs::section_card(col, "a11y-report", t("Report Options"),
                        [&](Ui& inner, float x, float y, float) {
                          return check_row(inner, "a11y-create-report", x, y, options.create_report,
                                           t("Create accessibility report"));
                        });
  dialogs::section_card(
      col, "a11y-pages", t("Page Range"),
      [&](Ui& inner, float x, float y, float) { return page_rows(inner, options, n, x, y); });
  // The count is taken before the rule rows are drawn, so a box ticked in this frame is counted in
  // the next. The 32 is part of the translated text and does not follow RULE_COUNT.
  const std::string heading = i18n::fmt(t("Checking Options ({on} of 32 in all categories)"),
                                        {{"on", std::to_string(options.rules.size())}});
  dialogs::section_card(col, "a11y-rules", heading, [&](Ui& inner, float x, float y, float) {
    return rule_rows(inner, options, x, y);
  });
  col.y = check_row(ui, "a11y-show-options", col.x(), col.y, options.show_options,
                    t("Show this dialog when the Checker starts")) +
          10;
  return col.confirm_or_cancel(outcome, dialogs::Stage::AfterClose,
                               [this](dialogs::StepContext&) {
                                 // Skips made from the tab's rule menu are forgotten before the
                                 // run. The tab's own Check Again calls run_accessibility_check
                                 // without this clearing.
                                 skipped_rules.clear();
                                 run_accessibility_check();
                               },
                               {t("Start Checking"), true, 8});
}

void Accessibility::bind_dialogs(dialogs::DialogBindings& bindings) {
  bindings.bind("AccessibilityOptions", dialogs::drawn_by(*this, &Accessibility::options_body));
  bindings.bind("AltText", dialogs::drawn_by(*this, &Accessibility::alt_body));
}

}  // namespace folium_ui
