// The Accessibility tab: the start view, or the kept report's summary, comparison and rules,
// with each rule's menu. Drawing keeps nothing but the folded categories, the expanded
// rules and the explained one.

#include "folium/ui/a11y/panel.hpp"

#include <algorithm>

#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/widgets.hpp"

namespace folium_ui::a11y_ui {

namespace gui = loom_ui::gui;
using folium_a11y::Category;
using folium_a11y::Report;
using folium_a11y::RuleResult;
using folium_a11y::Status;
using gui::Rect;
using gui::Role;
using theme::Tokens;

namespace checker_tab {

// Shared by the failed status icon and the title of a category with failures, so the two match.
constexpr theme::Color kFailed{215, 55, 63, 255};
// The order of the status lines at the head of a comparison.
constexpr std::array kStatuses{Status::Passed, Status::Failed, Status::Manual, Status::Skipped};

std::string word(Status status) { return std::string(i18n::t(folium_a11y::status_word(status))); }

std::string translated(std::string_view english) { return std::string(i18n::t(english)); }

// The plural form follows the current language; in English 1 gives "1 issue" and 3 gives "3
// issues".
std::string issues(std::size_t n) {
  return i18n::trn(i18n::current(), n, "{n} issue", "{n} issues");
}

// A clickable one-line text, cut with "…" where the panel is narrower than it (rule names
// and findings run long in some languages); its label, what the accessibility tree reads,
// is the whole text.
gui::Response clickable(panels::Column& col, const char* salt, std::string_view text,
                        const theme::FontId& font, theme::Color color, float x) {
  // The room runs from `x` to the column's right edge, and is kept at 1 or more when `x` lies
  // beyond that edge.
  const std::string shown =
      widgets::elide(col.ui.ctx(), text, font, std::max(col.x0() + col.width() - x, 1.0f));
  const auto size = theme::text_size(col.ui.ctx(), font, shown);
  // Only the drawn text reacts to the pointer, not the rest of the line. `col.y` is left alone, so
  // the caller has to move past the text.
  const Rect r{x, col.y, x + size.x, col.y + size.y};
  theme::paint_text(col.ui, {x, col.y}, font, color, shown);
  return col.ui.interact(salt, r, Role::Button, std::string(text));
}

// A section's header row, `row_h` high: the chevron and the title, each of which folds or
// unfolds the section. True when either was clicked.
bool fold_header(panels::Column& col, bool open, const char* salt, std::string_view title,
                 theme::Color color, float row_h) {
  const float cy = col.y + row_h / 2;
  bool toggle = icons::button(col.ui, {col.x0(), cy - 10}, open ? "chevron-down" : "chevron-right",
                              20, false, i18n::t(open ? "Collapse" : "Expand"))
                    .clicked;
  const theme::FontId font = theme::semibold(13);
  const float y = col.y;
  // clickable draws at `col.y`, so the column is moved for a moment to centre the title in the
  // row, then set to the row's bottom from the saved `y`.
  col.y = cy - theme::text_size(col.ui.ctx(), font, "Ag").y / 2;
  // `|=` evaluates the right side even when the chevron was clicked; a short-circuiting `||` would
  // leave the title undrawn in that frame.
  toggle |= clickable(col, salt, title, font, color, col.x0() + 24).clicked;
  col.y = y + row_h;
  return toggle;
}

// Shown when no report is kept for this document. Everything is centred on `cx`, and the button
// merely asks for the options dialog through `action`.
void start_view(panels::Column& col, const Tokens& tokens, std::optional<A11yAction>& action) {
  col.space(24);
  const float cx = col.x0() + col.width() / 2;
  icons::paint(col.ui, {cx - 16, col.y, cx + 16, col.y + 32},
               panels::empty_icon("accessibility"), 32, tokens.text_faint);
  col.space(32 + 6);
  const theme::FontId font = theme::proportional(13);
  const std::string text = translated("This document hasn't been checked yet.");
  const auto size = theme::text_size(col.ui.ctx(), font, text);
  // The label gets a region of its own so that it can start off the left edge: in a 300-wide
  // column a 200-wide text starts 50 in, and a text wider than the column starts at the edge.
  // Drawing in it does not move `col`, hence the explicit space afterwards.
  panels::Column line(col.ui.child("a11y-start-label", {std::max(col.x0(), cx - size.x / 2), col.y,
                                                col.x0() + col.width(), col.y + size.y}));
  panels::label(line, text, font, tokens.text_muted);
  col.space(size.y + 6);
  const std::string check = translated("Check for accessibility");
  const auto pill = widgets::pill_size(theme::text_size(col.ui.ctx(), theme::medium(13), check).x);
  if (widgets::pill_button(col.ui, {cx - pill.x / 2, col.y}, check, true).clicked)
    action = A11yAction{A11yAction::OpenOptions{}};
  col.space(pill.y);
}

// Lays the buttons out from the right edge inwards and gives the first summary line what is left,
// so the button widths must be known before the text is placed.
void summary_row(panels::Column& col, const Tokens& tokens, const Report& report,
                 std::optional<A11yAction>& action) {
  const std::vector<std::string> lines = summary_lines(report);
  const float row_h = widgets::pill_size(0).y;
  const theme::FontId font = theme::proportional(13);
  const float text_h = theme::text_size(col.ui.ctx(), font, "Ag").y;
  float right = col.x0() + col.width();
  const std::string again = translated("Check again");
  const std::string shown = translated("Report");
  const float again_w =
      widgets::pill_size(theme::text_size(col.ui.ctx(), theme::medium(13), again).x).x;
  const float report_w =
      widgets::pill_size(theme::text_size(col.ui.ctx(), theme::medium(13), shown).x).x;
  // In a 300-wide column with buttons of 90 and 60, Check again starts at 210, Report at 144, and
  // the text gets 138.
  right -= again_w;
  if (widgets::pill_button(col.ui, {right, col.y}, again, false).clicked)
    action = A11yAction{A11yAction::CheckAgain{}};
  right -= report_w + 6;
  const auto report_button = widgets::pill_button(col.ui, {right, col.y}, shown, false);
  widgets::hover_text(col.ui, report_button, i18n::t("Show the accessibility report"));
  if (report_button.clicked) action = A11yAction{A11yAction::ShowReport{}};
  const float y = col.y;
  col.y = y + (row_h - text_h) / 2;
  // front() relies on summary_lines returning at least one line, which each of its branches does.
  panels::label(col, lines.front(), font, tokens.text_muted, std::max(right - col.x0() - 6, 1.0f));
  col.y = y + row_h;
  for (std::size_t i = 1; i < lines.size(); ++i) panels::label(col, lines[i], font, tokens.text_muted);
}

// Unlike the categories, whose folding is kept in A11yState, this section keeps its folded flag in
// the gui context's memory under an id derived from the current region.
void compare_section(panels::Column& col, const Tokens& tokens, const Report& before, const Report& now) {
  const gui::Id id = gui::derive_id(col.ui.id(), "a11y-compare-folded");
  // Open the first time it is shown.
  bool& folded = col.ui.ctx().memory<bool>(id);
  if (fold_header(col, !folded, "a11y-compare-title", translated("Compare"), tokens.text, 22))
    folded = !folded;
  if (folded) return;
  // The body is indented by 24 to line up with the title after the chevron. It has its own y,
  // which is copied back so that the next section starts below it.
  panels::Column body(col.ui.child("a11y-compare-body",
                           {col.x0() + 24, col.y, col.x0() + col.width(), col.ui.rect().y1}));
  for (const std::string& line : compare_lines(before, now))
    panels::label(body, line, theme::proportional(12), tokens.text_muted);
  col.y = body.y + 4;
}

// What the row functions pass along during one panel() call. It holds references only, so it must
// not outlive that call.
struct RowCx {
  const Tokens& tokens;
  A11yState& state;
  std::optional<A11yAction>& action;
};

// Opens on a secondary click on the rule's label and stays open across frames: the open flag and
// the position live in context memory under ids derived from the label, so each rule has its own
// menu.
void rule_menu(panels::Column& col, RowCx& cx, const RuleResult& result, const gui::Response& label) {
  gui::Context& ctx = col.ui.ctx();
  bool& open = ctx.memory<bool>(gui::derive_id(label.id, "menu"));
  Rect& at = ctx.memory<Rect>(gui::derive_id(label.id, "menu-at"));
  if (label.secondary_clicked) {
    open = true;
    const gui::Vec2 m = ctx.mouse();
    at = {m.x, m.y, m.x + 200, m.y};
  }
  if (!open) return;
  // The switch below goes by position in this array. The blank, disabled entry takes index 3,
  // which is why the cases jump from 2 to 4; adding or moving an entry means renumbering them.
  const std::array entries{
      panels::RowMenuEntry{i18n::t("Fix"), fix_enabled(result)},
      panels::RowMenuEntry{i18n::t("Skip Rule"), result.status != Status::Skipped},
      panels::RowMenuEntry{i18n::t("Explain"), true},
      panels::RowMenuEntry{"", false},
      panels::RowMenuEntry{i18n::t("Check Again"), true},
      panels::RowMenuEntry{i18n::t("Show Report"), true},
      panels::RowMenuEntry{i18n::t("Options…"), true},
  };
  const std::string layer = "a11y-rule-menu-" + std::to_string(static_cast<int>(result.rule));
  const auto chosen = panels::row_menu(ctx, cx.tokens, layer, {at.x0, at.y0}, entries, open,
                                       label.secondary_clicked);
  if (!chosen) return;
  const auto value = static_cast<std::uint8_t>(result.rule);
  switch (*chosen) {
    case 0: cx.action = A11yAction{A11yAction::Fix{result.rule}}; break;
    case 1: cx.action = A11yAction{A11yAction::SkipRule{result.rule}}; break;
    // Explain is a toggle handled here without an action. `explained` holds a single rule, so
    // explaining another one closes the first.
    case 2: cx.state.explained = cx.state.explained == value ? A11yState::kNoRule : value; break;
    case 4: cx.action = A11yAction{A11yAction::CheckAgain{}}; break;
    case 5: cx.action = A11yAction{A11yAction::ShowReport{}}; break;
    case 6: cx.action = A11yAction{A11yAction::OpenOptions{}}; break;
    default: break;
  }
}

void findings(panels::Column& outer, RowCx& cx, const RuleResult& result) {
  // Indented past the icon. The max calls keep the right and bottom edges from falling before the
  // left and top ones when the panel is very narrow or the row lies below the visible area.
  panels::Column col(outer.ui.child("a11y-findings",
                            {outer.x0() + 46, outer.y,
                             std::max(outer.x0() + 46, outer.x0() + outer.width() - 4),
                             std::max(outer.y, outer.ui.rect().y1)}));
  const theme::FontId font = theme::proportional(12);
  for (std::size_t i = 0; i < result.findings.size(); ++i) {
    const folium_a11y::Finding& f = result.findings[i];
    // Each finding gets a child keyed by its index, since they all use the same "finding" salt for
    // their click area.
    panels::Column one(col.ui.child(std::uint64_t{i},
                            {col.x0(), col.y, col.x0() + col.width(), col.ui.rect().y1}));
    const std::string said = f.said(&i18n::t);
    // The text is laid out first because its height is known only afterwards; the click area then
    // spans from `top` to where the label ended, over the full width.
    const float top = one.y;
    panels::label(one, said, font, cx.tokens.text_muted, col.width());
    const Rect r{col.x0(), top, col.x0() + col.width(), one.y};
    // A finding with neither an element nor a page stays plain text. Past this test, a finding
    // without an element must have a page, so the last branch may dereference `f.page`.
    if (f.element || f.page) {
      const auto resp = one.ui.interact("finding", r, Role::Button, said);
      widgets::hover_text(one.ui, resp, i18n::t(f.element ? "Tags" : "Go to the page"));
      if (resp.hovered) one.ui.ctx().set_cursor(gui::Cursor::PointingHand);
      // The element wins when both are present: the tag is shown and the page, which may be empty,
      // goes along with it.
      if (resp.clicked && f.element)
        cx.action = A11yAction{A11yAction::ShowTag{f.page, f.rect, *f.element}};
      else if (resp.clicked)
        cx.action = A11yAction{A11yAction::GoToPage{f.rect, *f.page}};
    }
    col.y = one.y + 2;
  }
  outer.y = col.y + 6;
}

// Draws one rule's line, then its explanation and findings if they are open. The child is keyed by
// the rule's number and not by its place in the report, so the menu state derived from it stays
// with the rule.
void rule_row(panels::Column& outer, RowCx& cx, const RuleResult& result) {
  panels::Column col(outer.ui.child(std::uint64_t{100} + static_cast<std::uint64_t>(result.rule),
                            {outer.x0(), outer.y, outer.x0() + outer.width(), outer.ui.rect().y1}));
  const StatusLook look = status_look(result.status, cx.tokens);
  const float row_h = 22;
  const float cy = col.y + row_h / 2;
  float x = col.x0() + 24;
  icons::paint(col.ui, {x, cy - 7.5f, x + 15, cy + 7.5f}, panels::empty_icon(look.icon), 15,
               look.color);
  x += 15 + 6;
  const theme::FontId font = theme::proportional(12.5f);
  const std::string text =
      translated(folium_a11y::rule_name(result.rule)) + " - " + look.word;
  const float y = col.y;
  col.y = cy - theme::text_size(col.ui.ctx(), font, "Ag").y / 2;
  const auto label = clickable(col, "rule", text, font, cx.tokens.text, x);
  col.y = y + row_h;
  // A rule without findings does not react to a click, as there is nothing to unfold.
  if (label.clicked && !result.findings.empty()) {
    // erase returns how many entries it removed, so 0 means the rule was folded and is now to be
    // expanded.
    if (!cx.state.expanded.erase(result.rule)) cx.state.expanded.insert(result.rule);
  }
  // Read before rule_menu, so choosing Explain shows in the next frame; `expanded` is read after
  // the click was handled and takes effect at once.
  const bool explained = cx.state.explained == static_cast<std::uint8_t>(result.rule);
  const bool expanded = cx.state.expanded.contains(result.rule);
  rule_menu(col, cx, result, label);
  if (explained) {
    panels::Column block(col.ui.child("a11y-explanation",
                              {col.x0() + 46, col.y,
                               std::max(col.x0() + 46, col.x0() + col.width() - 4), col.ui.rect().y1}));
    panels::label(block, translated(folium_a11y::rule_explanation(result.rule)),
                  theme::proportional(12), cx.tokens.text_muted);
    col.y = block.y + 6;
  }
  if (expanded) findings(col, cx, result);
  outer.y = col.y;
}

// Draws a category's header and, when open, its rules in the order of the report. `collapsed`
// lists the closed categories, so one never touched starts open.
void category_section(panels::Column& outer, RowCx& cx, const Report& report, Category category) {
  panels::Column col(outer.ui.child(std::uint64_t{200} + static_cast<std::uint64_t>(category),
                            {outer.x0(), outer.y, outer.x0() + outer.width(), outer.ui.rect().y1}));
  const bool open = !cx.state.collapsed.contains(category);
  const CategoryHeader header = category_header(report, category);
  const bool toggle = fold_header(col, open, "category", header.text,
                                  header.failed ? kFailed : cx.tokens.text, 24);
  // `open` was read before this change, so the rows appear or vanish from the next frame on.
  if (toggle && !cx.state.collapsed.erase(category)) cx.state.collapsed.insert(category);
  if (open)
    for (const RuleResult& result : report.results)
      if (folium_a11y::rule_category(result.rule) == category) rule_row(col, cx, result);
  outer.y = col.y;
}

}  // namespace checker_tab

using namespace checker_tab;

// Statuses other than the three named, Skipped among them, get the faint dashed circle.
StatusLook status_look(Status status, const Tokens& tokens) {
  switch (status) {
    case Status::Passed: return {word(status), "circle-check", {45, 157, 79, 255}};
    case Status::Failed: return {word(status), "circle-x", kFailed};
    case Status::Manual: return {word(status), "circle-help", {217, 142, 4, 255}};
    default: return {word(status), "circle-dashed", tokens.text_faint};
  }
}

// Failures come first, then manual checks, and the skipped count stands in only when there are
// neither. With 3 failed and 2 manual there are two lines; with none of either, the one line gives
// the skipped count, even if it is 0.
std::vector<std::string> summary_lines(const Report& report) {
  const std::size_t failed = report.count(Status::Failed);
  const std::size_t manual = report.count(Status::Manual);
  const std::string manual_line = word(Status::Manual) + ": " + std::to_string(manual);
  if (failed > 0 && manual > 0) return {issues(failed), manual_line};
  if (failed > 0) return {issues(failed)};
  if (manual > 0) return {manual_line};
  return {word(Status::Skipped) + ": " + std::to_string(report.count(Status::Skipped))};
}

CategoryHeader category_header(const Report& report, Category category) {
  // Counts failed rules, not findings: two failed rules with ten findings between them give "(2
  // issues)".
  const std::size_t n = std::ranges::count_if(report.results, [&](const RuleResult& r) {
    return r.status == Status::Failed && folium_a11y::rule_category(r.rule) == category;
  });
  const std::string label = translated(folium_a11y::category_name(category));
  if (n == 0) return {label, false};
  // trn chooses the plural form and leaves `{label}` in place for fmt to fill in.
  return {i18n::fmt(i18n::trn(i18n::current(), n, "{label} ({n} issue)", "{label} ({n} issues)"),
                    {{"label", label}}),
          true};
}

// Starts with one line per status, changed or not, then adds a line for each rule whose status or
// number of findings differs. A rule going from Failed (3) to Failed (1) is listed; one whose
// findings changed but still number 3 is not.
std::vector<std::string> compare_lines(const Report& before, const Report& now) {
  std::vector<std::string> out;
  for (const Status s : kStatuses)
    out.push_back(word(s) + ": " + std::to_string(before.count(s)) + " \u2192 " +
                  std::to_string(now.count(s)));
  for (const RuleResult& result : now.results) {
    const RuleResult* old = before.result(result.rule);
    // A rule the earlier report lacks has nothing to be compared with and is left out. One found
    // only in the earlier report does not appear either, as the loop runs over `now`.
    if (!old || (old->status == result.status && old->findings.size() == result.findings.size()))
      continue;
    out.push_back(translated(folium_a11y::rule_name(result.rule)) + ": " + word(old->status) +
                  " (" + std::to_string(old->findings.size()) + ") \u2192 " + word(result.status) +
                  " (" + std::to_string(result.findings.size()) + ")");
  }
  return out;
}

// Enables the menu's Fix entry. The three rules match what carry_out does with a fix: the language
// opens the properties dialog, the other two go through accessibility_fix.
bool fix_enabled(const RuleResult& result) {
  const bool fixable = result.rule == Rule::PrimaryLanguage || result.rule == Rule::Title ||
                       result.rule == Rule::TabOrder;
  return fixable && result.status == Status::Failed;
}

void skip_rule(A11yState& state, std::set<Rule>& skipped, Rule rule) {
  // Recorded before looking for a report, so the skip is remembered even when none is kept.
  skipped.insert(rule);
  if (!state.report) return;
  for (RuleResult& result : state.report->second.results) {
    if (result.rule != rule) continue;
    // The kept report is amended in place instead of running the check again. With its findings
    // cleared, the rule's row no longer reacts to clicks, and a comparison with the previous
    // report shows the change.
    result.status = Status::Skipped;
    result.findings.clear();
    return;
  }
}

// Draws the tab and returns the action clicked in this frame, if any. Nothing is carried out while
// drawing, because running a check could replace the report the rows still refer to. The caller
// acts on the result afterwards.
std::optional<A11yAction> panel(panels::Column& col, const Tokens& tokens, A11yState& state,
                                folium_engine::DocId doc) {
  std::optional<A11yAction> action;
  // A report kept for another document counts as none, so its results are never shown under this
  // one.
  if (!state.report || state.report->first != doc) {
    start_view(col, tokens, action);
    return action;
  }
  const Report& report = state.report->second;
  // What was checked heads the results, so that a check of some pages is not read as one of
  // the whole document.
  panels::label(col,
                i18n::fmt(i18n::t("Checked: {pages}"),
                          {{"pages", folium_a11y::checked_pages(report, &i18n::t)}}),
                theme::semibold(12.5f), tokens.text);
  col.space(4);
  summary_row(col, tokens, report, action);
  // The comparison needs an earlier report of the same document; one left from another document is
  // ignored.
  if (state.previous && state.previous->first == doc)
    compare_section(col, tokens, state.previous->second, report);
  col.space(6);
  RowCx cx{tokens, state, action};
  for (std::size_t c = 0; c < folium_a11y::CATEGORY_COUNT; ++c)
    category_section(col, cx, report, static_cast<Category>(c));
  return action;
}

}  // namespace folium_ui::a11y_ui
