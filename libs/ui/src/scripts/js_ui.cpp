// The JavaScript console and the document scripts editor as the dialog host draws them,
// and the row of pill buttons they end with.

#include "folium/ui/scripts/js_ui.hpp"

#include <algorithm>
#include <cmath>

#include "look/ascii_text.hpp"
#include "folium/ui/shared/dialog_parts.hpp"
#include "folium/engine/edit.hpp"
#include "folium/js/run.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/dialog_outcome.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/scripts/script_console.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/code_editor.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/line_edit.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "look/modifiers.hpp"

namespace folium_ui::js_ui {

namespace {

using namespace loom_ui::gui;

constexpr float kFrameMargin = 8;
constexpr float kFrameRadius = 6;

// The face for output lines; output_rows wraps with it and output_panel measures and paints with
// it, so the rows break where the painted text ends.
theme::FontId mono_face(Context& ctx) {
  return theme::style(ctx).text_styles.at(theme::TextStyle::Monospace);
}

// The window's clipboard, which the application hands the fields each frame.
const widgets::Clipboard& clipboard_of(Ui& ui) { return widgets::field_clipboard(ui.ctx()); }

// The output lines broken into rows of the panel's width, kept while the lines and the
// width stay as they were.
struct OutputRows {
  // Starts at a width no laid-out panel has, so the first call to output_rows records the real
  // one.
  float width = -1;
  // Runs in parallel with rows: rows[i] is the wrapping of lines[i], so the two must grow and
  // shrink together.
  std::vector<std::string> lines;
  std::vector<std::vector<std::string>> rows;
};

// The output panel's scrolling: the offset in points and the line count last seen, so
// that new lines bring the end into sight.
struct OutputScroll {
  // Distance scrolled down from the first line: 0 shows the start. output_panel clamps it again
  // each time it draws lines.
  float offset = 0;
  std::size_t seen = 0;
};

// Returns a reference into the context's memory that holds exactly one entry per line, in the
// order of `lines`, so the caller can index both with the same number.
const std::vector<std::vector<std::string>>& output_rows(Context& ctx, Ui& ui,
                                                         const std::vector<std::string>& lines,
                                                         float width) {
  auto& cache = ctx.memory<OutputRows>(loom_ui::gui::derive_id(ui.id(), "js-output-rows"));
  // Every break depends on the width, so a resized panel discards all the rows and not just those
  // of changed lines.
  if (cache.width != width) {
    cache = OutputRows{};
    cache.width = width;
  }
  const theme::FontId font = mono_face(ctx);
  // Drops entries beyond the end of a list that got shorter: ten cached rows and three lines leave
  // three. A list that grew is extended in the loop instead.
  cache.rows.resize(std::min(cache.rows.size(), lines.size()));
  cache.lines.resize(cache.rows.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The comparison is by position. Lines appended at the end leave the earlier ones cached, but
    // when JsConsole::add erases from the front, the texts move to other indexes and are wrapped
    // again.
    if (i < cache.lines.size() && cache.lines[i] == lines[i]) continue;
    // Indexes are visited in order, so one push to each vector is enough to make slot i exist for
    // the assignments below.
    if (i >= cache.lines.size()) {
      cache.lines.push_back(lines[i]);
      cache.rows.emplace_back();
    }
    cache.lines[i] = lines[i];
    cache.rows[i] = widgets::word_lines(ctx, lines[i], font, width);
  }
  return cache.rows;
}

// The framed output list: every line a label in the monospace face, the placeholder when
// there is none. Returns the y below the frame.
float output_panel(Ui& ui, float top, const std::vector<std::string>& lines,
                   const theme::Tokens& tokens) {
  Context& ctx = ui.ctx();
  const theme::FontId font = mono_face(ctx);
  // "Ag" has both a tall letter and a descender, so the height suits ordinary text. The 2 extra
  // points leave one above each row, where the painting below starts at ry + 1, and one beneath.
  const float row_h = theme::text_size(ctx, font, "Ag").y + 2;
  // Only the left and right edges matter here. The height can't be known until the lines have been
  // wrapped to the inner width.
  const Rect box{ui.rect().x0, top, ui.rect().x1, top};
  const float inner_w = box.width() - 2 * kFrameMargin;
  const auto& rows = output_rows(ctx, ui, lines, inner_w);
  float content = 0;
  // A line that wraps to no rows still takes one row of height. The drawing loop below counts the
  // same way, and the two must agree or the scroll range would not match what is drawn.
  for (const auto& r : rows) content += row_h * static_cast<float>(std::max<std::size_t>(1, r.size()));
  // The frame grows with its text only between these limits: 50 points of content still get an
  // area of 160, and 500 points get 220.
  const float area_h = std::clamp(content, 160.0f, 220.0f);
  const Rect frame{box.x0, top, box.x1, top + area_h + 2 * kFrameMargin};
  ui.painter().rect_filled(frame, tokens.sunken, kFrameRadius);
  const Rect area{frame.x0 + kFrameMargin, frame.y0 + kFrameMargin, frame.x1 - kFrameMargin,
                  frame.y1 - kFrameMargin};
  Ui inner = ui.child("js-output", area);
  if (lines.empty()) {
    (void)widgets::wrapped_text(inner, {area.x0, area.y0}, i18n::t("Output appears here."),
                                dialogs::body_font(ctx), tokens.text_muted, false);
    return frame.y1;
  }
  auto& scroll = ctx.memory<OutputScroll>(inner.id());
  // The furthest the text can scroll. Content of 500 points in an area of 220 gives 280, and
  // content that fits gives 0.
  const float most = std::max(0.0f, content - area.height());
  // Jumps to the end only when the number of lines differs from the one last seen. In other frames
  // the offset is left to the wheel, so the user can read back through older output.
  if (lines.size() != scroll.seen) {
    scroll.seen = lines.size();
    scroll.offset = most;
  }
  if (area.contains(ctx.mouse())) scroll.offset -= ctx.wheel_points().y;
  // Applied after both the jump and the wheel. It also pulls in an offset remembered from longer
  // content, for instance after the panel became wider and the lines wrapped into fewer rows.
  scroll.offset = std::clamp(scroll.offset, 0.0f, most);
  float y = area.y0 - scroll.offset;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t count = std::max<std::size_t>(1, rows[i].size());
    const float height = row_h * static_cast<float>(count);
    // The id comes from the position, so two lines with the same text remain separate labels.
    Ui line = inner.child(static_cast<std::uint64_t>(i + 1), area);
    (void)line.interact("line", Rect{area.x0, y, area.x1, y + height}, Role::Label, lines[i],
                        loom_ui::gui::Sense{false, false, false});
    // Only the painting is skipped for lines out of sight. The interaction above has already
    // registered each line as a label, whether or not it is in view.
    if (y + height >= area.y0 && y <= area.y1) {
      for (std::size_t k = 0; k < rows[i].size(); ++k) {
        const float ry = y + row_h * static_cast<float>(k);
        // A long line can be partly in view, so its rows are tested one by one as well.
        if (ry + row_h < area.y0 || ry > area.y1) continue;
        theme::paint_text(line, {area.x0, ry + 1}, font, tokens.text, rows[i][k]);
      }
    }
    y += height;
  }
  return frame.y1;
}

}  // namespace

