// The find bar: the query box, the status line, previous and next, the options menu and
// close. It only edits the find's texts and options and answers its host for the frame.

#include <algorithm>

#include "folium/cos/utf8.hpp"
#include "folium/ui/command_table.hpp"
#include "folium/ui/look/line_edit.hpp"
#include "folium/ui/canvas/find.hpp"
#include "folium/ui/i18n/command_labels.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/presses.hpp"
#include "folium/ui/look/widgets.hpp"
#include "look/gui_names.hpp"
#include "look/modifiers.hpp"

namespace folium_ui::canvas {

namespace {

// Also the side of the square buttons, so changing it changes the bar's width as well as its
// height.
constexpr float kBarRowH = 26;
constexpr float kBoxW = 220;
constexpr float kBarGap = 6;
using modifiers::kShift;

// Kept in the context's memory between frames, since the bar itself is rebuilt on every call.
struct OptionsMenu {
  bool open = false;
  std::uint64_t opened_frame = 0;
};

theme::FontId status_font() { return {"proportional", 12}; }

// Supplies text for the tooltips and handles no key; inside this bar the keys that step are Enter
// and Shift+Enter.
std::string key_label(Context& ctx, bool shift) {
  folium_ui::commands::Shortcut s;
  s.key = "G";
  s.command = true;
  s.shift = shift;
  return commands::shortcut_label(ctx, s);
}

// Whether Enter (with exactly `mods`) was pressed this frame, taken or not.
bool enter_pressed(const Context& ctx, unsigned mods) {
  // The modifiers must match as a whole: with 0, Shift+Enter is refused, so one key press cannot
  // mean both next and previous.
  for (const auto& k : ctx.frame_input().keys)
    if ((k.key == loom_ui::gui::Key::Enter || k.key == loom_ui::gui::Key::KeypadEnter) && k.mods == mods) return true;
  return false;
}

}  // namespace

// `nav` and `close` are written only when something asks for it and are not reset here, so the
// caller has to initialise them for each frame. A click on a step button comes later than Enter
// and overrides it. The returned size is the row actually used, without the options popup.
Vec2 find_bar(Ui& ui, const theme::Tokens& tokens, Find& find, std::uint64_t page_count,
              std::uint64_t searched, FindNav& nav, bool& close,
              const widgets::Clipboard& clipboard) {
  auto& ctx = ui.ctx();
  const Vec2 at{ui.rect().x0, ui.rect().y0};
  float x = at.x;
  const float y = at.y;
  // 1. The search icon.
  icons::paint(ui, {x, y + (kBarRowH - 16) / 2, x + 16, y + (kBarRowH + 16) / 2}, "search", 16,
               tokens.text_muted);
  x += 16 + kBarGap;
  // 2. The query box.
  const Rect box{x, y, x + kBoxW, y + kBarRowH};
  const std::string hint(i18n::t("Find text"));
  loom_ui::gui::WidgetFlags flags;
  flags.focusable = true;
  auto field =
      ui.interact("find-query", box, Role::TextField, hint, {true, false, true}, flags, find.query);
  // A one-shot request: if it stayed set, the box would take the focus back on every frame.
  if (find.focus) {
    ctx.request_focus(field.id);
    find.focus = false;
  }
  // Applied before the caret is fetched, so that the caret is looked up for the new text.
  if (field.value_set) find.query = *field.value_set;
  widgets::LineCaret& caret = widgets::line_caret(ctx, field.id, find.query);
  if (!field.has_focus) widgets::release_line(caret);
  if (field.has_focus) {
    (void)widgets::edit_line(ctx, find.query, caret, clipboard);
    // Enter steps and the box keeps the focus; Escape closes.
    if (enter_pressed(ctx, 0))
      nav = FindNav::Next;
    else if (enter_pressed(ctx, kShift))
      nav = FindNav::Previous;
    if (ctx.consume_key(loom_ui::gui::Key::Escape)) close = true;
  }
  const theme::Style& style = theme::style(ctx);
  const theme::FontId font = style.text_styles.at(theme::TextStyle::Body);
  ui.painter().rect_filled(box, tokens.field, 6);
  ui.painter().rect_stroke(box, field.has_focus ? tokens.focus : tokens.border, 1, 6);
  // The query is painted as text, never read as a format: "%" and "##" show as typed.
  if (find.query.empty())
    widgets::row_text(ui, box.x0 + 8, (box.y0 + box.y1) / 2, hint, font, tokens.text_faint,
                      kBoxW - 16);
  widgets::paint_line(ui, box.x0 + 8, (box.y0 + box.y1) / 2, find.query, caret, font, tokens.text,
                      field.has_focus, kBoxW - 16);
  x = box.x1 + 8;
  // 3. The status.
  const std::string status = find_status(find, searched, page_count);
  const Vec2 ss = theme::text_size(ctx, status_font(), status);
  if (!status.empty()) {
    theme::paint_text(ui, {x, y + (kBarRowH - ss.y) / 2}, status_font(), tokens.text_muted, status);
    x += ss.x + 8;
  }
  // 4 to 7. The buttons.
  const std::string prev_tip =
      i18n::fmt(i18n::t("Previous ({key})"), {{"key", key_label(ctx, true)}});
  const std::string next_tip = i18n::fmt(i18n::t("Next ({key})"), {{"key", key_label(ctx, false)}});
  if (icons::button(ui, {x, y}, "chevron-up", kBarRowH, false, prev_tip).clicked)
    nav = FindNav::Previous;
  x += kBarRowH + 2;
  if (icons::button(ui, {x, y}, "chevron-down", kBarRowH, false, next_tip).clicked)
    nav = FindNav::Next;
  x += kBarRowH + 2;
  const bool any_option = find.match_case || find.whole_words;
  const auto options = icons::button(ui, {x, y}, "settings-2", kBarRowH, any_option,
                                     std::string(i18n::t("Find options")));
  // The id is derived from the button's own, so the menu's state stays tied to that button.
  auto& menu = ctx.memory<OptionsMenu>(options.id ^ 0x6d656e75);
  if (options.clicked) {
    menu.open = !menu.open;
    menu.opened_frame = ctx.frame_number();
  }
  const Rect options_rect = options.rect;
  x += kBarRowH + 2;
  if (icons::button(ui, {x, y}, "x", kBarRowH, false, std::string(i18n::t("Close (Esc)"))).clicked)
    close = true;
  x += kBarRowH;
  if (menu.open) {
    // Hangs 6 below the button, 200 wide and 72 high, reaching 120 to the left of the button's
    // left edge.
    const Rect frame{options_rect.x0 - 120, options_rect.y1 + 6, options_rect.x0 + 80,
                     options_rect.y1 + 6 + 72};
    Ui layer = widgets::popup_layer(ctx, tokens, "find-options", frame);
    (void)layer.interact("find-options-frame", frame, Role::Group, "", {false, false, false});
    // The toggles write straight into `find` through pointers, so the old values have to be copied
    // first for the comparison below.
    const bool words = find.whole_words;
    const bool cased = find.match_case;
    Ui first = layer.child("whole-words", frame);
    widgets::toggle(first, {frame.x0 + 10, frame.y0 + 8}, true,
                    widgets::CheckBox{&find.whole_words, std::string(i18n::t("Whole words only"))});
    Ui second = layer.child("match-case", frame);
    widgets::toggle(second, {frame.x0 + 10, frame.y0 + 40}, true,
                    widgets::CheckBox{&find.match_case, std::string(i18n::t("Case-sensitive"))});
    // A changed option searches again in this frame.
    if (words != find.whole_words || cased != find.match_case) find.last_query.clear();
    // The frame that opened the menu is skipped, so the input that opened it cannot also close it.
    // The options button counts as inside: otherwise a press on it would close the menu and its
    // click would open it again.
    if (ctx.frame_number() != menu.opened_frame && widgets::pressed_outside(ctx, [&](Vec2 pointer) {
          return frame.contains(pointer) || options_rect.contains(pointer);
        }))
      menu.open = false;
  }
  // `x` has advanced past the last button, so subtracting the start gives the width: 360 without a
  // status.
  return {x - at.x, kBarRowH};
}

// The width the bar's row takes for its current status (for placing it by its right edge).
float find_bar_width(Context& ctx, const Find& find, std::uint64_t page_count,
                     std::uint64_t searched) {
  const std::string status = find_status(find, searched, page_count);
  // Repeats the steps of `x` in find_bar and has to change with them: 16 + 6 + 220 + 8 for icon
  // and box, 104 for four buttons and 6 for the three gaps make 360. A status adds its text width
  // plus 8, as it does there.
  float w = 16 + kBarGap + kBoxW + 8 + 4 * kBarRowH + 3 * 2;
  if (!status.empty()) w += theme::text_size(ctx, status_font(), status).x + 8;
  return w;
}

}  // namespace folium_ui::canvas
