/*
 * Draws the input widgets of the dialogs in immediate mode: each call registers its widget for the
 * frame, applies the input it got, writes the caller's value and paints the result, with `changed`
 * set in the response. What must outlast a frame, such as half-typed numbers, lies in the
 * context's memory under the widget's id. Combo boxes and colour buttons share a single popup
 * record, so opening one closes the other, and a popup lives as long as its owner is drawn every
 * frame. Values set from outside come in through `value_set` and go through the same limits as
 * typed ones.
 */
#include "folium/ui/look/fields.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "folium/cos/decimal.hpp"
#include "folium/ui/look/regional.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/line_edit.hpp"
#include "folium/ui/look/presses.hpp"
#include "folium/ui/look/toast.hpp"
#include "folium/ui/look/widgets.hpp"
#include "look/gui_names.hpp"
#include "loom/ui/gui/imgui_windows.hpp"

namespace folium_ui::widgets {

namespace {

constexpr float kItemHeight = 26;
constexpr float kPad = 8;
constexpr const char* kPopupLayer = "combo-popup";

// Which combo box or colour picker has its popup open, and the frames that drew it.
struct OpenPopup {
  // The id of the widget whose popup is open; 0 means that none is.
  Id owner = 0;
  // The frame of the opening click, which keeps that click's press from counting as one outside
  // the popup.
  std::uint64_t opened = 0;
  std::uint64_t drawn = 0;
};
// One fixed id for all widgets, in place of an id per widget: this is what limits the context to
// one open popup.
constexpr Id kOpenId = 0x636f'6d62'6f70'6f70ULL;

OpenPopup& open_popup(Context& ctx) {
  // One frame of slack is needed because the owner may not have been drawn yet in this frame. With
  // `drawn` at 10 the record holds in frame 11 (11 < 11 is false) and is cleared in frame 12.
  auto& open = ctx.memory<OpenPopup>(kOpenId);
  // A popup whose owner was not drawn in the last frame is gone.
  if (open.owner != 0 && open.drawn + 1 < ctx.frame_number()) open = {};
  return open;
}

theme::FontId body(Context& ctx) { return theme::style(ctx).text_styles.at(theme::TextStyle::Body); }

// The popup layer over `rect`, raised above every layer but the notices.
Ui popup_ui(Context& ctx, Rect rect) {
  Ui layer = ctx.layer_ui(kPopupLayer, rect);
  const auto& order = ctx.layer_order();
  auto self = std::find(order.begin(), order.end(), layer.layer());
  // The layer is raised when something other than a notice lies above it, so notices stay on top
  // and the order is left alone when it is already right.
  if (self != order.end() &&
      std::any_of(self + 1, order.end(), [](Id above) { return !is_notice_layer(above); }))
    ctx.raise_layer(layer.layer());
  return layer;
}

void field_frame(Ui& ui, Rect rect, bool focused) {
  const theme::Tokens t = theme::Tokens::get(ui.ctx());
  ui.painter().rect_filled(rect, t.field, 4);
  ui.painter().rect_stroke(rect, focused ? t.focus : t.border_strong, focused ? 1.5f : 1, 4);
}

void drop_last_char(std::string& s) {
  if (s.empty()) return;
  // Steps back over UTF-8 continuation bytes (10xxxxxx) to the start of the last character. For
  // "aé", bytes 61 C3 A9, the cut moves from 2 to 1 and "a" is left.
  std::size_t cut = s.size() - 1;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  s.resize(cut);
}

}  // namespace

Id popup_layer_id() { return loom_ui::gui::derive_id(0, kPopupLayer); }

bool combo_popup_open(Context& ctx) {
  // Applies the same one-frame rule as `open_popup` but leaves a stale record in place, so that
  // asking changes nothing.
  const auto& open = ctx.memory<OpenPopup>(kOpenId);
  return open.owner != 0 && open.drawn + 1 >= ctx.frame_number();
}

std::size_t char_count(std::string_view text) {
  // Counts the bytes that start a character, which makes the two bytes of "é" one. A character
  // here is a code point; the limits on text length use this same measure.
  std::size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string clip_chars(std::string_view text, std::size_t max_chars) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      // Stops at the first byte of the character after the last allowed one, so no character is
      // split. "aéb" with a limit of 2 passes over both bytes of "é" and is cut at byte 3.
      if (n == max_chars) return std::string(text.substr(0, i));
      ++n;
    }
  }
  return std::string(text);
}