// Held as the English source text and passed through i18n::t when draw_console draws, so the hint
// follows the language in use at that moment.
const std::string_view kConsoleHint = i18n::en("JavaScript, e.g. getField(\"total\").value");

// Draws the primary button first and then the others, and moves y to the bottom of the last row.
// The result is the untranslated label of the clicked button, so callers compare it with the
// English word in any language. It is a view of the caller's text, which has to stay alive while
// the result is used.
std::optional<std::string_view> buttons(Ui& ui, float& y, std::string_view primary,
                                        std::initializer_list<std::string_view> others) {
  Context& ctx = ui.ctx();
  const theme::FontId font = theme::medium(12.5f);
  constexpr float kGap = 8;
  constexpr float kRow = 30;
  std::vector<std::string_view> labels{primary};
  labels.insert(labels.end(), others.begin(), others.end());
  std::optional<std::string_view> clicked;
  float x = ui.rect().x0;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const std::string_view shown = i18n::t(labels[i]);
    // Measured from the translated label, so a longer translation widens its pill and may push
    // later buttons to the next row.
    const float w = widgets::pill_size(theme::text_size(ctx, font, shown).x).x;
    // A row that is full goes on below.
    if (i > 0 && x + w > ui.rect().x1) {
      // The i > 0 test keeps a first button that is wider than the window on the first row, where
      // wrapping would only leave an empty row above it. Rows start 34 points apart.
      x = ui.rect().x0;
      y += kRow + 4;
    }
    // The id is made from the untranslated label, so it survives a change of language. Labels
    // within one group have to differ for the same reason.
    Ui cell = ui.child(widgets::Salt("js-button", labels[i]).c_str(), Rect{x, y, x + w, y + kRow});
    if (widgets::pill_button(cell, {x, y + 1}, shown, i == 0).clicked) clicked = labels[i];
    x += w + kGap;
  }
  y += kRow;
  return clicked;
}

}  // namespace folium_ui::js_ui

