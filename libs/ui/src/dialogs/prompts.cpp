// The host's prompts: the masked password prompt (open and permissions), saving before
// a close and the confirmation of a link a document wants to open; with the column
// layout the dialog bodies share.

#include <string.h>

#include <algorithm>
#include <cstdint>

#include "dialogs/parts.hpp"
#include "folium/cos/ascii.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/engine/links.hpp"
#include "folium/ui/look/modal.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "i18n/utf8.hpp"
#include "look/gui_names.hpp"
#include "look/modifiers.hpp"

namespace folium_ui::dialogs {

// The result is English text for t(), not a translated string. Link, and a value outside the enum,
// fall through to the last return.
std::string_view source_text_impl(LinkSource source) {
  switch (source) {
    case LinkSource::Button:
      return i18n::en("A button");
    case LinkSource::Script:
      return i18n::en("A script");
    case LinkSource::Link:
      break;
  }
  return i18n::en("A link");
}

// Reports the choice made by keyboard, or nullopt when no matching key was pressed. Matching keys
// are consumed, and the first match wins: Save is tried before Cancel, and Cancel before Don't
// save.
std::optional<SaveChoice> close_flow_keys(Context& ctx) {
  using modifiers::kControl;
  using modifiers::kShift;
  using modifiers::kAlt;
  // Shift and Alt are ignored when a pattern does not ask for them; Ctrl must match.
  const auto press = [&ctx](loom_ui::gui::Key key, unsigned wanted) {
    // Tries the wanted modifiers alone, then with Shift, with Alt and with both. Shift+Escape
    // therefore cancels, while Ctrl+Enter matches nothing because none of these tries adds Ctrl.
    for (unsigned extra : {0u, kShift, kAlt, kShift | kAlt}) {
      if (ctx.consume_key(key, wanted | extra)) return true;
    }
    return false;
  };
  if (press(loom_ui::gui::Key::Enter, 0) || press(loom_ui::gui::Key::KeypadEnter, 0)) return SaveChoice::Save;
  if (press(loom_ui::gui::Key::Escape, 0)) return SaveChoice::Cancel;
  // D needs Ctrl or Alt and N needs Alt, so a bare letter does not throw changes away.
  if (press(loom_ui::gui::Key::D, kControl) || press(loom_ui::gui::Key::D, kAlt) || press(loom_ui::gui::Key::N, kAlt))
    return SaveChoice::DontSave;
  return std::nullopt;
}


using i18n::fmt;
using i18n::t;

void wipe(std::string& secret) { widgets::wipe(secret); }


// ---- The password field ----

namespace {

// The characters of a text, each its bytes; a byte that starts no valid sequence is one
// character shown as U+FFFD.
std::vector<std::string> characters(std::string_view s) {
  // The decoder moves i past what it read. A replacement character after one byte marks a bad
  // byte, whereas a real U+FFFD takes three bytes and is copied as it stands. So "a", the byte
  // 0xFF and "b" give three entries, the middle one U+FFFD.
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t at = i;
    const char32_t c = i18n::utf8::next(s, i);
    if (c == 0xFFFD && i - at == 1)
      out.emplace_back("\xEF\xBF\xBD");
    else
      out.emplace_back(s.substr(at, i - at));
  }
  return out;
}

// Steps back over UTF-8 continuation bytes to the byte that starts the last character. For the
// bytes C3 A9 it begins at A9, stops at C3 and removes both, so no half character stays behind.
void drop_last_character(std::string& s) {
  if (s.empty()) return;
  std::size_t at = s.size() - 1;
  while (at > 0 && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) --at;
  // The bytes are cleared before the resize, because shortening a string changes its length but
  // need not erase what lay beyond it. explicit_bzero is used since a plain memset there could be
  // optimised away.
  explicit_bzero(s.data() + at, s.size() - at);
  s.resize(at);
}

// Whether the whole masked text is selected (Ctrl+A): the next Backspace, Delete or typed
// character replaces all of it, any other editing key ends the selection.
struct PasswordSelection {
  // Kept in the context's memory under the field's id, so the selection lasts from one frame to
  // the next.
  bool all = false;
};

// The masked field: typing and Enter reach it only while its modal is the topmost one.
// Returns whether Enter submitted it.
bool password_field(Ui& ui, Rect rect, std::string& buffer, bool top) {
  Context& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  const Id id = loom_ui::gui::derive_id(ui.id(), "password-field");
  const bool focused = ctx.focused() && *ctx.focused() == id;
  auto& selection = ctx.memory<PasswordSelection>(id);
  // Losing the focus or having no text ends the selection; otherwise a later key press could
  // replace text that no longer looks selected.
  if (!focused || buffer.empty()) selection.all = false;
  bool enter = false;
  if (top && focused) {
    // Enter is accepted with or without Shift, and from the keypad. The key is consumed here and
    // reported through the return value.
    enter = ctx.consume_key(loom_ui::gui::Key::Enter) ||
            ctx.consume_key(loom_ui::gui::Key::Enter, static_cast<unsigned>(loom_ui::gui::Modifier::Shift)) ||
            ctx.consume_key(loom_ui::gui::Key::KeypadEnter);
    using modifiers::kControl;
    // The key test comes first so that Ctrl+A is consumed even in an empty field, where there is
    // nothing to select.
    if (ctx.consume_key_logical(loom_ui::gui::Key::A, kControl) && !buffer.empty()) selection.all = true;
    for (const auto key : {loom_ui::gui::Key::Left, loom_ui::gui::Key::Right, loom_ui::gui::Key::Home,
                           loom_ui::gui::Key::End})
      if (ctx.consume_key(key)) selection.all = false;
    // Delete is consumed whether or not the text is selected, but acts just on a selection: the
    // caret sits at the end, so there is nothing after it to delete.
    const bool cut = ctx.consume_key(loom_ui::gui::Key::Delete) && selection.all;
    // A slow frame can hold several presses, hence a count and not a yes or no.
    int backspaces = ctx.count_and_consume(loom_ui::gui::Key::Backspace);
    const bool typing = !ctx.frame_input().text.empty();
    // Runs before the typed text is added, so a character typed over a selection replaces it. One
    // Backspace is used up by the selection: of two presses, the first empties the buffer and the
    // second finds nothing left.
    if (selection.all && (cut || backspaces > 0 || typing)) {
      wipe(buffer);
      selection.all = false;
      if (backspaces > 0) --backspaces;
    }
    for (int n = backspaces; n > 0; --n) drop_last_character(buffer);
    for (char32_t c : ctx.frame_input().text) {
      // Keeps control characters, DEL, surrogates and values above U+10FFFF out of the buffer, so
      // what is appended is valid UTF-8.
      if (c >= 0x20 && c != 0x7F && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF))
        folium_cos::utf8::append_utf8(buffer, c);
    }
  }
  // Asked for only while another widget holds the focus, so a second prompt below never
  // pulls it back.
  if (top && !focused) ctx.request_focus(id);
  loom_ui::gui::WidgetFlags flags;
  flags.secret = true;
  Response r = ui.interact("password-field", rect, Role::TextField, std::string(t("Password")),
                           loom_ui::gui::Sense{true, false, true}, flags, {});
  // A complete value can also arrive through the response instead of as typed text. It replaces
  // the buffer, whose old contents are wiped first, and is ignored unless this modal is the
  // topmost.
  if (r.value_set && top) {
    wipe(buffer);
    buffer = std::move(*r.value_set);
  }
  // Covers both cases: a value that was refused, and what the move may have left in the source
  // string.
  if (r.value_set) wipe(*r.value_set);