float combo_width(Context& ctx, std::string_view text) {
  // Has to leave at least the room that `combo` keeps free beside its text, 2 * 8 + 16 = 32. A
  // text 50 wide gives a box of 86, in which 54 remain for it.
  return theme::text_size(ctx, body(ctx), text).x + 2 * kPad + 20;
}

Response combo(Ui& ui, Vec2 at, float width, std::string_view label, std::string_view closed_text,
               const std::vector<ComboItem>& items,
               const std::function<bool(std::size_t)>& choose) {
  Context& ctx = ui.ctx();
  const theme::Tokens t = theme::Tokens::get(ctx);
  const theme::FontId font = body(ctx);
  const float height = std::max(30.0f, theme::style(ctx).interact_min_height);
  const Rect rect{at.x, at.y, at.x + width, at.y + height};
  Ui cell = ui.child(Salt("combo", label).c_str(), rect);
  Response r = cell.interact("combo", rect, Role::Button, std::string(label), {},
                             loom_ui::gui::WidgetFlags{}, std::string(closed_text));
  // Fetched before the click is handled, so that a stale record is cleared first and the click is
  // not taken for a closing one.
  OpenPopup& open = open_popup(ctx);
  bool is_open = open.owner == r.id;
  if (r.clicked) {
    if (is_open) {
      open = {};
    } else {
      // Setting `drawn` as well keeps the new record from looking stale before the list below has
      // been drawn.
      open = {r.id, ctx.frame_number(), ctx.frame_number()};
    }
    is_open = !is_open;
  }
  // The button.
  auto painter = cell.painter();
  painter.rect_filled(rect, r.hovered || is_open ? t.hover : t.field, 4);
  painter.rect_stroke(rect, is_open || r.has_focus ? t.focus : t.border_strong, 1, 4);
  row_text(cell, rect.x0 + kPad, (rect.y0 + rect.y1) / 2, closed_text, font, t.text,
           width - 2 * kPad - 16);
  icons::paint(cell, Rect{rect.x1 - kPad - 14, rect.y0 + (height - 14) / 2, rect.x1 - kPad,
                          rect.y0 + (height + 14) / 2},
               "chevron-down", 14, t.text_muted);
  if (r.hovered) ctx.set_cursor(loom_ui::gui::Cursor::PointingHand);
  // A closed box ends here without touching `drawn`, which may belong to another widget's popup.
  if (!is_open) return r;

  // The list: as wide as the widest item, below the button or else above it.
  open.drawn = ctx.frame_number();
  float list_w = width;
  for (const auto& item : items)
    list_w = std::max(list_w, theme::text_size(ctx, font, item.label).x + 2 * kPad + 8);
  const Rect all = ctx.content_rect();
  const float list_h = kItemHeight * static_cast<float>(items.size()) + 8;
  float top = rect.y1 + 2;
  // The list goes above when it does not fit below but does fit there. With content from 0 to 600,
  // a button from 540 to 570 and five items, the height is 5 * 26 + 8 = 138; 572 + 138 passes 596,
  // so the top becomes 540 - 2 - 138 = 400.
  if (top + list_h > all.y1 - 4 && rect.y0 - 2 - list_h >= all.y0 + 4) top = rect.y0 - 2 - list_h;
  // Applied when neither side has room. The outer max wins, so a list taller than the content
  // keeps its top in view and runs over the bottom.
  top = std::max(all.y0 + 4, std::min(top, all.y1 - 4 - list_h));
  const float left = std::max(all.x0 + 4, std::min(rect.x0, all.x1 - 4 - list_w));
  const Rect frame{left, top, left + list_w, top + list_h};
  Ui layer = popup_ui(ctx, frame);
  layer.painter().rect_filled(frame, t.raised, 6);
  layer.painter().rect_stroke(frame, t.border, 1, 6);
  (void)layer.interact("combo-list", frame, Role::Group, std::string(label),
                       loom_ui::gui::Sense{false, false, false});
  bool close = false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Rect row{frame.x0 + 4, frame.y0 + 4 + kItemHeight * static_cast<float>(i),
                   frame.x1 - 4, frame.y0 + 4 + kItemHeight * static_cast<float>(i + 1)};
    // The child is keyed by position, not by label, which keeps items with equal labels apart.
    Ui item = layer.child(static_cast<std::uint64_t>(i + 1), row);
    loom_ui::gui::WidgetFlags flags;
    flags.selected = items[i].selected;
    Response ir = item.interact("item", row, Role::MenuItem, items[i].label, {}, flags);
    if (items[i].selected) item.painter().rect_filled(row, t.accent_tint, 4);
    if (ir.hovered) {
      item.painter().rect_filled(row, t.hover, 4);
      ctx.set_cursor(loom_ui::gui::Cursor::PointingHand);
    }
    row_text(item, row.x0 + kPad, (row.y0 + row.y1) / 2, items[i].label, font,
             items[i].selected ? t.accent_text : t.text, row.width() - 2 * kPad);
    // `choose` decides whether the list closes: returning false leaves it open for further
    // choices. Without a `choose` a click on an item does nothing.
    if (ir.clicked && choose && choose(i)) close = true;
  }
  // Escape and a press outside the list and its button close it.
  if (ctx.consume_key(loom_ui::gui::Key::Escape)) close = true;
  // A press on the button is left to the toggle above. Closing here as well would let the click
  // that follows open the list again.
  if (open.opened != ctx.frame_number() && primary_pressed(ctx) && !frame.contains(ctx.mouse()) &&
      !rect.contains(ctx.mouse()))
    close = true;
  if (close) open_popup(ctx) = {};
  return r;
}

