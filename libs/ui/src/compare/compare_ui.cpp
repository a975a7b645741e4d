// The pieces of comparing that need no application: the choice of the older version, the
// marks of a comparison, the text of a difference's row, and the Compare tab's body.

#include "folium/ui/compare/compare_ui.hpp"

#include <algorithm>

#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::compare_ui {

using folium_compare::ChangeKind;
using i18n::fmt;
using i18n::t;

// Turns a finished comparison into what the user sees: marks on the newer document's pages, and
// the legend, buttons and rows of the Compare tab. The comparison state is only read here; panel
// draws it and hands back at most one CompareAction for its caller to carry out. Text changes and
// visual differences share one numbering, text first, which both the selected index and a Select
// action use. Apart from that, keep_choice serves the dialog: it holds on to the chosen older
// version while it is still a candidate, and otherwise takes the first one, or none from an empty
// list.
std::optional<folium_engine::DocId> keep_choice(std::optional<folium_engine::DocId> chosen,
                                                std::span<const Candidate> candidates) {
  if (chosen && std::ranges::any_of(candidates, [&](const auto& c) { return c.id == *chosen; }))
    return chosen;
  if (candidates.empty()) return std::nullopt;
  return candidates.front().id;
}

std::array<std::uint8_t, 3> kind_colour(ChangeKind kind) {
  switch (kind) {
    case ChangeKind::Inserted:
      return {51, 191, 76};
    case ChangeKind::Deleted:
      return {229, 63, 63};
    case ChangeKind::Replaced:
      // Replaced leaves the switch for the return below it, which also gives a value outside the
      // enumeration a colour.
      break;
  }
  return {51, 114, 242};
}

std::string_view kind_name(ChangeKind kind) {
  switch (kind) {
    case ChangeKind::Inserted:
      return i18n::en("Inserted");
    case ChangeKind::Deleted:
      return i18n::en("Deleted");
    case ChangeKind::Replaced:
      break;
  }
  return i18n::en("Replaced");
}

namespace {

std::array<float, 4> as_floats(double x0, double y0, double x1, double y1) {
  return {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
          static_cast<float>(y1)};
}

bool overlaps(const std::array<float, 4>& a, const std::array<float, 4>& b) {
  // Edges count as inside, so boxes that merely touch overlap: {0, 0, 10, 10} and {10, 0, 20, 10}
  // do. The test relies on the lower coordinate coming first on both axes.
  return a[2] >= b[0] && a[0] <= b[2] && a[3] >= b[1] && a[1] <= b[3];
}

}  // namespace

// Text marks come first, then those visual regions that no text mark on the same page overlaps, so
// a changed word is not marked a second time for looking different.
std::vector<canvas::CompareMark> marks_of(
    const folium_compare::Comparison& comparison,
    std::span<const folium_engine::VisualDifference> visual) {
  std::vector<canvas::CompareMark> marks;
  for (const auto& change : comparison.changes) {
    const auto [r, g, b] = kind_colour(change.kind);
    // The rectangles on the newer version: a deletion has none there.
    const folium_compare::Side& side = change.new_side;
    for (const auto& rect : side.rects)
      marks.push_back({side.page, as_floats(rect.x0, rect.y0, rect.x1, rect.y1), {r, g, b, 255}});
  }
  // The count is taken before any visual mark is added. The search below stops there, so visual
  // regions are tested against text marks only and two overlapping regions both stay.
  const std::size_t text_marks = marks.size();
  for (const auto& region : visual) {
    const auto rect = as_floats(region.rect[0], region.rect[1], region.rect[2], region.rect[3]);
    // The iterators are taken anew for each region because the push_back below may move the
    // vector's storage.
    const bool covered = std::any_of(marks.begin(), marks.begin() + static_cast<std::ptrdiff_t>(text_marks),
                                     [&](const canvas::CompareMark& m) {
                                       return m.page == region.page && overlaps(rect, m.rect);
                                     });
    if (!covered)
      marks.push_back({region.page, rect, {kVisualColour[0], kVisualColour[1], kVisualColour[2], 255}});
  }
  return marks;
}

