// The Comments tab drawn: the search and "Add a comment" boxes, the empty states, the
// group headers, each card with its replies, editor and reply box, the card menu, the
// header's sort and filter menus, and the round badge.

#include <algorithm>
#include <cmath>
#include <utility>

#include "folium/cos/utf8.hpp"
#include "folium/engine/edit.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/comments/panel.hpp"
#include "folium/ui/comments/review.hpp"
#include "folium/ui/comments/tools.hpp"
#include "folium/ui/i18n/bidi.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"

namespace folium_ui::comments_panel {

namespace {

namespace gui = loom_ui::gui;
using namespace gui;
using folium_engine::Edit;

constexpr float kRowHeight = 30;  // the tab's interaction height
// The limit handed to the one-line boxes; the multi-line editor does not apply it.
constexpr std::size_t kBoxChars = 20000;
constexpr theme::Color kSelectionBar{1, 101, 221, 255};

// Puts the page in the high half and the index in the low half: page 2, index 5 gives 0x200000005.
// Keys stay distinct as long as both fit in 32 bits. The parts of a card mix a constant of their
// own into this key, so that their child ids differ.
std::uint64_t card_key(std::uint64_t page, std::uint64_t index) { return (page << 32) ^ index; }

gui::Id card_id(const Ui& ui, const char* what, std::uint64_t page, std::uint64_t index) {
  return gui::derive_id(gui::derive_id(ui.id(), what), card_key(page, index));
}

// The spec's muted tones mapped onto the theme's: the secondary text, the muted text,
// the divider, the active surface and the outline.
struct Tones {
  theme::Color secondary, muted, divider, active, outline;
  static Tones of(const theme::Tokens& t) {
    return Tones{t.text_muted, t.text_faint, t.border, t.hover, t.border_strong};
  }
};

// Enter pressed this frame with any modifiers, taken.
bool take_enter(Context& ctx) {
  using M = gui::Modifier;
  // Each combination is asked for separately: no modifier, Shift, Control and Alt.
  const unsigned mods[] = {0u, static_cast<unsigned>(M::Shift), static_cast<unsigned>(M::Control),
                           static_cast<unsigned>(M::Alt)};
  bool pressed = false;
  for (unsigned m : mods)
    pressed = (ctx.count_and_consume(gui::Key::Enter, m) + ctx.count_and_consume(gui::Key::KeypadEnter, m) >
               0) ||
              pressed;
  return pressed;
}

// Releases do not count. The menus use this to notice a press outside them.
bool pressed_now(Context& ctx) {
  for (auto [button, down] : ctx.frame_input().button_changes)
    if (down) return true;
  return false;
}

// A one-line box over `text` with a hint while it is empty; `submitted` when Enter was
// pressed in it this frame, which also gives the keyboard up.
Response line_box(Ui& ui, Rect rect, std::string_view hint, std::string& text, bool& submitted) {
  // The caller owns the text and clears it after a submit; this only reports Enter. Enter is taken
  // only while the box has the keyboard, so several such boxes can be on screen and one of them
  // answers.
  Context& ctx = ui.ctx();
  Response r = widgets::text_field(ui, rect, hint, text, kBoxChars);
  submitted = false;
  if (r.has_focus && take_enter(ctx)) {
    submitted = true;
    ctx.surrender_focus();
  }
  // The faint hint is painted only without focus, so it goes away as soon as the user clicks into
  // the box, before anything is typed.
  if (text.empty() && !r.has_focus) {
    const theme::FontId font = theme::proportional(13);
    widgets::row_text(ui, rect.x0 + 10, (rect.y0 + rect.y1) / 2, hint, font,
                      theme::Tokens::get(ctx).text_faint, rect.width() - 20);
  }
  return r;
}

// Removes one whole code point. UTF-8 continuation bytes have the form 10xxxxxx, so the cut moves
// back over them to the lead byte: for 61 C3 A9 it goes from index 2 to 1 and leaves 61.
void drop_last_character(std::string& text) {
  if (text.empty()) return;
  std::size_t cut = text.size() - 1;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
}

// The card's multi-line editor: typing, Backspace and Enter (a new line) while it has the
// keyboard, which it asks for once when the entry opens (`focus`). It never takes the
// keyboard back on its own: a composer opened on the page, or any field the user clicks,
// keeps what is typed there. Gives its height.
float text_editor(Ui& ui, Vec2 at, float width, std::string& text, bool& focus,
                  std::uint64_t page, std::uint64_t index) {
  Context& ctx = ui.ctx();
  const theme::Tokens t = theme::Tokens::get(ctx);
  const theme::FontId font = theme::proportional(13);
  const float line_h = theme::text_size(ctx, font, "Ag").y;
  // The lines are broken before the input below is read, so the height and the painted words are
  // those the text had when the frame began.
  const auto lines = widgets::word_lines(ctx, text, font, std::max(width - 20, 1.0f));
  // The box is at least two lines tall: with a line height of 16, one line of text gives 2 * 16 +
  // 12 = 44.
  const std::size_t rows = std::max<std::size_t>(lines.size(), 2);
  const Rect rect{at.x, at.y, at.x + width, at.y + rows * line_h + 12};
  gui::WidgetFlags flags;
  flags.focusable = true;
  Ui cell = ui.child(card_key(page, index) ^ 0xed17, rect);
  Response r = cell.interact("comment-edit", rect, Role::TextField, std::string(i18n::t("Edit")),
                             {true, false, true}, flags, text);
  if (r.value_set) text = *r.value_set;
  // The request is cleared as it is made. Left set, it would pull the keyboard back on each frame.
  if (std::exchange(focus, false)) ctx.request_focus(r.id);
  if (r.has_focus) {
    for (int n = ctx.count_and_consume(gui::Key::Backspace); n > 0; --n) drop_last_character(text);
    for (char32_t c : ctx.frame_input().text) {
      // Skips control characters, DEL, surrogates and values above 0x10FFFF, which either have no
      // place in the text or no valid UTF-8 form. New lines come from the Enter key below instead.
      if (c < 0x20 || c == 0x7F || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) continue;
      folium_cos::utf8::append_utf8(text, c);
    }
    for (int n = ctx.count_and_consume(gui::Key::Enter) + ctx.count_and_consume(gui::Key::KeypadEnter);
         n > 0; --n)
      text.push_back('\n');
  }
  auto painter = cell.painter();
  painter.rect_filled(rect, t.field, 4);
  painter.rect_stroke(rect, r.has_focus ? t.accent : t.border_strong, r.has_focus ? 1.5f : 1.0f, 4);
  float y = rect.y0 + 6;
  float last_w = 0;
  for (const auto& line : lines) {
    theme::paint_text(cell, {rect.x0 + 10, y}, font, t.text, line);
    last_w = theme::text_size(ctx, font, line).x;
    y += line_h;
  }
  if (r.has_focus) {
    // y has already moved past the last painted line. After a trailing newline the caret goes
    // there, at the left edge; otherwise it steps back one line and stands just behind the last
    // words.
    const bool ends_in_break = !text.empty() && text.back() == '\n';
    const float cy = ends_in_break ? y : y - line_h;
    const float cx = rect.x0 + 10 + (ends_in_break ? 0 : last_w) + 1;
    painter.line({cx, cy}, {cx, cy + line_h}, t.text, 1);
  }
  return rect.height();
}

// The author as shown: right-to-left runs in display order.
std::string shown_author(const std::optional<std::string>& author, std::string_view none) {
  if (!author) return std::string(i18n::t(none));
  return std::string(bidi::visual_auto(*author).view());
}

// A small "semibold" or proportional label at `at`, cut to `max_width`; gives its width.
float label_at(Ui& ui, Vec2 at, float cy, std::string_view text, const theme::FontId& font,
               theme::Color colour, float max_width) {
  // Without room or text nothing is drawn and the width is 0, so callers can add the result to
  // their x without a test. Otherwise the width is that of the shortened text, and cy alone sets
  // the vertical place.
  if (max_width <= 0 || text.empty()) return 0;
  const std::string cut = widgets::elide(ui.ctx(), text, font, max_width);
  const Vec2 size = theme::text_size(ui.ctx(), font, cut);
  theme::paint_text(ui, {at.x, cy - size.y / 2}, font, colour, cut);
  return size.x;
}

// An icon image with hover text.
void icon_image(Ui& ui, Rect rect, std::string_view icon, float size, theme::Color tint,
                std::string_view hover) {
  icons::paint(ui, rect, icon, size, tint);
  // The Sense of all false makes this a label: it carries the text for hovering but does not take
  // clicks from the card around it.
  const Response r = ui.interact(widgets::Salt("icon", icon).c_str(), rect, Role::Label,
                                 std::string(hover), gui::Sense{false, false, false});
  widgets::hover_text(ui, r, hover);
}

// Built anew for each card in each frame. It holds references to the record, the row and the
// author, so it must not outlive the call to card().
struct CardIn {
  const Annotation& comment;
  const Row& row;
  const std::vector<Annotation>& records;
  theme::Color colour;
  bool selected = false;
  bool can_annotate = false;
  bool editing_this = false;
  // The name that new replies and checkmarks are signed with, not the author of the comment shown.
  const std::string& author;
};
// What the user asked for in one frame. edit holds a single change, so a later request in the same
// frame replaces an earlier one.
struct CardOut {
  bool menu_requested = false;
  std::optional<Rect> menu_button;
  std::optional<Edit> edit;
  // The part of the header left of the buttons and icons, used as the click area of a selected or
  // edited card.
  Rect header;
  // The content only; card_row adds the 10 points of padding above and below.
  float height = 0;
};

// What a card draws inside its frame from `at`, `width` wide (Part of the list: the
// frame, the selection bar and the clicks are the list's).
CardOut card(Ui& ui, Vec2 at, float width, const theme::Tokens& t, const CardIn& in,
             CommentView& cv) {
  Context& ctx = ui.ctx();
  const Tones tones = Tones::of(t);
  CardOut out;
  const Annotation& c = in.comment;
  const float x1 = at.x + width;
  float y = at.y;

  // Header row: badge, author, date, then from the right More, the checkmark, the lock.
  const float cy = y + 13;
  avatar(ui, {at.x, y}, t.text, t.dark, kind_icon(c.subtype), std::nullopt, in.colour);
  // The right edge of the free space, moved left by each thing drawn. From 300, the More button
  // takes 278 to 300, the checkmark 252 to 274, and 248 is left; a lock then takes 235 to 248.
  // Author and date share what remains.
  float right = x1;
  // The two buttons exist only on the selected card and only if the user may annotate. Other cards
  // show a plain checkmark icon when the thread is checked, which cannot be clicked.
  if (in.selected && in.can_annotate) {
    right -= 22;
    Ui more_ui = ui.child(card_key(c.page, c.index) ^ 0x303e, {right, cy - 11, right + 22, cy + 11});
    const Response more = icons::button(more_ui, {right, cy - 11}, "ellipsis", 22, false, i18n::t("More"));
    out.menu_button = more.rect;
    if (more.clicked) out.menu_requested = true;
    right -= 4 + 22;
    const bool checked = in.row.thread.checked;
    Ui check_ui = ui.child(card_key(c.page, c.index) ^ 0xc4ec, {right, cy - 11, right + 22, cy + 11});
    const Response check = icons::button(
        check_ui, {right, cy - 11}, "circle-check", 22, checked,
        checked ? i18n::t("Remove checkmark") : i18n::t("Mark with checkmark"));
    // Sends the opposite of the present mark. Nothing changes here; the new state shows once the
    // edit has been applied and the records are derived again.
    if (check.clicked)
      out.edit = Edit{Edit::SetMarked{c.page, c.index, !checked, in.author}};
    right -= 4;
  } else if (in.row.thread.checked) {
    right -= 14;
    icon_image(ui, {right, cy - 7, right + 14, cy + 7}, "circle-check", 14, t.accent,
               i18n::t("Marked"));
    right -= 4;
  }
  if (c.locked) {
    right -= 13;
    icon_image(ui, {right, cy - 6.5f, right + 13, cy + 6.5f}, "lock", 13, tones.muted,
               i18n::t("Locked"));
    right -= 4;
  }
  float x = at.x + 26 + 8;
  const std::string author = shown_author(c.author, i18n::en("Unknown author"));
  // The author is served first and the date gets the space left over. When the author uses it all,
  // the width passed for the date is zero or less and label_at draws nothing.
  x += label_at(ui, {x, 0}, cy, author, theme::semibold(12.5f), t.text, right - 2 - x) + 8;
  if (c.modified)
    label_at(ui, {x, 0}, cy, *c.modified, theme::proportional(11), tones.muted, right - 2 - x);
  // Ends 2 points before the buttons, so a click on the card's header does not cover them. The max
  // keeps the rectangle from turning inside out on a very narrow card.
  out.header = Rect{at.x, y, std::max(at.x, right - 2), y + 26};
  y += 26 + 3;

  // Body: the editor, the text or the kind, and the status chip.
  const float bx = at.x + 34;
  const float bw = std::max(x1 - bx, 1.0f);
  y += 4;
  if (in.editing_this && cv.comment_entry) {
    // The editor writes straight into the entry held in cv, so the draft lives on between frames,
    // and its focus flag is used up there as well.
    y += text_editor(ui, {bx, y}, bw, cv.comment_entry->text, cv.comment_entry->focus, c.page,
                     c.index) +
         6;
    Ui row = ui.child(card_key(c.page, c.index) ^ 0x5a7e, {bx, y, x1, y + 36});
    const Response save = widgets::pill_button(row, {bx, y}, i18n::t("Save"), true);
    const Response cancel =
        widgets::pill_button(row, {save.rect.x1 + 8, y}, i18n::t("Cancel"), false);
    y = std::max(save.rect.y1, cancel.rect.y1);
    if (save.clicked) {
      // Emptying the entry is what closes the editor. The text is moved out of the taken entry
      // into the edit, so no draft is left behind in cv.
      if (auto taken = std::exchange(cv.comment_entry, std::nullopt))
        out.edit = Edit{Edit::SetContents{taken->page, taken->index, std::move(taken->text)}};
      ctx.surrender_focus();
    } else if (cancel.clicked || ctx.consume_key(gui::Key::Escape)) {
      cv.comment_entry.reset();
      ctx.surrender_focus();
    }
  } else {
    // Contents that are present but empty count as no text, so such a card shows its kind too.
    const bool has_text = c.contents && !c.contents->empty();
    const std::string text = has_text ? *c.contents : std::string(i18n::t(kind_label(c)));
    // The height of the wrapped text is not known yet, so the child gets a very tall area; the
    // rectangle that comes back gives the real bottom.
    Ui body = ui.child(card_key(c.page, c.index) ^ 0xb0d9, {bx, y, x1, y + 100000});
    // Without a text of its own the card names the comment's kind, in italics.
    const Response r =
        widgets::wrapped_text(body, {bx, y}, text, has_text ? theme::proportional(13) : theme::italic(13),
                              has_text ? t.text : tones.muted, !in.selected);
    y = r.rect.y1;
  }
  // A status without a chip takes no space. One with a chip adds 4 points of gap and 16 of height.
  if (const auto chip = status_chip(in.row.thread.status)) {
    y += 4;
    const float ccy = y + 8;
    icons::paint(ui, {bx, ccy - 6.5f, bx + 13, ccy + 6.5f}, chip->icon, 13, chip->colour);
    const std::string name(i18n::t(*in.row.thread.status));
    label_at(ui, {bx + 13 + 6, 0}, ccy, name, theme::medium(11.5f), chip->colour, bw - 19);
    ui.interact(widgets::Salt("status", name).c_str(), {bx, ccy - 8, x1, ccy + 8}, Role::Label,
                name, gui::Sense{false, false, false});
    y += 16;
  }

  // Replies, each under a thread line.
  for (std::size_t r : in.row.thread.text_replies) {
    const Annotation& reply = in.records[r];
    y += 8;
    const float ry = y;
    // Joins the badge to the one above: it lies in the gap over this reply, from 14 to 2 points
    // above the badge's area.
    ui.painter().line({at.x + 12, ry - 14}, {at.x + 12, ry - 2}, tones.outline, 1.5f);
    // Replies pass initials and no icon, where the card itself passes an icon and no initials.
    avatar(ui, {at.x, ry}, t.text, t.dark, std::nullopt, initials(reply.author), t.text);
    const float rx = at.x + 26 + 8;
    const float rcy = ry + 8;
    float ax = rx;
    const std::string who = shown_author(reply.author, i18n::en("Reply"));
    ax += label_at(ui, {ax, 0}, rcy, who, theme::semibold(12), t.text, x1 - ax) + 8;
    if (reply.modified)
      label_at(ui, {ax, 0}, rcy, *reply.modified, theme::proportional(11), tones.muted, x1 - ax);
    // The id comes from the reply's own page and index, so it stays the same when other replies
    // are added or removed.
    Ui text_ui = ui.child(card_key(reply.page, reply.index) ^ 0x7e9c, {rx, ry + 18, x1, ry + 100000});
    const Response body = widgets::wrapped_text(text_ui, {rx, ry + 18}, reply.contents.value_or(""),
                                                theme::proportional(12.5f), t.text, false);
    // The badge is 26 points high and the text starts 18 down, so a reply with little or no text
    // still keeps clear of its badge.
    y = std::max(body.rect.y1, ry + 26);
  }

  // The reply box of the selected card.
  if (in.selected && in.can_annotate) {
    y += 8;
    const Rect field{bx, y, x1, y + kRowHeight};
    Ui box_ui = ui.child(card_key(c.page, c.index) ^ 0x4e91, field);
    bool submitted = false;
    // All cards share the one reply_text in cv. That works because only the selected card draws
    // the box, and card_row clears the text when a card is clicked.
    line_box(box_ui, field, i18n::t("Add a reply"), cv.reply_text, submitted);
    y = field.y1 + 4;
    const bool non_empty = !folium_cos::utf8::trim_white_space(cv.reply_text).empty();
    const std::string post_text(i18n::t("Post"));
    const float pw = widgets::pill_size(theme::text_size(ctx, theme::proportional(13), post_text).x).x;
    Ui post_ui = ui.child(card_key(c.page, c.index) ^ 0x9057, {x1 - pw, y, x1, y + 36});
    // Post is greyed out for white space alone. The test of non_empty below is still needed,
    // because Enter in the box does not go through the button.
    post_ui.set_enabled(non_empty);
    const Response post = widgets::pill_button(post_ui, {x1 - pw, y}, post_text, false);
    y = post.rect.y1;
    if ((post.clicked || submitted) && non_empty) {
      // The trimmed text is copied before the box is cleared, since trimming only gives a view
      // into reply_text.
      std::string text(folium_cos::utf8::trim_white_space(cv.reply_text));
      cv.reply_text.clear();
      out.edit = Edit{Edit::Reply{c.page, c.index, std::move(text), in.author}};
    }
  }
  out.height = y - at.y;
  return out;
}

// The popup's frame on its own layer over `rect`.
Ui popup_frame(Context& ctx, const std::string& layer, Rect rect, const theme::Tokens& t) {
  // The layer name must differ between popups that are open together; the status submenu, for
  // instance, adds "-status" to its menu's name.
  Ui popup = ctx.layer_ui(layer.c_str(), rect);
  popup.painter().rect_filled(rect, t.raised, 6);
  popup.painter().rect_stroke(rect, t.border_strong, 1, 6);
  return popup;
}

// Where a popup of `size` goes under (or, without room, over) `anchor`, right-aligned to
// it and kept inside the window.
Rect place_popup(const Context& ctx, Rect anchor, Vec2 size) {
  const Rect window = ctx.content_rect();
  float x0 = std::max(window.x0, anchor.x1 - size.x);
  float y0 = anchor.y1 + 2;
  if (y0 + size.y > window.y1 && anchor.y0 - 2 - size.y >= window.y0) y0 = anchor.y0 - 2 - size.y;
  y0 = std::max(window.y0, std::min(y0, window.y1 - size.y));
  return Rect{x0, y0, x0 + size.x, y0 + size.y};
}

// The card menu's state kept by the toolkit: open, its anchor, the frame it opened in,
// and whether the status submenu is shown.
struct MenuState {
  bool open = false;
  Rect anchor;
  // The press that opens a menu is still in the frame's input when the menu is first drawn.
  // Comparing this number keeps that press from counting as one outside the menu.
  std::uint64_t opened = 0;
  bool statuses = false;
};

// Draws the menu and passes each choice to card_menu_choose by its index. It can close the menu
// through state, but storing and carrying out the pending edit is left to the caller.
void card_menu(Ui& ui, const theme::Tokens& t, const Annotation& a, bool checked,
               const std::string& author, canvas::DocView& view, CommentView& cv,
               MenuState& state,
               std::optional<Edit>& pending, std::optional<std::string>& copied) {
  Context& ctx = ui.ctx();
  const auto entries = card_menu_entries(a, checked);
  float h = 8;
  // An entry without a label is a separator of 9 points, the others take 28. The usual seven
  // entries and one separator give 8 + 7 * 28 + 9 = 213. The drawing loop below must advance by
  // the same amounts.
  for (const auto& e : entries) h += e.label.empty() ? 9 : 28;
  const Rect menu = place_popup(ctx, state.anchor, {160, h});
  const std::string layer = "card-menu#" + std::to_string(card_key(a.page, a.index));
  Ui popup = popup_frame(ctx, layer, menu, t);
  float y = menu.y0 + 4;
  std::optional<Rect> status_row;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const MenuEntry& e = entries[i];
    if (e.label.empty()) {
      popup.painter().line({menu.x0 + 8, y + 4}, {menu.x1 - 8, y + 4}, t.border_strong, 1);
      y += 9;
      continue;
    }
    Ui item = popup.child(static_cast<std::uint64_t>(i) + 1, {menu.x0 + 4, y, menu.x1 - 4, y + 28});
    item.set_enabled(e.enabled);
    const Rect row{menu.x0 + 4, y, menu.x1 - 4, y + 28};
    const Response r = widgets::menu_item(item, row, e.label, e.submenu ? "\xE2\x80\xBA" : "");
    if (e.submenu) {
      status_row = row;
      // Pointing at the row is enough to show the statuses, and pointing at another entry hides
      // them. Over a separator or outside the menu the submenu stays, so the pointer can travel to
      // it.
      if (r.hovered || r.clicked) state.statuses = true;
    } else if (r.hovered) {
      state.statuses = false;
    }
    if (r.clicked && e.enabled && !e.submenu) {
      // The index includes the separator, which is why Delete is 7 in card_menu_choose.
      card_menu_choose(i, std::nullopt, a, checked, author, view, cv, pending, copied);
      state.open = false;
    }
    y += 28;
  }
  std::optional<Rect> sub;
  if (state.statuses && status_row) {
    const auto states = status_order();
    const Vec2 size{160, 8 + 28.0f * states.size()};
    const Rect window = ctx.content_rect();
    // Opens to the left of the menu if there is room, otherwise to the right. Vertically it lines
    // up with the status row and is then kept inside the window.
    const float sx = menu.x0 - size.x >= window.x0 ? menu.x0 - size.x : menu.x1;
    const float sy = std::max(window.y0, std::min(status_row->y0 - 4, window.y1 - size.y));
    sub = Rect{sx, sy, sx + size.x, sy + size.y};
    Ui subpopup = popup_frame(ctx, layer + "-status", *sub, t);
    float syy = sub->y0 + 4;
    for (std::size_t k = 0; k < states.size(); ++k) {
      Ui item = subpopup.child(static_cast<std::uint64_t>(k) + 101, {sub->x0 + 4, syy, sub->x1 - 4, syy + 28});
      const Response r = widgets::menu_item(item, {sub->x0 + 4, syy, sub->x1 - 4, syy + 28},
                                            i18n::t(states[k].name()), "");
      if (r.clicked) {
        // The 1 is the place of "Set status" in card_menu_entries and must change with it.
        card_menu_choose(1, states[k], a, checked, author, view, cv, pending, copied);
        state.open = false;
      }
      syy += 28;
    }
  }
  if (ctx.consume_key(gui::Key::Escape)) state.open = false;
  // A press closes the menu only if it falls outside the submenu too; otherwise picking a status
  // would close the menu before the click is complete.
  if (state.opened != ctx.frame_number() && pressed_now(ctx) && !menu.contains(ctx.mouse()) &&
      !(sub && sub->contains(ctx.mouse())))
    state.open = false;
  // Reset on closing, so the menu next opens without its submenu.
  if (!state.open) state.statuses = false;
}

// The list's restyled widgets for this frame.
theme::Style list_style(Context& ctx, const theme::Tokens& t) {
  // Works on a copy of the current style. show() puts it in force for its own run only.
  theme::Style s = theme::style(ctx);
  for (theme::WidgetVisuals* w : {&s.visuals.inactive, &s.visuals.hovered, &s.visuals.active,
                                  &s.visuals.open}) {
    w->rounding = 4;
  }
  s.visuals.inactive.bg_stroke = theme::Stroke{1, t.border_strong};
  s.visuals.inactive.bg_fill = t.hover;
  s.visuals.inactive.weak_bg_fill = t.field;
  s.visuals.hovered.bg_stroke = theme::Stroke{1, t.text_muted};
  s.visuals.selection_stroke = theme::Stroke{1.5f, t.accent};
  s.interact_min_height = kRowHeight;
  return s;
}

// The text header of a group: 6 points of space and the label.
void group_header(Ui& ui, float& y, float x0, float width, const std::string& text,
                  const Tones& tones) {
  // Moves the caller's y down past the header, as the other drawing functions here do with theirs.
  y += 6;
  const theme::FontId font = theme::semibold(12.5f);
  const float h = theme::text_size(ui.ctx(), font, "Ag").y;
  label_at(ui, {x0, 0}, y + h / 2, text, font, tones.secondary, width);
  ui.interact(widgets::Salt("group", text).c_str(), {x0, y, x0 + width, y + h}, Role::Label, text,
              gui::Sense{false, false, false});
  y += h;
}

// Gives the translated header text, while the grouping itself is decided by group_value_of in
// English. Page has a header function of its own and Date starts no groups, so both fall to the
// default.
std::string group_text(const Annotation& a, Sort sort) {
  switch (sort) {
    case Sort::Author:
      return shown_author(a.author, i18n::en("Unknown author"));
    case Sort::Type:
      return std::string(i18n::t(kind_label(a)));
    case Sort::Color: {
      const std::string key = colour_key(a.color);
      return key.empty() ? std::string(i18n::t("No colour")) : "#" + key;
    }
    default:
      return {};
  }
}

// One cache for each document, made on first use and held in the toolkit's memory. The id does not
// depend on a Ui, so show() and header_controls() reach the same cache.
std::shared_ptr<ListCache>& cache_of(Context& ctx, std::uint64_t doc) {
  auto& held = ctx.memory<std::shared_ptr<ListCache>>(gui::derive_id(0xc0a4'e475ULL, doc));
  if (!held) held = std::make_shared<ListCache>();
  return held;
}

}  // namespace

// ---- The badge ----

void avatar(Ui& ui, Vec2 at, theme::Color text, bool dark, std::optional<std::string_view> icon,
            std::optional<std::string_view> initials_text, theme::Color tint) {
  const Rect area{at.x, at.y, at.x + 26, at.y + 26};
  const Vec2 centre{at.x + 13, at.y + 13};
  const theme::Color grey = dark ? theme::Color{85, 85, 85, 255} : theme::Color{216, 216, 216, 255};
  // A disc: a square rounded by its half side.
  ui.painter().rect_filled({centre.x - 12, centre.y - 12, centre.x + 12, centre.y + 12}, grey, 12);
  // Only the icon is tinted, and a bright tint is darkened on the light theme. The initials use
  // the text colour as given.
  if (icon) icons::paint(ui, area, *icon, 13, badge_tint(tint, dark));
  if (initials_text) {
    const theme::FontId font = theme::semibold(10.5f);
    const Vec2 size = theme::text_size(ui.ctx(), font, *initials_text);
    theme::paint_text(ui, {centre.x - size.x / 2, centre.y - size.y / 2}, font, text, *initials_text);
  }
}

// ---- The card menu ----

std::array<folium_annot::ReviewState, 5> status_order() { return comments::kStatusMenuOrder; }

// The order is a contract: card_menu_choose switches on these positions, and card_menu passes 1
// for a chosen status. Insert or move an entry only together with both.
std::vector<MenuEntry> card_menu_entries(const Annotation& a, bool checked) {
  return {
      {std::string(i18n::tr_ctx("comment menu", "Edit")), true, false},
      {std::string(i18n::t("Set status")), true, true},
      {std::string(checked ? i18n::t("Remove checkmark") : i18n::t("Mark with checkmark")), true,
       false},
      {std::string(i18n::t("Copy text")), true, false},
      {std::string(i18n::t("Properties\xE2\x80\xA6")), true, false},
      {std::string(i18n::t("Make Current Properties Default")),
       comments::tool_for(a).has_value(), false},
      {std::string(), true, false},
      {std::string(i18n::t("Delete")), !a.locked, false},
  };
}

// Carries out one entry. Changes to the document go out through pending and text to copy through
// copied; editing and the two properties requests are left in cv to be picked up later.
void card_menu_choose(std::size_t entry, std::optional<folium_annot::ReviewState> status,
                      const Annotation& a, bool checked, const std::string& author,
                      canvas::DocView& view, CommentView& cv, std::optional<Edit>& pending,
                      std::optional<std::string>& copied) {
  const CommentId id{a.page, a.index};
  switch (entry) {
    case 0:
      cv.comment_entry = comments::CommentEntry{a.page, a.index, a.contents.value_or("")};
      return;
    case 1:
      // Without a status this is the menu row itself, which only opens the submenu, so nothing
      // happens.
      if (status) pending = Edit{Edit::SetReviewState{a.page, a.index, *status, author}};
      return;
    case 2:
      pending = Edit{Edit::SetMarked{a.page, a.index, !checked, author}};
      return;
    case 3:
      copied = a.contents.value_or("");
      return;
    case 4:
      cv.props_request = id;
      return;
    case 5:
      // Tests the tool again although the entry is disabled without one, so the request is not
      // made even if this is called directly.
      if (comments::tool_for(a)) cv.default_request = id;
      return;
    case 7:
      if (a.locked) return;
      // The selection names the comment by page and index, which would no longer fit once the
      // comment is gone, so it is cleared along with the delete request.
      view.selected_comment.reset();
      pending = Edit{Edit::DeleteAnnotation{a.page, a.index}};
      return;
    default:
      return;
  }
}

// ---- The list ----

namespace {

// The search box, when it is open, and the "Add a comment" box with the note it adds.
void entry_boxes(Ui& ui, float& y, const DocInfo& info, canvas::DocView& view,
                 CommentView& cv, const comments::CommentPrefs& prefs, bool can_annotate,
                 ListOutcome& out) {
  Context& ctx = ui.ctx();
  const float x0 = ui.rect().x0;
  const float x1 = x0 + ui.rect().width();
  // 2. The search box.
  if (cv.search) {
    const Rect box{x0, y, x1, y + kRowHeight};
    bool submitted = false;
    const Response r = line_box(ui, box, i18n::t("Search comments"), *cv.search, submitted);
    // Asks for the keyboard once after the search is opened, then leaves the focus to the user.
    if (std::exchange(cv.focus_search, false)) ctx.request_focus(r.id);
    y = box.y1 + 6;
  }
  // 3. The "Add a comment" box and its note.
  if (can_annotate) {
    const Rect box{x0, y, x1, y + kRowHeight};
    bool submitted = false;
    line_box(ui, box, i18n::t("Add a comment"), cv.comment_text, submitted);
    y = box.y1 + 8;
    const std::string_view text = folium_cos::utf8::trim_white_space(cv.comment_text);
    // Needs Enter, some text besides white space and at least one page. Otherwise the typed text
    // stays in the box.
    if (submitted && !text.empty() && !info.pages.empty()) {
      // Clamps to the last page: a view on page 9 of a document with 4 pages puts the note on page
      // 3, counted from 0. The empty document was ruled out above, so the subtraction cannot wrap.
      const std::uint64_t page = std::min<std::uint64_t>(view.page, info.pages.size() - 1);
      const auto [nx, ny] = note_position(info.pages[page]);
      // text is a view into comment_text, so it has to be copied before the next line clears that
      // string.
      std::string contents(text);
      cv.comment_text.clear();
      out.edit = comments::new_comment(static_cast<std::size_t>(page), prefs,
                                       comments::CommentTool::Note,
                                       folium_annot::shapes::Note{folium_annot::NoteIcon::Comment,
                                                                  {nx, ny}},
                                       std::move(contents));
    }
  }
}

// 4. No record at all: the icon and the words of the empty list.
void no_comments(Ui& ui, float& y, const Tones& tones, bool can_annotate) {
  Context& ctx = ui.ctx();
  const float x0 = ui.rect().x0;
  const float width = ui.rect().width();
  y += 30;
  const float cx = x0 + width / 2;
  icons::paint(ui, {cx - 18, y, cx + 18, y + 36}, "message-square-text", 36, tones.muted);
  y += 36 + 8;
  const auto centred = [&](std::string_view text, const theme::FontId& font, theme::Color c) {
    // Each wrapped line is measured and centred by itself, and registered as a label so that its
    // words can be read from the interface. y moves on with each line, which puts the second text
    // under the first.
    for (const auto& line : widgets::word_lines(ctx, text, font, std::max(width, 1.0f))) {
      const Vec2 size = theme::text_size(ctx, font, line);
      theme::paint_text(ui, {cx - size.x / 2, y}, font, c, line);
      ui.interact(widgets::Salt("empty", line).c_str(), {cx - size.x / 2, y, cx + size.x / 2, y + size.y},
                  Role::Label, line, gui::Sense{false, false, false});
      y += size.y;
    }
  };
  centred(i18n::t("No comments yet."), theme::proportional(13), tones.secondary);
  // Left out for a reader who may not annotate, since the box it speaks of is not drawn either.
  if (can_annotate)
    centred(i18n::t("Pick a tool in the quick bar, or type above."), theme::proportional(11.5f),
            tones.muted);
}

// The header of a page's group in the list sorted by page: its label and its count.
void page_group_header(Ui& ui, float& y, const Annotation& c, const DocInfo& info,
                       const Listing& listing, const Tones& tones) {
  Context& ctx = ui.ctx();
  const Rect clip = ui.clip();
  const float x0 = ui.rect().x0;
  const float width = ui.rect().width();
  const float x1 = x0 + width;
  y += 6;
  const Rect head{x0, y, x1, y + kRowHeight};
  // A header out of sight is not drawn, but y moves on by the same amount below, so the rows after
  // it and the scroll height do not shift.
  if (head.y1 >= clip.y0 && head.y0 <= clip.y1) {
    const float hcy = (head.y0 + head.y1) / 2;
    icons::paint(ui, {x0, hcy - 7, x0 + 14, hcy + 7}, "chevron-down", 14, tones.secondary);
    // A page outside the document's list has no label and is named by its number counted from 1.
    const std::string label = i18n::fmt(
        i18n::t("Page {label}"),
        {{"label", c.page < info.pages.size() ? info.pages[c.page].label : std::to_string(c.page + 1)}});
    // This is the page's full count of top-level comments, so it can be higher than the number of
    // cards under the header while a search or filter is on.
    const std::string count =
        std::to_string(c.page < listing.page_counts.size() ? listing.page_counts[c.page] : 0);
    const theme::FontId count_font = theme::proportional(13);
    const float cw = theme::text_size(ctx, count_font, count).x;
    // The label gives way to the count: with a width of 300 and a count 8 wide, it is cut at 300 -
    // 14 - 6 - 8 - 8 = 264.
    label_at(ui, {x0 + 14 + 6, 0}, hcy, label, theme::semibold(12.5f), tones.secondary,
             width - 14 - 6 - cw - 8);
    // The extra point keeps the count from being shortened when its own width is measured again.
    label_at(ui, {x1 - cw, 0}, hcy, count, count_font, tones.muted, cw + 1);
    ui.interact(widgets::Salt("page-count", label).c_str(), {x1 - cw, head.y0, x1, head.y1},
                Role::Label, count, gui::Sense{false, false, false});
    ui.interact(widgets::Salt("page-group", label).c_str(), head, Role::Label, label,
                gui::Sense{false, false, false});
  }
  y = head.y1 + 2;
}

// The list's frame: what each of its cards reads and what they give.
struct ListFrame {
  // Mostly references to what show() holds, so a ListFrame is good only while show() runs.
  Ui& ui;
  const theme::Tokens& t;
  const Tones& tones;
  const DocInfo& info;
  canvas::DocView& view;
  CommentView& cv;
  ListCache& cache;
  const std::string& author;
  bool can_annotate;
  Scroll scroll;
  ListOutcome& out;

  void card_row(const Row& row, const Annotation& c, float& y);
};

// The card's frame, its content, the selection bar, the divider, the clicks and its menu;
// a card out of sight that nothing wants shown only takes its last height.
void ListFrame::card_row(const Row& row, const Annotation& c, float& y) {
  Context& ctx = ui.ctx();
  const Rect clip = ui.clip();
  const float x0 = ui.rect().x0;
  const float width = ui.rect().width();
  const float x1 = x0 + width;
  const CommentId id{c.page, c.index};
  const std::uint64_t key = card_key(c.page, c.index);
  const bool selected = view.selected_comment == id;
  const bool editing_this =
      cv.comment_entry && cv.comment_entry->page == c.page && cv.comment_entry->index == c.index;
  const auto known = cache.heights.find(key);
  // A card not measured yet is taken to be 64 points high. The real height replaces this once the
  // card has been drawn.
  const float last_h = known == cache.heights.end() ? 64.0f : known->second;
  const Rect guess{x0, y, x1, y + last_h};
  // These cards are drawn even out of sight: one to be scrolled to needs its real place, an editor
  // must go on taking keys, and an open menu is drawn from within its card.
  const bool wanted =
      (selected && cv.reveal_selection) || editing_this || cache.menus_open.contains(key);
  if (!wanted && (guess.y0 > clip.y1 || guess.y1 < clip.y0)) {
    // Uses the same 2 + 5 points of spacing as a drawn card, so skipping one does not move the
    // cards below it.
    y = guess.y1 + 2 + 5;
    return;
  }
  auto& state = ctx.memory<MenuState>(card_id(ui, "card-menu", c.page, c.index));
  const theme::Color colour = c.color ? opaque(*c.color) : t.accent;
  if (selected) {
    // Scales the alpha together with the colour channels, so 200 becomes 140 in each of them.
    const auto scaled = [](std::uint8_t v) { return static_cast<std::uint8_t>(std::lround(v * 0.7)); };
    const theme::Color fill{scaled(tones.active.r), scaled(tones.active.g), scaled(tones.active.b),
                            scaled(tones.active.a)};
    // The fill has to lie under the content, so it is painted first and with last frame's height.
    // If that proves wrong, the repaint requested below corrects it.
    ui.painter().rect_filled(guess, fill, 6);
  }
  CardIn in{c, row, info.annotations, colour, selected, can_annotate, editing_this, author};
  Ui content = ui.child(key ^ 0xca4d, {x0 + 10, y + 10, x1 - 8, y + 100000});
  CardOut card_out = card(content, {x0 + 10, y + 10}, std::max(width - 18, 1.0f), t, in, cv);
  const Rect frame{x0, y, x1, y + 10 + card_out.height + 10};
  // Stores the height and asks for another frame only on a change. Once the height settles, the
  // requests stop.
  if (frame.height() != last_h) {
    cache.heights[key] = frame.height();
    ctx.request_repaint();
  }
  if (selected) {
    ui.painter().rect_filled({frame.x0, frame.y0, frame.x0 + 4, frame.y1}, kSelectionBar, 2);
    // Clears the request as it is met. Without an offset to write to, it stays set. For a card 900
    // down in the content, 100 high, in a view of 400, the offset becomes 900 + 50 - 200 = 750,
    // and it does not go below 0.
    if (cv.reveal_selection && scroll.offset != nullptr) {
      cv.reveal_selection = false;
      // The frame's place in the list's content, then the offset that centres it.
      const float in_content = frame.y0 - ui.rect().y0 + *scroll.offset;
      *scroll.offset =
          std::max(0.0f, in_content + frame.height() / 2 - scroll.visible / 2);
      ctx.request_repaint();
    }
  }
  ui.painter().line({frame.x0 + 10, frame.y1 + 2}, {frame.x1 - 10, frame.y1 + 2}, tones.divider, 1);
  y = frame.y1 + 2 + 5;

  // A card being edited answers clicks on its header only: over its editor and its Save
  // and Cancel the card would take the press, and Save would need a second click.
  const Rect area = (selected || editing_this ? card_out.header : frame).intersect(clip);
  gui::WidgetFlags flags;
  flags.focusable = true;
  flags.selected = selected;
  const std::string label =
      shown_author(c.author, i18n::en("Unknown author")) + ": " +
      (c.contents && !c.contents->empty() ? *c.contents : std::string(i18n::t(kind_label(c))));
  // The click area is registered after the content and is cut to the visible part, so a card half
  // scrolled away cannot be clicked beyond the edge of the list.
  Ui hit = ui.child(key ^ 0xc11c, area);
  const Response r = hit.interact("card", area, Role::Button, label, {}, flags);
  widgets::hover_text(hit, r, i18n::fmt(i18n::t("{kind} \xE2\x80\x94 click to show it on the page"),
                                        {{"kind", std::string(i18n::t(kind_label(c)))}}));
  // The selection changes in the middle of the list's loop: cards further down see it in this
  // frame, those above in the next. The reply draft is cleared because it was meant for the card
  // selected until now.
  if (r.clicked) {
    view.selected_comment = id;
    cv.reply_text.clear();
    out.nav = Reveal{c.page, c.rect};
    // A double click also runs the lines above, so the card is selected and shown before its
    // editor opens.
    if (r.double_clicked && can_annotate)
      cv.comment_entry = comments::CommentEntry{c.page, c.index, c.contents.value_or("")};
  }
  if (card_out.menu_requested) {
    state.open = true;
    // Recorded in the frame of the click, as card_menu is called further down in this same frame
    // and would otherwise look at that click.
    state.opened = ctx.frame_number();
    state.anchor = card_out.menu_button.value_or(Rect{ctx.mouse().x, ctx.mouse().y, ctx.mouse().x, ctx.mouse().y});
  }
  if (card_out.edit) out.edit = std::move(card_out.edit);
  if (state.open) {
    // Renewed on each frame, so the open menu follows its button when the list scrolls or the card
    // changes height.
    if (card_out.menu_button) state.anchor = *card_out.menu_button;
    std::optional<Edit> pending;
    card_menu(ui, t, c, row.thread.checked, author, view, cv, state, pending, out.copy);
    // Comes after the card's own edit, so a choice from the menu takes its place if both arise in
    // one frame.
    if (pending) out.edit = std::move(pending);
  }
  // Keeps the set in step with the state. It is what lets a card scrolled out of sight still be
  // drawn while its menu is open.
  if (state.open)
    cache.menus_open.insert(key);
  else
    cache.menus_open.erase(key);
}

}  // namespace

ListOutcome show(Ui& ui, float& y, const theme::Tokens& t, const DocInfo& info,
                 std::uint64_t generation, canvas::DocView& view, CommentView& cv,
                 const comments::CommentPrefs& prefs, bool can_annotate, Scroll scroll) {
  Context& ctx = ui.ctx();
  const Tones tones = Tones::of(t);
  // Stays in force until this function returns, so the boxes, the cards and their menus all get
  // the list's look.
  theme::ScopedStyle scope(ctx, list_style(ctx, t));
  ListOutcome out;
  const float x0 = ui.rect().x0;
  const float width = ui.rect().width();
  const float x1 = x0 + width;

  entry_boxes(ui, y, info, view, cv, prefs, can_annotate, out);
  // An empty document gets the friendly empty state; a list emptied by the search or the filters
  // is handled further down with other words. The entry boxes come before both, so they can still
  // be used.
  if (info.annotations.empty()) {
    no_comments(ui, y, tones, can_annotate);
    return out;
  }

  ListCache& cache = *cache_of(ctx, view.doc.value);
  // A copy of the view's settings for the whole frame, so a change made while the cards are drawn
  // does not alter this listing.
  const Query query = Query::of(cv);
  // The reference goes into the cache, so nothing in the loop below may ask the cache for another
  // listing.
  const Listing& listing =
      cache.listing(view.doc.value, generation, info.annotations, info.pages.size(), query);
  if (listing.rows.empty()) {
    const theme::FontId font = theme::proportional(13);
    const std::string text(i18n::t("No comments match."));
    const float h = theme::text_size(ctx, font, text).y;
    label_at(ui, {x0, 0}, y + h / 2, text, font, tones.secondary, width);
    ui.interact("no-match", {x0, y, x1, y + h}, Role::Label, text, gui::Sense{false, false, false});
    y += h;
    return out;
  }

  const std::string author = prefs.author;
  ListFrame list{ui, t, tones, info, view, cv, cache, author, can_annotate, scroll, out};
  for (const Row& row : listing.rows) {
    // row.record is a place in info.annotations, valid because the cache compares the document,
    // the generation, the vector's address and its size before it reuses a listing.
    const Annotation& c = info.annotations[row.record];
    // Group headers.
    if (row.starts_group) {
      // Pages get a header with an icon and a count, the other orders a plain line of text.
      if (query.sort == Sort::Page)
        page_group_header(ui, y, c, info, listing, tones);
      else
        group_header(ui, y, x0, width, group_text(c, query.sort), tones);
    }
    list.card_row(row, c, y);
  }
  return out;
}

// ---- The header ----

namespace {

// The header's options menu: the sort order, then the list's commands.
void options_menu(Ui& ui, const theme::Tokens& t, const Response& more, MenuState& more_state,
                  CommentView& cv, bool hidden, std::optional<std::string>& command) {
  Context& ctx = ui.ctx();
  const theme::FontId small = theme::proportional(11.5f);
  const float small_h = theme::text_size(ctx, small, "Ag").y;
  constexpr float kItem = 28;
  // Adding an order here also means changing the 5 in the height below.
  static constexpr std::pair<std::string_view, Sort> kSorts[] = {
      {i18n::en("Page"), Sort::Page},
      {i18n::en("Author"), Sort::Author},
      {i18n::en("Date"), Sort::Date},
      {i18n::en("Type"), Sort::Type},
      {i18n::en("Colour"), Sort::Color}};
  // Built on each call, since the first label depends on hidden and the labels are translated.
  const std::pair<std::string, std::string_view> kCommands[] = {
      {std::string(hidden ? i18n::t("Show all comments") : i18n::t("Hide all comments")),
       "comment.hide_all"},
      {std::string(i18n::t("Create PDF comment summary\xE2\x80\xA6")), "comment.summarize"},
      {std::string(i18n::t("Export all to data file\xE2\x80\xA6")), "comment.export"},
      {std::string(i18n::t("Import comments\xE2\x80\xA6")), "comment.import"}};
  // The sum follows the drawing below: five sort rows, a separator of 9 and four commands. With
  // small_h at 14 it is 8 + 14 + 4 + 140 + 9 + 112 = 287.
  const float h = 8 + small_h + 4 + 5 * kItem + 9 + 4 * kItem;
  const Rect menu = place_popup(ctx, more.rect, {230, h});
  Ui popup = popup_frame(ctx, "comment-options", menu, t);
  float y = menu.y0 + 4;
  widgets::row_text(popup, menu.x0 + 10, y + small_h / 2, i18n::t("Sort by"), small, t.text_muted,
                    menu.width() - 20);
  y += small_h + 4;
  for (const auto& [name, value] : kSorts) {
    Ui row = popup.child(static_cast<std::uint64_t>(value) + 1, {menu.x0 + 4, y, menu.x1 - 4, y + kItem});
    const Response r = widgets::toggle(row, {menu.x0 + 10, y + 1}, true,
                                       widgets::RadioButton{cv.sort == value, std::string(i18n::t(name))},
                                       std::uint8_t{3});
    if (r.clicked) {
      cv.sort = value;
      more_state.open = false;
    }
    y += kItem;
  }
  popup.painter().line({menu.x0 + 8, y + 4}, {menu.x1 - 8, y + 4}, t.border_strong, 1);
  y += 9;
  for (const auto& [label, id] : kCommands) {
    Ui row = popup.child(widgets::Salt("command", id).c_str(), {menu.x0 + 4, y, menu.x1 - 4, y + kItem});
    if (widgets::menu_item(row, {menu.x0 + 4, y, menu.x1 - 4, y + kItem}, label, "").clicked) {
      // The command is only named here; header_controls hands it to its caller to run.
      command = std::string(id);
      more_state.open = false;
    }
    y += kItem;
  }
  if (more_state.open && more_state.opened != ctx.frame_number() && pressed_now(ctx) &&
      !menu.contains(ctx.mouse()))
    more_state.open = false;
  if (ctx.consume_key(gui::Key::Escape)) more_state.open = false;
}

// One line of the filter menu: the list it hides its value in, the value and its text.
struct FilterRow {
  // Points at one of the hidden lists in cv, so a toggle changes the filter directly. The rows are
  // rebuilt in each frame and must not be kept longer than cv.
  std::vector<std::string>* list;
  // The stored value that listing_from compares, in English where it is a fixed word; text beside
  // it is the translated or reordered form for display.
  std::string key;
  std::string text;
  std::optional<Colour3> swatch;
};
struct FilterGroup {
  std::string_view title;
  std::vector<FilterRow> rows;
};

// The filter menu's groups: the types, authors, statuses, colours and checkmarks found.
std::vector<FilterGroup> filter_groups(const FilterLists& lists, CommentView& cv) {
  std::vector<FilterGroup> groups(5);
  groups[0].title = i18n::en("Type");
  for (const auto& type : lists.types)
    groups[0].rows.push_back({&cv.hidden_types, type, std::string(i18n::t(type)), std::nullopt});
  groups[1].title = i18n::en("Author");
  for (const auto& a : lists.authors)
    groups[1].rows.push_back({&cv.hidden_authors, a,
                              a.empty() ? std::string(i18n::t("Unknown author"))
                                        : std::string(bidi::visual_auto(a).view()),
                              std::nullopt});
  groups[2].title = i18n::en("Status");
  // Statuses and checkmarks are fixed lists, offered even if no comment has the value. The words
  // must equal the ones listing_from tests, such as "None" for a thread without a status.
  for (std::string_view s : {i18n::en("None"), i18n::en("Accepted"), i18n::en("Rejected"),
                             i18n::en("Cancelled"), i18n::en("Completed")})
    groups[2].rows.push_back({&cv.hidden_statuses, std::string(s), std::string(i18n::t(s)), std::nullopt});
  groups[3].title = i18n::en("Colour");
  for (const auto& [key, colour] : lists.colours) {
    std::string text;
    // Prefers the palette's name, then the hex key, and falls back to "No colour" when there is
    // neither.
    if (colour && palette_name(*colour))
      text = std::string(i18n::t(*palette_name(*colour)));
    else if (!key.empty())
      text = "#" + key;
    else
      text = std::string(i18n::t("No colour"));
    groups[3].rows.push_back({&cv.hidden_colors, key, std::move(text), colour});
  }
  groups[4].title = i18n::en("Checkmark");
  for (std::string_view s : {i18n::en("Checked"), i18n::en("Unchecked")})
    groups[4].rows.push_back({&cv.hidden_checks, std::string(s), std::string(i18n::t(s)), std::nullopt});
  return groups;
}

// The header's filter menu: a check box for every value found, "Show all" while any is
// hidden.
void filter_menu(Ui& ui, const theme::Tokens& t, const Response& filter, MenuState& filter_state,
                 CommentView& cv, const FilterLists& lists, bool filtering) {
  Context& ctx = ui.ctx();
  const theme::FontId small = theme::proportional(11.5f);
  const float small_h = theme::text_size(ctx, small, "Ag").y;
  constexpr float kItem = 28;
  const std::vector<FilterGroup> groups = filter_groups(lists, cv);

  float h = 8;
  for (const auto& g : groups) h += small_h + 4 + kItem * g.rows.size() + 9;
  // Each group was counted with a separator of 9 after it, but the last has none. With 13 rows in
  // five groups and small_h at 14 the result is 8 + 5 * 27 + 364 - 9 = 498.
  h -= 9;
  if (filtering) h += kItem;
  const Rect window = ctx.content_rect();
  // Limits the menu to the window less 8 points, but not below 40.
  h = std::min(h, std::max(window.height() - 8, 40.0f));
  const Rect menu = place_popup(ctx, filter.rect, {220, h});
  Ui popup = popup_frame(ctx, "comment-filters", menu, t);
  float y = menu.y0 + 4;
  std::size_t n = 0;
  for (std::size_t gi = 0; gi < groups.size(); ++gi) {
    const FilterGroup& g = groups[gi];
    widgets::row_text(popup, menu.x0 + 10, y + small_h / 2, i18n::t(g.title), small, t.text_muted,
                      menu.width() - 20);
    popup.interact(widgets::Salt("filter-group", g.title).c_str(),
                   {menu.x0 + 10, y, menu.x1 - 10, y + small_h}, Role::Label,
                   std::string(i18n::t(g.title)), gui::Sense{false, false, false});
    y += small_h + 4;
    for (const FilterRow& fr : g.rows) {
      // n goes on counting across the groups and gi stays far below 7919, so no two rows share an
      // id.
      Ui row = popup.child(static_cast<std::uint64_t>(++n) * 7919 + gi, {menu.x0 + 4, y, menu.x1 - 4, y + kItem});
      // The lists hold what is hidden, so a checked box means that the key is absent. New values
      // found in the document are therefore shown from the start.
      bool shown = std::find(fr.list->begin(), fr.list->end(), fr.key) == fr.list->end();
      const bool before = shown;
      const Response r = widgets::toggle(row, {menu.x0 + 10, y + 1}, true,
                                         widgets::CheckBox{&shown, fr.text}, std::uint8_t{3});
      // Takes effect at once and leaves the menu open, so several boxes can be changed in a row.
      // The next Query differs from the cached one, which makes the listing rebuild.
      if (shown != before) {
        if (shown)
          std::erase(*fr.list, fr.key);
        else
          fr.list->push_back(fr.key);
      }
      if (fr.swatch) {
        const theme::Color c = theme::Color{
            static_cast<std::uint8_t>(std::clamp((*fr.swatch)[0] * 255.0f, 0.0f, 255.0f)),
            static_cast<std::uint8_t>(std::clamp((*fr.swatch)[1] * 255.0f, 0.0f, 255.0f)),
            static_cast<std::uint8_t>(std::clamp((*fr.swatch)[2] * 255.0f, 0.0f, 255.0f)), 255};
        const float sx = r.rect.x1 + 8;
        const float scy = (r.rect.y0 + r.rect.y1) / 2;
        row.painter().rect_filled({sx, scy - 6, sx + 12, scy + 6}, c, 2);
      }
      y += kItem;
    }
    if (gi + 1 < groups.size()) {
      popup.painter().line({menu.x0 + 8, y + 4}, {menu.x1 - 8, y + 4}, t.border_strong, 1);
      y += 9;
    }
  }
  // filtering was worked out before the boxes were drawn, and the height above counted this row by
  // the same value, so the two agree within a frame.
  if (filtering) {
    Ui row = popup.child("show-all", {menu.x0 + 4, y, menu.x1 - 4, y + kItem});
    if (widgets::menu_item(row, {menu.x0 + 4, y, menu.x1 - 4, y + kItem}, i18n::t("Show all"), "").clicked) {
      cv.hidden_types.clear();
      cv.hidden_authors.clear();
      cv.hidden_statuses.clear();
      cv.hidden_colors.clear();
      cv.hidden_checks.clear();
    }
  }
  // A press on the filter button is left alone here. Were the menu closed on the press, the click
  // that follows would find it closed and open it again.
  if (filter_state.opened != ctx.frame_number() && pressed_now(ctx) && !menu.contains(ctx.mouse()) &&
      !filter.rect.contains(ctx.mouse()))
    filter_state.open = false;
  if (ctx.consume_key(gui::Key::Escape)) filter_state.open = false;
}

}  // namespace

// Lays the two buttons out from the right and moves right past them for the caller: from 400, More
// stands at 374, Filter at 344, and 340 is handed back. Returns the id of a chosen command, if
// there is one.
std::optional<std::string> header_controls(Ui& ui, float& right, float cy,
                                           const std::vector<Annotation>& records,
                                           std::uint64_t generation, canvas::DocView& view,
                                           CommentView& cv, bool hidden) {
  Context& ctx = ui.ctx();
  const theme::Tokens t = theme::Tokens::get(ctx);
  // Asks the same cache as the list, so the lists are built again only when the records change.
  // The reference is used up within this call.
  const FilterLists& lists = cache_of(ctx, view.doc.value)->filters(view.doc.value, generation, records);
  // Counts the five filters only; an active search does not light the filter button.
  const bool filtering = !cv.hidden_types.empty() || !cv.hidden_authors.empty() ||
                         !cv.hidden_statuses.empty() || !cv.hidden_colors.empty() ||
                         !cv.hidden_checks.empty();
  std::optional<std::string> command;

  right -= 26;
  const Response more = icons::button(ui, {right, cy - 13}, "ellipsis", 26, false, i18n::t("More options"));
  right -= 4 + 26;
  const Response filter =
      icons::button(ui, {right, cy - 13}, "filter", 26, filtering, i18n::t("Filter comments"));
  right -= 4;

  auto& more_state = ctx.memory<MenuState>(gui::derive_id(ui.id(), "comment-options"));
  auto& filter_state = ctx.memory<MenuState>(gui::derive_id(ui.id(), "comment-filters"));
  if (more.clicked) {
    // A second click on the button closes its menu, and opening one menu closes the other. This is
    // settled before the menus are drawn, so both are not shown in one frame.
    more_state.open = !more_state.open;
    more_state.opened = ctx.frame_number();
    filter_state.open = false;
  }
  if (filter.clicked) {
    filter_state.open = !filter_state.open;
    filter_state.opened = ctx.frame_number();
    more_state.open = false;
  }

  if (more_state.open) options_menu(ui, t, more, more_state, cv, hidden, command);
  if (filter_state.open) filter_menu(ui, t, filter, filter_state, cv, lists, filtering);
  return command;
}

}  // namespace folium_ui::comments_panel
