// The Signatures tab: the sorted rows with their status, the details of an expanded row and
// the buttons that lead to the actions. Drawing keeps no state but the expanded names.

#include "folium/ui/sign/panel.hpp"

#include <algorithm>
#include <array>
#include <ranges>

#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/shared/panel_parts.hpp"

namespace folium_ui::sign_ui {

namespace gui = loom_ui::gui;
using gui::Rect;
using gui::Role;
using panels::Column;
using theme::Tokens;

namespace {

// The sentences and change classes the signing library's details are made of; they reach
// this tab as English templates and are translated here.
[[maybe_unused]] constexpr std::array kDetailTexts{
    i18n::en("No signing time is given; the signer's certificate was judged at the current "
             "time."),
    i18n::en("The signer's certificate has been revoked ({})."),
    i18n::en("The document's embedded revocation information shows that the signer's "
             "certificate has not been revoked."),
    i18n::en("This document has not been modified since this signature was applied."),
    i18n::en("The document has been modified since this signature was applied, but the "
             "changes are permitted ({})."),
    i18n::en("The document has been altered since this signature was applied in ways it does "
             "not permit ({})."),
    i18n::en("The signer's certificate was not valid at the time of signing."),
    i18n::en("The signer's certificate has expired."),
    i18n::en("The signer's certificate is not yet valid."),
    i18n::en("Signed, as the signer claims, on {}."),
    i18n::en("The signer's identity is valid."),
    i18n::en("The signer's identity is unknown because it has not been included in your list "
             "of trusted certificates and none of its parent certificates are trusted "
             "certificates."),
    i18n::en("The signature includes an embedded timestamp."),
    i18n::en("Signing time is from the clock on the signer's computer."),
    i18n::en("The embedded timestamp token is valid and its authority is trusted; trusted "
             "time is {}."),
    i18n::en("The signature carries an unverified timestamp ({}): the timestamp authority is "
             "not in your list of trusted certificates, so the signing time claimed by the "
             "signer is used instead."),
    i18n::en("The signer's certificate is not in the signature."),
    i18n::en("The signature could not be read ({})."),
    i18n::en("The signature could not be verified ({})."),
    i18n::en("Folium can't check this signature yet: {}."),
    i18n::en("The document has been altered or corrupted since the signature was applied."),
    i18n::en("The signature uses the legacy adbe.x509.rsa_sha1 format."),
    i18n::en("The signature's timestamp token could not be verified ({})."),
    i18n::en("The signature's timestamp token does not cover the signature value."),
    i18n::en("The signature could not be checked ({})."),
    i18n::en("The signature value does not match the signer's certificate: the signature is "
             "corrupt."),
    i18n::en("The timestamp has no valid byte range."),
    i18n::en("The timestamp's byte range does not match the file."),
    i18n::en("The timestamp's byte range does not exclude exactly its contents."),
    i18n::en("The timestamp contents are not hexadecimal."),
    i18n::en("The timestamp token could not be read ({})."),
    i18n::en("The document has been altered or corrupted since the timestamp was applied."),
    i18n::en("The timestamp authority's certificate was not valid at the time of timestamping."),
    i18n::en("This document has not been modified since this timestamp was applied."),
    i18n::en("The document has been modified since this timestamp was applied, but the "
             "changes are permitted ({})."),
    i18n::en("The document has been altered since this timestamp was applied in ways it does "
             "not permit ({})."),
    i18n::en("The timestamp token is valid and its authority is trusted."),
    i18n::en("The timestamp token is valid, but the timestamp authority is not in your list "
             "of trusted certificates."),
    i18n::en("The signature has no valid byte range."),
    i18n::en("The signature's byte range does not match the file."),
    i18n::en("The signature's byte range does not exclude exactly its contents."),
    i18n::en("The signature contents are not hexadecimal."),
    i18n::en("The signer's certificate does not allow digital signatures (its key usage has "
             "neither digital signature nor non-repudiation)."),
    i18n::en("The signer's certificate is not issued for signing documents (its extended key "
             "usage has no document-signing purpose)."),
    i18n::en("The signer's certificate has critical extensions Folium does not recognize ({})."),
    i18n::en("form fill"),
    i18n::en("comments"),
    i18n::en("signature"),
    i18n::en("metadata"),
    i18n::en("document security store"),
    i18n::en("page content"),
    i18n::en("pages added or removed"),
    i18n::en("document structure"),
    i18n::en("links"),
    i18n::en("other changes"),
    i18n::en("the signed version could not be read"),
};

// What a signature's state looks like, shared by the header row and the details so the two can't
// disagree. `heading` is the English text; it is translated where it is drawn.
struct Status {
  std::string_view icon;
  theme::Color color;
  std::string_view heading;
};

// An unsigned field is settled first, so its verdict is never looked at. It has no heading, and
// `details` returns before it would need one.
Status status_of(const SignatureInfo& e) {
  if (!e.is_signed) return {"pen-line", {128, 128, 128, 255}, {}};
  switch (e.verdict) {
    case SignatureInfo::Valid:
      return {"circle-check", {45, 157, 120, 255}, i18n::en("Signature is valid:")};
    case SignatureInfo::Invalid:
      return {"circle-x", {215, 55, 63, 255}, i18n::en("Signature is INVALID:")};
    // Whatever is neither Valid nor Invalid is shown as unknown, so a verdict added later can't
    // appear as valid by mistake.
    default:
      return {"triangle-alert", {230, 134, 25, 255}, i18n::en("Signature validity is UNKNOWN:")};
  }
}

// Rows are remembered by field name, not by position, so they stay open when the list is sorted
// differently or replaced after validation.
bool is_expanded(const std::vector<std::string>& expanded, std::string_view field) {
  return std::ranges::find(expanded, field) != expanded.end();
}

// A plain function that can be handed to a detail's `said`, which needs a way to translate the
// English texts it is made of.
std::string translated(std::string_view english) { return std::string(i18n::t(english)); }

// A clickable one-line text; its label is what the accessibility tree reads.
gui::Response clickable_text(Column& col, const char* salt, std::string_view text,
                             const theme::FontId& font, theme::Color color, float x, bool underline,
                             Role role) {
  const auto size = theme::text_size(col.ui.ctx(), font, text);
  // The clickable area ends at the column's right edge but is at least 1 wide. In a column 200
  // wide, text of 180 starting at 60 gets 140. `col.y` is left alone, so the caller has to move
  // down itself.
  const Rect r{x, col.y, x + std::min(size.x, std::max(col.x0() + col.width() - x, 1.0f)),
               col.y + size.y};
  theme::paint_text(col.ui, {x, col.y}, font, color, text);
  if (underline) col.ui.painter().line({r.x0, r.y1 - 1}, {r.x1, r.y1 - 1}, color, 1);
  return col.ui.interact(salt, r, role, std::string(text));
}

// The header row; true when it asked to toggle.
bool header_row(Column& col, const Tokens& tokens, const SignatureInfo& e, bool expanded) {
  const float row_h = 22;
  const float cy = col.y + row_h / 2;
  float x = col.x0();
  // Kept in a variable rather than tested together with the title at once: a short-circuited test
  // would leave the title undrawn in the frame where the arrow is clicked.
  const bool chevron =
      icons::button(col.ui, {x, cy - 10}, expanded ? "chevron-down" : "chevron-right", 20, false,
                    i18n::t(expanded ? i18n::en("Collapse") : i18n::en("Expand")))
          .clicked;
  x += 20 + 4;
  const Status s = status_of(e);
  icons::paint(col.ui, {x, cy - 8, x + 16, cy + 8}, s.icon, 16, s.color);
  x += 16 + 6;
  const theme::FontId font = theme::semibold(12.5f);
  // Measured on a fixed sample, so titles sit at the same height whatever letters they contain.
  const float text_h = theme::text_size(col.ui.ctx(), font, "Ag").y;
  const float y = col.y;
  // clickable_text draws at `col.y`, so it is moved for a moment to centre the title in the row.
  // It is then set from the saved `y`, which makes the row exactly 22 high.
  col.y = cy - text_h / 2;
  const bool title =
      clickable_text(col, "signature-title", entry_title(e), font, tokens.text, x, false, Role::Button)
          .clicked;
  col.y = y + row_h;
  return chevron || title;
}

// A row of ordinary buttons that wraps when narrow; the index clicked.
std::optional<std::size_t> button_row(Column& col, const std::vector<std::string>& labels) {
  // Stays empty in a frame without a click. The index refers to `labels`, so a caller can look up
  // the matching action in a list of the same order.
  std::optional<std::size_t> clicked;
  float x = col.x0();
  float line_h = 0;
  const theme::FontId font = theme::medium(13);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const auto size = widgets::pill_size(theme::text_size(col.ui.ctx(), font, labels[i]).x);
    // The first button of a line never wraps, so one wider than the column is still placed and
    // leaves no blank line above it.
    if (x > col.x0() && x + size.x > col.x0() + col.width()) {
      x = col.x0();
      col.y += line_h + 4;
    }
    if (widgets::pill_button(col.ui, {x, col.y}, labels[i], false).clicked) clicked = i;
    x += size.x + 6;
    line_h = std::max(line_h, size.y);
  }
  // Moves below the last line. With no labels the height is 0 and the column stays where it was.
  col.y += line_h;
  return clicked;
}

// Draws in an indented column inside `outer` and at the end moves `outer.y` below it, since the
// child's position doesn't carry over by itself. The max calls keep the area from having a
// negative size in a narrow or short panel. `action` is written only on a click, so a choice made
// earlier in the frame survives.
void details(Column& outer, const Tokens& tokens, const SignatureInfo& e,
             std::optional<PanelAction>& action) {
  // Margins 44 left, 4 right, 2 above and 8 below; 3 points between items.
  Column col(outer.ui.child("signature-details",
                            {outer.x0() + 44, outer.y + 2,
                             std::max(outer.x0() + 44, outer.x0() + outer.width() - 4),
                             std::max(outer.y + 2, outer.ui.rect().y1)}));
  // A field without a signature has nothing to report, so it offers only the button to sign it and
  // skips the rest.
  if (!e.is_signed) {
    if (widgets::pill_button(col.ui, {col.x0(), col.y}, i18n::t("Sign this field\xE2\x80\xA6"), true)
            .clicked)
      action = PanelAction{PanelAction::Sign{e.field_name}};
    col.y += widgets::pill_size(0).y;
    outer.y = col.y + 8;
    return;
  }
  const theme::FontId heading = theme::semibold(12);
  const theme::FontId small = theme::proportional(11.5f);
  panels::label(col, i18n::t(status_of(e).heading), heading, tokens.text);
  col.space(3);
  // Details arrive as English templates with their values kept apart, so they are translated here,
  // at drawing time, and follow the interface's language.
  for (const auto& d : e.details) {
    panels::label(col, "\xE2\x80\xA2 " + d.said(translated), small, tokens.text_muted);
    col.space(3);
  }
  col.space(4);
  panels::label(col, i18n::t("Signature Details"), heading, tokens.text);
  col.space(3);
  // Takes the English name and translates it. A missing value writes no row at all, so the user
  // sees only what the signature really states.
  const auto row = [&](std::string_view name, const std::optional<std::string>& value) {
    if (!value) return;
    panels::label(col, std::string(i18n::t(name)) + ": " + *value, small, tokens.text);
    col.space(3);
  };
  row(i18n::en("Reason"), e.reason);
  row(i18n::en("Location"), e.location);
  row(i18n::en("Signing time"),
      e.date_text ? std::optional(signing_time_text(*e.date_text)) : std::nullopt);
  row(i18n::en("Algorithm"), e.algorithm);
  // Without the signer's certificate these three rows are left out.
  if (const auto& c = e.signer_certificate) {
    row(i18n::en("Signer"), c->subject.display());
    row(i18n::en("Issued by"), c->issuer.display());
    row(i18n::en("Valid"), i18n::fmt(i18n::t("{from} to {to}"), {{"from", cert_date(c->not_before)},
                                                                  {"to", cert_date(c->not_after)}}));
  }
  // Pages are counted from 0 inside and from 1 on screen: page 0 reads "on page 1", while the
  // action carries 0. A field without a page has nowhere to go and gets a plain row instead of a
  // link.
  if (e.page) {
    const std::string link =
        i18n::fmt(i18n::t("Field: {field} on page {p}"),
                  {{"field", e.field_name}, {"p", std::to_string(*e.page + 1)}});
    if (clickable_text(col, "signature-field-link", link, small, tokens.accent_text, col.x0(), true,
                       Role::Link)
            .clicked)
      action = PanelAction{PanelAction::GoToPage{*e.page}};
    // Makes up for clickable_text leaving `col.y` in place: one line's height plus the usual 3.
    col.y += theme::text_size(col.ui.ctx(), small, "Ag").y + 3;
  } else {
    row(i18n::en("Field"), e.field_name);
  }
  col.space(4);
  // `names` holds the English texts and `labels` their translations in the same order, so the
  // clicked index fits both.
  const auto names = signed_actions(e);
  std::vector<std::string> labels;
  for (const auto n : names) labels.emplace_back(i18n::t(n));
  if (const auto i = button_row(col, labels)) {
    const std::string_view n = names[*i];
    // Compares the English text, not the label, so it works in any language. The strings must stay
    // the same as those in `signed_actions`; one that matches none of them opens the certificate
    // viewer. Trust and export read the certificate without a test, because `signed_actions`
    // offers them only when there is one.
    if (n == "Add to trusted certificates")
      action = PanelAction{PanelAction::Trust{*e.signer_certificate}};
    else if (n == "View signed version")
      action = PanelAction{PanelAction::ViewSigned{e.signed_length}};
    else if (n == "Export certificate\xE2\x80\xA6")
      action = PanelAction{PanelAction::Export{*e.signer_certificate}};
    else
      action = PanelAction{PanelAction::ShowCertificates{viewer_list(e)}};
  }
  // Hands the height used back to the row, with the bottom margin of 8.
  outer.y = col.y + 8;
}

}  // namespace