// An insertion shows only the new text and a deletion only the old; a replacement shows both, as
// in "cat" → "dog".
std::string row_text(const folium_compare::Change& change) {
  const auto quoted = [](const std::string& s) { return "\"" + s + "\""; };
  switch (change.kind) {
    case ChangeKind::Inserted:
      return "+ " + quoted(change.new_side.text);
    case ChangeKind::Deleted:
      return "\u2212 " + quoted(change.old_side.text);
    case ChangeKind::Replaced:
      break;
  }
  return quoted(change.old_side.text) + " \u2192 " + quoted(change.new_side.text);
}

namespace {

constexpr float kRowHeight = 34;

theme::Color opaque(const std::array<std::uint8_t, 3>& rgb) { return {rgb[0], rgb[1], rgb[2], 255}; }

// One swatch and its "{n} {kind}" at x, giving the x after it.
float legend_entry(panels::Column& col, float x, theme::Color colour, std::size_t n,
                   std::string_view kind, const theme::Tokens& tokens) {
  const theme::FontId font = theme::proportional(12.5f);
  const std::string text = fmt(t("{n} {kind}"), {{"n", std::to_string(n)}, {"kind", t(kind)}});
  const float w = widgets::text_width(col.ui.ctx(), text, font);
  // An entry that would pass the right edge moves to the next line. In a column from 0 to 200, x =
  // 150 and w = 40 reach 206 and wrap. The first test keeps an entry wider than the whole column
  // from wrapping at the left edge, which would only leave an empty line.
  if (x > col.x0() && x + 16 + w > col.x0() + col.width()) {
    x = col.x0();
    // The move is made on the column itself, so later entries and the closing step in legend
    // continue from the new line.
    col.y += 20;
  }
  col.ui.painter().rect_filled({x, col.y + 4, x + 10, col.y + 14}, colour, 2);
  theme::paint_text(col.ui, {x + 14, col.y + 1}, font, tokens.text, text);
  (void)col.ui.interact(text.c_str(), {x, col.y, x + 14 + w, col.y + 18},
                        loom_ui::gui::Role::Label, text, loom_ui::gui::Sense{false, false, false});
  // The 12 is the gap to the next entry, whose own wrap test starts from this x.
  return x + 14 + w + 12;
}

void legend(panels::Column& col, const CompareState& state, const theme::Tokens& tokens) {
  float x = col.x0();
  // Each entry is counted even when its number is zero, so the legend keeps the same four entries
  // for any comparison.
  for (const ChangeKind kind : {ChangeKind::Replaced, ChangeKind::Inserted, ChangeKind::Deleted})
    x = legend_entry(col, x, opaque(kind_colour(kind)), state.comparison.count(kind), kind_name(kind),
                     tokens);
  (void)legend_entry(col, x, opaque(kVisualColour), state.visual.size(), i18n::en("Visual"), tokens);
  col.y += 20;
}

std::optional<CompareAction> actions(panels::Column& col) {
  std::optional<CompareAction> asked;
  float x = col.x0();
  const std::pair<std::string_view, CompareAction::Kind> buttons[] = {
      {t("Mark as comments"), CompareAction::Kind::MarkDifferences},
      {t("Report\u2026"), CompareAction::Kind::Report},
      {t("Clear"), CompareAction::Kind::Close},
  };
  // The loop runs on after a click so that the remaining buttons are still drawn in this pass.
  for (const auto& [label, kind] : buttons) {
    const auto r = widgets::pill_button(col.ui, {x, col.y}, label, false);
    // These kinds concern the whole comparison, so the index is a filler; only Select gives it a
    // meaning.
    if (r.clicked) asked = CompareAction{kind, 0};
    x = r.rect.x1 + 6;
  }
  col.y += 34;
  return asked;
}

// One difference: the bar in its kind's colour, "{kind} · page {p}" and its text as a
// button, selected while it is the current one.
bool row(panels::Column& col, const folium_compare::Change& change, bool selected,
         const theme::Tokens& tokens) {
  const float x = col.x0();
  col.ui.painter().rect_filled({x, col.y, x + 4, col.y + kRowHeight}, opaque(kind_colour(change.kind)));
  // Pages count from 0 inside and from 1 on screen, so page 0 reads "page 1". The page is the
  // newer version's even for a deletion, since that is the document the tab stands beside and the
  // one a click moves.
  const std::string where =
      fmt(t("{kind} \u00b7 page {p}"), {{"kind", t(kind_name(change.kind))},
                                        {"p", std::to_string(change.new_side.page + 1)}});
  theme::paint_text(col.ui, {x + 10, col.y}, theme::proportional(11), tokens.text_muted, where);
  (void)col.ui.interact("where", {x + 10, col.y, x + col.width(), col.y + 13},
                        loom_ui::gui::Role::Label, where, loom_ui::gui::Sense{false, false, false});
  const std::string text = row_text(change);
  const auto r = widgets::selectable(col.ui, {x + 8, col.y + 13}, text, selected);
  col.y += kRowHeight + 6;
  return r.clicked;
}

// One difference in what the page shows: the bar in the visual colour, "Visual · page {p}"
// and the row to go to it.
bool visual_row(panels::Column& col, const folium_engine::VisualDifference& difference, bool selected,
                const theme::Tokens& tokens) {
  const float x = col.x0();
  col.ui.painter().rect_filled({x, col.y, x + 4, col.y + kRowHeight}, opaque(kVisualColour));
  const std::string where = fmt(t("{kind} \u00b7 page {p}"),
                                {{"kind", t("Visual")}, {"p", std::to_string(difference.page + 1)}});
  theme::paint_text(col.ui, {x + 10, col.y}, theme::proportional(11), tokens.text_muted, where);
  (void)col.ui.interact("where", {x + 10, col.y, x + col.width(), col.y + 13},
                        loom_ui::gui::Role::Label, where, loom_ui::gui::Sense{false, false, false});
  const auto r = widgets::selectable(col.ui, {x + 8, col.y + 13}, t("What the page shows differs here"),
                                     selected);
  col.y += kRowHeight + 6;
  return r.clicked;
}

}  // namespace