// A text field's frame, its text (painted as text, never read as a format), the caret at
// its end while focused, and the text cursor while hovered.
static void paint_field(Ui& cell, Rect rect, std::string_view shown, const Response& r) {
  Context& ctx = cell.ctx();
  const theme::Tokens t = theme::Tokens::get(ctx);
  field_frame(cell, rect, r.has_focus);
  const theme::FontId font = body(ctx);
  // A field that takes no input shows its value greyed.
  row_text(cell, rect.x0 + 8, (rect.y0 + rect.y1) / 2, shown, font,
           cell.enabled() ? t.text : t.text_faint, rect.width() - 16);
  if (r.has_focus) {
    // The caret stops at the right end of the text area when the text is wider than it.
    const float w = std::min(theme::text_size(ctx, font, shown).x, rect.width() - 16);
    const float line = theme::text_size(ctx, font, "Ag").y;
    const float cy = (rect.y0 + rect.y1) / 2;
    cell.painter().line({rect.x0 + 8 + w + 1, cy - line / 2}, {rect.x0 + 8 + w + 1, cy + line / 2},
                        t.text, 1);
  }
  if (r.hovered) ctx.set_cursor(loom_ui::gui::Cursor::Text);
}

// Registers the field and takes in a value set from outside; typing and painting are left to the
// caller. `changed` is cleared first and set again if the clipped value differs from `text`, so
// setting the same text again reports nothing.
Response text_box(Ui& cell, Rect rect, const char* id, std::string_view label, std::string& text,
                  std::size_t max_chars) {
  loom_ui::gui::WidgetFlags flags;
  flags.focusable = true;
  Response r =
      cell.interact(id, rect, Role::TextField, std::string(label), {true, false, true}, flags, text);
  r.changed = false;
  if (r.value_set) {
    std::string next = clip_chars(*r.value_set, max_chars);
    if (next != text) {
      text = std::move(next);
      r.changed = true;
    }
  }
  return r;
}

Response text_field(Ui& ui, Rect rect, std::string_view label, std::string& text,
                    std::size_t max_chars) {
  Context& ctx = ui.ctx();
  Ui cell = ui.child(Salt("field", label).c_str(), rect);
  Response r = text_box(cell, rect, "field", label, text, max_chars);
  // The caret is kept under the response's id, so `text_box` has to run first. It may also have
  // replaced `text`, and the caret is looked up with the new one.
  LineCaret& caret = line_caret(ctx, r.id, text);
  if (!r.has_focus) release_line(caret);
  if (r.has_focus) {
    // Runs while the field has the focus, since it takes keys from the context that would
    // otherwise be meant for another widget.
    if (edit_line(ctx, text, caret, field_clipboard(ctx), max_chars)) r.changed = true;
    if (primary_pressed(ctx) && !rect.contains(ctx.mouse())) ctx.surrender_focus();
  }
  const theme::Tokens t = theme::Tokens::get(ctx);
  field_frame(cell, rect, r.has_focus);
  // The caret is looked up again here because `edit_line` may have changed the text since the
  // first lookup.
  paint_line(cell, rect.x0 + 8, (rect.y0 + rect.y1) / 2, text, line_caret(ctx, r.id, text), body(ctx),
             cell.enabled() ? t.text : t.text_faint, r.has_focus, rect.width() - 16);
  if (r.hovered) ctx.set_cursor(loom_ui::gui::Cursor::Text);
  return r;
}