  auto painter = ui.painter();
  painter.rect_filled(rect, tokens.field, 4);
  if (focused)
    painter.rect_stroke(rect, tokens.accent, 1.5f, 4);
  else
    painter.rect_stroke(rect, tokens.border_strong, 1, 4);
  const theme::FontId font = body_font(ctx);
  const float line = theme::text_size(ctx, font, "Ag").y;
  const float ty = rect.y0 + (rect.height() - line) / 2;
  std::string shown;
  // One bullet for each character rather than for each byte, so a two-byte letter shows as a
  // single dot.
  for (std::size_t i = 0, n = characters(buffer).size(); i < n; ++i) shown += "\u2022";
  if (shown.empty()) {
    theme::paint_text(ui, {rect.x0 + 10, ty}, font, tokens.text_faint, t("Password"));
  } else {
    // The text starts 10 points in; the highlight reaches 1 point past it on either side.
    if (selection.all && focused)
      painter.rect_filled({rect.x0 + 9, ty - 1, rect.x0 + 11 + theme::text_size(ctx, font, shown).x, ty + line + 1},
                          tokens.selection, 2);
    theme::paint_text(ui, {rect.x0 + 10, ty}, font, tokens.text, shown);
  }
  if (focused) {
    // There is no caret position to store: the caret is drawn after the last bullet, or just
    // before the placeholder when the field is empty.
    const float cx =
        shown.empty() ? rect.x0 + 8 : rect.x0 + 10 + theme::text_size(ctx, font, shown).x + 1;
    painter.line({cx, ty}, {cx, ty + line}, tokens.text, 1);
  }
  return enter;
}

}  // namespace

