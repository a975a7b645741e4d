// The digital ID dialog's last step: how the signature looks and what it records, the
// permitted changes when certifying, the ID's password, and Sign.

#include "folium/ui/shared/dialog_parts.hpp"
#include "folium/ui/shared/saved_signature_view.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "folium/ui/sign/family.hpp"
#include "folium/ui/sign/sign_ui.hpp"
#include "sign/layout.hpp"
#include "loom/ui/gui/context.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::sign_ui {

namespace {

using i18n::t;

using layout::kLabelColumn;

using layout::label;

// What the sketch shows beside its text: the saved signature or the picture.
std::optional<fill_sign::SavedSig> sketch_graphic(const std::optional<fill_sign::SavedSig>& saved,
                                                  const SignDraft& d) {
  // The draft records only that the saved signature is wanted, so the one current now is used, and
  // there may be none. A chosen image is held by the draft itself. For the signer's name the
  // result is nullopt, and the sketch writes the name instead.
  if (std::holds_alternative<GraphicFillSign>(d.graphic)) return saved;
  if (const auto* image = std::get_if<fill_sign::Image>(&d.graphic)) return fill_sign::SavedSig(*image);
  return std::nullopt;
}

// Draws a box 96 high at `y` and returns its bottom edge. The picture or the large name goes left
// and the text lines go right; either takes the full width when it stands alone.
float sketch(Ui& ui, float y, const std::optional<fill_sign::SavedSig>& saved,
             fill_sign::PreviewCache& preview, const SignDraft& d, const DigitalIdEntry& entry,
             const theme::Tokens& tokens) {
  const Rect box{ui.rect().x0, y, ui.rect().x1, y + 96};
  // The box stays light in the dark theme too, which is why the text below uses fixed dark colours
  // instead of the theme's.
  ui.painter().rect_filled(box, tokens.dark ? theme::Color{0xF4, 0xF4, 0xF4, 255} : theme::kWhite, 4);
  ui.painter().rect_stroke(box, tokens.border, 1, 4);
  const Rect in{box.x0 + 10, box.y0 + 10, box.x1 - 10, box.y1 - 10};
  const float mid = (in.x0 + in.x1) / 2;
  std::vector<std::string> lines;
  // The lines follow a fixed order: name, reason, location, date. With labels the name reads
  // "Digitally signed by Ann", without them just "Ann".
  if (d.show_name) lines.push_back(d.show_labels ? "Digitally signed by " + entry.name : entry.name);
  // Trimmed first, so a reason or location of only spaces adds no empty line.
  const std::string reason = trim_text(d.reason), location = trim_text(d.location);
  if (d.show_reason && !reason.empty()) lines.push_back((d.show_labels ? "Reason: " : "") + reason);
  if (d.show_location && !location.empty())
    lines.push_back((d.show_labels ? "Location: " : "") + location);
  // The time isn't known until Sign is pressed, so a placeholder stands in for it.
  if (d.show_date) lines.push_back(std::string(d.show_labels ? "Date: " : "") + "(the signing time)");
  const auto graphic = sketch_graphic(saved, d);
  bool left_part = false;
  if (graphic) {
    // With text beside it, the picture ends 6 before the middle and the text starts 6 after it,
    // which leaves a gap of 12.
    const Rect at = lines.empty() ? in : Rect{in.x0, in.y0, mid - 6, in.y1};
    fill_sign::paint_saved(ui, at, *graphic, preview, "sign-graphic");
    left_part = true;
  } else if (d.show_name) {
    // With show_name on, `lines` already holds the name, so this large copy always has text to its
    // right and never needs the full width.
    Ui left = ui.child("sketch-name", {in.x0, in.y0, in.x0 + in.width() / 2 - 6, in.y1});
    const auto font = theme::proportional(22);
    // Wraps at the same width as the drawing call below, so the row count gives the height needed
    // to centre the text. Change the font or width in both places together.
    const auto rows = widgets::word_lines(ui.ctx(), entry.name, font, in.width() / 2 - 6);
    const float h = theme::text_size(ui.ctx(), font, "Ag").y * static_cast<float>(rows.size());
    (void)widgets::wrapped_text(left, {in.x0, (in.y0 + in.y1 - h) / 2}, entry.name, font,
                                theme::Color{0, 0, 0, 255}, false);
    left_part = true;
  }
  if (!lines.empty()) {
    std::string text;
    for (const auto& l : lines) text += (text.empty() ? "" : "\n") + l;
    // With no picture and the name switched off, the left half is empty and the text starts at the
    // left edge.
    const float x = left_part ? mid + 6 : in.x0;
    const auto font = theme::proportional(11);
    const auto rows = widgets::word_lines(ui.ctx(), text, font, in.x1 - x);
    const float h = theme::text_size(ui.ctx(), font, "Ag").y * static_cast<float>(rows.size());
    Ui right = ui.child("sketch-lines", {x, in.y0, in.x1, in.y1});
    (void)widgets::wrapped_text(right, {x, (in.y0 + in.y1 - h) / 2}, text, font,
                                theme::Color{0x20, 0x20, 0x20, 255}, false);
  }
  return box.y1;
}

// A row of toggles that wraps at the right edge; gives the y below it.
struct Flow {
  Ui& ui;
  float x, y;
  float row = 26;
  // Returns where an item of this width goes and moves on past it. An item that would cross the
  // right edge starts a new row: in a 300-wide area, one 60 wide at x = 250 goes to x = 0, one row
  // down. The first item of a row stays there even if it is too wide, as a new row would give it
  // no more room.
  Vec2 at(float width) {
    if (x > ui.rect().x0 && x + width > ui.rect().x1) {
      x = ui.rect().x0;
      y += row;
    }
    const Vec2 p{x, y};
    x += width + 12;
    return p;
  }
  // The text's width plus 28 for the mark and the space around it. The font has to match the one
  // the toggles draw with, or rows wrap too early or too late.
  float toggle_width(std::string_view text) {
    return widgets::text_width(ui.ctx(), text, theme::proportional(13)) + 28;
  }
};

}  // namespace

