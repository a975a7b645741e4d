// The code editor of the script dialogs.

#include "folium/ui/look/code_editor.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/presses.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::widgets {

namespace {


constexpr float kEditorPad = 6;

// The first line shown and the horizontal offset, kept per editor.
struct EditorScroll {
  std::size_t top = 0;
  float left = 0;
};

theme::FontId editor_face(Context& ctx, bool prose) {
  return theme::style(ctx).text_styles.at(prose ? theme::TextStyle::Body
                                                : theme::TextStyle::Monospace);
}

// The extra 2 leaves 1 above and 1 below the text, which is painted 1 under the top of its row.
float editor_row(Context& ctx, bool prose) {
  return theme::text_size(ctx, editor_face(ctx, prose), "Ag").y + 2;
}

// The byte offsets where the lines start.
std::vector<std::size_t> editor_line_starts(std::string_view text) {
  // There is always at least one line, even for empty text. "ab\ncd" gives 0 and 3, and a final
  // line break adds an empty last line.
  std::vector<std::size_t> out{0};
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') out.push_back(i + 1);
  return out;
}

std::size_t editor_line_of(const std::vector<std::size_t>& starts, std::size_t at) {
  return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), at) -
                                  starts.begin()) -
         1;
}

// Leaves out the line break. `line` must be a valid index into `starts`.
std::string_view editor_line_text(std::string_view text, const std::vector<std::size_t>& starts,
                           std::size_t line) {
  const std::size_t from = starts[line];
  const std::size_t to = line + 1 < starts.size() ? starts[line + 1] - 1 : text.size();
  return text.substr(from, to - from);
}

// The offset in `line` (starting at byte `from`) nearest to the x distance `dx`.
std::size_t editor_offset_at(Context& ctx, const theme::FontId& font, std::string_view line,
                             std::size_t from, float dx) {
  std::size_t best = 0;
  float best_gap = std::abs(dx);
  for (std::size_t i = 0; i < line.size();) {
    std::size_t next = i + 1;
    while (next < line.size() && (static_cast<unsigned char>(line[next]) & 0xC0) == 0x80) ++next;
    // Measures the whole prefix up to each character end and never stops inside a UTF-8 sequence.
    // With ends at 7 and 14, a distance of 9 picks 7; a tie keeps the earlier one.
    const float x = text_width(ctx, line.substr(0, next), font);
    if (std::abs(dx - x) < best_gap) {
      best_gap = std::abs(dx - x);
      best = next;
    }
    // Stops only after the first end beyond `dx` has been compared, since that one may be the
    // nearest.
    if (x > dx) break;
    i = next;
  }
  return from + best;
}

}  // namespace

// The counterpart of the padding and row division in code_editor; the two must change together, or
// the box shows a different number of rows than asked for.
float code_editor_height(Context& ctx, int rows, bool prose) {
  return editor_row(ctx, prose) * static_cast<float>(rows) + 2 * kEditorPad;
}