// Returns pointers into `list`, so it must outlive them and not be changed meanwhile. `panel`
// builds the order anew for each drawing.
std::vector<const SignatureInfo*> listed_order(const std::vector<SignatureInfo>& list) {
  std::vector<const SignatureInfo*> out;
  out.reserve(list.size());
  for (const auto& e : list) out.push_back(&e);
  // False sorts before true, so signed entries come first, then lower revision counts. A field
  // unsigned, then revisions 2 and 1, become 1, 2, unsigned. The sort is stable, so equal entries
  // keep the list's order and don't jump about between frames.
  std::ranges::stable_sort(out, {}, [](const SignatureInfo* e) {
    return std::pair{!e->is_signed, e->revisions};
  });
  return out;
}

// Turns a PDF date into readable text without converting time zones: "D:20240309141500+02'00'"
// gives "2024-03-09 14:15:00 +02:00". It works on characters and doesn't check that the month or
// hour is in range.
std::string signing_time_text(std::string_view pdf_date) {
  std::string_view d = pdf_date;
  if (d.starts_with("D:")) d.remove_prefix(2);
  // The length is tested first, so the reads here and the substr calls that rely on this check
  // stay within the text.
  const auto digits = [&](std::size_t at, std::size_t n) {
    if (d.size() < at + n) return false;
    for (std::size_t i = at; i < at + n; ++i)
      if (d[i] < '0' || d[i] > '9') return false;
    return true;
  };
  // Without a full year, month and day there is nothing to lay out, so the text is given whole,
  // "D:" included, rather than with a guessed date.
  if (!digits(0, 8)) return std::string(folium_feature::data(pdf_date));
  // Parts of the time may be left out in a PDF date, and each missing one counts as "00":
  // "D:20240309" gives "2024-03-09 00:00:00".
  const auto part = [&](std::size_t at) {
    return digits(at, 2) ? std::string(d.substr(at, 2)) : std::string("00");
  };
  std::string out = std::string(d.substr(0, 4)) + "-" + std::string(d.substr(4, 2)) + "-" +
                    std::string(d.substr(6, 2)) + " " + part(8) + ":" + part(10) + ":" + part(12);
  // Fourteen digits for date and time come first, so the zone mark is at index 14. With no zone
  // there, none is shown, as the time's relation to UTC is then unknown.
  if (d.size() > 14 && d[14] == 'Z') {
    out += " UTC";
  } else if (d.size() > 14 && (d[14] == '+' || d[14] == '-') && digits(15, 2)) {
    // The PDF writes the offset as +02'00'; the interface as +02:00.
    out += std::string(" ") + d[14] + std::string(d.substr(15, 2)) + ":";
    // The minutes start at 18 after an apostrophe and at 17 without one, so "+02'30'" and "+0230"
    // both give "+02:30". If they are missing, "+02" gives "+02:00".
    const std::size_t minutes = d.size() > 17 && d[17] == '\'' ? 18 : 17;
    out += digits(minutes, 2) ? std::string(d.substr(minutes, 2)) : std::string("00");
  }
  return out;
}

