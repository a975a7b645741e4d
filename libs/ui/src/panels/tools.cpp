// The tools panel: the All tools list, its header and one group's page, and its one-line
// row labels.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/panels/docking.hpp"
#include "folium/ui/look/logo.hpp"
#include "folium/ui/i18n/command_labels.hpp"
#include "folium/ui/i18n/counts.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "folium/ui/panels/panels.hpp"
#include "folium/ui/panels/panels_host.hpp"

namespace folium_ui::panels {
namespace gui = loom_ui::gui;
namespace catalog = folium_engine::catalog;
using gui::Role;

namespace {

using theme::proportional;

// For labels that are registered under a name but must not take hover, clicks or focus from the
// row beneath them.
gui::Sense no_sense() { return gui::Sense{false, false, false}; }

}  // namespace

// ---- Tools panel ----

bool row_label(Ui& ui, std::string_view text, const theme::FontId& font, theme::Color color,
               float x, float centre_y, float max_width) {
  // Empty text paints nothing and counts as not shortened.
  if (text.empty()) return false;
  // Callers subtract icons, badges and margins from the row's width, which can fall below zero in
  // a narrow panel; the floor of 1 keeps the width given to elide positive.
  const float width = std::max(max_width, 1.0f);
  const std::string shown = widgets::elide(ui.ctx(), text, font, width);
  const float h = theme::text_size(ui.ctx(), font, shown).y;
  theme::paint_text(ui, {x, centre_y - h / 2}, font, color, shown);
  // True means the text was shortened. all_tools passes this on to group_tooltip so that the full
  // title can still be read in the tip.
  return shown != text;
}

// Returns {back clicked, close clicked} and changes no host state, so the caller has to act on
// both. The column moves down by 37 in all: 30 + 2 for the row, then 1 + 4 for the rule and the
// space under it. Without the back button the first value stays false.
std::pair<bool, bool> panel_header(Column& col, const Tokens& tokens, std::string_view title,
                                   bool with_back) {
  std::pair<bool, bool> out{false, false};
  constexpr float row_h = 30;  // the toolkit's interaction height
  const float cy = col.y + row_h / 2;
  float x = col.x0();
  constexpr float spacing = 8;  // the toolkit's item spacing
  if (with_back) {
    out.first =
        icons::button(col.ui, {x, cy - 13}, "chevron-left", 26, false, i18n::t("Back to all tools"))
            .clicked;
    x += 26 + spacing;
  }
  const float right = col.x0() + col.width();
  // The title gets what is left between the back and close buttons. In a column 300 wide with a
  // back button the title starts 34 in, which leaves 300 - 34 - 26 - 8 = 232.
  const float box = std::max(right - x - 26 - spacing, 1.0f);
  const std::string text(i18n::t(title));
  const theme::FontId font = theme::semibold(15.5f);
  row_label(col.ui, text, font, tokens.text, x, cy, box);
  // The painted title may be shortened, so the label and its hover tip are given the full text.
  auto title_response = col.ui.interact("panel-title", {x, cy - 13, x + box, cy + 13}, Role::Label,
                                        text, gui::Sense{false, false, false});
  widgets::hover_text(col.ui, title_response, text);
  out.second =
      icons::button(col.ui, {right - 26, cy - 13}, "x", 26, false, i18n::t("Close panel")).clicked;
  col.y += row_h + 2;
  col.ui.painter().line({col.x0(), col.y}, {right, col.y}, tokens.border, 1);
  col.y += 1 + 4;
  return out;
}

// Collapsed, the list stops after the first 14 groups in catalogue order. all_tools clamps the
// result to the catalogue's size, so a shorter catalogue is not overrun.
std::size_t shown_groups(bool expanded) { return expanded ? catalog::TOOL_GROUPS.size() : 14; }

// The cut flag is row_label's result for the same row. A shortened title is repeated in full
// before its status, as in "Title — Available"; a title that fitted gives the status alone.
std::string group_tooltip(const catalog::ToolGroup& group, bool cut) {
  std::string status;
  switch (group.status.kind) {
    case catalog::ToolStatus::Kind::Available:
      status = i18n::t("Available");
      break;
    case catalog::ToolStatus::Kind::Planned:
      status = std::string(i18n::t("Planned for milestone")) + " " +
               std::string(group.status.milestone) + " — " +
               std::string(i18n::t("open to see what it will include"));
      break;
    case catalog::ToolStatus::Kind::Optional:
      status = i18n::t("Optional: needs an AI provider you configure");
      break;
  }
  if (cut) return std::string(i18n::t(group.title)) + " — " + status;
  return status;
}

// Draws the group rows and then the link that expands or collapses them, moving the column down
// past each. The column may start above the visible area, because left_panel calls this inside a
// scrolled region.
void all_tools(PanelsHost& host, Column& col, const Tokens& tokens) {
  const std::size_t count =
      std::min(shown_groups(host.all_tools_expanded()), catalog::TOOL_GROUPS.size());
  for (std::size_t i = 0; i < count; ++i) {
    const catalog::ToolGroup& g = catalog::TOOL_GROUPS[i];
    const Rect row{col.x0(), col.y, col.x0() + col.width(), col.y + 34};
    const std::string title(i18n::t(g.title));
    // The salt comes from the group's id and not from its translated title, so it stays the same
    // in every language. The note and hint labels add their own suffix to it and so stay distinct
    // from the row.
    const std::string salt = "tool-group:" + std::string(g.id);
    auto response = col.ui.interact(salt.c_str(), row, Role::Button, title);
    auto [h, p] = theme::Press::track(col.ui.ctx(), response);
    // The fill is blended towards the hover colour by h and then towards the pressed colour by p,
    // and is not painted while its alpha is 0. The same p also shifts the icon and the text down
    // during a press.
    theme::Color bg = theme::mix(theme::mix(theme::Color{}, tokens.hover, h), tokens.pressed, p);
    if (bg.a != 0) col.ui.painter().rect_filled(row, bg, 6);
    const float cy = (row.y0 + row.y1) / 2 + p;
    icons::paint(col.ui, {row.x0 + 6, row.y0 + 7 + p, row.x0 + 26, row.y0 + 27 + p}, g.icon, 19,
                 theme::group_colour(g.colour));
    const bool planned = g.status.kind == catalog::ToolStatus::Kind::Planned;
    const std::string hint =
        planned ? std::string(i18n::t("Planned")) + " · " + std::string(g.status.milestone)
                : std::string();
    // This is the width the title must leave free on the right, so it has to be settled before
    // row_label runs. A note's pill is its text + 10 wide and sits 5 from the edge, so text + 26
    // leaves a gap of 11. The hint sits 10 from the edge, so text + 18 leaves 8.
    float reserve = 8;
    const theme::FontId note_font = theme::semibold(9.5f);
    const theme::FontId hint_font = theme::medium(10.5f);
    std::string note;
    if (g.note) {
      note = i18n::t(*g.note);
      reserve = theme::text_size(col.ui.ctx(), note_font, note).x + 26;
    } else if (planned && response.hovered) {
      reserve = theme::text_size(col.ui.ctx(), hint_font, hint).x + 18;
    }
    const bool cut = row_label(col.ui, title, proportional(13.5f), tokens.text, row.x0 + 36, cy,
                               row.width() - 36 - reserve);
    // A note takes precedence over the milestone hint. The hint shows only under the pointer, so a
    // planned row's title may be shortened while hovered and whole otherwise.
    if (g.note) {
      const float w = theme::text_size(col.ui.ctx(), note_font, note).x + 10;
      const Rect pill{row.x1 - 5 - w, cy - 8, row.x1 - 5, cy + 8};
      col.ui.painter().rect_filled(pill, tokens.accent, 4);
      const auto s = theme::text_size(col.ui.ctx(), note_font, note);
      theme::paint_text(col.ui, {pill.x0 + 5, cy - s.y / 2}, note_font, theme::kWhite, note);
      col.ui.interact((salt + ":note").c_str(), pill, Role::Label, note, no_sense());
    } else if (planned && response.hovered) {
      const auto s = theme::text_size(col.ui.ctx(), hint_font, hint);
      theme::paint_text(col.ui, {row.x1 - 10 - s.x, cy - s.y / 2}, hint_font, tokens.text_muted,
                        hint);
      col.ui.interact((salt + ":hint").c_str(),
                      {row.x1 - 10 - s.x, cy - s.y / 2, row.x1 - 10, cy + s.y / 2}, Role::Label,
                      hint, no_sense());
    }
    if (response.hovered) col.ui.ctx().set_cursor(gui::Cursor::PointingHand);
    widgets::hover_text(col.ui, response, group_tooltip(g, cut));
    if (response.clicked) {
      // left_panel has already chosen what to draw, so the rest of the list is still drawn in this
      // frame and the group's page appears on the next call.
      host.left_panel().value = LeftPanel::Tool{std::string(g.id)};
      host.left_dock_open() = true;
      host.reveal_tools_panel();
      // The flag is assigned for whichever group was clicked, so opening a group other than
      // "organize" from this list turns the active view's grid off.
      if (auto tab = host.active_tab())
        if (canvas::DocView* view = host.tab_view(*tab)) view->organize_grid = g.id == "organize";
    }
    col.y = row.y1;
  }
  col.space(4);
  const std::string more(
      i18n::t(host.all_tools_expanded() ? i18n::en("View less") : i18n::en("View more")));
  const theme::FontId font = theme::medium(13);
  const auto s = theme::text_size(col.ui.ctx(), font, more);
  const Rect r{col.x0(), col.y, col.x0() + s.x, col.y + s.y};
  auto response = col.ui.interact("view-more", r, Role::Button, more);
  theme::paint_text(col.ui, {r.x0, r.y0}, font, tokens.accent_text, more);
  if (response.hovered) col.ui.ctx().set_cursor(gui::Cursor::PointingHand);
  // The row count and the link's text were taken earlier in this frame, so the flipped state shows
  // from the next one.
  if (response.clicked) host.all_tools_expanded() = !host.all_tools_expanded();
  col.y = r.y1;
}

// ---- A group's page ----
//
// The tools panel's page for one tool group: its header with the way back, a note while the
// group is still planned, the group's own controls and its tools as rows. A row does not act
// by itself: its command is kept until the whole list is drawn and then runs through the
// application, so a tool behaves exactly as the same command from a menu or the palette.

namespace {

// Serves both as the height tool_row draws and as the step tool_list takes after each row, which
// keeps the rows touching without overlap.
constexpr float kRowHeight = 34;
// The Ready badge keeps its green in both themes.
constexpr theme::Color kReadyText{0x1e, 0x7b, 0x43, 0xff};
constexpr theme::Color kReadyFill{0xdd, 0xf3, 0xe4, 0xff};

// A region of `ui` from `top` to its foot that the wheel scrolls; `draw` fills it from the
// given y and returns the y below what it drew.
template <typename Draw>
void scrolled(Ui& ui, const char* salt, float top, float bottom, Draw&& draw) {
  // A bottom above the top is raised to it, which gives an empty region instead of an inverted
  // one.
  const Rect area{ui.rect().x0, top, ui.rect().x1, std::max(bottom, top)};
  // The offset is kept in the context's memory between frames, under an id made from this ui and
  // the salt, so each list in a panel needs its own salt to scroll on its own.
  float& scroll = ui.ctx().memory<float>(gui::derive_id(gui::derive_id(ui.id(), salt), "scroll"));
  if (area.contains(ui.ctx().mouse())) scroll -= ui.ctx().wheel_points().y;
  Ui inner = ui.child(salt, area);
  // The wheel may just have made the offset negative, so zero is enforced before drawing. The
  // upper limit is known only once draw has returned the content's end, so an overshoot is
  // corrected for the next frame. Content 500 tall in an area of 300 can scroll by at most 200.
  const float start = area.y0 - std::max(scroll, 0.0f);
  const float end = draw(inner, start);
  scroll = std::clamp(scroll, 0.0f, std::max(end - start - area.height(), 0.0f));
}

// One tool's row at `y`; true when it was clicked.
bool tool_row(Ui& ui, float y, const Tokens& tokens, const catalog::ToolGroup& group,
              const catalog::ToolItem& tool, const catalog::ToolStatus& status) {
  const Rect row{ui.rect().x0, y, ui.rect().x1, y + kRowHeight};
  const std::string label(i18n::t(tool.label));
  const std::string salt = "tool:" + std::string(group.id) + ":" + std::string(tool.command);
  auto response = ui.interact(salt.c_str(), row, Role::Button, label);
  auto [h, p] = theme::Press::track(ui.ctx(), response);
  const theme::Color bg =
      theme::mix(theme::mix(theme::Color{}, tokens.hover, h), tokens.pressed, p);
  if (bg.a != 0) ui.painter().rect_filled(row, bg, 6);
  // Readiness follows the status passed in, which tool_list takes from shown_status, and not the
  // tool's own. It changes colours only: a row that is not ready still reports its clicks.
  const bool ready = status.kind == catalog::ToolStatus::Kind::Available;
  icons::paint(ui, {row.x0 + 6, row.y0 + 8 + p, row.x0 + 24, row.y0 + 26 + p}, tool.icon, 17,
               ready ? theme::group_colour(group.colour) : tokens.text_muted);

  const std::string badge = tool_badge(status);
  const theme::FontId badge_font = theme::semibold(9.5f);
  const float cy = (row.y0 + row.y1) / 2 + p;
  const float badge_w = widgets::text_width(ui.ctx(), badge, badge_font) + 10;
  const Rect pill{row.x1 - 5 - badge_w, cy - 8, row.x1 - 5, cy + 8};
  ui.painter().rect_filled(pill, ready ? kReadyFill : tokens.pressed, 4);
  const auto size = theme::text_size(ui.ctx(), badge_font, badge);
  theme::paint_text(ui, {(pill.x0 + pill.x1 - size.x) / 2, cy - size.y / 2}, badge_font,
                    ready ? kReadyText : tokens.text_muted, badge);
  ui.interact((salt + ":badge").c_str(), pill, Role::Label, badge, gui::Sense{false, false, false});

  // The label starts 34 in from the row's edge and its width takes off 42, so it ends 8 before the
  // badge. The result can be ignored because the hover tip carries the full label anyway.
  row_label(ui, label, proportional(13), ready ? tokens.text : tokens.text_muted, row.x0 + 34, cy,
            pill.x0 - row.x0 - 42);
  if (response.hovered) ui.ctx().set_cursor(gui::Cursor::PointingHand);
  // The tip names the tool and its key, never the command's internal id.
  const std::string key = commands::command_tip(ui.ctx(), "{key}", tool.command);
  widgets::hover_text(ui, response, key.empty() ? label : label + " (" + key + ")");
  return response.clicked;
}

// Every section of the group with its title and rows, from `y`; the y below them. Fill &
// Sign's signature and initials are not rows: the saved marks close the list instead, under
// "Sign yourself", where they are made, used, changed and removed.
float tool_list(PanelsHost& host, Ui& ui, float y, const Tokens& tokens, const catalog::ToolGroup& group,
                std::optional<std::string>& pending) {
  const bool fill_sign = group.id == "fill_sign";
  for (const auto& section : group.sections) {
    y = widgets::section_title(ui, {ui.rect().x0, y}, section.title);
    for (const auto& tool : section.tools) {
      if (fill_sign && (tool.command.starts_with("sign.fill.signature") ||
                        tool.command.starts_with("sign.fill.initials")))
        continue;
      // The host is asked about the command each time the row is drawn, so the badge follows its
      // current answer and not the catalogue alone.
      const auto status = shown_status(group, tool, host.command_does_work(tool.command));
      if (tool_row(ui, y, tokens, group, tool, status)) pending = std::string(tool.command);
      y += kRowHeight;
    }
  }
  if (fill_sign) {
    y = widgets::section_title(ui, {ui.rect().x0, y}, i18n::en("Sign yourself"));
    // signature_entries reports its foot through this pointer. Starting from y means that a call
    // which leaves it alone adds only the gap of 6.
    float bottom = y;
    if (auto chosen = host.signature_entries(ui, y, tokens, &bottom)) pending = std::move(*chosen);
    y = bottom + 6;
  }
  return y;
}

// The redaction group's count of marks with its two buttons on the right.
void marks_row(Column& col, const Tokens& tokens, std::size_t marks,
               std::optional<std::string>& pending) {
  constexpr float row_h = 30;
  const float cy = col.y + row_h / 2;
  const std::string count = marks_label(marks);
  // With no marks the label is empty and the count is left out, but the buttons and the row's
  // height stay, so nothing below moves when the first mark is added.
  if (!count.empty()) {
    const theme::FontId font = proportional(13);
    row_label(col.ui, count, font, tokens.text_muted, col.x0(), cy, col.width() / 2);
    col.ui.interact("redaction-marks", {col.x0(), col.y, col.x0() + col.width() / 2, col.y + row_h},
                    Role::Label, count, gui::Sense{false, false, false});
  }
  const std::string redact(i18n::t("Redact all"));
  const std::string clear(i18n::t("Clear all"));
  const theme::FontId pill_font = theme::medium(13);
  // Both buttons are placed from the right edge and their texts vary by language, so their widths
  // are measured before either is drawn.
  const float redact_w = widgets::pill_size(widgets::text_width(col.ui.ctx(), redact, pill_font)).x;
  const float clear_w = widgets::pill_size(widgets::text_width(col.ui.ctx(), clear, pill_font)).x;
  const float right = col.x0() + col.width();
  Ui bar = col.ui.child("redaction-marks-bar", {col.x0(), col.y, right, col.y + row_h});
  // The bar is greyed out without marks, and each click tests the count again before it sets a
  // command. Both buttons fill the same pending slot as the tool rows, so tool_detail remains the
  // one place that runs it.
  bar.set_enabled(marks > 0);
  const float top = col.y + (row_h - 28) / 2;
  if (widgets::pill_button(bar, {right - redact_w, top}, redact, true).clicked && marks > 0)
    pending = "redact.apply";
  if (widgets::pill_button(bar, {right - redact_w - 8 - clear_w, top}, clear, false).clicked &&
      marks > 0)
    pending = "redact.clear";
  col.y += row_h;
}

// Gives 0 when no tab is active, when the tab has no view or when its document is not found;
// marks_row then shows no count and disables its buttons.
std::size_t active_marks(PanelsHost& host) {
  const auto tab = host.active_tab();
  const canvas::DocView* view = tab ? host.tab_view(*tab) : nullptr;
  if (view == nullptr) return 0;
  const auto* doc = host.services().documents.document(view->doc);
  return doc != nullptr ? doc->redaction_marks() : 0;
}

}  // namespace

std::string tool_badge(const catalog::ToolStatus& status) {
  switch (status.kind) {
    case catalog::ToolStatus::Kind::Available:
      return std::string(i18n::t("Ready"));
    case catalog::ToolStatus::Kind::Planned:
      // The milestone is empty when shown_status downgrades a tool whose group is not itself
      // planned, and the plain word then stands in for it.
      return status.milestone.empty() ? std::string(i18n::t("Planned")) : std::string(status.milestone);
    case catalog::ToolStatus::Kind::Optional:
      break;
  }
  return std::string(i18n::t("AI"));
}

// An available tool whose command does not work is shown as planned; other statuses pass through
// unchanged. In a planned group the tool takes over the group's milestone. In a group that is not
// planned the milestone is empty, and tool_badge shows "Planned".
catalog::ToolStatus shown_status(const catalog::ToolGroup& group, const catalog::ToolItem& tool,
                                 bool does_work) {
  if (tool.status.kind != catalog::ToolStatus::Kind::Available || does_work) return tool.status;
  return catalog::ToolStatus::planned(group.status.kind == catalog::ToolStatus::Kind::Planned
                                          ? group.status.milestone
                                          : std::string_view{});
}

// An empty result means there is no note, and tool_detail then leaves out the whole tinted frame.
std::string milestone_note(const catalog::ToolGroup& group) {
  if (group.status.kind != catalog::ToolStatus::Kind::Planned) return {};
  return std::string(i18n::t("Coming in milestone")) + " " + std::string(group.status.milestone) +
         ". " + std::string(i18n::t("Items marked Ready work today."));
}

// Zero gives empty text, which marks_row reads as nothing to show. Otherwise the plural form
// follows the current language: in English 1 gives "1 mark" and 3 gives "3 marks".
std::string marks_label(std::size_t marks) {
  if (marks == 0) return {};
  return i18n::fmt(i18n::trn(i18n::current(), marks, "{n} mark", "{n} marks"),
                   {{"n", std::to_string(marks)}});
}

void tool_detail(PanelsHost& host, Ui& ui, const Tokens& tokens, const catalog::ToolGroup& group) {
  Column col(ui);
  auto [back, close] = panel_header(col, tokens, group.title, true);
  // Going back resets the mode as well as the panel's value. The rest of this page is still drawn
  // in the current frame from the group reference.
  if (back) {
    host.left_panel().value = LeftPanel::AllTools{};
    host.mode() = Mode::All;
  }
  if (close) host.left_dock_open() = false;

  if (const std::string note = milestone_note(group); !note.empty()) {
    const float inner = std::max(col.width() - 20, 1.0f);
    const theme::FontId font = proportional(12);
    const auto lines = widgets::word_lines(ui.ctx(), note, font, inner);
    const float line_h = theme::text_size(ui.ctx(), font, "Ag").y;
    // The frame is painted under the text, so the note is split into lines first to find its
    // height. Two lines of 15 make 20 + 30 = 50, with 10 of padding above and below.
    const Rect frame{col.x0(), col.y, col.x0() + col.width(),
                     col.y + 20 + line_h * static_cast<float>(lines.size())};
    ui.painter().rect_filled(frame, tokens.accent_tint, 8);
    float y = frame.y0 + 10;
    for (const auto& line : lines) {
      theme::paint_text(ui, {frame.x0 + 10, y}, font, tokens.text, line);
      y += line_h;
    }
    ui.interact("milestone-note", frame, Role::Label, note, gui::Sense{false, false, false});
    col.y = frame.y1 + 6;
  }

  if (group.id == "stamp") {
    col.space(4);
    (void)label(col, i18n::t("Choose a stamp, then click on the page to place it."),
                proportional(13), tokens.text_muted);
    col.space(6);
    scrolled(ui, "stamp-palette", col.y, ui.rect().y1,
             [&](Ui& inner, float top) { return host.stamp_palette(inner, top, tokens); });
    return;
  }

  if (group.id == "measure") {
    col.space(4);
    Ui region = ui.child("measure", {col.x0(), col.y, ui.rect().x1, ui.rect().y1});
    host.measure_panel(region);
    return;
  }

  if (group.id == "form") {
    // The text names what a click will do, so it reads "Edit fields" while the preview is on.
    const std::string text(i18n::t(host.form_preview() ? i18n::en("Edit fields") : i18n::en("Preview")));
    Ui row = ui.child("form-preview", {col.x0(), col.y, col.x0() + col.width(), col.y + 30});
    auto response = widgets::pill_button(row, {col.x0(), col.y + 1}, text, host.form_preview());
    widgets::hover_text(row, response, i18n::t("Try the form as people filling it in will see it"));
    if (response.clicked) {
      host.form_preview() = !host.form_preview();
      // Trying the form leaves no page tool armed that would edit its fields instead.
      if (host.form_preview()) host.drop_quick_tool();
    }
    col.y += 30 + 6;
  }

  // What is being edited on the page comes before the group's tools.
  if (group.id == "edit") host.edit_sections(col, tokens);

  // Holds at most one command for this frame, set by a tool row, a signature entry or a mark
  // button; a later one would replace an earlier one.
  std::optional<std::string> pending;
  const bool redact = group.id == "redact";
  // The redaction list leaves 52 at the foot for the marks row but is never less than 80 tall.
  // With 400 left below the header the list gets 348; with 100 left it gets 80 and not 48.
  const float list_bottom =
      redact ? col.y + std::max(ui.rect().y1 - col.y - 52, 80.0f) : ui.rect().y1;
  scrolled(ui, "tool-list", col.y, list_bottom, [&](Ui& inner, float top) {
    return tool_list(host, inner, top, tokens, group, pending);
  });
  if (redact) {
    // scrolled receives col.y by value and does not move the column, so the marks row is placed
    // from the list's known bottom.
    col.y = list_bottom + 8;
    marks_row(col, tokens, active_marks(host), pending);
  }
  if (pending) host.services().workspace.run_command(*pending);
}

void left_panel(PanelsHost& host, Ui& ui, const Tokens& tokens) {
  if (const auto* tool = std::get_if<LeftPanel::Tool>(&host.left_panel().value)) {
    const catalog::ToolGroup* g = catalog::group(tool->group);
    // An unknown group id sends the panel back to the full list. Nothing is drawn in this frame,
    // and the list appears on the next call.
    if (g == nullptr) {
      host.left_panel().value = LeftPanel::AllTools{};
      return;
    }
    // The tool pointer refers into the panel's value, which tool_detail replaces when the back
    // button is clicked, so it must not be read after this call.
    tool_detail(host, ui, tokens, *g);
    return;
  }
  Column col(ui);
  auto [back, close] = panel_header(col, tokens, i18n::en("All tools"), false);
  (void)back;
  if (close) host.left_dock_open() = false;
  // The list scrolls under the header.
  scrolled(ui, "all-tools", col.y, ui.rect().y1, [&](Ui& inner, float top) {
    Column list(inner);
    // The top already includes the scroll offset. Starting the column there moves the rows, and
    // the y returned at the end tells scrolled how tall they are.
    list.y = top;
    all_tools(host, list, tokens);
    return list.y;
  });
}

}  // namespace folium_ui::panels
