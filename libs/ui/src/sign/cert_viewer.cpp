// The certificate viewer: the chain column, the Summary, Details and Trust tabs of the
// selected certificate, and its dialog in the host, which carries out what it asks.

#include "folium/ui/sign/cert_viewer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "folium/ui/shared/dialog_parts.hpp"
#include "folium/engine/session.hpp"
#include "folium/sign/keys.hpp"
#include "folium/ui/shared/dialog_registry.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "folium/ui/sign/family.hpp"
#include "folium/ui/sign/panel.hpp"

namespace folium_ui::sign_ui {

namespace gui = loom_ui::gui;
using folium_sign::x509::Certificate;
using gui::Rect;
using gui::Role;
using gui::Ui;

namespace {

// Draws a certificate chain beside the details of the selected certificate and reports what the
// user asked for. The chain is stored with the signer's end first and the top last, and the column
// shows it the other way round. Selection and tab live in the viewer state, which drawing both
// corrects and changes. Drawing returns a close flag, an optional action and the height used; the
// host's dialog body then turns the action into a trust question or an export. Trust is judged
// against a list passed in, so drawing never alters it.
std::string digest_hex(folium_sign::keys::DigestAlg alg, const Certificate& c) {
  const auto d = folium_sign::keys::digest(alg, {std::span<const std::uint8_t>(c.der)});
  return d ? hex(*d) : std::string();
}

// Identity means the full encoding, so two certificates with the same subject but different
// contents are not the same.
bool same_der(const Certificate& a, const Certificate& b) { return a.der == b.der; }

bool among(const Certificate& c, std::span<const Certificate> list) {
  return std::ranges::any_of(list, [&](const Certificate& t) { return same_der(t, c); });
}

// Label and value rows in two columns, 12 points apart across and 5 down.
float grid(Ui& ui, float top, const std::vector<CertRow>& rows, const theme::Tokens& tokens,
           const char* salt) {
  Ui g = ui.child(salt, ui.rect());
  const theme::FontId font = theme::proportional(12.5f);
  std::vector<std::string> labels;
  float label_w = 0;
  // A first pass translates the labels and finds the widest, because the value column can't be
  // placed before that width is known.
  for (const auto& [label, value] : rows) {
    labels.emplace_back(i18n::tr_ctx("certificate", label));
    label_w = std::max(label_w, widgets::text_width(g.ctx(), labels.back(), font));
  }
  float y = top;
  const float value_x = g.rect().x0 + label_w + 12;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The row number goes into the child's id, which keeps rows with equal text apart.
    Ui row = g.child(static_cast<std::uint64_t>(i) + 1, {g.rect().x0, y, g.rect().x1, g.rect().y1});
    const auto l = widgets::wrapped_text(row, {g.rect().x0, y}, labels[i], font, tokens.text_muted,
                                         false);
    Ui value = row.child("value", {value_x, y, g.rect().x1, g.rect().y1});
    const auto v = widgets::wrapped_text(value, {value_x, y}, rows[i].second, font, tokens.text, false);
    // The taller cell sets the next row: a label ending at 115 beside a value wrapped down to 145
    // puts the next row at 150.
    y = std::max(l.rect.y1, v.rect.y1) + 5;
  }
  return y;
}

}  // namespace

// Month, day and time are padded to two digits, so month 3 prints as 03, and snprintf keeps the
// text within the buffer.
std::string cert_date(const folium_sign::der::Time& t) {
  char text[48];
  std::snprintf(text, sizeof text, "%04u.%02u.%02u %02u:%02u:%02u UTC", t.year, t.month, t.day,
                t.hour, t.minute, t.second);
  return text;
}

// The labels stay as English keys here and are translated by grid, while the values are already in
// their final form. A certificate without a key usage extension reads "Any"; details_rows says
// "Not present" for the same case.
std::vector<CertRow> summary_rows(const Certificate& c) {
  const auto& usage = c.extensions.key_usage;
  return {{i18n::en("Issued to"), c.subject.display()},
          {i18n::en("Issued by"), c.issuer.display()},
          {i18n::en("Valid from"), cert_date(c.not_before)},
          {i18n::en("Valid to"), cert_date(c.not_after)},
          {i18n::en("Intended usage"), usage ? key_usage(*usage) : std::string(i18n::t("Any"))}};
}

