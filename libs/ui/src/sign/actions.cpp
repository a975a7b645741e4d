// What the Signatures tab and the certificate viewer lead to: trusting a signer (after the
// user confirmed it), opening the signed version or a revision as a new tab, exporting a
// certificate, showing the viewer and re-validating every open document.

#include <algorithm>

#include "dialogs/parts.hpp"
#include "folium/engine/session.hpp"
#include "folium/sign/keys.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/signing.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/dialogs/modal.hpp"
#include "folium/ui/dialogs/registry.hpp"
#include "folium/ui/documents/closing.hpp"
#include "folium/ui/documents/saving.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/sign/panel.hpp"
#include "folium/ui/sign/sign_ui.hpp"

namespace folium_ui::sign_ui {

namespace {

using loom_ui::gui::Ui;

// The new document as the last tab, made active, with the reading colours of the window.
void open_as_tab(FoliumApp& app, folium_engine::DocId id) {
  app.session.set_reading_colors(id, app.reading_colors);
  const folium_engine::Document* doc = app.session.get(id);
  if (doc == nullptr) return;
  app.tabs.push_back(make_tab(app, canvas::DocView::make(id, doc->info, app.view_defaults)));
  app.active_tab = app.tabs.size() - 1;
}

const folium_engine::Document* active_doc(const FoliumApp& app) {
  const auto tab = app.active_document();
  return tab ? app.session.get(app.tabs[*tab]->view.doc) : nullptr;
}

}  // namespace

void trust_certificate(FoliumApp& app, const Certificate& certificate) {
  std::vector<Certificate> trusted;
  if (app.session.trusted) trusted = app.session.trusted->certificates;
  if (std::ranges::none_of(trusted, [&](const Certificate& c) { return c.der == certificate.der; }))
    trusted.push_back(certificate);
  app.session.set_trusted_certificates(std::move(trusted));
}

void ask_trust(FoliumApp& app, Certificate certificate) {
  app.signing->signatures.trust_asked = std::move(certificate);
}

void trust_prompt(FoliumApp& app, loom_ui::gui::Context& ctx) {
  auto& asked = app.signing->signatures.trust_asked;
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
    if (const auto clicked = col.buttons({{i18n::t("Trust"), true}, {i18n::t("Cancel"), false}}))
      answer = *clicked == 0;
    return col.y - body.rect().y0;
  });
  if (!answer && m.should_close) answer = false;
  if (!answer) return;
  Certificate certificate = std::move(*asked);
  asked.reset();
  if (*answer) trust_certificate(app, certificate);
}

void view_signed_version(FoliumApp& app, std::uint64_t length) {
  const folium_engine::Document* doc = active_doc(app);
  if (doc == nullptr || !doc->bytes) return;
  const auto& all = *doc->bytes;
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(length, all.size()));
  auto bytes = folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(all.data(), all.data() + n));
  auto opened = app.session.open(signed_version_name(doc->name), std::nullopt, std::move(bytes),
                                 doc->password);
  if (!opened) {
    app.notify("Couldn't open the signed version: {e}", {{"e", i18n::describe(opened.error())}});
    return;
  }
  open_as_tab(app, *opened);
}

void open_revision(FoliumApp& app, std::uint32_t n) {
  const auto tab = app.active_document();
  if (!tab) return;
  auto opened = app.session.open_revision(app.tabs[*tab]->view.doc, n);
  if (!opened) {
    app.notify("Couldn't open revision {n}: {e}",
               {{"n", std::to_string(n)}, {"e", i18n::describe(opened.error())}});
    return;
  }
  open_as_tab(app, *opened);
}

void export_certificate(FoliumApp& app, const Certificate& certificate) {
  const std::string pem = folium_sign::x509::to_pem(certificate);
  std::vector<closing::OutFile> files;
  files.push_back({export_name(certificate),
                   folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(pem.begin(), pem.end()))});
  saving::write_files(app, std::move(files), std::string(i18n::t("Export certificate")));
}

void show_certificates(FoliumApp& app, std::vector<Certificate> certificates) {
  app.signing->signatures.viewer = CertViewer{std::move(certificates), 0, 0};
  app.dialog = Dialog{Dialog::CertificateViewer};
}

void sign_field(FoliumApp& app, const std::string& field) {
  std::uint32_t page = 0;
  if (const auto tab = app.active_document())
    page = static_cast<std::uint32_t>(app.tabs[*tab]->view.page);
  start_signing(app, page, std::nullopt, field, std::nullopt);
}

void carry_out(FoliumApp& app, PanelAction action) {
  std::visit(
      [&app](auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, PanelAction::ValidateAll>) {
          app.run_command("sign.validate");
        } else if constexpr (std::is_same_v<A, PanelAction::GoToPage>) {
          if (const auto tab = app.active_document()) app.tabs[*tab]->view.go_to_page(a.page);
        } else if constexpr (std::is_same_v<A, PanelAction::Trust>) {
          ask_trust(app, std::move(a.certificate));
        } else if constexpr (std::is_same_v<A, PanelAction::ViewSigned>) {
          view_signed_version(app, a.length);
        } else if constexpr (std::is_same_v<A, PanelAction::Sign>) {
          sign_field(app, a.field);
        } else if constexpr (std::is_same_v<A, PanelAction::Export>) {
          export_certificate(app, a.certificate);
        } else {
          show_certificates(app, std::move(a.certificates));
        }
      },
      action.value);
}

}  // namespace folium_ui::sign_ui
