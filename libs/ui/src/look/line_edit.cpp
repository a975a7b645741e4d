// The shared editing keys of one-line fields.

#include "folium/ui/look/line_edit.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

#include "folium/cos/utf8.hpp"
#include "folium/ui/i18n/bidi.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "look/modifiers.hpp"

namespace folium_ui::widgets {

namespace {

using loom_ui::gui::Context;
using loom_ui::gui::Modifier;

using modifiers::kControl;
using modifiers::kShift;

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t previous_char(std::string_view text, std::size_t at) {
  if (at == 0) return 0;
  --at;
  while (at > 0 && continuation(text[at])) --at;
  return at;
}

std::size_t next_char(std::string_view text, std::size_t at) {
  if (at >= text.size()) return text.size();
  ++at;
  while (at < text.size() && continuation(text[at])) ++at;
  return at;
}

std::size_t chars_in(std::string_view text) {
  std::size_t n = 0;
  for (const char c : text)
    if (!continuation(c)) ++n;
  return n;
}

// Removes the selection; true when there was one.
bool cut_selection(std::string& text, LineCaret& caret) {
  if (!caret.selecting()) return false;
  const std::size_t from = caret.start();
  text.erase(from, caret.end() - from);
  caret.caret = caret.anchor = from;
  return true;
}

// Puts `typed` (UTF-8, control characters already left out) at the caret, as much of it
// as `max_chars` leaves room for.
bool insert(std::string& text, LineCaret& caret, std::string_view typed, std::size_t max_chars) {
  std::size_t room = max_chars > chars_in(text) ? max_chars - chars_in(text) : 0;
  std::size_t take = 0;
  while (take < typed.size() && room > 0) {
    take = next_char(typed, take);
    --room;
  }
  if (take == 0) return false;
  text.insert(caret.caret, typed.substr(0, take));
  caret.caret += take;
  caret.anchor = caret.caret;
  return true;
}

// A pasted text's first line without its control characters.
std::string first_line(std::string_view held) {
  std::string out;
  for (const char c : held) {
    if (c == '\n' || c == '\r') break;
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out.push_back(c);
  }
  return out;
}

// A pasted text for a field of several lines: its line breaks as "\n" and its tabs kept,
// its other control characters left out.
std::string all_lines(std::string_view held) {
  std::string out;
  for (std::size_t i = 0; i < held.size(); ++i) {
    const char c = held[i];
    if (c == '\r') {
      out.push_back('\n');
      if (i + 1 < held.size() && held[i + 1] == '\n') ++i;
    } else if (c == '\n' || c == '\t' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)) {
      out.push_back(c);
    }
  }
  return out;
}

std::size_t line_start(std::string_view text, std::size_t at) {
  const std::size_t nl = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
  return nl == std::string_view::npos ? 0 : nl + 1;
}

std::size_t line_end(std::string_view text, std::size_t at) {
  const std::size_t nl = text.find('\n', at);
  return nl == std::string_view::npos ? text.size() : nl;
}

// The offset `column` characters into the line from `start`, at most its end.
std::size_t at_column(std::string_view text, std::size_t start, std::size_t column) {
  const std::size_t end = line_end(text, start);
  std::size_t at = start;
  for (std::size_t i = 0; i < column && at < end; ++i) at = next_char(text, at);
  return at;
}

// The caret one line up or down, in the same column where the line is long enough.
std::size_t line_step(std::string_view text, std::size_t at, bool down) {
  const std::size_t start = line_start(text, at);
  const std::size_t column = chars_in(text.substr(start, at - start));
  if (!down) return start == 0 ? 0 : at_column(text, line_start(text, start - 1), column);
  const std::size_t end = line_end(text, at);
  return end >= text.size() ? text.size() : at_column(text, end + 1, column);
}

// Moves the caret to `to`; with Shift the anchor stays and the selection grows or shrinks.
// A word is a run of characters that are neither white space nor ASCII punctuation; any
// byte of a character beyond ASCII counts as a letter.
bool word_byte(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 0x80) return true;
  return std::isalnum(u) != 0 || c == '_';
}

// The end of the word at or after `at` (white space and punctuation before it skipped).
std::size_t next_word(std::string_view text, std::size_t at) {
  while (at < text.size() && !word_byte(text[at])) at = next_char(text, at);
  while (at < text.size() && word_byte(text[at])) at = next_char(text, at);
  return at;
}

// The start of the word before `at`.
std::size_t previous_word(std::string_view text, std::size_t at) {
  while (at > 0 && !word_byte(text[previous_char(text, at)])) at = previous_char(text, at);
  while (at > 0 && word_byte(text[previous_char(text, at)])) at = previous_char(text, at);
  return at;
}

void move(LineCaret& caret, std::size_t to, bool extend) {
  caret.caret = to;
  if (!extend) caret.anchor = to;
}

}  // namespace

Clipboard& field_clipboard(Context& ctx) {
  return ctx.memory<Clipboard>(loom_ui::gui::derive_id(0, "field-clipboard"));
}

