// Protect Using Password: the draft's rules, the strength meter, the choice rows and the
// body. Apply only reports the choice; the host makes the edit from the draft.

#include "folium/engine/edit.hpp"
#include "folium/ui/security/protect.hpp"

#include <unicode/uchar.h>

#include <array>
#include <cstring>
#include <string>
#include <type_traits>

#include "folium/ui/shared/dialog_parts.hpp"
#include "folium/ui/shared/dialog_registry.hpp"
#include "folium/ui/shared/dialog_services.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::protect {

using namespace folium_engine;
using i18n::t;

namespace {

// Covers number characters beyond 0 to 9, such as ½ or the Roman numeral Ⅷ. strength_classes uses
// it to keep them from counting as symbols.
bool is_numeric(UChar32 c) {
  const auto type = static_cast<UCharCategory>(u_charType(c));
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// The body family at another size.
theme::FontId sized(theme::FontId font, float size) {
  font.size = size;
  return font;
}

bool ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }

}  // namespace

// Returns 0 to 4, counting each class once however often it occurs. "Abc1!" has all four. A letter
// without case, such as a Chinese character, is alphabetic but neither lower nor upper, so it adds
// no class.
int strength_classes(std::string_view password) {
  bool lower = false, upper = false, digit = false, other = false;
  for (std::size_t i = 0; i < password.size();) {
    // next_char moves i past the whole character, which is why the loop header has no increment.
    const char32_t c = folium_cos::utf8::next_char(password, i);
    const auto u = static_cast<UChar32>(c);
    if ((c >= 'a' && c <= 'z') || u_hasBinaryProperty(u, UCHAR_LOWERCASE)) lower = true;
    if ((c >= 'A' && c <= 'Z') || u_hasBinaryProperty(u, UCHAR_UPPERCASE)) upper = true;
    // Only 0 to 9 count as digits. A digit of another script falls into no class at all, because
    // is_numeric also shuts it out of `other`.
    if (ascii_digit(c)) digit = true;
    if (!ascii_digit(c) && !ascii_letter(c) && !u_hasBinaryProperty(u, UCHAR_ALPHABETIC) &&
        !is_numeric(u))
      other = true;
  }
  return int{lower} + int{upper} + int{digit} + int{other};
}

// Needs both variety and length. "Password1" has three classes but nine characters, so it is
// Medium, while "Password1234" reaches twelve and is Strong. A password of lowercase letters alone
// stays Weak at any length.
Strength strength(std::string_view password) {
  std::size_t length = 0;
  // Counts characters and not bytes, so an accented letter stored in two bytes doesn't make the
  // password look longer.
  for (std::size_t i = 0; i < password.size(); ++length) (void)folium_cos::utf8::next_char(password, i);
  const int classes = strength_classes(password);
  // The stricter test comes first, since any password that passes it would pass the next one as
  // well.
  if (classes >= 3 && length >= 12) return Strength::Strong;
  if (classes >= 2 && length >= 8) return Strength::Medium;
  return Strength::Weak;
}

// Returns the English source text; draw_protect translates it when drawing the meter.
std::string_view strength_name(Strength s) {
  switch (s) {
    case Strength::Weak:
      return i18n::en("Weak");
    case Strength::Medium:
      return i18n::en("Medium");
    case Strength::Strong:
      return i18n::en("Strong");
  }
  // Reached only by a value outside the enumeration, as every named case returns above.
  return {};
}

theme::Color strength_color(Strength s) {
  switch (s) {
    case Strength::Weak:
      return {211, 47, 47, 255};
    case Strength::Medium:
      return {232, 138, 26, 255};
    case Strength::Strong:
      return {45, 157, 91, 255};
  }
  return {211, 47, 47, 255};
}

// The starting choices forbid copying and changes but allow high resolution printing and screen
// readers. No password is set here, because edit() fills that in from the typed one.
Protection ProtectDraft::default_protection() {
  Protection p;
  p.copy = false;
  p.accessibility = true;
  p.encrypt_metadata = true;
  p.printing = Printing::HighResolution;
  p.compatibility = Compatibility::AesBits256;
  p.changes = Changes::NoChanges;
  return p;
}