std::string entry_title(const SignatureInfo& e) {
  if (!e.is_signed)
    return i18n::fmt(i18n::t("Unsigned signature field: {name}"), {{"name", e.field_name}});
  const std::string rev = std::to_string(e.revisions);
  // Empty for an unknown signer; the templates chosen in that case have no {name}, so the blank
  // never shows.
  const std::string name = e.signer_name.value_or("");
  // Four whole sentences instead of joined pieces, because word order differs between languages.
  // The choice is made on the English text and translated once at the end.
  std::string_view templ;
  if (e.signer_name)
    templ = e.certified ? i18n::en("Rev. {rev}: Certified by {name}")
                        : i18n::en("Rev. {rev}: Signed by {name}");
  else
    templ = e.certified ? i18n::en("Rev. {rev}: Certified by an unknown signer")
                        : i18n::en("Rev. {rev}: Signed by an unknown signer");
  return i18n::fmt(i18n::t(templ), {{"rev", rev}, {"name", name}});
}

// Opens a closed row and closes an open one. Erasing removes every entry equal to the name, so the
// row is surely closed afterwards.
void toggle_expanded(std::vector<std::string>& expanded, std::string_view field) {
  if (is_expanded(expanded, field))
    std::erase(expanded, field);
  else
    expanded.emplace_back(field);
}