// Has three outcomes: nullopt when no picture is chosen or saved, an error when there is one but
// it yields no drawing, and otherwise the graphic. It asks `sketch_graphic`, so the signature gets
// the same picture the sketch showed.
std::expected<std::optional<folium_sign::graphic::Graphic>, i18n::Text> SignFamily::picture_graphic(
    const SignDraft& d) const {
  const std::optional<fill_sign::SavedSig> picture = sketch_graphic(signature_, d);
  if (!picture) return std::nullopt;
  auto graphic = fill_sign::graphic(*picture);
  if (!graphic) return std::unexpected(i18n::Text("The saved signature has nothing to draw."));
  return graphic;
}

// Runs once per frame, drawing from `y` and moving it down. Returns true when the dialog should
// close: the draft is gone, Cancel was clicked or signing succeeded. False keeps it open, also
// after a failed attempt.
bool SignFamily::sign_as(Ui& ui, const theme::Tokens& tokens, float& y) {
  SignDraft* d = draft();
  if (d == nullptr) return true;
  const auto& ids = state_.digital_ids;
  // `chosen` is an index into a list that may have changed since the earlier step, so it is
  // checked before use; a stale one sends the user back to choosing.
  if (!d->chosen || *d->chosen >= ids.size()) {
    d->step = SignStep::Choose;
    return false;
  }
  // A copy, so the drawing below doesn't depend on the list staying unchanged while the image
  // picker or other calls run.
  const DigitalIdEntry entry = ids[*d->chosen];
  const float x0 = ui.rect().x0;
  const std::string verb(d->certify ? t("Certify") : t("Sign"));
  y = title(ui, y, i18n::fmt(t("{verb} as \"{name}\""), {{"verb", verb}, {"name", entry.name}}));

  // Appearance.
  if (!d->placement && !d->field) {
    y = label(ui, x0, y, t("The signature will be invisible."), tokens.text_muted) + 6;
  } else {
    y = label(ui, x0, y, t("Appearance"), tokens.text, theme::semibold(12.5f)) + 4;
    y = sketch(ui, y, signature_, signature_preview_, *d, entry, tokens) + 8;
    Flow toggles{ui, x0, y};
    // The pointers lead straight into the draft, so a toggle changes it at once. The sketch above
    // was already drawn and shows the change in the next frame.
    const std::pair<std::string_view, bool*> switches[] = {
        {t("Name"), &d->show_name},         {t("Date"), &d->show_date},
        {t("Reason"), &d->show_reason},     {t("Location"), &d->show_location},
        {t("Distinguished name"), &d->show_dn}, {t("Labels"), &d->show_labels}};
    for (const auto& [text, flag] : switches)
      (void)widgets::toggle(ui, toggles.at(toggles.toggle_width(text)), true,
                            widgets::CheckBox{flag, std::string(text)});
    // Flow's `y` is the top of its last row, so that row's height is added to get below it.
    y = toggles.y + toggles.row + 4;
    Flow row{ui, x0, y};
    const std::string_view graphic_label = t("Graphic");
    (void)label(ui, row.at(widgets::text_width(ui.ctx(), graphic_label, theme::proportional(13))).x,
                y + 3, graphic_label, tokens.text);
    const bool have_saved = signature_.has_value();
    struct Radio {
      std::string_view text;
      bool enabled, selected;
      int value;
    };
    const Radio radios[] = {
        {t("Signer's name"), true, std::holds_alternative<GraphicName>(d->graphic), 0},
        {t("Fill & Sign signature"), have_saved, std::holds_alternative<GraphicFillSign>(d->graphic), 1},
        {t("Image"), d->image.has_value(), std::holds_alternative<fill_sign::Image>(d->graphic), 2}};
    for (const Radio& r : radios) {
      // A child of its own for each choice lets one be disabled without the others. The ids 1 to 3
      // come from `value`, so they stay the same from frame to frame.
      Ui cell = ui.child(static_cast<std::uint64_t>(r.value + 1), ui.rect());
      cell.set_enabled(r.enabled);
      if (widgets::toggle(cell, row.at(row.toggle_width(r.text)), r.enabled,
                          widgets::RadioButton{r.selected, std::string(r.text)})
              .clicked &&
          r.enabled) {
        if (r.value == 0) d->graphic = GraphicName{};
        if (r.value == 1) d->graphic = GraphicFillSign{};
        // Copies the image and leaves `d->image` in place, so the user can switch to the name and
        // back without picking the file again.
        if (r.value == 2 && d->image) d->graphic = *d->image;
      }
    }
    const std::string_view choose_image = t("Choose image\u2026");
    const bool pick =
        widgets::pill_button(ui, row.at(widgets::pill_size(widgets::text_width(
                                                               ui.ctx(), choose_image,
                                                               theme::medium(12.5f)))
                                            .x),
                             choose_image, false)
            .clicked;
    y = row.y + 30 + 6;
    // Called only after the row is laid out. The picker may change or end the draft, so `d` is
    // fetched again before anything below uses it.
    if (pick) pick_sign_graphic_image();
    d = draft();
    if (d == nullptr) return true;
  }

  // Options.
  if (d->certify) {
    const std::string_view permitted = t("Permitted actions after certifying");
    (void)label(ui, x0, y + 6, permitted, tokens.text);
    std::vector<widgets::ComboItem> items;
    // Levels run from 1 to 3 while the list counts from 0, so the callback adds 1: the second
    // item, index 1, sets level 2.
    for (std::uint8_t level = 1; level <= 3; ++level)
      items.push_back({std::string(certify_label(level)), *d->certify == level});
    (void)widgets::combo(ui, {x0 + kLabelColumn + 60, y}, 300, permitted, certify_label(*d->certify),
                         items, [d](std::size_t i) {
                           d->certify = static_cast<std::uint8_t>(i + 1);
                           return true;
                         });
    y += 28 + 8;
  }
  const std::pair<std::string_view, std::string*> texts[] = {{t("Reason"), &d->reason},
                                                             {t("Location"), &d->location}};
  for (const auto& [text, value] : texts) {
    (void)label(ui, x0, y + 6, text, tokens.text);
    const Rect field{x0 + kLabelColumn, y, x0 + kLabelColumn + 260, y + 28};
    (void)widgets::text_field(ui, field, text, *value, 256);
    // The hint goes over the field only while it is truly empty; a single typed space already
    // hides it.
    if (value->empty())
      theme::paint_text(ui, {field.x0 + 8, field.y0 + 7}, theme::proportional(13), tokens.text_faint,
                        t("Optional"));
    y += 28 + 8;
  }
  bool sign = false;
  // An entry's path is either a file or a reference that starts with the name of a system store. A
  // store guards its own keys and may ask by itself, so the password field is shown only for
  // files.
  const bool store = (entry.path.size() >= 9 && entry.path.starts_with("keychain:")) ||
                     (entry.path.size() >= 8 && entry.path.starts_with("windows:"));
  if (store) {
    y = label(ui, x0 + kLabelColumn, y,
              entry.path.starts_with("windows:")
                  ? t("The key is in the Windows certificate store, which may ask to allow Folium to "
                      "use it.")
                  : t("The key is in the macOS Keychain, which may ask to allow Folium to use it."),
              tokens.text_muted) + 8;
  } else {
    const std::string_view password = t("Digital ID password");
    (void)label(ui, x0, y + 6, password, tokens.text);
    // The password is edited in the draft itself. The focus test comes first, so an Enter pressed
    // elsewhere isn't consumed here.
    const auto r = widgets::secret_field(ui, {x0 + kLabelColumn, y, x0 + kLabelColumn + 200, y + 28},
                                         password, d->password, 256);
    // Enter in the field signs, as the button does.
    if (r.has_focus && (ui.ctx().consume_key(loom_ui::gui::Key::Enter) ||
                        ui.ctx().consume_key(loom_ui::gui::Key::KeypadEnter)))
      sign = true;
    y += 28 + 8;
  }
  y += 6;
  // Shows the error of an earlier attempt. One that arises below is stored in the draft and
  // appears here in the next frame.
  y = error(ui, y, d->error);
  if (widgets::pill_button(ui, {x0, y + 1}, t("Back"), false).clicked) {
    // Only the step changes now; the new page is drawn in the next frame. The error is cleared so
    // that it doesn't greet the user on return.
    d->step = SignStep::Choose;
    d->error.reset();
  }
  dialogs::Column col{ui, y};
  // Gives the index of the clicked button, 0 for Sign and 1 for Cancel. With no click it equals
  // neither.
  const auto c = col.buttons({{t("Sign"), true}, {t("Cancel"), false}});
  y = col.y;
  const bool cancel = c == 1u;
  if (c == 0u) sign = true;
  if (!sign) return cancel;
  // Signing waits until the whole page has been drawn, so edits made in this frame are already in
  // the draft.
  auto outcome = finish_signing();
  if (outcome) {
    // `d` must not be used after this, as it points to the draft being dropped.
    drop_draft();
    return true;
  }
  // Signing may have ended the draft, so it is looked up again instead of writing through `d`. The
  // dialog stays open with the reason shown, and the entered values are kept.
  if (SignDraft* now = draft()) now->error = std::move(outcome.error());
  return cancel;
}

}  // namespace folium_ui::sign_ui
