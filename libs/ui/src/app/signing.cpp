// The signing family's calls made on the application: the screens and tests that hold the
// application reach the family's one through them.

#include "folium/ui/app/signing.hpp"

#include "folium/ui/app.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/sign/family.hpp"

namespace folium_ui::sign_ui {

// Like the other calls here, this looks the family up through signing_of on every call and keeps
// no pointer to it. The path is taken by value and moved on, while the certificate is only
// referred to for the length of the call.
std::size_t add_digital_id(FoliumApp& app, std::string path,
                           const folium_sign::x509::Certificate& certificate) {
  return signing_of(app).add_digital_id(std::move(path), certificate);
}
SignDraft* draft(FoliumApp& app) { return signing_of(app).draft(); }
void drop_draft(FoliumApp& app) { signing_of(app).drop_draft(); }
// The result holds either a number or a translated text telling why no ID was made, so test it
// before reading the number.
std::expected<std::size_t, i18n::Text> create_digital_id(FoliumApp& app, const NewIdDraft& form) {
  return signing_of(app).create_digital_id(form);
}
std::expected<std::size_t, i18n::Text> import_digital_id(FoliumApp& app, const NewIdDraft& form) {
  return signing_of(app).import_digital_id(form);
}
// An empty placement, field or certify is handed on as empty; no default is filled in on the way.
void start_signing(FoliumApp& app, std::uint32_t page,
                   std::optional<std::array<double, 4>> placement,
                   std::optional<std::string> field, std::optional<std::uint8_t> certify) {
  signing_of(app).start_signing(page, placement, std::move(field), certify);
}
// The error is itself optional: a failure may come without a text, so a caller has to check for
// one before showing it.
std::expected<void, std::optional<i18n::Text>> finish_signing(FoliumApp& app) {
  return signing_of(app).finish_signing();
}
void poll_signing(FoliumApp& app) { signing_of(app).poll_signing(); }
bool signing_running(const FoliumApp& app) { return signing_of(app).signing_running(); }
void pick_sign_graphic_image(FoliumApp& app) { signing_of(app).pick_sign_graphic_image(); }
void use_sign_graphic_image(FoliumApp& app, const std::string& path) {
  signing_of(app).use_sign_graphic_image(path);
}
void carry_out(FoliumApp& app, PanelAction action) { signing_of(app).carry_out(std::move(action)); }
void trust_certificate(FoliumApp& app, const Certificate& certificate) {
  signing_of(app).trust_certificate(certificate);
}
// Takes its own copy of the certificate and moves it on, so the caller's may go away after the
// call; trust_certificate borrows it instead.
void ask_trust(FoliumApp& app, Certificate certificate) {
  signing_of(app).ask_trust(std::move(certificate));
}
void trust_prompt(FoliumApp& app, loom_ui::gui::Context& ctx) { signing_of(app).trust_prompt(ctx); }
// Asks the same question as the guard in token_password_prompt, so when this is false the prompt
// draws nothing.
bool token_password_asked(const FoliumApp& app) { return signing_of(app).token_asked().has_value(); }

// The password of the token that holds the signing key, asked while the signing job waits.
void token_password_prompt(FoliumApp& app, loom_ui::gui::Context& ctx) {
  SignFamily& family = signing_of(app);
  const auto token = family.token_asked();
  // Without a token there is nothing to ask, and token_ask must not be dereferenced below.
  if (!token) return;
  const std::string message = i18n::fmt(
      i18n::t("The key for this signature is on “{token}”, which is protected. Enter its "
              "password to sign."),
      {{"token", *token}});
  // The typed text comes from the family's state because the dialog is built anew on each call and
  // nothing is kept here between frames.
  const auto action =
      dialogs::password_modal(ctx, "token_password", i18n::t("Password required"), message,
                              i18n::t("Sign"), family.state().token_ask->typed, std::nullopt);
  // None means the user has not answered yet, and the family hears nothing. Submit answers true;
  // another outcome answers false.
  if (action != dialogs::PromptAction::None)
    family.answer_token(action == dialogs::PromptAction::Submit);
}
void view_signed_version(FoliumApp& app, std::uint64_t length) {
  signing_of(app).view_signed_version(length);
}
void open_revision(FoliumApp& app, std::uint32_t n) { signing_of(app).open_revision(n); }
void export_certificate(FoliumApp& app, const Certificate& certificate) {
  signing_of(app).export_certificate(certificate);
}
void show_certificates(FoliumApp& app, std::vector<Certificate> certificates) {
  signing_of(app).show_certificates(std::move(certificates));
}
void sign_field(FoliumApp& app, const std::string& field) { signing_of(app).sign_field(field); }

}  // namespace folium_ui::sign_ui