Response code_editor(Ui& ui, Rect rect, const char* salt, std::string_view hint,
                     std::string& text, std::size_t max_chars, const Clipboard& clipboard,
                     const EditorLook& look) {
  Context& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  const theme::FontId font = editor_face(ctx, look.prose);
  Ui cell = ui.child(salt, rect);
  Response r = text_box(cell, rect, "editor", look.label.empty() ? hint : look.label, text,
                        max_chars);
  // The caret and the scroll position are both stored under the text box's id, so the box has to
  // be made first.
  LineCaret& caret = line_caret(ctx, r.id, text);
  EditorScroll& scroll = ctx.memory<EditorScroll>(r.id);
  const float row = editor_row(ctx, look.prose);
  const Rect inner{rect.x0 + kEditorPad, rect.y0 + kEditorPad, rect.x1 - kEditorPad, rect.y1 - kEditorPad};
  // At least one row, even in a box too low for it, so that the scroll sums below have a line to
  // show.
  const auto rows = static_cast<std::size_t>(std::max(1.0f, std::floor(inner.height() / row)));

  if (r.has_focus) {
    if (primary_pressed(ctx) && rect.contains(ctx.mouse())) {
      // The press puts the caret where it fell.
      const auto starts = editor_line_starts(text);
      // A press in the top padding counts as the first shown line, and one below the text goes to
      // the last line.
      const float dy = std::max(0.0f, ctx.mouse().y - inner.y0);
      const std::size_t line =
          std::min(starts.size() - 1, scroll.top + static_cast<std::size_t>(dy / row));
      // Setting caret and anchor together drops any selection. The scroll offset is added because
      // the text is painted that far to the left.
      caret.caret = caret.anchor = editor_offset_at(ctx, font, editor_line_text(text, starts, line), starts[line],
                                             ctx.mouse().x - inner.x0 + scroll.left);
      caret.placed = true;
    }
    if (edit_lines(ctx, text, caret, clipboard, max_chars)) r.changed = true;
    // A press outside gives up the focus after this pass's edits have been applied.
    if (primary_pressed(ctx) && !rect.contains(ctx.mouse())) ctx.surrender_focus();
  } else {
    release_line(caret);
  }

  // Computed anew here because the edit above may have changed the text; older starts could point
  // past its end.
  const auto starts = editor_line_starts(text);
  // The wheel scrolls the lines; the caret's line and column stay in sight while typing.
  if (r.hovered && ctx.wheel_points().y != 0) {
    const float lines = -ctx.wheel_points().y / row;
    // Scrolls by whole lines: a wheel value of -48 with rows of 16 moves three lines down.
    // Clamping comes before the cast, as a negative value doesn't fit an unsigned type.
    const float moved = std::round(static_cast<float>(scroll.top) + lines);
    scroll.top = static_cast<std::size_t>(std::max(0.0f, moved));
  }
  const std::size_t caret_line = editor_line_of(starts, caret.caret);
  // Only typing pulls the view back to the caret, so the wheel can leave it out of sight.
  if (r.has_focus && (r.changed || ctx.frame_input().keys.size() > 0)) {
    if (caret_line < scroll.top) scroll.top = caret_line;
    if (caret_line >= scroll.top + rows) scroll.top = caret_line + 1 - rows;
    const float cx = text_width(
        ctx, std::string_view(text).substr(starts[caret_line], caret.caret - starts[caret_line]),
        font);
    if (cx < scroll.left) scroll.left = cx;
    // Keeps 4 free at the right edge so the caret itself stays visible.
    if (cx > scroll.left + inner.width() - 4) scroll.left = cx - inner.width() + 4;
  }
  // Needed after lines are deleted as well as after scrolling. 30 lines in 10 rows allow a top of
  // at most 20, and a text that fits stays at 0.
  scroll.top = std::min(scroll.top, starts.size() > rows ? starts.size() - rows : 0);

  auto painter = cell.painter();
  painter.rect_filled(rect, tokens.field, 4);
  painter.rect_stroke(rect, r.has_focus ? tokens.focus : tokens.border_strong,
                      r.has_focus ? 1.5f : 1, 4);
  Ui area = cell.child("lines", inner);
  if (text.empty()) {
    theme::paint_text(area, {inner.x0, inner.y0 + 1}, font, tokens.text_faint, hint);
  }
  // One row more than fits, for the part of a line showing at the bottom.
  const std::size_t last = std::min(starts.size(), scroll.top + rows + 1);
  for (std::size_t line = scroll.top; line < last; ++line) {
    const std::string_view shown = editor_line_text(text, starts, line);
    const float y = inner.y0 + row * static_cast<float>(line - scroll.top);
    const float x = inner.x0 - scroll.left;
    const std::size_t from = starts[line];
    const std::size_t to = from + shown.size();
    // The bounds are inclusive so that an empty line inside a selection qualifies; its width is
    // then just the room added for the line break.
    if (r.has_focus && caret.selecting() && caret.start() <= to && caret.end() >= from) {
      const std::size_t a = std::max(caret.start(), from) - from;
      const std::size_t b = std::min(caret.end(), to) - from;
      float x0 = x + text_width(ctx, shown.substr(0, a), font);
      float x1 = x + text_width(ctx, shown.substr(0, b), font);
      // A selected line break shows as a little room after the line.
      if (caret.end() > to) x1 += 6;
      area.painter().rect_filled({x0, y, x1, y + row}, tokens.selection, 2);
    }
    // A field of prose that takes no input shows its text greyed, as a one-line field does.
    const theme::Color ink = look.prose && !cell.enabled() ? tokens.text_faint : tokens.text;
    if (!shown.empty()) theme::paint_text(area, {x, y + 1}, font, ink, shown);
    if (r.has_focus && line == caret_line) {
      const float cx = x + text_width(ctx, shown.substr(0, caret.caret - from), font) + 1;
      area.painter().line({cx, y + 1}, {cx, y + row - 1}, tokens.text, 1);
    }
  }
  if (r.hovered) ctx.set_cursor(loom_ui::gui::Cursor::Text);
  return r;
}

}  // namespace folium_ui::widgets
