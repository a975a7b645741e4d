// What the Signatures tab and the certificate viewer lead to: trusting a signer (after the
// user confirmed it), opening the signed version or a revision as a new tab, exporting a
// certificate, showing the viewer and re-validating every open document.

#include <algorithm>

#include "folium/ui/shared/dialog_parts.hpp"
#include "folium/engine/session.hpp"
#include "folium/sign/keys.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/look/modal.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/sign/family.hpp"
#include "folium/ui/sign/panel.hpp"
#include "folium/ui/sign/sign_ui.hpp"

namespace folium_ui::sign_ui {

namespace {

using loom_ui::gui::Ui;

}  // namespace

// Carries out what the signature views ask for, with the trusted certificates held in the shared
// session and passing questions held in the signature state. Changes to trust read the whole list,
// alter a copy and set it again through the documents. A request for trust is only stored at
// first; a prompt drawn later asks the user, and the list changes only on a yes. Signed versions
// and revisions open as new tabs, and their failures become notices. Panel actions arrive as one
// variant and are sent on to the matching method.
std::vector<Certificate> SignFamily::trusted() const {
  if (const auto& shared = documents_.session().trusted) return shared->certificates;
  return {};
}

void SignFamily::set_trusted(std::vector<Certificate> certificates) {
  documents_.set_trusted(std::move(certificates));
}

// Two certificates count as the same when their DER bytes are equal, so a repeated request adds no
// second entry. The list is set again even then.
void SignFamily::trust_certificate(const Certificate& certificate) {
  std::vector<Certificate> all = trusted();
  if (std::ranges::none_of(all, [&](const Certificate& c) { return c.der == certificate.der; }))
    all.push_back(certificate);
  set_trusted(std::move(all));
}

// Nothing is trusted yet: trust_prompt shows the stored certificate on a later call, and a second
// request before the answer replaces the first.
void SignFamily::ask_trust(Certificate certificate) {
  state_.signatures.trust_asked = std::move(certificate);
}

void SignFamily::trust_prompt(loom_ui::gui::Context& ctx) {
  auto& asked = state_.signatures.trust_asked;
  if (!asked) return;
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  widgets::Modal m = widgets::modal(ctx, "trust_prompt");
  std::optional<bool> answer;
  widgets::show_modal(m, 460, [&](Ui& body) {
    dialogs::Column col{body, body.rect().y0};
    col.header("shield-check", tokens.accent, i18n::t("Trust this certificate?"),
               theme::semibold(16));
    col.space(6);
    col.text(asked->display_name(), theme::semibold(14), tokens.text);
    col.space(4);
    // The fingerprint covers the complete DER encoding; if the digest fails, the text shows an
    // empty value.
    const auto sha256 = folium_sign::keys::digest(folium_sign::keys::DigestAlg::Sha256,
                                                  {std::span<const std::uint8_t>(asked->der)});
    col.text(i18n::fmt(i18n::t("SHA-256 fingerprint: {hex}"),
                       {{"hex", sha256 ? hex(*sha256) : std::string()}}),
             dialogs::small_font(ctx), tokens.text_muted);
    col.space(6);
    col.text(i18n::t("Signatures made with this certificate will show a valid identity in every "
                     "document."),
             dialogs::body_font(ctx), tokens.text);
    col.space(14);
    // The index follows the order of this list, so 0 must stay the Trust button.
    if (const auto clicked = col.buttons({{i18n::t("Trust"), true}, {i18n::t("Cancel"), false}}))
      answer = *clicked == 0;
    return col.y - body.rect().y0;
  });
  // Closing the window without a button counts as Cancel, but a button clicked in the same frame
  // wins.
  if (!answer && m.should_close) answer = false;
  if (!answer) return;
  // The certificate is moved out and the request cleared first, so the prompt is gone whichever
  // answer was given.
  Certificate certificate = std::move(*asked);
  asked.reset();
  if (*answer) trust_certificate(certificate);
}

void SignFamily::view_signed_version(std::uint64_t length) {
  const auto active = documents_.active();
  const folium_engine::Document* doc = active ? documents_.document(*active) : nullptr;
  if (doc == nullptr || !doc->bytes) return;
  const auto& all = *doc->bytes;
  // The length is compared in 64 bits before it is narrowed, and it can't pass the end of the
  // data: 5000 asked of 3000 bytes gives 3000.
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(length, all.size()));
  auto bytes = folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(all.data(), all.data() + n));
  // The prefix opens with the password of the document it was cut from.
  auto opened = documents_.open_bytes_as_tab(signed_version_name(doc->name), std::move(bytes),
                                             doc->password);
  if (!opened)
    notices_.notify("Couldn't open the signed version: {e}",
                    {{"e", i18n::describe(opened.error())}});
}

void SignFamily::open_revision(std::uint32_t n) {
  const auto active = documents_.active();
  if (!active) return;
  auto opened = documents_.open_revision_as_tab(*active, n);
  if (!opened)
    notices_.notify("Couldn't open revision {n}: {e}",
                    {{"n", std::to_string(n)}, {"e", i18n::describe(opened.error())}});
}

void SignFamily::export_certificate(const Certificate& certificate) {
  const std::string pem = folium_sign::x509::to_pem(certificate);
  dialogs_.save_in_folder(
      export_name(certificate),
      folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(pem.begin(), pem.end())),
      std::string(i18n::t("Export certificate")));
}

void SignFamily::show_certificates(std::vector<Certificate> certificates) {
  // The viewer state must be in place before the dialog opens, because viewer_body closes the
  // dialog when it finds none.
  state_.signatures.viewer = CertViewer{std::move(certificates), 0, 0};
  dialogs_.open("CertificateViewer");
}

void SignFamily::sign_field(const std::string& field) {
  // Page 0 stands in when no document is active or it has no view.
  std::uint32_t page = 0;
  if (const auto active = documents_.active())
    if (const canvas::DocView* view = documents_.view(*active))
      page = static_cast<std::uint32_t>(view->page);
  start_signing(page, std::nullopt, field, std::nullopt);
}

void SignFamily::carry_out(PanelAction action) {
  // The action is visited by mutable reference, so its certificates can be moved out of this
  // by-value copy.
  std::visit(
      [this](auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, PanelAction::ValidateAll>) {
          workspace_.run_command("sign.validate");
        } else if constexpr (std::is_same_v<A, PanelAction::GoToPage>) {
          if (const auto active = documents_.active())
            if (canvas::DocView* view = documents_.view(*active)) view->go_to_page(a.page);
        } else if constexpr (std::is_same_v<A, PanelAction::Trust>) {
          ask_trust(std::move(a.certificate));
        } else if constexpr (std::is_same_v<A, PanelAction::ViewSigned>) {
          view_signed_version(a.length);
        } else if constexpr (std::is_same_v<A, PanelAction::Sign>) {
          sign_field(a.field);
        } else if constexpr (std::is_same_v<A, PanelAction::Export>) {
          export_certificate(a.certificate);
        } else {
          // The last branch takes whatever alternative is left, so a new kind of action needs its
          // own branch above unless it also carries certificates.
          show_certificates(std::move(a.certificates));
        }
      },
      action.value);
}

}  // namespace folium_ui::sign_ui