// Reports the first rule that fails, or nullopt when the draft can be applied. The dialog uses it
// for its message and for enabling Apply, and edit() tests it again.
std::optional<std::string_view> ProtectDraft::problem() const {
  if (password.empty()) return i18n::en("Type a password.");
  if (password != confirm) return i18n::en("The passwords don't match.");
  // Levels other than 256-bit AES accept only bytes 32 to 126, from the space to the tilde. An "é"
  // is the bytes 195 and 169 in UTF-8, so it is refused.
  if (protection.compatibility != Compatibility::AesBits256) {
    for (const char c : password) {
      const auto b = static_cast<unsigned char>(c);
      if (b < 32 || b > 126)
        return i18n::en("This compatibility level supports only plain ASCII passwords.");
    }
  }
  return std::nullopt;
}

// Turns the draft into the edit without changing the draft. Exactly one of the two passwords is
// set in the result, chosen by for_viewing, and nullopt is returned while problem() finds
// something.
std::optional<folium_engine::Edit> ProtectDraft::edit() const {
  if (problem()) return std::nullopt;
  Protection p = protection;
  // Both are cleared first, so a password already held in the copied protection can't travel along
  // with the new one.
  p.open_password.reset();
  p.permissions_password.reset();
  if (for_viewing)
    p.open_password = password;
  else
    p.permissions_password = password;
  return folium_engine::Edit{folium_engine::Edit::Protect{std::move(p)}};
}

// Wipes every password string the draft holds before replacing it, since assigning a fresh draft
// need not overwrite the old characters in memory.
void ProtectDraft::reset() {
  widgets::wipe(password);
  widgets::wipe(confirm);
  if (protection.open_password) widgets::wipe(*protection.open_password);
  if (protection.permissions_password) widgets::wipe(*protection.permissions_password);
  *this = ProtectDraft{};
}

// Returns the step that Apply carries out. It reads the stored draft by name when it runs, and not
// when the dialog is drawn.
dialogs::DialogStep apply_step() {
  return [](dialogs::StepContext& c) {
    const auto* draft = c.host.draft<ProtectDraft>("Protect");
    // A missing draft and one with a problem both end here, without an edit or a notice.
    if (auto edit = draft ? draft->edit() : std::nullopt) {
      // The draft is started over only after the edit was accepted, so a refused one leaves the
      // typed passwords and choices in place.
      if (c.services.apply_edit(std::move(*edit))) {
        (void)c.host.drafts.fresh<ProtectDraft>("Protect");
        c.host.services.notices.notify("Password protection will be applied when you save");
      }
    }
  };
}

// Draws one choice and reports its clicks, but changes no state: the caller sets for_viewing when
// the response says clicked.
loom_ui::gui::Response radio(loom_ui::gui::Ui& ui, loom_ui::gui::Vec2 at,
                             const theme::Tokens& tokens, bool selected, std::string_view label) {
  using loom_ui::gui::Rect;
  // The whole row of 220 by 26 points takes the click, not just the circle. draw_protect steps
  // down by the same 26 points.
  const Rect row{at.x, at.y, at.x + 220, at.y + 26};
  const std::string shown(t(label));
  loom_ui::gui::WidgetFlags flags;
  flags.selected = selected;
  flags.toggled = selected;
  flags.clickable = true;
  // The id uses the untranslated label, so it stays the same in every language.
  Ui cell = ui.child(widgets::Salt("protect-radio", label).c_str(), row);
  auto r = cell.interact("row", row, loom_ui::gui::Role::CheckBox, shown, {}, flags,
                         selected ? "true" : "false");
  const float cx = row.x0 + 9;
  const float cy = (row.y0 + row.y1) / 2;
  auto painter = cell.painter();
  if (selected) {
    // A square of 16 points with a corner radius of 8 comes out as a disc, and the white dot below
    // is made the same way with 6 and 3.
    painter.rect_filled({cx - 8, cy - 8, cx + 8, cy + 8}, tokens.accent, 8);
    painter.rect_filled({cx - 3, cy - 3, cx + 3, cy + 3}, {255, 255, 255, 255}, 3);
  } else {
    painter.rect_stroke({cx - 7.5f, cy - 7.5f, cx + 7.5f, cy + 7.5f}, tokens.text_muted, 1.5f,
                        7.5f);
  }
  widgets::row_text(cell, row.x0 + 26, cy, shown, sized(dialogs::body_font(ui.ctx()), 14),
                    tokens.text, row.width() - 26);
  if (r.hovered) ui.ctx().set_cursor(loom_ui::gui::Cursor::PointingHand);
  return r;
}

}  // namespace folium_ui::protect