LineCaret& line_caret(Context& ctx, loom_ui::gui::Id id, std::string_view text) {
  LineCaret& caret = ctx.memory<LineCaret>(id);
  if (!caret.placed) {
    caret.caret = caret.anchor = text.size();
  } else {
    caret.caret = std::min(caret.caret, text.size());
    caret.anchor = std::min(caret.anchor, text.size());
    // A text replaced from outside may put an offset inside a character.
    while (caret.caret > 0 && caret.caret < text.size() && continuation(text[caret.caret]))
      --caret.caret;
    while (caret.anchor > 0 && caret.anchor < text.size() && continuation(text[caret.anchor]))
      --caret.anchor;
  }
  return caret;
}

namespace {

// The keys of `edit_line`; with `lines`, Home and End keep to the caret's line, Up and
// Down move between lines, Enter breaks the line and a paste keeps its line breaks.
bool edit_text(Context& ctx, std::string& text, LineCaret& caret, const Clipboard& clipboard,
               std::size_t max_chars, bool lines) {
  caret.placed = true;
  bool changed = false;
  // Moving and selecting.
  for (const bool extend : {false, true}) {
    const unsigned mods = extend ? kShift : 0;
    while (ctx.consume_key(loom_ui::gui::Key::Left, mods)) {
      if (!extend && caret.selecting())
        move(caret, caret.start(), false);
      else
        move(caret, previous_char(text, caret.caret), extend);
    }
    while (ctx.consume_key(loom_ui::gui::Key::Right, mods)) {
      if (!extend && caret.selecting())
        move(caret, caret.end(), false);
      else
        move(caret, next_char(text, caret.caret), extend);
    }
    while (ctx.consume_key(loom_ui::gui::Key::Home, mods))
      move(caret, lines ? line_start(text, caret.caret) : 0, extend);
    while (ctx.consume_key(loom_ui::gui::Key::End, mods))
      move(caret, lines ? line_end(text, caret.caret) : text.size(), extend);
    // With Ctrl: a word at a time, and the start or end of the whole text.
    while (ctx.consume_key(loom_ui::gui::Key::Left, mods | kControl))
      move(caret, previous_word(text, caret.caret), extend);
    while (ctx.consume_key(loom_ui::gui::Key::Right, mods | kControl))
      move(caret, next_word(text, caret.caret), extend);
    while (ctx.consume_key(loom_ui::gui::Key::Home, mods | kControl)) move(caret, 0, extend);
    while (ctx.consume_key(loom_ui::gui::Key::End, mods | kControl)) move(caret, text.size(), extend);
    if (!lines) continue;
    while (ctx.consume_key(loom_ui::gui::Key::Up, mods)) move(caret, line_step(text, caret.caret, false), extend);
    while (ctx.consume_key(loom_ui::gui::Key::Down, mods)) move(caret, line_step(text, caret.caret, true), extend);
  }
  if (ctx.consume_key_logical(loom_ui::gui::Key::A, kControl)) {
    caret.anchor = 0;
    caret.caret = text.size();
  }
  // The clipboard.
  if (ctx.consume_key_logical(loom_ui::gui::Key::C, kControl) || ctx.consume_key(loom_ui::gui::Key::Insert, kControl)) {
    if (caret.selecting() && clipboard.copy)
      clipboard.copy(text.substr(caret.start(), caret.end() - caret.start()));
  }
  if (ctx.consume_key_logical(loom_ui::gui::Key::X, kControl) || ctx.consume_key(loom_ui::gui::Key::Delete, kShift)) {
    if (caret.selecting()) {
      if (clipboard.copy) clipboard.copy(text.substr(caret.start(), caret.end() - caret.start()));
      changed |= cut_selection(text, caret);
    }
  }
  while (ctx.consume_key_logical(loom_ui::gui::Key::V, kControl) || ctx.consume_key(loom_ui::gui::Key::Insert, kShift)) {
    const std::string held = clipboard.paste ? clipboard.paste() : std::string();
    const std::string line = lines ? all_lines(held) : first_line(held);
    changed |= cut_selection(text, caret);
    changed |= insert(text, caret, line, max_chars);
  }
  // Removing.
  for (int n = ctx.count_and_consume(loom_ui::gui::Key::Backspace); n > 0; --n) {
    if (cut_selection(text, caret)) {
      changed = true;
      continue;
    }
    if (caret.caret == 0) continue;
    const std::size_t from = previous_char(text, caret.caret);
    text.erase(from, caret.caret - from);
    caret.caret = caret.anchor = from;
    changed = true;
  }
  for (int n = ctx.count_and_consume(loom_ui::gui::Key::Delete); n > 0; --n) {
    if (cut_selection(text, caret)) {
      changed = true;
      continue;
    }
    if (caret.caret >= text.size()) continue;
    text.erase(caret.caret, next_char(text, caret.caret) - caret.caret);
    changed = true;
  }
  // Enter breaks the line (Enter with a modifier is left to the caller).
  if (lines) {
    for (int n = ctx.count_and_consume(loom_ui::gui::Key::Enter) + ctx.count_and_consume(loom_ui::gui::Key::KeypadEnter);
         n > 0; --n) {
      changed |= cut_selection(text, caret);
      changed |= insert(text, caret, "\n", max_chars);
    }
  }
  // Typing replaces the selection.
  std::string typed;
  for (const char32_t c : ctx.frame_input().text) {
    if (c < 0x20 || c == 0x7F || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) continue;
    folium_cos::utf8::append_utf8(typed, c);
  }
  if (!typed.empty()) {
    changed |= cut_selection(text, caret);
    changed |= insert(text, caret, typed, max_chars);
  }
  return changed;
}

}  // namespace