// Draws the prompt for one frame and returns None until the user acts. The buffer belongs to the
// caller, is edited in place and is not cleared here on Submit or Cancel. The error is an English
// text that is translated when drawn.
PromptAction password_modal(Context& ctx, std::string_view id, std::string_view title,
                            std::string_view message, std::string_view confirm, std::string& buffer,
                            const std::optional<std::string>& error) {
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  widgets::Modal m = widgets::modal(ctx, id);
  // Worked out before the body is drawn and passed to the field, which takes no typing and asks
  // for no focus while another modal lies above.
  const bool top = widgets::is_top_modal(ctx, m.id);
  PromptAction action = PromptAction::None;
  widgets::show_modal(m, 400, [&](Ui& body) {
    Column col{body, body.rect().y0};
    col.header("lock", tokens.accent, title, theme::semibold(17));
    col.space(6);
    col.text(message, body_font(ctx), tokens.text);
    col.space(8);
    const float h = theme::text_size(ctx, body_font(ctx), "Ag").y + 12;
    if (password_field(body, Rect{col.x(), col.y, col.x() + col.width(), col.y + h}, buffer, top))
      action = PromptAction::Submit;
    col.y += h;
    if (error) {
      col.space(4);
      col.text(t(*error), body_font(ctx), kErrorRed);
    }
    col.space(12);
    const auto clicked = col.buttons({{confirm, true}, {t("Cancel"), false}});
    // Enter has already decided when it was pressed in the same frame as a click. Button 0 is the
    // confirm button and the other one is Cancel.
    if (clicked && action == PromptAction::None)
      action = *clicked == 0 ? PromptAction::Submit : PromptAction::Cancel;
    return col.y - body.rect().y0;
  });
  // A request to close the modal counts as Cancel, unless a key or button has already given an
  // answer in this frame.
  if (action == PromptAction::None && m.should_close) action = PromptAction::Cancel;
  return action;
}

// Counts characters and not bytes, so a cut can't split one. Up to 80 are kept; a longer name
// becomes 59, an ellipsis and the last 20, again 80 in total. Of 100 characters, numbers 0 to 58
// and 80 to 99 remain, which keeps a file extension in view.
std::string shortened_name(std::string_view name) {
  const std::vector<std::string> chars = characters(name);
  std::string out;
  if (chars.size() <= 80) {
    for (const auto& c : chars) out += c;
    return out;
  }
  for (std::size_t i = 0; i < 59; ++i) out += chars[i];
  out += "\u2026";
  for (std::size_t i = chars.size() - 20; i < chars.size(); ++i) out += chars[i];
  return out;
}

