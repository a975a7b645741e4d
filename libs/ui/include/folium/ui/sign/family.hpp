#pragma once
// The signing family: the digital IDs and the digital ID dialog, the road from a request
// to sign to the signed copy on disk (its job on the jobs service and the frame's stage
// that adopts it), the Signatures tab's actions, the trust question, the certificate
// viewer's dialog and the family's commands. Built from the narrow services, its own state
// and the saved signature the visible signature may show; the object registers its commands
// and binds its settings itself, and the dialogs made once for every application reach
// the application's one through the function below.

#include <mutex>
#include <condition_variable>
#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "folium/sign/graphic.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/shared/saved_signature.hpp"
#include "folium/ui/sign/panel.hpp"
#include "folium/ui/sign/sign_ui.hpp"
#include "folium/ui/command_table.hpp"

namespace folium_ui::sign_ui {

struct SigningRun;

// What the family keeps while the application runs: the signing graphic and the digital
// IDs (saved with the settings), the Signatures tab's rows, viewer and trust question, the
// digital ID dialog's draft while it is open and the signing job under way.
// A token's password that the signing job asks for and the frame's prompt answers: the job
// waits (until it is stopped) while the frame shows the prompt; the answer is taken once.
struct TokenAsk {
  std::mutex mutex;
  std::condition_variable_any changed;
  std::optional<std::string> token;                  // the token waiting for its password
  std::optional<std::optional<std::string>> answer;  // none inside: cancelled
  // What the prompt's field holds while it is open, wiped when it closes.
  std::string typed;
};

struct SignState {
  SignGraphic graphic = GraphicName{};
  std::vector<DigitalIdEntry> digital_ids;
  std::vector<std::string> certificate_names;
  SignaturesState signatures;
  std::optional<SignDraft> sign_draft;
  std::shared_ptr<SigningRun> running;
  std::shared_ptr<TokenAsk> token_ask = std::make_shared<TokenAsk>();
};

class SignFamily : services::Held, public commands::FamilyTable<SignFamily, canvas::DocView*> {
 public:
  SignFamily(services::Services& services, SignState& state,
             const std::optional<fill_sign::SavedSig>& signature,
             fill_sign::PreviewCache& signature_preview)
      : services::Held(services),
        state_(state),
        signature_(signature),
        signature_preview_(signature_preview) {}

  // The family's commands, in the table's order.
  static std::span<const Entry> entries();
  // Adds the family's commands to `registry`, each run on this object.
  void register_commands(CommandRegistry& registry);
  // Binds the signatures' settings (sign/settings.cpp) to this object's state.
  void register_settings(settings::Registry& registry);
  // Runs the family's command `id` with the active tab's view (none on the home tab);
  // false for an id this family has no action for.
  bool run(std::string_view id, canvas::DocView* view);

  SignState& state() { return state_; }
  const SignState& state() const { return state_; }

  // The certificates signatures are validated against, and the same in place of them
  // (every open document validated again).
  std::vector<folium_sign::x509::Certificate> trusted() const;
  void set_trusted(std::vector<folium_sign::x509::Certificate> certificates);

  // ---- Digital IDs ----
  // Adds the entry for `path`, or refreshes the one whose path is the same text in place;
  // gives its position in the list.
  std::size_t add_digital_id(std::string path, const folium_sign::x509::Certificate& certificate);
  // A new self-signed ID made of the form and saved in the ID folder; its list position.
  std::expected<std::size_t, i18n::Text> create_digital_id(const NewIdDraft& form);
  // The ID file the form names, opened with its password and listed; its list position.
  std::expected<std::size_t, i18n::Text> import_digital_id(const NewIdDraft& form);

  // ---- The digital ID dialog ----
  // The open draft; none while the dialog is closed.
  SignDraft* draft();
  // Drops the draft (wiping what was typed).
  void drop_draft();
  // Draws the open step; true when the dialog is to close. `bottom` gets the y below it.
  bool dialog(loom_ui::gui::Ui& ui, const theme::Tokens& tokens, float* bottom = nullptr);
  // The dialog's body as the dialog host draws it; gives the height it used.
  float body(loom_ui::gui::Ui& ui, dialogs::DialogOutcome& outcome);
  // The certificate viewer's dialog body.
  float viewer_body(loom_ui::gui::Ui& ui, dialogs::DialogOutcome& outcome);
  // Binds the two dialogs' bodies to this family.
  void bind_dialogs(dialogs::DialogBindings& bindings);