// Edits the secret in place at its end and shows one bullet per character. The text itself is not
// handed to `interact`, which gets an empty value and the `secret` flag. Where a buffer is about
// to be shortened, replaced or released, its bytes are overwritten beforehand; a new path that
// copies or shrinks the secret has to do the same.
Response secret_field(Ui& ui, Rect rect, std::string_view label, std::string& secret,
                      std::size_t max_chars) {
  Context& ctx = ui.ctx();
  Ui cell = ui.child(Salt("secret", label).c_str(), rect);
  loom_ui::gui::WidgetFlags flags;
  flags.focusable = true;
  flags.secret = true;
  Response r = cell.interact("field", rect, Role::TextField, std::string(label),
                             {true, false, true}, flags, {});
  r.changed = false;
  if (r.value_set) {
    std::string next = clip_chars(*r.value_set, max_chars);
    if (next != secret) {
      // Must come before the assignment, which may release the old buffer and put its bytes out of
      // reach.
      if (!secret.empty()) explicit_bzero(secret.data(), secret.size());
      secret = std::move(next);
      r.changed = true;
    }
    if (!next.empty()) explicit_bzero(next.data(), next.size());
    explicit_bzero(r.value_set->data(), r.value_set->size());
    // The response is returned to the caller, so the value is taken out of it once it has been
    // used.
    r.value_set.reset();
  }
  if (r.has_focus) {
    for (int n = ctx.count_and_consume(loom_ui::gui::Key::Backspace); n > 0 && !secret.empty(); --n) {
      std::size_t cut = secret.size() - 1;
      while (cut > 0 && (static_cast<unsigned char>(secret[cut]) & 0xC0) == 0x80) --cut;
      // `resize` alone would just move the end and leave the removed bytes in the buffer.
      explicit_bzero(secret.data() + cut, secret.size() - cut);
      secret.resize(cut);
      r.changed = true;
    }
    // Room first, so that growing the text never leaves a copy behind in freed memory.
    const std::size_t room = secret.size() + 4 * ctx.frame_input().text.size();
    if (room > secret.capacity()) {
      std::string grown;
      grown.reserve(std::max(room, std::size_t{64}));
      grown.append(secret);
      if (!secret.empty()) explicit_bzero(secret.data(), secret.size());
      secret.swap(grown);
    }
    std::size_t count = char_count(secret);
    for (char32_t c : ctx.frame_input().text) {
      // Control characters, DEL, surrogates and values past the Unicode range are skipped and do
      // not count towards `max_chars`.
      if (c < 0x20 || c == 0x7F || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) continue;
      if (count >= max_chars) break;
      folium_cos::utf8::append_utf8(secret, c);
      ++count;
      r.changed = true;
    }
    if (primary_pressed(ctx) && !rect.contains(ctx.mouse())) ctx.surrender_focus();
  }
  std::string shown;
  for (std::size_t i = 0, n = char_count(secret); i < n; ++i) shown += "\u2022";
  paint_field(cell, rect, shown, r);
  return r;
}