// Gives the English texts of the buttons in display order. They are views of string literals, so
// they stay valid after the call. `details` matches them by their wording to pick the action.
std::vector<std::string_view> signed_actions(const SignatureInfo& e) {
  std::vector<std::string_view> out;
  const bool cert = e.signer_certificate.has_value();
  // Trust is offered only while the verdict is Unknown, and only with a certificate to add.
  if (cert && e.verdict == SignatureInfo::Unknown)
    out.push_back(i18n::en("Add to trusted certificates"));
  // Offered for any signed entry, as it needs no certificate.
  out.push_back(i18n::en("View signed version"));
  if (cert) {
    out.push_back(i18n::en("Show certificate\xE2\x80\xA6"));
    out.push_back(i18n::en("Export certificate\xE2\x80\xA6"));
  }
  return out;
}

// The signer's certificate comes first and the chain follows in its own order. The chain may
// include the signer too, so entries with the same DER bytes are skipped: signer, CA, root stays
// three entries, not four. Without a signer's certificate the list is empty, even if there is a
// chain.
std::vector<Certificate> viewer_list(const SignatureInfo& e) {
  std::vector<Certificate> out;
  if (!e.signer_certificate) return out;
  out.push_back(*e.signer_certificate);
  for (const auto& c : e.chain)
    if (c.der != e.signer_certificate->der) out.push_back(c);
  return out;
}