std::optional<CompareAction> panel(panels::Column& col, const theme::Tokens& tokens,
                                   const std::optional<CompareState>& state,
                                   folium_engine::DocId shown) {
  // The state belongs to one newer document. Beside any other the tab shows the hint, so results
  // never appear next to a file they do not describe.
  if (!state || state->new_doc != shown) {
    (void)panels::label(col, t("Compare this file with an older version: Compare files\u2026 in All tools."),
                           theme::proportional(13), tokens.text_muted);
    return std::nullopt;
  }
  const auto& changes = state->comparison.changes;
  // No return here: pages can look different while their words agree, so the legend, buttons and
  // visual rows still follow.
  if (changes.empty()) {
    (void)panels::label(col, t("No differences in the text."), theme::proportional(13),
                           tokens.text);
    col.space(6);
  }
  legend(col, *state, tokens);
  col.space(6);
  std::optional<CompareAction> asked = actions(col);
  col.ui.painter().line({col.x0(), col.y + 4}, {col.x0() + col.width(), col.y + 4}, tokens.border);
  col.space(10);
  const std::size_t shown_rows = std::min(changes.size(), kMaxRows);
  for (std::size_t i = 0; i < shown_rows; ++i) {
    // Every row uses the same "where" id inside, so each gets a child with its own id to keep them
    // apart. Text rows take 1 up to kMaxRows and visual rows start at kMaxRows + 1, so the two
    // ranges cannot meet.
    Ui cell = col.ui.child(static_cast<std::uint64_t>(i + 1), col.ui.rect());
    panels::Column inner(std::move(cell));
    // The inner column is placed at the outer one's height, and its height is copied back after
    // drawing; without both steps the rows would not stack.
    inner.y = col.y;
    if (row(inner, changes[i], state->selected == i, tokens)) asked = CompareAction{CompareAction::Kind::Select, i};
    col.y = inner.y;
  }
  // The differences in what the pages show follow the words', numbered after them.
  const std::size_t visual_rows = std::min(state->visual.size(), kMaxRows - shown_rows);
  for (std::size_t j = 0; j < visual_rows; ++j) {
    // Counts from all text changes, not just the rows drawn, because carry_out subtracts the full
    // count. With 5 changes the first visual row is 5 and leads back to visual[0].
    const std::size_t at = changes.size() + j;
    Ui cell = col.ui.child(static_cast<std::uint64_t>(kMaxRows + j + 1), col.ui.rect());
    panels::Column inner(std::move(cell));
    inner.y = col.y;
    if (visual_row(inner, state->visual[j], state->selected == at, tokens))
      asked = CompareAction{CompareAction::Kind::Select, at};
    col.y = inner.y;
  }
  return asked;
}

}  // namespace folium_ui::compare_ui