// Edits a whole number by typing, dragging, steps or a value set from outside. `lo` must not
// exceed `hi`, as `std::clamp` requires. `next` starts from the clamped value and each kind of
// input moves it on in turn.
Response number_field(Ui& ui, Rect rect, std::string_view label, int& value, int lo, int hi,
                      std::string_view suffix) {
  Context& ctx = ui.ctx();
  const theme::Tokens t = theme::Tokens::get(ctx);
  Ui cell = ui.child(Salt("number", label).c_str(), rect);
  loom_ui::gui::WidgetFlags flags;
  flags.focusable = true;
  const int before = std::clamp(value, lo, hi);
  Response r = cell.interact("number", rect, Role::TextField, std::string(label),
                             {true, true, true}, flags, std::to_string(before));
  // What is typed while the field has the focus; the value follows each whole number.
  struct Typed {
    std::optional<std::string> text;
    // The part of a drag too small for a whole step, carried over to the next frame.
    float drag = 0;
  };
  auto& typed = ctx.memory<Typed>(r.id);
  int next = before;
  const auto parse = [&](std::string_view s) {
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Text counts when all of it is a number: "12a" or an empty text leaves `next` alone. A number
    // too large for int goes to the limit on its side, `lo` for a minus sign and otherwise `hi`.
    if (ec == std::errc{} && end == s.data() + s.size()) next = std::clamp(v, lo, hi);
    else if (ec == std::errc::result_out_of_range) next = s.starts_with('-') ? lo : hi;
  };
  if (r.value_set) {
    parse(*r.value_set);
    typed.text.reset();
  }
  if (r.steps != 0) next = std::clamp(next + r.steps, lo, hi);
  if (r.dragged) {
    typed.drag += r.drag_delta.x;
    // Slow drags add up this way: three frames of 0.4 reach 1.2, which moves the number by 1 and
    // keeps 0.2. Truncating each frame by itself would lose them all.
    const float whole = std::trunc(typed.drag);
    typed.drag -= whole;
    const long moved = static_cast<long>(next) + static_cast<long>(whole);
    next = static_cast<int>(std::clamp<long>(moved, lo, hi));
    typed.text.reset();
  }
  if (r.drag_stopped) typed.drag = 0;
  if (r.has_focus) {
    // Typing starts from an empty text, so the first digit replaces the number shown: 4 typed over
    // 120 gives 4, not 1204.
    std::string text = typed.text.value_or("");
    // Only digits reach the number.
    bool any = false;
    for (int n = ctx.count_and_consume(loom_ui::gui::Key::Backspace); n > 0; --n) {
      if (!typed.text) text = std::to_string(before);
      drop_last_char(text);
      any = true;
    }
    for (char32_t c : ctx.frame_input().text) {
      // Nine digits reach at most 999999999, which fits a 32-bit int.
      if (c >= '0' && c <= '9' && text.size() < 9) {
        text.push_back(static_cast<char>(c));
        any = true;
      }
    }
    if (any) {
      typed.text = text;
      if (!text.empty()) parse(text);
    }
    if (primary_pressed(ctx) && !rect.contains(ctx.mouse())) ctx.surrender_focus();
  } else {
    typed.text.reset();
  }
  // Compared with the clamped start, so a value that came in out of range is written back within
  // it without counting as a change.
  r.changed = next != before;
  value = next;
  field_frame(cell, rect, r.has_focus);
  // Typed text is shown as it stands, even where the value was clamped: with `lo` at 10, typing 5
  // shows 5 while the value is 10. When the focus goes, the text is dropped and the value is
  // shown.
  const std::string shown = (typed.text ? *typed.text : std::to_string(next)) + std::string(suffix);
  row_text(cell, rect.x0 + 8, (rect.y0 + rect.y1) / 2, shown, body(ctx), cell.enabled() ? t.text : t.text_faint,
           rect.width() - 16);
  if (r.hovered) ctx.set_cursor(loom_ui::gui::Cursor::ResizeHorizontal);
  return r;
}

namespace {

// The shortest of `decimals` decimals that shows the value ("12", "12.5", "-0.25").
std::string decimal_text(double value, int decimals) {
  return folium_ui::decimals::shown(folium_cos::short_decimal(value, std::clamp(decimals, 0, 6)));
}

std::optional<double> decimal_of(std::string_view s) { return folium_ui::decimals::read(s); }

}  // namespace