// Repeated endings are all removed, so "a.pdf.pdf" gives "a (signed version).pdf". The extension
// is added after translation, so a translation can't alter it.
std::string signed_version_name(std::string_view name) {
  while (name.ends_with(".pdf")) name.remove_suffix(4);
  return i18n::fmt(i18n::t("{name} (signed version)"), {{"name", name}}) + ".pdf";
}

// Draws the tab and returns what the user asked for, leaving it to the caller to carry out. At
// most one action comes back per frame; a later click replaces an earlier one. Only `expanded` is
// changed here.
std::optional<PanelAction> panel(Column& col, const Tokens& tokens,
                                 const folium_engine::SharedSignatures& list,
                                 std::vector<std::string>& expanded) {
  std::optional<PanelAction> action;
  if (widgets::pill_button(col.ui, {col.x0(), col.y}, i18n::t("Validate all"), false).clicked)
    action = PanelAction{PanelAction::ValidateAll{}};
  col.y += widgets::pill_size(0).y;
  col.space(6);
  // No list yet and a list without entries look the same to the user.
  if (!list || list->empty()) {
    col.space(24);
    const float cx = col.x0() + col.width() / 2;
    icons::paint(col.ui, {cx - 16, col.y, cx + 16, col.y + 32}, panels::empty_icon("signature"), 32,
                 tokens.text_faint);
    col.space(32 + 6);
    const std::string sentence(i18n::t("This document has no signatures."));
    const theme::FontId font = theme::proportional(13);
    // Limited to the column's width, so a long sentence wraps in a narrow panel. The area below is
    // 1 wider than measured, so that rounding doesn't wrap one that just fits.
    const float w = std::min(theme::text_size(col.ui.ctx(), font, sentence).x, col.width());
    Column centred(col.ui.child("signatures-empty", {cx - w / 2, col.y, cx + w / 2 + 1,
                                                     std::max(col.y, col.ui.rect().y1)}));
    // The label moves only the inner column, so its height is added to the outer one here.
    col.space(panels::label(centred, sentence, font, tokens.text_muted));
    return action;
  }
  const auto order = listed_order(*list);
  for (std::size_t i = 0; i < order.size(); ++i) {
    const SignatureInfo& e = *order[i];
    // Each row has its own child, because the names used inside, such as "signature-title", are
    // the same in all rows and would clash. How tall an open row gets is known only after drawing
    // it, so its area reaches far below the visible part.
    Column row(col.ui.child(static_cast<std::uint64_t>(i) + 1,
                            {col.x0(), col.y, col.x0() + col.width(),
                             std::max(col.y, col.ui.rect().y1) + 100000}));
    const bool open = is_expanded(expanded, e.field_name);
    // The click is kept and applied after the details are drawn, so this frame still shows the row
    // as its arrow does; the change is visible in the next one.
    const bool toggle = header_row(row, tokens, e, open);
    if (open) details(row, tokens, e, action);
    if (toggle) toggle_expanded(expanded, e.field_name);
    // The row ends where its header or its details ended, and the next starts 2 below that.
    col.y = row.y + 2;
  }
  return action;
}

}  // namespace folium_ui::sign_ui