// Returns nullopt while the prompt stays open. Closing the modal without pressing a button gives
// Cancel, so unsaved changes are not dropped by dismissing it.
std::optional<SaveChoice> save_prompt(Context& ctx, std::string_view name) {
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  widgets::Modal m = widgets::modal(ctx, "save_prompt");
  std::optional<SaveChoice> choice;
  const std::string shown = shortened_name(name);
  // Rebuilt from characters() and not taken from name, because bad bytes are replaced in the shown
  // text too. Compared with the raw name, a short name holding such a byte would look shortened.
  std::string full;
  for (const auto& c : characters(name)) full += c;
  widgets::show_modal(m, 420, [&](Ui& body) {
    Column col{body, body.rect().y0};
    col.header("save", tokens.accent,
               fmt(t("Save changes to \u201c{name}\u201d before closing?"), {{"name", shown}}),
               theme::semibold(16));
    // The hover text appears on the title just when part of the name was left out.
    if (shown != full) widgets::hover_text(body, col.last_title, full);
    col.space(6);
    col.text(t("Your changes will be lost if you don't save them."), body_font(ctx),
             tokens.text_muted);
    col.space(14);
    const auto clicked =
        col.buttons({{t("Save"), true}, {t("Cancel"), false}, {t("Don't save"), false, 24}});
    if (clicked) {
      // Must keep the order of the buttons above, since the clicked index picks the choice: index
      // 2 is Don't save.
      constexpr SaveChoice kOrder[] = {SaveChoice::Save, SaveChoice::Cancel, SaveChoice::DontSave};
      choice = kOrder[*clicked];
    }
    return col.y - body.rect().y0;
  });
  if (!choice && m.should_close) choice = SaveChoice::Cancel;
  return choice;
}

namespace {

// The length test comes first so that a shorter address is rejected before it is compared. Case is
// ignored, so "MailTo:" counts as well.
bool is_mail(std::string_view url) {
  constexpr std::string_view kMail = "mailto:";
  return url.size() >= kMail.size() &&
         folium_cos::ascii::ascii_iequal(url.substr(0, kMail.size()), kMail);
}

// Lives in the context's memory between frames. The content height is the one measured last time,
// and 0 means that nothing has been measured yet.
struct ScrollState {
  float offset = 0;
  float content = 0;
};

}  // namespace

// Returns nullopt while open, true for "Change anyway" and false for Cancel or a dismissed modal.
// Level 1 gets the "no changes allowed" text; other levels share the form filling and signing one.
std::optional<bool> certified_change_prompt(Context& ctx, std::uint8_t level) {
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  widgets::Modal m = widgets::modal(ctx, "certified_change");
  std::optional<bool> answer;
  widgets::show_modal(m, 460, [&](Ui& body) {
    Column col{body, body.rect().y0};
    col.header("badge-check", tokens.accent, t("Change a certified document?"),
               theme::semibold(16));
    col.space(6);
    col.text(level == 1
                 ? t("This document is certified with no changes allowed. Changing it will "
                     "invalidate its certification, and its readers will no longer see it as "
                     "certified.")
                 : t("This document is certified for form filling and signing only. This "
                     "change will invalidate its certification, and its readers will no longer "
                     "see it as certified."),
             body_font(ctx), tokens.text);
    col.space(14);
    // Cancel comes first and carries the primary mark, so going ahead is the secondary button,
    // index 1.
    const auto clicked = col.buttons({{t("Cancel"), true}, {t("Change anyway"), false}});
    if (clicked) answer = *clicked == 1;
    return col.y - body.rect().y0;
  });
  if (!answer && m.should_close) answer = false;
  return answer;
}