Response drag_value(Ui& ui, Rect rect, std::string_view label, double& value, double lo, double hi,
                    double speed, int decimals, std::string_view suffix) {
  Context& ctx = ui.ctx();
  const theme::Tokens t = theme::Tokens::get(ctx);
  Ui cell = ui.child(Salt("decimal", label).c_str(), rect);
  loom_ui::gui::WidgetFlags flags;
  flags.focusable = true;
  // A value that is NaN or infinite is shown as `lo`; clamping would let a NaN through.
  const double before = std::isfinite(value) ? std::clamp(value, lo, hi) : lo;
  Response r = cell.interact("decimal", rect, Role::TextField, std::string(label),
                             {true, true, true}, flags, decimal_text(before, decimals));
  // What is typed while the field has the focus; the value follows each readable number.
  struct Typed {
    std::optional<std::string> text;
  };
  auto& typed = ctx.memory<Typed>(r.id);
  // Only what the user did writes the value: one shown clamped stays as it is.
  double next = before;
  bool acted = false;
  const auto take = [&](std::string_view s) {
    // Text that cannot be read as a number leaves both `next` and `acted` alone, so a half-typed
    // entry does not write the value.
    if (const auto v = decimal_of(s)) {
      next = std::clamp(*v, lo, hi);
      acted = true;
    }
  };
  if (r.value_set) {
    take(*r.value_set);
    typed.text.reset();
  }
  if (r.steps != 0) {
    next = std::clamp(next + r.steps * speed, lo, hi);
    acted = true;
  }
  if (r.dragged) {
    // No remainder is carried as in `number_field`, since a double holds the fraction: a drag of 3
    // at a speed of 0.5 adds 1.5.
    next = std::clamp(next + r.drag_delta.x * speed, lo, hi);
    acted = true;
    typed.text.reset();
  }
  if (r.has_focus) {
    std::string text = typed.text.value_or("");
    bool any = false;
    for (int n = ctx.count_and_consume(loom_ui::gui::Key::Backspace); n > 0; --n) {
      if (!typed.text) text = decimal_text(before, decimals);
      drop_last_char(text);
      any = true;
    }
    for (char32_t c : ctx.frame_input().text) {
      const bool digit = c >= '0' && c <= '9';
      // The separator in force, and the point, which every keypad types; one of them.
      const bool separator = c == '.' || (c == ',' && folium_ui::decimals::comma());
      const bool point = separator && text.find_first_of(".,") == std::string::npos;
      // A minus is accepted as the first character, and just where the range reaches below zero.
      const bool minus = c == '-' && text.empty() && lo < 0;
      if ((digit || point || minus) && text.size() < 16) {
        text.push_back(static_cast<char>(c));
        any = true;
      }
    }
    if (any) {
      typed.text = text;
      take(text);
    }
    if (primary_pressed(ctx) && !rect.contains(ctx.mouse())) ctx.surrender_focus();
  } else {
    typed.text.reset();
  }
  // Compared with the caller's value and not the clamped one: 150 with `hi` at 100 is shown as 100
  // and stays 150, but once the user enters 100 it is written and reported.
  r.changed = acted && next != value;
  if (acted) value = next;
  field_frame(cell, rect, r.has_focus);
  const std::string shown =
      (typed.text ? *typed.text : decimal_text(next, decimals)) + std::string(suffix);
  row_text(cell, rect.x0 + 8, (rect.y0 + rect.y1) / 2, shown, body(ctx),
           cell.enabled() ? t.text : t.text_faint, rect.width() - 16);
  if (r.hovered) ctx.set_cursor(loom_ui::gui::Cursor::ResizeHorizontal);
  return r;
}