std::vector<CertRow> details_rows(const Certificate& c) {
  using folium_sign::keys::DigestAlg;
  const auto& usage = c.extensions.key_usage;
  // Equal issuer and subject names are not enough; the certificate's signature must also verify
  // with its own key.
  const bool self_signed = c.issuer.der == c.subject.der && c.signed_by(c);
  return {
      {i18n::en("Version"), "3"},
      {i18n::en("Serial number"), c.serial_hex()},
      {i18n::en("Issuer"), c.issuer.display()},
      {i18n::en("Subject"), c.subject.display()},
      {i18n::en("Validity starts"), cert_date(c.not_before)},
      {i18n::en("Validity ends"), cert_date(c.not_after)},
      {i18n::en("Public key"), c.public_key.describe()},
      {i18n::en("Basic constraints"),
       std::string(i18n::t(c.extensions.ca ? i18n::en("Certificate authority")
                                           : i18n::en("End entity")))},
      {i18n::en("Key usage"), usage ? key_usage(*usage) : std::string(i18n::t("Not present"))},
      {i18n::en("Self-signed"), std::string(i18n::t(self_signed ? i18n::en("Yes") : i18n::en("No")))},
      {i18n::en("SHA-1 digest"), digest_hex(DigestAlg::Sha1, c)},
      {i18n::en("SHA-256 digest"), digest_hex(DigestAlg::Sha256, c)},
  };
}

// Looks from the selected certificate towards the top of the chain, never below it. With three
// certificates and only index 2 trusted, selecting 0 or 1 gives ThroughChain and selecting 2 gives
// Trusted. With only index 0 trusted, selecting 2 gives NotTrusted.
TrustState trust_state(const CertViewer& viewer, std::span<const Certificate> trusted) {
  if (viewer.certs.empty()) return TrustState::NotTrusted;
  // The selection may lie past the end, so it is clamped; the check for an empty chain has to come
  // first, or the subtraction would wrap around.
  const std::size_t at = std::min(viewer.selected, viewer.certs.size() - 1);
  if (among(viewer.certs[at], trusted)) return TrustState::Trusted;
  for (std::size_t i = at + 1; i < viewer.certs.size(); ++i)
    if (among(viewer.certs[i], trusted)) return TrustState::ThroughChain;
  return TrustState::NotTrusted;
}

// Pairs each displayed row with its index in certs and its indent. Three certificates give (2, 0),
// (1, 12) and (0, 24), so the last one stored is drawn first and furthest left.
std::vector<std::pair<std::size_t, float>> chain_rows(const CertViewer& viewer) {
  std::vector<std::pair<std::size_t, float>> out;
  const std::size_t n = viewer.certs.size();
  for (std::size_t k = 0; k < n; ++k)
    out.emplace_back(n - 1 - k, std::round(12.0f * static_cast<float>(k) * 32.0f) / 32.0f);
  return out;
}

std::string export_name(const Certificate& cert) { return cert.subject.display_name() + ".cer"; }

