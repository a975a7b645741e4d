// The editor of the focused field, lying over its widget: a text box (with the date picker
// under a date field) or the option list of a combo or list box. It always paints black on
// the paper colour, whatever the theme, as the field itself would look; option texts and
// field names come from the document and are painted as written.

#include <algorithm>
#include <utility>
#include <cmath>
#include <functional>
#include <limits>

#include "folium/engine/edit.hpp"
#include "folium/engine/dates.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/forms/forms_ui.hpp"
#include "forms/ink.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/line_edit.hpp"
#include "folium/ui/look/presses.hpp"
#include "folium/ui/look/widgets.hpp"
#include "loom/ui/gui/shadow.hpp"
#include "look/modifiers.hpp"

namespace folium_ui::forms_ui {

namespace {

using namespace ink;
using folium_forms::FieldKind;
using namespace loom_ui::gui;

// A widget narrower than this still gets a list of this width.
constexpr float kChoicesMinWidth = 160;
// Longer lists stop here and scroll.
constexpr float kChoicesMaxHeight = 260;
using modifiers::kShift;
// A field without its own maximum length still keeps typing within this many characters.
constexpr std::size_t kTypingLimit = 1'000'000;

// One "•" for every character of the text, and the caret moved along.
std::pair<std::string, widgets::LineCaret> masked(std::string_view text,
                                                  const widgets::LineCaret& caret) {
  // Offsets are in bytes and each dot takes three in UTF-8, so character counts are multiplied by
  // 3. In "né" a caret at byte 3 is after two characters and moves to byte 6.
  widgets::LineCaret out = caret;
  out.caret = characters(text.substr(0, caret.caret)) * 3;
  out.anchor = characters(text.substr(0, caret.anchor)) * 3;
  std::string dots;
  for (std::size_t i = characters(text); i > 0; --i) dots += "\u2022";
  return {dots, out};
}

// Filled by read_moves inside the editors and acted on by overlay() once they have returned. An
// empty tab means the key wasn't pressed; false means backward.
struct Moves {
  bool escape = false;
  std::optional<bool> tab;  // forward
};

// Enter, Escape and Tab as the editors read them.
void read_moves(Context& ctx, Moves& moves) {
  if (ctx.consume_key(Key::Escape)) moves.escape = true;
  if (ctx.consume_key(Key::Tab, kShift))
    moves.tab = false;
  else if (ctx.consume_key(Key::Tab))
    moves.tab = true;
}

// Tells overlay() to save the draft; text_box never commits by itself.
struct TextOutcome {
  bool commit = false;
};

TextOutcome text_box(Context& ctx, const widgets::Clipboard& clipboard, canvas::DocView& view,
                     FormView& form, const folium_forms::Field& field, Rect r, float px, Moves& moves) {
  TextOutcome out;
  // Works on a copy, and what is typed reaches form.focus only when the copy is written back at
  // the end. An early return in between would lose the keystrokes of that frame.
  Focus f = *form.focus;
  const bool multiline = (field.flags & folium_forms::FF_MULTILINE) != 0;
  const bool password = (field.flags & folium_forms::FF_PASSWORD) != 0;
  // The minimum is taken in 64 bits before the cast, so a huge maximum length from the document
  // can't wrap to a small one.
  const std::size_t limit =
      field.max_len ? static_cast<std::size_t>(std::min<std::uint64_t>(*field.max_len, kTypingLimit))
                    : kTypingLimit;
  const std::string name = "form-editor#" + std::to_string(view.doc.value);
  loom_ui::gui::Ui area = ctx.layer_ui(name.c_str(), r);
  // Field name and widget index form the id, so the caret and focus memory of one widget are not
  // carried over to another.
  const auto salt = loom_ui::gui::derive_id(std::hash<std::string>{}(f.name), f.widget);
  loom_ui::gui::Ui cell = area.child(salt, r);
  loom_ui::gui::WidgetFlags flags;
  flags.focusable = true;
  flags.secret = password;
  // For a password field the widget is given an empty value, so the typed text isn't passed along
  // with it.
  auto resp = cell.interact("form-editor", r, Role::TextField, field.name, {true, false, true},
                            flags, password ? std::string() : f.text);
  // Remembers whether the box had the keyboard in the previous frame, which is how losing it is
  // noticed below.
  bool& had_focus = ctx.memory<bool>(resp.id ^ 0x666f'6375'7300ULL);
  widgets::LineCaret& caret = widgets::line_caret(ctx, resp.id, f.text);
  if (f.grab_focus) {
    ctx.request_focus(resp.id);
    // Cleared because the keyboard may not have arrived yet in this frame; a leftover true would
    // look like leaving the field and commit at once.
    had_focus = false;
    widgets::release_line(caret);  // the caret starts after the last character
    f.grab_focus = false;
    f.caret_to_end = false;
  }
  if (resp.value_set) {
    // Cutting byte by byte leaves no partial character, since only lead bytes are counted. With a
    // limit of 1, "aé" loses A9, still counts as 2, then loses C3 and stops at "a".
    f.text = *resp.value_set;
    while (characters(f.text) > limit) f.text.pop_back();
  }
  if (resp.has_focus) {
    (void)widgets::edit_line(ctx, f.text, caret, clipboard, limit);
    read_moves(ctx, moves);
    if (multiline) {
      // Each press of Enter is handled on its own, so several within one frame all add a line
      // break, as far as the limit allows.
      for (int n = ctx.count_and_consume(Key::Enter) + ctx.count_and_consume(Key::KeypadEnter);
           n > 0 && characters(f.text) < limit; --n) {
        // Enter replaces the selected text. With "bc" selected in "abcd" the result is "a", a line
        // break and "d", with the caret at byte 2.
        f.text.erase(caret.start(), caret.end() - caret.start());
        f.text.insert(caret.start(), "\n");
        caret.caret = caret.anchor = caret.start() + 1;
      }
    } else if (ctx.consume_key(Key::Enter) || ctx.consume_key(Key::KeypadEnter)) {
      // In a single-line field Enter finishes the editing.
      out.commit = true;
    }
  } else if (had_focus && !moves.escape && !moves.tab) {
    // A press in the date picker takes the keyboard away without leaving the field.
    const Vec2 m = ctx.mouse();
    // The rectangle was stored when the picker was last drawn, since the picker runs after this
    // box. A press inside it brings the keyboard back instead of committing.
    if (f.picker_rect && f.picker_rect->contains(m))
      ctx.request_focus(resp.id);
    else
      out.commit = true;
  }
  // Stored after the test above, which needs the previous frame's value.
  had_focus = resp.has_focus;
  // The box: the paper ground, the text in ink, a thin frame.
  auto painter = cell.painter();
  painter.rect_filled(r, kPaper);
  painter.rect_stroke(r, {20, 115, 230, 255}, 1);
  const theme::FontId font{"proportional", px};
  const float inner = std::max(r.width() - 6, 1.0f);
  if (multiline) {
    const float line_h = theme::text_size(ctx, font, "Ag").y;
    // Counts lines at 1.3 times the font size: a box 60 high at 12 pixels fits 60 / 15.6, so 3.
    // Even a very low box shows one.
    const auto rows = static_cast<std::size_t>(std::max(1.0f, std::floor(r.height() / (1.3f * px))));
    std::size_t start = 0;
    float y = r.y0 + 2 + line_h / 2;
    // The comparison includes the end of the text, so a final line break is followed by an empty
    // line where the caret can stand.
    for (std::size_t row = 0; row < rows && start <= f.text.size(); ++row) {
      const std::size_t end = std::min(f.text.find('\n', start), f.text.size());
      const std::string_view line = std::string_view(f.text).substr(start, end - start);
      widgets::LineCaret lc;
      // Both ends count as inside. The next line starts after the line break, at end + 1, so no
      // position belongs to two lines.
      const bool here = caret.caret >= start && caret.caret <= end;
      // The offset becomes relative to the line, and with caret and anchor equal no selection is
      // passed on.
      lc.caret = lc.anchor = here ? caret.caret - start : 0;
      const std::string shown = password ? masked(line, lc).first : std::string(line);
      if (password) lc = masked(line, lc).second;
      widgets::paint_line(cell, r.x0 + 3, y, shown, lc, font, kInk, resp.has_focus && here, inner);
      y += line_h;
      start = end + 1;
    }
  } else if (password) {
    const auto [dots, dc] = masked(f.text, caret);
    widgets::paint_line(cell, r.x0 + 3, (r.y0 + r.y1) / 2, dots, dc, font, kInk, resp.has_focus,
                        inner);
  } else {
    widgets::paint_line(cell, r.x0 + 3, (r.y0 + r.y1) / 2, f.text, caret, font, kInk,
                        resp.has_focus, inner);
  }
  if (resp.hovered) ctx.set_cursor(loom_ui::gui::Cursor::Text);
  if (form.focus && form.focus->name == f.name) {
    // The picker's month and rectangle are the picker's own to keep.
    f.shown_month = form.focus->shown_month;
    f.picker_rect = form.focus->picker_rect;
    *form.focus = std::move(f);
  }
  return out;
}

// close means a single choice was clicked and edit carries it; done means the draft should be
// committed as it stands.
struct ChoiceOutcome {
  std::optional<folium_engine::Edit> edit;
  bool close = false;
  bool done = false;
};

ChoiceOutcome choices(Context& ctx, canvas::DocView& view, FormView& form,
                      const folium_forms::Field& field, Rect r,
                      const theme::Tokens& t, Moves& moves) {
  ChoiceOutcome out;
  // A reference, unlike the copy in text_box, so ticks go straight into the live draft. The focus
  // must therefore stay set until this method returns.
  Focus& f = *form.focus;
  const bool multiple = field.kind == FieldKind::List && (field.flags & folium_forms::FF_MULTI_SELECT) != 0;
  const theme::FontId font{"proportional", 13};
  const float row_h = theme::text_size(ctx, font, "Ag").y + 8;
  const float width = std::max(r.width(), kChoicesMinWidth);
  const float list_h = std::min(kChoicesMaxHeight, row_h * static_cast<float>(field.options.size()));
  const float label_h = row_h;
  const float done_h = multiple ? row_h + 8 : 0;
  // Padding, name, list, the Done row and padding again. With rows of 24 and five options in a
  // multiple choice that is 8 + 24 + 120 + 32 + 8 = 192.
  const Rect frame{r.x0, r.y1 + 2, r.x0 + width + 16, r.y1 + 2 + 8 + label_h + list_h + done_h + 8};
  const std::string name = "form-choices#" + std::to_string(view.doc.value);
  // The layer is 20 larger than the frame at the left, right and bottom, leaving room for the
  // shadow.
  loom_ui::gui::Ui area = ctx.layer_ui(name.c_str(), {frame.x0 - 20, frame.y0, frame.x1 + 20, frame.y1 + 20});
  loom_ui::gui::paint_shadow(ctx, area.painter(), frame, t.shadow, 16);
  widgets::paint_popup_frame(area, t, frame);
  (void)area.interact("form-choices", frame, Role::Group, field.name, {false, false, false});
  const float x = frame.x0 + 8;
  float y = frame.y0 + 8;
  // The field's own name, dimmed and painted as written.
  widgets::row_text(area, x, y + label_h / 2, field.name, font, t.text_muted, width);
  y += label_h;
  const Rect list{x, y, x + width, y + list_h};
  // Kept per document, not per field, so a list can start with the offset of the one before it;
  // the clamp below brings that into range.
  float& scroll = ctx.memory<float>(loom_ui::gui::derive_id(0x63686f69'63657300ULL, view.doc.value));
  const float content_h = row_h * static_cast<float>(field.options.size());
  if (list.contains(ctx.mouse())) scroll -= ctx.wheel_points().y;
  // Twenty options of 24 make 480, so a list 260 high scrolls by up to 220. When everything fits
  // the upper limit is 0.
  scroll = std::clamp(scroll, 0.0f, std::max(0.0f, content_h - list_h));
  loom_ui::gui::Ui rows = area.child("options", list);
  // A single choice marks the field's stored value, not the draft, because a click here closes the
  // list straight away.
  const std::string first = field.value.empty() ? std::string() : field.value.front();
  for (std::size_t i = 0; i < field.options.size(); ++i) {
    // The first part is what gets stored and compared, the second is what the user reads.
    const auto& [value, text] = field.options[i];
    const Rect row{x, y + static_cast<float>(i) * row_h - scroll, x + width,
                   y + static_cast<float>(i + 1) * row_h - scroll};
    // Only rows wholly outside are skipped; one cut by the edge is still drawn and can be clicked.
    if (row.y1 < list.y0 || row.y0 > list.y1) continue;
    const bool on = multiple ? std::ranges::find(f.selection, value) != f.selection.end()
                             : value == first;
    loom_ui::gui::WidgetFlags flags;
    flags.clickable = true;
    flags.selected = on && !multiple;
    flags.toggled = on && multiple;
    // Salted by position, so options with the same text still have separate ids.
    const std::string salt = "option-" + std::to_string(i);
    auto b = rows.interact(salt.c_str(), row, multiple ? Role::CheckBox : Role::MenuItem, text, {},
                           flags);
    if (on) rows.painter().rect_filled(row, t.accent_tint, 4);
    if (b.hovered) rows.painter().rect_filled(row, t.hover, 4);
    float tx = row.x0 + 6;
    if (multiple) {
      const Rect box{tx, (row.y0 + row.y1) / 2 - 6, tx + 12, (row.y0 + row.y1) / 2 + 6};
      rows.painter().rect_stroke(box, t.border_strong, 1, 2);
      if (on) rows.painter().rect_filled({box.x0 + 3, box.y0 + 3, box.x1 - 3, box.y1 - 3}, t.accent, 1);
      tx += 18;
    }
    widgets::row_text(rows, tx, (row.y0 + row.y1) / 2, text, font, t.text, row.x1 - tx - 4);
    if (!b.clicked) continue;
    // A tick changes only the draft and leaves the list open. The colours of this row are already
    // painted, so the change shows in the next frame.
    if (multiple) {
      if (on)
        std::erase(f.selection, value);
      else
        f.selection.push_back(value);
    } else {
      out.edit = folium_engine::Edit(folium_engine::Edit::SetFieldValue{
          field.name, folium_forms::FieldValue::choice({value})});
      out.close = true;
    }
  }
  if (multiple) {
    const Vec2 at{x, list.y1 + 8};
    if (widgets::pill_button(area, at, i18n::t("Done"), true).clicked) out.done = true;
  }
  // Must run before the test for an outside press, which gives way to Escape and Tab.
  read_moves(ctx, moves);
  // A press outside the list and the widget leaves the field.
  if (!out.close && !out.done && !moves.escape && !moves.tab && widgets::primary_pressed(ctx) &&
      !frame.contains(ctx.mouse()) && !r.contains(ctx.mouse()))
    out.done = true;
  return out;
}

}  // namespace

// Saves the current field and opens the next stop. If there is none, the focus simply stays closed
// after the commit.
void tab_to(canvas::DocView& view, FormView& form, const Fields& fields, bool forward) {
  if (!form.focus) return;
  // Copied because commit() empties form.focus, and tab_move still needs to know where the user
  // was.
  const Focus from = *form.focus;
  commit(view, form, fields);
  const auto next = tab_move(fields, from, forward);
  if (!next) return;
  Focus opened = open_focus(fields[next->field], next->widget);
  opened.caret_to_end = true;
  // Lasts until overlay() has a drawn page to measure against, so it still works when the page has
  // to be brought up first.
  opened.reveal = true;
  form.focus = std::move(opened);
  const auto page = fields[next->field].widgets[next->widget].page;
  if (page && std::ranges::find(view.drawn.page_xforms, *page, &std::pair<std::uint64_t, canvas::PageXform>::first) ==
                  view.drawn.page_xforms.end())
    view.go_to_page(*page);
}

// Runs once per frame for the focused field: refresh the draft, place the widget on screen, scroll
// if asked, run the editor, then act on its outcome. The editors only report keys and clicks, so
// the order of precedence between saving, cancelling and moving on is settled here.
void overlay(Context& ctx, const widgets::Clipboard& clipboard, canvas::DocView& view,
             FormView& form, const Fields& fields,
             const std::vector<folium_render::inspect::PageInfo>& pages, const theme::Tokens& tokens,
             const folium_engine::dates::Day& today) {
  if (!form.focus) return;
  const folium_forms::Field* field = find_field(fields, form.focus->name);
  // The field may have disappeared or been renamed since the focus was opened; the draft then has
  // no target and is dropped.
  if (field == nullptr) {
    form.focus.reset();
    return;
  }
  take_new_value(*form.focus, *field);
  switch (field->kind) {
    case FieldKind::Text:
    case FieldKind::Combo:
    case FieldKind::List:
      break;
    default:
      form.focus.reset();
      return;
  }
  const std::size_t w = form.focus->widget;
  // Returns without clearing the focus, so the draft is kept although no editor is shown.
  if (w >= field->widgets.size() || !field->widgets[w].page) return;
  const std::size_t page = *field->widgets[w].page;
  const auto xf = std::ranges::find(view.drawn.page_xforms, page,
                                    &std::pair<std::uint64_t, canvas::PageXform>::first);
  // A page that isn't drawn just now hides the editor but keeps the draft and a pending reveal for
  // a later frame.
  if (xf == view.drawn.page_xforms.end() || page >= pages.size()) return;
  const auto& ur = field->widgets[w].rect;
  const Rect r = xf->second.user_rect(
      pages, page,
      {static_cast<float>(ur[0]), static_cast<float>(ur[1]), static_cast<float>(ur[2]),
       static_cast<float>(ur[3])});
  // A field reached with Tab may lie below or above what the window shows of its page.
  if (std::exchange(form.focus->reveal, false)) {
    constexpr float kMargin = 24;
    const Rect& v = view.drawn.viewport;
    // An empty viewport gives nothing to measure against.
    if (v.y0 < v.y1) {
      // Scrolls until the bottom edge shows with a margin, but not so far that the top is lost. In
      // a viewport of 0 to 600, a field at 700 to 720 needs min(144, 676) = 144; one at 500 to
      // 1200 needs min(624, 476) = 476.
      if (r.y1 > v.y1)
        view.scrolling.pending_scroll += std::min(r.y1 - v.y1 + kMargin, r.y0 - v.y0 - kMargin);
      else if (r.y0 < v.y0)
        view.scrolling.pending_scroll -= v.y0 - r.y0 + kMargin;
    }
  }
  // At 90 or 270 degrees the page's height runs across the screen, so it is what the drawn width
  // is compared with. A page 612 wide drawn at 918 gives a scale of 1.5.
  const float shown_w = xf->second.rotation % 180 ? xf->second.size.y : xf->second.size.x;
  const float scale = xf->second.rect.width() / std::max(shown_w, 1.0f);
  Moves moves;
  std::optional<folium_engine::Edit> choice_edit;
  if (field->kind == FieldKind::Text) {
    // The absolute value makes the order of the two corners irrelevant.
    const double height = std::fabs(ur[3] - ur[1]);
    const float px = editor_pixels(editor_points(field->da, height), scale);
    const TextOutcome t = text_box(ctx, clipboard, view, form, *field, r, px, moves);
    bool committed = false;
    if (const auto* date = std::get_if<folium_forms::af::Format::Date>(&field->actions.format.kind);
        date != nullptr && form.focus) {
      // Comes after text_box, which has written the draft back by now, so a picked date replaces
      // what was typed and is committed at once.
      if (auto picked = calendar(ctx, view, form, r.x0, r.y1, date->pattern, today)) {
        form.focus->text = std::move(*picked);
        commit(view, form, fields);
        committed = true;
      }
    }
    // Escape must not save, and Tab saves through tab_to, so neither commits here.
    if (t.commit && !committed && !moves.escape && !moves.tab) commit(view, form, fields);
  } else {
    ChoiceOutcome c = choices(ctx, view, form, *field, r, tokens, moves);
    if (c.close) {
      // The focus is dropped without commit(), since the click already made its own edit.
      form.focus.reset();
      choice_edit = std::move(c.edit);
    } else if (c.done && !moves.escape && !moves.tab) {
      commit(view, form, fields);
    }
  }
  // Handled before Tab, so cancelling wins if both keys came in one frame. The draft is discarded
  // and the field keeps its value.
  if (moves.escape) {
    form.focus.reset();
    ctx.surrender_focus();
  } else if (moves.tab) {
    tab_to(view, form, fields, *moves.tab);
  }
  // Queued last. The focus is already closed in this case, so tab_to returned early and queued no
  // edit of its own.
  if (choice_edit) view.queued_edit = std::move(*choice_edit);
}

}  // namespace folium_ui::forms_ui