Response color_button(Ui& ui, Rect rect, std::string_view label, std::array<std::uint8_t, 3>& rgb) {
  Context& ctx = ui.ctx();
  const theme::Tokens t = theme::Tokens::get(ctx);
  Ui cell = ui.child(Salt("colour", label).c_str(), rect);
  // Room for "#", six digits and the closing null.
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
  Response r = cell.interact("colour", rect, Role::Button, std::string(label), {},
                             loom_ui::gui::WidgetFlags{}, hex);
  // Taken before either way of changing the colour, so that the test at the end covers both.
  const std::array<std::uint8_t, 3> before = rgb;
  // A value "#rrggbb" set through the registry takes the colour directly.
  if (r.value_set && r.value_set->size() == 7 && (*r.value_set)[0] == '#') {
    unsigned v = 0;
    // All six digits must be read, so "#12g456" changes nothing. "#ff8000" gives 0xff8000, and the
    // shifts and casts take out 255, 128 and 0.
    const auto [end, ec] = std::from_chars(r.value_set->data() + 1, r.value_set->data() + 7, v, 16);
    if (ec == std::errc{} && end == r.value_set->data() + 7) {
      rgb[0] = static_cast<std::uint8_t>(v >> 16);
      rgb[1] = static_cast<std::uint8_t>(v >> 8);
      rgb[2] = static_cast<std::uint8_t>(v);
    }
  }
  OpenPopup& open = open_popup(ctx);
  bool is_open = open.owner == r.id;
  if (r.clicked) {
    open = is_open ? OpenPopup{} : OpenPopup{r.id, ctx.frame_number(), ctx.frame_number()};
    is_open = !is_open;
  }
  auto painter = cell.painter();
  painter.rect_filled(rect, t.field, 4);
  painter.rect_stroke(rect, is_open || r.hovered ? t.focus : t.border_strong, 1, 4);
  const Rect swatch{rect.x0 + 4, rect.y0 + 4, rect.x1 - 4, rect.y1 - 4};
  painter.rect_filled(swatch, theme::Color{rgb[0], rgb[1], rgb[2], 255}, 2);
  if (r.hovered) ctx.set_cursor(loom_ui::gui::Cursor::PointingHand);
  if (is_open) {
    open.drawn = ctx.frame_number();
    // The toolkit's picker in a window of its own below the button; the popup layer
    // under it keeps the dialog's widgets from taking its presses.
    constexpr float kPickerW = 236, kPickerH = 236;
    const Rect all = ctx.content_rect();
    float top = rect.y1 + 4;
    // Without room below, the picker goes above, but not past the top of the content. With content
    // from 0 to 600 and a button from 500 to 530, 534 + 236 passes 600 and the top becomes 500 - 4
    // - 236 = 260.
    if (top + kPickerH > all.y1) top = std::max(all.y0, rect.y0 - 4 - kPickerH);
    const float left = std::max(all.x0, std::min(rect.x0, all.x1 - kPickerW));
    const Rect frame{left, top, left + kPickerW, top + kPickerH};
    Ui layer = popup_ui(ctx, frame);
    (void)layer.interact("colour-picker", frame, Role::Group, std::string(label),
                         loom_ui::gui::Sense{false, false, false});
    float value[3] = {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f};
    // The widget's id in the name gives each colour button a picker of its own.
    const std::string name = "##picker" + std::to_string(r.id);
    const bool picked = loom_ui::gui::colour_picker(ctx, frame, name, value, false);
    // The colour is converted back when the picker reports a change. Rounding matters: 128 / 255 *
    // 255 may come out just under 128, and truncating would then make it 127.
    if (picked) {
      for (int i = 0; i < 3; ++i)
        rgb[i] = static_cast<std::uint8_t>(std::lround(std::clamp(value[i], 0.0f, 1.0f) * 255));
    }
    bool close = ctx.consume_key(loom_ui::gui::Key::Escape);
    // The same rule as in `combo`: the opening frame and presses on the button do not close the
    // popup.
    if (open.opened != ctx.frame_number() && primary_pressed(ctx) && !frame.contains(ctx.mouse()) &&
        !rect.contains(ctx.mouse()))
      close = true;
    if (close) open_popup(ctx) = {};
  }
  r.changed = rgb != before;
  return r;
}

Response selectable(Ui& ui, Vec2 at, std::string_view text, bool selected) {
  Context& ctx = ui.ctx();
  const theme::Tokens t = theme::Tokens::get(ctx);
  const theme::FontId font = body(ctx);
  const float height = std::max(30.0f, theme::style(ctx).interact_min_height);
  // The box is 20 wider than its text: a text 60 wide gets 80, starts 10 in from the left and has
  // 64 to be drawn in.
  const Rect rect{at.x, at.y, at.x + theme::text_size(ctx, font, text).x + 2 * kPad + 4,
                  at.y + height};
  Ui cell = ui.child(Salt("selectable", text).c_str(), rect);
  loom_ui::gui::WidgetFlags flags;
  flags.selected = selected;
  flags.toggled = selected;
  Response r = cell.interact("selectable", rect, Role::Button, std::string(text), {}, flags);
  if (selected || r.hovered)
    cell.painter().rect_filled(rect, selected ? t.accent_tint : t.hover, 4);
  row_text(cell, rect.x0 + kPad + 2, (rect.y0 + rect.y1) / 2, text, font,
           selected ? t.accent_text : t.text, rect.width() - 2 * kPad);
  if (r.hovered) ctx.set_cursor(loom_ui::gui::Cursor::PointingHand);
  return r;
}

void wipe(std::string& secret) {
  // The bytes go before `clear`, which sets the length to zero and need not touch them.
  // `explicit_bzero` is used because a plain `memset` just before may be optimised away.
  if (!secret.empty()) explicit_bzero(secret.data(), secret.size());
  secret.clear();
}

}  // namespace folium_ui::widgets