namespace {

// The height is for the host's dialog; cert_viewer passes on only the other two.
struct Drawn {
  bool close = false;
  std::optional<CertAction> action;
  float height = 0;
};

Drawn draw_viewer(Ui& ui, CertViewer& viewer, std::span<const Certificate> trusted,
                  const theme::Tokens& tokens) {
  bool close = false;
  std::optional<CertAction> action;
  dialogs::Column col{ui, ui.rect().y0};
  col.title(i18n::t("Certificate Viewer"));
  col.text(i18n::t("This dialog shows the details of a certificate and its chain."),
           dialogs::body_font(ui.ctx()), tokens.text_muted);
  col.space(8);
  // The selection is brought into range before it is used as an index below.
  if (!viewer.certs.empty()) viewer.selected = std::min(viewer.selected, viewer.certs.size() - 1);
  else viewer.selected = 0;
  const float top = col.y;
  float bottom = top;
  // The chain column, the top of the chain first.
  constexpr float kRow = 28;
  const float x0 = ui.rect().x0;
  {
    const auto rows = chain_rows(viewer);
    const theme::FontId font = theme::proportional(12.5f);
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const auto [index, indent] = rows[k];
      const float y = top + kRow * static_cast<float>(k);
      const Rect r{x0 + indent, y, x0 + 200, y + kRow};
      const bool selected = index == viewer.selected;
      const std::string name = viewer.certs[index].display_name();
      // The row number is part of the id because two certificates in a chain can share a display
      // name.
      auto resp = ui.interact(widgets::Salt("chain-row", name, std::to_string(k)).c_str(), r,
                              Role::Button, name);
      if (selected || resp.hovered)
        ui.painter().rect_filled(r, selected ? tokens.selection : tokens.hover, 4);
      widgets::row_text(ui, r.x0 + 6, (r.y0 + r.y1) / 2, name, font, tokens.text, r.width() - 8);
      // The details column is drawn after this loop and follows the click in the same frame, while
      // the row's highlight follows in the next.
      if (resp.clicked) viewer.selected = index;
      bottom = std::max(bottom, r.y1);
    }
  }
  // The details column.
  if (!viewer.certs.empty()) {
    const Certificate& cert = viewer.certs[viewer.selected];
    // The chain rows end at 200 and the details start at 216, which leaves a gap of 16 points.
    Ui details = ui.child("cert-details", {x0 + 216, top, x0 + 216 + 440, ui.rect().y1});
    float y = top;
    float x = details.rect().x0;
    constexpr std::array<std::string_view, 3> kTabs{i18n::en("Summary"), i18n::en("Details"),
                                                    i18n::en("Trust")};
    for (std::uint8_t i = 0; i < kTabs.size(); ++i) {
      const std::string label(i18n::t(kTabs[i]));
      if (widgets::pill_button(details, {x, y}, label, viewer.tab == i).clicked) viewer.tab = i;
      // The next pill starts 6 points after this one, with the width measured from the translated
      // label, so it fits any language.
      x += widgets::pill_size(widgets::text_width(ui.ctx(), label, theme::medium(13))).x + 6;
    }
    y += kRow + 8;
    if (viewer.tab == 0) {
      y = grid(details, y, summary_rows(cert), tokens, "summary-grid");
    } else if (viewer.tab == 1) {
      y = grid(details, y, details_rows(cert), tokens, "details-grid");
    } else {
      dialogs::Column trust{details, y};
      // Only NotTrusted offers the button to add the certificate; one trusted through the chain
      // gets just the explanation.
      const auto state = trust_state(viewer, trusted);
      const theme::FontId font = dialogs::body_font(ui.ctx());
      if (state == TrustState::Trusted) {
        trust.text(i18n::t("This certificate is in your list of trusted certificates."), font,
                   tokens.text);
      } else if (state == TrustState::ThroughChain) {
        trust.text(i18n::t("This certificate is trusted through a certificate above it in the chain."),
                   font, tokens.text);
      } else {
        trust.text(i18n::t("This certificate is not trusted. Signatures made with it show an "
                           "unknown identity."),
                   font, tokens.text);
        trust.space(8);
        if (widgets::pill_button(details, {details.rect().x0, trust.y},
                                 i18n::t("Add to Trusted Certificates"), false)
                .clicked)
          action = CertAction{CertAction::Trust{cert}};
        // The button was placed directly and did not move the column, so its height is added by
        // hand.
        trust.space(kRow);
      }
      y = trust.y;
    }
    y += 8;
    if (widgets::pill_button(details, {details.rect().x0, y}, i18n::t("Export\xE2\x80\xA6"), false)
            .clicked)
      action = CertAction{CertAction::Export{cert}};
    y += kRow;
    // The taller of the two columns decides where the OK button goes.
    bottom = std::max(bottom, y);
  }
  col.y = bottom + 10;
  // There is a single button, so any index returned means OK.
  if (col.buttons({{i18n::t("OK"), true}})) close = true;
  return {close, std::move(action), col.y - ui.rect().y0};
}

}  // namespace

std::pair<bool, std::optional<CertAction>> cert_viewer(Ui& ui, CertViewer& viewer,
                                                       std::span<const Certificate> trusted,
                                                       const theme::Tokens& tokens) {
  auto drawn = draw_viewer(ui, viewer, trusted, tokens);
  return {drawn.close, std::move(drawn.action)};
}

float SignFamily::viewer_body(loom_ui::gui::Ui& ui, dialogs::DialogOutcome& outcome) {
  auto& viewer = state_.signatures.viewer;
  // Without a viewer state there is nothing to draw, so the dialog is told to close and takes no
  // height.
  if (!viewer) {
    outcome.close = true;
    return 0;
  }
  // A copy of the list is taken, and it stays valid as the span that drawing reads.
  const std::vector<folium_sign::x509::Certificate> all = trusted();
  const theme::Tokens tokens = theme::Tokens::get(ui.ctx());
  auto drawn = draw_viewer(ui, *viewer, all, tokens);
  if (drawn.close) outcome.close = true;
  if (drawn.action) {
    // The button in the viewer only raises the question; the list changes after trust_prompt is
    // answered with Trust.
    if (const auto* t = std::get_if<CertAction::Trust>(&drawn.action->value))
      ask_trust(t->certificate);
    else if (const auto* e = std::get_if<CertAction::Export>(&drawn.action->value))
      export_certificate(e->certificate);
  }
  return drawn.height;
}

}  // namespace folium_ui::sign_ui

namespace folium_ui::dialogs {

// The name must match the one that show_certificates opens and bind_dialogs binds.
void register_signature_viewer_dialogs(DialogRegistry& r) {
  r.add("CertificateViewer", bound(700));
}

}  // namespace folium_ui::dialogs