namespace folium_ui {

// Draws from top to bottom and returns the height used. The output panel comes before the input
// and the buttons, so lines added by a run, or removed by Clear, show the next time the dialog is
// drawn.
float ScriptConsole::draw_console(loom_ui::gui::Ui& ui, dialogs::DialogOutcome& outcome) {
  using namespace js_ui;
  using namespace loom_ui::gui;
  Context& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  dialogs::Column col{ui, ui.rect().y0};
  col.text(i18n::t("JavaScript Console"), theme::semibold(18), tokens.text);
  col.space(6);
  // This only shows a notice. The editor and the Run button below are drawn as usual.
  if (documents_.session().javascript_off) {
    col.text(i18n::t("JavaScript is turned off (Preferences \u25b8 JavaScript)."),
             dialogs::body_font(ctx), tokens.text_muted);
    col.space(6);
  }
  col.y = output_panel(ui, col.y, console.output, tokens);
  col.space(6);
  const Rect input{col.x(), col.y, ui.rect().x1, col.y + widgets::code_editor_height(ctx, 4)};
  const auto r = widgets::code_editor(ui, input, "js-console-input", i18n::t(kConsoleHint),
                                      console.input, folium_js::kMaxSourceBytes,
                                      clipboard_of(ui));
  // Ctrl+Enter runs the input only while it has the keyboard.
  using modifiers::kControl;
  // Focus is tested first, so without it neither key is consumed and both stay available to
  // whatever else handles them. Enter on the keypad counts the same as the main one.
  bool run = r.has_focus && (ctx.consume_key_logical(Key::Enter, kControl) ||
                             ctx.consume_key_logical(Key::KeypadEnter, kControl));
  col.y = input.y1;
  col.space(8);
  const auto clicked = buttons(ui, col.y, i18n::en("Run"), {i18n::en("Close"), i18n::en("Clear")});
  // The button and the shortcut set the same flag, so using both in one frame starts a single run.
  if (clicked == "Run") run = true;
  if (run) run_console();
  // Empties the output alone; the text in the input stays.
  if (clicked == "Clear") console.output.clear();
  if (clicked == "Close") outcome.close = true;
  return col.y - ui.rect().y0;
}

// Edits doc_draft, which keeps the name and text between frames. A click in the list loads a
// script into it, and Save and Delete turn it into an edit of the document. Returns the height
// used.
float ScriptConsole::draw_document_js(loom_ui::gui::Ui& ui, dialogs::DialogOutcome& outcome) {
  using namespace js_ui;
  using namespace loom_ui::gui;
  Context& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  DocJsDraft& draft = doc_draft;
  dialogs::Column col{ui, ui.rect().y0};
  col.text(i18n::t("Document JavaScripts"), theme::semibold(18), tokens.text);
  col.space(6);

  // The active document's scripts, read afresh each frame.
  std::vector<std::pair<std::string, std::string>> scripts;
  // With no active document, or none found for its id, the list stays empty and the text for a
  // document without scripts is shown.
  if (const auto id = documents_.active()) {
    if (const auto* doc = documents_.document(*id)) scripts = doc->document_scripts();
  }

  // The name row.
  {
    constexpr float kRowH = 30;
    const std::string label(i18n::t("Script Name:"));
    const theme::FontId font = dialogs::body_font(ctx);
    widgets::row_text(ui, col.x(), col.y + kRowH / 2, label, font, tokens.text, 300);
    // The field begins 10 points after the measured end of the translated label, so its position
    // depends on the language.
    const float fx = col.x() + theme::text_size(ctx, font, label).x + 10;
    (void)widgets::text_field(ui, Rect{fx, col.y + 1, fx + 240, col.y + kRowH - 1}, label,
                              draft.name, 1000);
    col.y += kRowH;
  }
  col.space(4);

  // The framed list of the scripts.
  {
    // The frame has to be painted before the rows that lie on it, yet its height is known only
    // once they are laid out. The height measured in the previous frame is used, and nothing is
    // painted while that is zero.
    auto& box_h = ctx.memory<float>(loom_ui::gui::derive_id(ui.id(), "doc-js-list-box"));
    const Rect frame{col.x(), col.y, ui.rect().x1, col.y + box_h};
    if (box_h > 0) ui.painter().rect_filled(frame, tokens.sunken, kFrameRadius);
    Ui list = ui.child("doc-js-list", Rect{frame.x0 + kFrameMargin, frame.y0, frame.x1 - kFrameMargin,
                                           ui.rect().y1});
    float bottom = 0;
    if (scripts.empty()) {
      const auto t = widgets::wrapped_text(list, {list.rect().x0, col.y + kFrameMargin},
                                           i18n::t("This document has no document-level scripts."),
                                           dialogs::body_font(ctx), tokens.text_muted, false);
      bottom = t.rect.y1 + kFrameMargin;
    } else {
      bottom = dialogs::scroll_area(list, "doc-js-scripts", col.y + kFrameMargin, 120,
                                    [&](Ui& area, float top) {
                                      float y = top;
                                      for (std::size_t i = 0; i < scripts.size(); ++i) {
                                        Ui item = area.child(static_cast<std::uint64_t>(i + 1),
                                                             area.rect());
                                        const auto& [name, source] = scripts[i];
                                        // The selected row is found by comparing names, so typing
                                        // the name of an existing script highlights it too. A
                                        // click replaces both the name and the text in the draft.
                                        if (widgets::selectable(item, {area.rect().x0, y}, name,
                                                                name == draft.name)
                                                .clicked)
                                          draft = DocJsDraft{name, source};
                                        y += 32;
                                      }
                                      // The height of all the rows at 32 points each, so three
                                      // scripts report 96.
                                      return y - top;
                                    }) +
               kFrameMargin;
    }
    const float used = bottom - col.y;
    // A repaint is requested only when the height changed, so the frame catches up at once. Asking
    // each time would keep the window repainting without end.
    if (used != box_h) {
      box_h = used;
      ctx.request_repaint();
    }
    col.y = bottom;
  }
  col.space(6);

  // The script.
  const Rect editor{col.x(), col.y, ui.rect().x1, col.y + widgets::code_editor_height(ctx, 8)};
  (void)widgets::code_editor(ui, editor, "doc-js-script", i18n::t("JavaScript"), draft.text,
                             folium_js::kMaxSourceBytes, clipboard_of(ui));
  col.y = editor.y1;
  col.space(8);

  const auto clicked = buttons(ui, col.y, i18n::en("Save"), {i18n::en("Close"), i18n::en("Delete")});
  // Save and Delete both use the trimmed name, so " init " is stored and looked up as "init", and
  // a name of nothing but spaces makes both buttons do nothing.
  const std::string name(ascii::trim(draft.name));
  if (clicked == "Save" && !name.empty()) {
    (void)documents_.apply(folium_engine::Edit::SetDocumentScript{name, draft.text});
  } else if (clicked == "Delete" && !name.empty()) {
    // Checked against the scripts read at the top of this frame, so deleting a name the document
    // doesn't have sends no edit. In the edit, a missing text is what means removal.
    const bool listed = std::any_of(scripts.begin(), scripts.end(),
                                    [&](const auto& s) { return s.first == name; });
    // The draft goes only once the script has: a refused delete keeps what was typed.
    if (listed && documents_.apply(folium_engine::Edit::SetDocumentScript{name, std::nullopt}))
      draft = DocJsDraft{};
  } else if (clicked == "Close") {
    outcome.close = true;
  }
  return col.y - ui.rect().y0;
}

}  // namespace folium_ui