// Asks about one address and opens nothing itself: true tells the caller to go on, false covers
// Cancel and dismissal, and nullopt means no answer yet.
std::optional<bool> link_prompt(Context& ctx, const LinkRequest& request) {
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  widgets::Modal m = widgets::modal(ctx, "link_prompt");
  const bool mail = is_mail(request.url);
  std::optional<bool> answer;
  widgets::show_modal(m, 460, [&](Ui& body) {
    Column col{body, body.rect().y0};
    col.header("external-link", tokens.accent,
               mail ? t("Write this email?") : t("Open this web page?"), theme::semibold(16));
    col.space(6);
    const std::string_view who = t(source_text(request.source));
    col.text(mail ? fmt(t("{who} in this document wants to open your email app with this "
                          "address:"),
                        {{"who", who}})
                  : fmt(t("{who} in this document wants to open this address in your browser:"),
                        {{"who", who}}),
             body_font(ctx), tokens.text);
    col.space(6);
    // The host stands on its own line above the full address, so a long path can't hide where the
    // link leads. Without a host to show, this part is skipped and the address below still appears
    // whole.
    if (const auto host = folium_engine::links::display_host(request.url)) {
      col.text(host->host, theme::semibold(14), tokens.text);
      // Tested before the milder note, so a host that has both marks shows the mixed-alphabet
      // warning alone.
      if (host->mixed) {
        col.text(t("This web address mixes letters from different alphabets, a common way to "
                   "imitate another site's name."),
                 body_font(ctx), kErrorRed);
      } else if (host->international) {
        col.text(t("This web address uses letters from another alphabet, which can look like "
                   "familiar ones."),
                 body_font(ctx), tokens.text);
      }
    }
    // The whole address in a scroll area of at most 120 points.
    {
      auto& scroll = ctx.memory<ScrollState>(loom_ui::gui::derive_id(m.id, "address-scroll"));
      // Uses the height measured in the previous frame: 120 points at first, then 40 for a content
      // of 40, and 120 for one of 300.
      const float height = scroll.content > 0 ? std::min(scroll.content, 120.0f) : 120.0f;
      const Rect area{col.x(), col.y, col.x() + col.width(), col.y + height};
      Ui inner = body.child("address", area);
      // The wheel counts just while the pointer is over the address and no other modal lies above
      // this one.
      if (area.contains(ctx.mouse()) && widgets::is_top_modal(ctx, m.id))
        scroll.offset -= ctx.wheel_points().y;
      // Clamped each frame, since the content may have shrunk since the last one. A content of 300
      // in a height of 120 allows offsets from 0 to 180.
      scroll.offset = std::clamp(scroll.offset, 0.0f, std::max(0.0f, scroll.content - height));
      Response r = widgets::wrapped_text(inner, {area.x0, area.y0 - scroll.offset}, request.url,
                                         small_font(ctx), tokens.text, false);
      const float content = r.rect.height();
      // This frame was laid out with the old height, so another one is asked for. Equal heights
      // ask for nothing, which lets the repainting come to rest.
      if (content != scroll.content) {
        scroll.content = content;
        ctx.request_repaint();
      }
      col.y += height;
    }
    col.space(8);
    col.text(t("Only continue if you trust this document. An address can carry information from "
               "the document, such as what you typed into its form."),
             body_font(ctx), tokens.text_muted);
    col.space(14);
    const auto clicked =
        col.buttons({{t("Cancel"), true}, {mail ? t("Open email app") : t("Open link"), false}});
    if (clicked) answer = *clicked == 1;
    return col.y - body.rect().y0;
  });
  if (!answer && m.should_close) answer = false;
  return answer;
}

}  // namespace folium_ui::dialogs

namespace folium_ui {
std::string_view source_text(LinkSource source) { return dialogs::source_text_impl(source); }
}  // namespace folium_ui