namespace folium_ui::dialogs {

using i18n::t;
using protect::ProtectDraft;
using protect::sized;

namespace {

// The compatibility levels in the order the list shows them, newest first.
constexpr std::array<folium_engine::Compatibility, 4> kLevels{
    folium_engine::Compatibility::AesBits256, folium_engine::Compatibility::AesBits128,
    folium_engine::Compatibility::Rc4Bits128, folium_engine::Compatibility::Rc4Bits40};
// Matched to kLevels by index, so a level added or moved in one array needs the same change in the
// other.
constexpr std::array<const char*, 4> kLevelLabels{
    i18n::en("Acrobat X and later (256-bit AES)"), i18n::en("Acrobat 7.0 and later (128-bit AES)"),
    i18n::en("Acrobat 5.0 and later (128-bit RC4)"), i18n::en("Acrobat 3.0 and later (40-bit RC4)")};
// The position of a label is the numeric value of its Printing choice, because advanced_grid casts
// between the two. The order must follow the enumeration.
constexpr std::array<const char*, 3> kPrinting{i18n::en("None"), i18n::en("Low Resolution (150 dpi)"),
                                               i18n::en("High Resolution")};
// Ordered by the numeric values of Changes, as kPrinting is by those of Printing.
constexpr std::array<const char*, 5> kChanges{
    i18n::en("None"), i18n::en("Inserting, deleting, and rotating pages"),
    i18n::en("Filling in form fields and signing existing signature fields"),
    i18n::en("Commenting, filling in form fields, and signing existing signature fields"),
    i18n::en("Any except extracting pages")};

// Translates the labels and marks the one at `chosen`; an index past the end marks none.
template <std::size_t N>
std::vector<widgets::ComboItem> items(const std::array<const char*, N>& labels, std::size_t chosen) {
  std::vector<widgets::ComboItem> out;
  for (std::size_t i = 0; i < N; ++i) out.push_back({std::string(t(labels[i])), i == chosen});
  return out;
}

// A label above a masked field 290 points wide; returns the y below it.
float password_row(Ui& ui, float y, std::string_view id, std::string_view label,
                   std::string& secret) {
  auto& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  // The id is passed on as a plain C string, so it must end in a null character. The callers pass
  // literals, which do.
  Ui row = ui.child(id.data(), ui.rect());
  const auto l = widgets::wrapped_text(row, {ui.rect().x0, y}, t(label), body_font(ctx),
                                       tokens.text, false);
  y = l.rect.y1 + 4;
  const float h = theme::text_size(ctx, body_font(ctx), "Ag").y + 12;
  (void)widgets::secret_field(row, Rect{ui.rect().x0, y, ui.rect().x0 + 290, y + h}, t(label),
                              secret, 256);
  return y + h;
}

// The advanced options grid: the label column, then the controls 12 points to its right.
float advanced_grid(Ui& outer, float y, ProtectDraft& d) {
  auto& ctx = outer.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  const theme::FontId font = body_font(ctx);
  Ui ui = outer.child("protect-advanced", outer.rect());
  const std::array<std::string_view, 4> labels{t("Compatibility"), t("Encrypt"),
                                               t("Printing allowed"), t("Changes allowed")};
  // The column is as wide as the widest translated label. All four are measured even when the last
  // two rows are hidden, so the controls don't shift sideways when the user switches between
  // Viewing and Editing.
  float label_w = 0;
  for (auto l : labels) label_w = std::max(label_w, widgets::text_width(ctx, l, font));
  const float x0 = ui.rect().x0;
  const float x1 = x0 + label_w + 12;
  const float row_h = 28;
  const auto label_at = [&](float at, std::string_view text) {
    Ui cell = ui.child(widgets::Salt("label", text).c_str(), Rect{x0, at, x1 - 12, at + row_h});
    (void)widgets::wrapped_text(cell, {x0, at + 5}, text, font, tokens.text, false);
  };
  auto& p = d.protection;

  label_at(y, labels[0]);
  // Finds the list position of the current level. If none matched, the first entry, 256-bit AES,
  // would be shown.
  std::size_t level = 0;
  for (std::size_t i = 0; i < kLevels.size(); ++i)
    if (kLevels[i] == p.compatibility) level = i;
  (void)widgets::combo(ui, {x1, y}, 300, labels[0], t(kLevelLabels[level]), items(kLevelLabels, level),
                       [&](std::size_t i) {
                         // The list has its own order, so the chosen index goes back through
                         // kLevels and is not cast to the enumeration.
                         p.compatibility = kLevels[i];
                         return true;
                       });
  y += row_h + 8;

  label_at(y, labels[1]);
  {
    Ui all = ui.child("encrypt-all", ui.rect());
    // This button and the next show the two states of the single encrypt_metadata flag, so exactly
    // one of them is selected.
    if (widgets::toggle(all, {x1, y}, true,
                        widgets::RadioButton{p.encrypt_metadata, std::string(t("All document contents"))},
                        std::uint8_t{3})
            .clicked)
      p.encrypt_metadata = true;
    y += row_h;
    Ui some = ui.child("encrypt-some", ui.rect());
    // Leaving the metadata unencrypted is offered only at the two AES levels. For the others the
    // button is passed as disabled, and a click is ignored as well.
    const bool aes = p.compatibility == folium_engine::Compatibility::AesBits128 ||
                     p.compatibility == folium_engine::Compatibility::AesBits256;
    if (widgets::toggle(some, {x1, y}, aes,
                        widgets::RadioButton{!p.encrypt_metadata,
                                             std::string(t("All document contents except metadata"))},
                        std::uint8_t{3})
            .clicked &&
        aes)
      p.encrypt_metadata = false;
    y += row_h + 8;
  }

  // The permission rows appear only for an editing password. Hiding them leaves their values in
  // the draft, so they are the same when the user switches back.
  if (!d.for_viewing) {
    // A row of `label` and a combo of `names`, one for each value of `value` in its order.
    const auto permission = [&](std::string_view label, const auto& names, auto& value) {
      label_at(y, label);
      // The enumeration value doubles as the index into the names, so the values must start at 0
      // without gaps. Choosing the third entry stores the value 2.
      const auto now = static_cast<std::size_t>(value);
      (void)widgets::combo(ui, {x1, y}, 300, label, t(names[now]), items(names, now), [&](std::size_t i) {
        value = static_cast<std::remove_reference_t<decltype(value)>>(i);
        return true;
      });
      y += row_h + 8;
    };
    permission(labels[2], kPrinting, p.printing);
    permission(labels[3], kChanges, p.changes);
    // The two checkboxes get a pointer to the draft's field and need no click handling here,
    // unlike the radio buttons above.
    Ui copy = ui.child("allow-copy", ui.rect());
    (void)widgets::toggle(copy, {x1, y}, true,
                          widgets::CheckBox{&p.copy, std::string(t("Enable copying of text, images, and other content"))});
    y += row_h;
    Ui readers = ui.child("allow-readers", ui.rect());
    (void)widgets::toggle(
        readers, {x1, y}, true,
        widgets::CheckBox{&p.accessibility,
                          std::string(t("Enable text access for screen reader devices for the visually impaired"))});
    y += row_h;
  }
  return y;
}

}  // namespace

float draw_protect(Ui& ui, Host& host, DialogOutcome& outcome) {
  auto& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  // The draft lives in the host between frames, and everything below edits it in place. Without
  // one there is nothing to draw, and the height is 0.
  ProtectDraft* kept = host.draft_or_close<ProtectDraft>("Protect", outcome);
  if (kept == nullptr) return 0;
  ProtectDraft& d = *kept;
  Column col{ui, ui.rect().y0};
  col.text(t("Protect Using Password"), theme::semibold(18), tokens.text);
  col.space(4);
  ui.painter().line({col.x(), col.y}, {col.x() + col.width(), col.y}, tokens.border, 1);
  col.space(6);
  col.text(t("Requires user to enter a password for:"), body_font(ctx), tokens.text);
  col.space(4);
  // Both choices are drawn from for_viewing. A click on the first takes effect before the second
  // is drawn, while a click on the second shows on the first at the next drawing.
  if (protect::radio(ui, {col.x(), col.y}, tokens, d.for_viewing, i18n::en("Viewing")).clicked)
    d.for_viewing = true;
  col.y += 26;
  if (protect::radio(ui, {col.x(), col.y}, tokens, !d.for_viewing, i18n::en("Editing")).clicked)
    d.for_viewing = false;
  col.y += 26;

  col.space(10);
  col.y = password_row(ui, col.y, "protect-pw", i18n::en("Type Password"), d.password);
  // The meter is left out for an empty password, so it isn't called weak before anything is typed.
  if (!d.password.empty()) {
    const auto s = protect::strength(d.password);
    col.space(2);
    col.text(i18n::fmt(t("Strength: {s}"), {{"s", std::string(t(protect::strength_name(s)))}}),
             theme::medium(11.5f), protect::strength_color(s));
  }
  col.space(6);
  col.y = password_row(ui, col.y, "protect-pw2", i18n::en("Re-type Password"), d.confirm);

  col.space(6);
  {
    // The arrow is part of the text, so the clickable area measured below includes it.
    const std::string text = i18n::fmt(t("Advanced Options {chevron}"),
                                        {{"chevron", d.advanced_open ? "\u2303" : "\u2304"}});
    const theme::FontId font = theme::semibold(13);
    const auto size = theme::text_size(ctx, font, text);
    const Rect r{col.x(), col.y, col.x() + size.x + 4, col.y + size.y + 6};
    loom_ui::gui::WidgetFlags flags;
    flags.clickable = true;
    auto b = ui.interact("advanced", r, loom_ui::gui::Role::Button, text, {}, flags);
    theme::paint_text(ui, {r.x0, r.y0 + 3}, font, b.hovered ? tokens.accent : tokens.text, text);
    if (b.hovered) ctx.set_cursor(loom_ui::gui::Cursor::PointingHand);
    // The grid below tests this flag in the same frame, so it opens or closes at once.
    if (b.clicked) d.advanced_open = !d.advanced_open;
    col.y = r.y1;
  }
  if (d.advanced_open) {
    col.space(8);
    col.y = advanced_grid(ui, col.y, d);
    // The RC4 levels always encrypt the metadata. Running after the grid, this also catches a
    // level picked in this very frame, so a flag cleared earlier under AES doesn't survive the
    // change. The level is changed only in the grid, so the check is needed only while that is
    // open.
    if (d.protection.compatibility == folium_engine::Compatibility::Rc4Bits40 ||
        d.protection.compatibility == folium_engine::Compatibility::Rc4Bits128)
      d.protection.encrypt_metadata = true;
  }

  col.space(8);
  // Worked out after the fields and the grid, so the message and the Apply button reflect what was
  // typed or chosen in this frame.
  const auto problem = d.problem();
  // With both fields empty the message is held back, although Apply stays disabled. After "abc" in
  // the first field alone, it says the passwords don't match.
  if (problem && (!d.password.empty() || !d.confirm.empty())) {
    col.text(t(*problem), sized(body_font(ctx), 12), tokens.text_muted);
    col.space(4);
  }
  col.text(d.for_viewing ? t("Anyone opening the document will need this password. It's applied "
                             "when you save.")
                         : t("The document opens without a password; this password is needed to "
                             "change the restrictions. It's applied when you save."),
           sized(body_font(ctx), 11.5f), tokens.text_faint);
  col.space(12);
  // Apply is enabled only when no problem was found. The step then builds its edit from the host's
  // draft, so nothing has to be handed over here.
  return col.confirm_or_cancel(outcome, Stage::WhileOpen, protect::apply_step(),
                               {t("Apply"), true, 8, !problem.has_value()});
}

// The protection draft is started over by its command.
void register_security_dialogs(DialogRegistry& r) {
  // The dialog and its draft share the name "Protect", which the command, draw_protect and
  // apply_step also use to find them. A change of name has to be made in all of them.
  r.add("Protect", hosted(draw_protect));
  r.add_draft("Protect", draft_of<protect::ProtectDraft>());
}

}  // namespace folium_ui::dialogs