std::pair<std::size_t, std::size_t> word_at(std::string_view text, std::size_t at) {
  at = std::min(at, text.size());
  while (at > 0 && at < text.size() && continuation(text[at])) --at;
  std::size_t start = at, end = at;
  const bool on_word = (at < text.size() && word_byte(text[at])) || (at > 0 && word_byte(text[previous_char(text, at)]));
  if (!on_word) return {at, at < text.size() ? next_char(text, at) : at};
  while (start > 0 && word_byte(text[previous_char(text, start)])) start = previous_char(text, start);
  while (end < text.size() && word_byte(text[end])) end = next_char(text, end);
  return {start, end};
}

bool edit_line(Context& ctx, std::string& text, LineCaret& caret, const Clipboard& clipboard,
               std::size_t max_chars) {
  return edit_text(ctx, text, caret, clipboard, max_chars, false);
}

bool edit_lines(Context& ctx, std::string& text, LineCaret& caret, const Clipboard& clipboard,
                std::size_t max_chars) {
  return edit_text(ctx, text, caret, clipboard, max_chars, true);
}

void paint_line(loom_ui::gui::Ui& ui, float x, float cy, std::string_view text,
                const LineCaret& caret, const theme::FontId& font, theme::Color color,
                bool focused, float max_width) {
  Context& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  const float line = theme::text_size(ctx, font, "Ag").y;
  // A text with right-to-left characters is drawn in display order, in the direction of its
  // first strong character; in a right-to-left text the caret and the selection stand
  // mirrored, where their characters are drawn.
  std::string visual;
  bool rtl = false;
  if (bidi::has_rtl(text)) {
    const bidi::Analysis analysis(text, std::nullopt);
    rtl = !analysis.paragraphs().empty() && (analysis.paragraphs().front().level & 1) != 0;
    bidi::push_visual(visual, text, rtl ? bidi::Direction::Rtl : bidi::Direction::Ltr);
  }
  const std::string_view drawn = visual.empty() ? text : std::string_view(visual);
  const float whole = text_width(ctx, drawn, font);
  const auto offset_x = [&](std::size_t offset) {
    const float w = text_width(ctx, text.substr(0, offset), font);
    return rtl ? std::max(whole - w, 0.0f) : w;
  };
  // The caret's room at the right edge, so that it is not cut in half.
  constexpr float kCaretRoom = 2;
  if (!focused || whole + kCaretRoom <= max_width || max_width <= kCaretRoom) {
    caret.scroll = 0;
  } else {
    const float caret_x = offset_x(caret.caret);
    const float room = max_width - kCaretRoom;
    if (caret_x - caret.scroll > room) caret.scroll = caret_x - room;
    if (caret_x < caret.scroll) caret.scroll = caret_x;
    caret.scroll = std::clamp(caret.scroll, 0.0f, whole + kCaretRoom - max_width);
  }
  const bool scrolled = focused && whole + kCaretRoom > max_width;
  const float left = x - caret.scroll;
  const auto at = [&](std::size_t offset) {
    const float w = offset_x(offset);
    return scrolled ? left + w : x + std::min(w, max_width);
  };
  // A scrolled text is cut at the field's edges instead of elided.
  const loom_ui::gui::Rect field{x - 1, cy - line, x + max_width + kCaretRoom, cy + line};
  loom_ui::gui::Ui cut = ui.child("line-text", field);
  if (focused && caret.selecting()) {
    const float a = at(caret.start()), b = at(caret.end());
    cut.painter().rect_filled({std::min(a, b), cy - line / 2 - 1, std::max(a, b), cy + line / 2 + 1},
                              tokens.selection, 2);
  }
  if (scrolled) {
    const loom_ui::gui::Vec2 s = theme::text_size(ctx, font, drawn);
    theme::paint_text(cut, {left, cy - s.y / 2}, font, color, drawn);
  } else {
    row_text(ui, x, cy, drawn, font, color, max_width);
  }
  if (focused) {
    const float cx = at(caret.caret) + 1;
    cut.painter().line({cx, cy - line / 2 - 1}, {cx, cy + line / 2 + 1}, color, 1);
  }
}

}  // namespace folium_ui::widgets