  // ---- The signing flow ----
  // Refreshes the store's IDs and opens the dialog for signing (or certifying at `certify`)
  // the field `field`, or a new field on `page` at `placement` (none: invisible).
  void start_signing(std::uint32_t page, std::optional<std::array<double, 4>> placement,
                     std::optional<std::string> field, std::optional<std::uint8_t> certify);
  // Opens the chosen ID, builds the signing options and asks where to save the signed copy,
  // which a job signs and writes; an empty error means the cause was already told.
  std::expected<void, std::optional<i18n::Text>> finish_signing();
  // The frame's stage: once the signing job has written the signed copy, the document
  // becomes it (unless it changed meanwhile) and the notice says where it went.
  void poll_signing();
  bool signing_running() const { return state_.running != nullptr; }
  // Asks for a PNG or JPEG picture for the visible signature.
  void pick_sign_graphic_image();
  // What the picture's answer does: read, its white background removed, made the graphic.
  void use_sign_graphic_image(const std::string& path);

  // ---- The Signatures tab ----
  // Carries out the tab's action on the active document.
  void carry_out(PanelAction action);
  // Adds the certificate to the trusted ones unless one with the same DER is there, and
  // validates every open document again.
  void trust_certificate(const folium_sign::x509::Certificate& certificate);
  // Asks the user first: the confirmation shows the subject and its SHA-256 fingerprint.
  void ask_trust(folium_sign::x509::Certificate certificate);
  // The confirmation while one is asked; draws on its own modal layer.
  void trust_prompt(loom_ui::gui::Context& ctx);
  // The token whose password the signing job waits for; none while it waits for nothing.
  std::optional<std::string> token_asked() const;
  // Hands what the prompt holds (`typed` of the state's question) to the waiting job, or
  // nothing when `submit` is false (Cancel), once; the typed text is wiped here.
  void answer_token(bool submit);
  // Opens the first `length` bytes of the active document as a new tab.
  void view_signed_version(std::uint64_t length);
  // Opens revision `n` (from 1) of the active document as a new tab.
  void open_revision(std::uint32_t n);
  // The PEM text of the certificate as one file, written where the user says.
  void export_certificate(const folium_sign::x509::Certificate& certificate);
  // Opens the viewer over `certificates`, the first selected.
  void show_certificates(std::vector<folium_sign::x509::Certificate> certificates);
  // Starts signing the named field of the active document.
  void sign_field(const std::string& field);

 private:
  // The dialog's steps; each gives whether to close.
  bool choose(loom_ui::gui::Ui& ui, const theme::Tokens& tokens, float& y);
  bool configure(loom_ui::gui::Ui& ui, const theme::Tokens& tokens, float& y);
  bool sign_as(loom_ui::gui::Ui& ui, const theme::Tokens& tokens, float& y);
  void ask_for_id_file();
  // The picture the signature shows (the saved signature or the chosen image) as a
  // graphic; none without one, an error when it has nothing to draw.
  std::expected<std::optional<folium_sign::graphic::Graphic>, i18n::Text> picture_graphic(
      const SignDraft& d) const;
  // Whether the answer of a file dialog asked while the dialog was opened `generation`
  // still finds it open.
  bool still_open(std::uint64_t generation) const;
  struct SignJob;
  void run_job(const std::string& path, const SignJob& job);
  void adopt(const SigningRun& run, const folium_cos::bytes::Buffer& bytes);
  void open_as_tab(folium_engine::DocId id);

  void show_panel(canvas::DocView* view);
  void choose_sign_tool(canvas::DocView* view);
  void choose_certify_tool(canvas::DocView* view);
  void certify_invisible(canvas::DocView* view);
  void validate(canvas::DocView* view);
  SignState& state_;
  const std::optional<fill_sign::SavedSig>& signature_;
  fill_sign::PreviewCache& signature_preview_;
};

}  // namespace folium_ui::sign_ui

namespace folium_ui::settings {
// The family's keys, which `SignFamily::register_settings` binds.
std::span<const Key> signing_keys();
}  // namespace folium_ui::settings
