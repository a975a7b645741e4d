// The road from a request to sign to the signed copy on disk: the dialog opened with the
// IDs listed afresh, the choices checked and the ID opened when Sign is pressed, the save
// dialog asked, and the signing, writing and adopting of the signed file once it answers;
// with the picture a visible signature may show.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <stop_token>

#include "folium/engine/jobs.hpp"
#include "folium/engine/session.hpp"
#include "folium/engine/signature_image.hpp"
#include "folium/sign/windows.hpp"
#include "folium/ui/shared/atomic_write.hpp"
#include "folium/ui/shared/file_reading.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/sign/family.hpp"
#include "folium/ui/sign/sign_ui.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::sign_ui {

namespace {

using i18n::t;

// The store key's question for its token's password, asked on the signing job: it waits for
// the frame's prompt to answer, or for the job to be stopped (which cancels).
folium_sign::windows::TokenPassword ask_through(std::shared_ptr<TokenAsk> ask,
                                                std::shared_ptr<std::stop_token> stop) {
  return [ask = std::move(ask), stop = std::move(stop)](
             const std::string& token) -> std::optional<std::string> {
    std::unique_lock lock(ask->mutex);
    ask->answer.reset();
    ask->token = token;
    const bool answered =
        ask->changed.wait(lock, *stop, [&] { return ask->answer.has_value(); });
    ask->token.reset();
    if (!answered) return std::nullopt;
    // The answer is copied out and its own bytes wiped, so that only the copy the store
    // wipes once it has handed it on holds the password.
    std::optional<std::string> out;
    if (*ask->answer) {
      out = **ask->answer;
      widgets::wipe(**ask->answer);
    }
    ask->answer.reset();
    return out;
  };
}

std::expected<folium_sign::pkcs12::DigitalId, i18n::Text> open_id(
    const DigitalIdEntry& entry, const std::string& password,
    folium_sign::windows::TokenPassword token_password) {
  if (entry.path.size() >= 9 && entry.path.starts_with("keychain:"))
    return std::unexpected(i18n::Text::filled(
        "{name}: {reason}",
        {{"name", entry.path}, {"reason", t("Keychain identities are only available on macOS")}}));
  if (entry.path.starts_with("windows:")) return windows_id(entry.path, std::move(token_password));
  auto bytes = read_id_file(entry.path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  auto id = folium_sign::pkcs12::open(*bytes, password);
  if (!id) {
    if (id.error().kind() == folium_sign::SignError::Kind::WrongPassword)
      return std::unexpected(i18n::Text("The password is incorrect."));
    return std::unexpected(i18n::Text::of(id.error()));
  }
  return std::move(*id);
}

}  // namespace

// What is signed and how, carried through the save dialog.
struct SignFamily::SignJob {
  folium_sign::pdf::SignOptions options;
  SignGraphic graphic;
  folium_sign::pkcs12::DigitalId id;
  folium_engine::DocId doc;
  // The signing job's stop, which the key's password question waits on; set when it starts.
  std::shared_ptr<std::stop_token> stop = std::make_shared<std::stop_token>();
};

// What the signing job hands back: the signed bytes, written to the chosen file, or why
// there are none (the signing's error, the write's, or a fault's text).
struct SignedCopy {
  std::optional<folium_engine::Buffer> bytes;
  std::optional<folium_sign::SignError> error;
  std::optional<editing::IoError> write_error;
  std::optional<std::string> fault;
};

// A signing under way on a job, with what the frame needs once it ends.
struct SigningRun {
  folium_engine::DocId doc;
  // The document's change generation when it was signed: a document changed since is not
  // swapped for the signed copy, which holds it as it was then.
  std::uint64_t generation = 0;
  std::string path;
  SignGraphic graphic;
  folium_engine::jobs::Result<SignedCopy> job;
};

// Signs on a job (the digests, the key's work and the write do not hold the frame); the
// frame adopts the signed copy once it is on disk.
void SignFamily::run_job(const std::string& path, const SignJob& job) {
  if (!documents_.commit_typing_in(job.doc)) return;
  const folium_engine::Document* doc = documents_.document(job.doc);
  if (doc == nullptr) return notices_.notify_error(folium_engine::EditError::no_such_document());
  if (!doc->editor)
    return notices_.notify_error(folium_engine::EditError::cannot_edit(doc->edit_error));
  folium_sign::pdf::SignOptions options = job.options;
  if (options.date.empty()) options.date = documents_.session().signing_date();
  // The job owns a copy of the store (copies share the loaded objects and never change
  // them), so the document may be edited, saved or closed while it signs.
  auto submitted = jobs_.jobs().submit(
      "folium-sign",
      [store = doc->editor->store, sign = documents_.session().faults.sign_inner, id = job.id,
       options = std::move(options), path, stop = job.stop](const folium_engine::jobs::Token& token) {
        *stop = token;
        SignedCopy out;
        try {
          auto signed_bytes = sign(store, id, options);
          if (!signed_bytes) {
            out.error = std::move(signed_bytes.error());
            return out;
          }
          out.bytes = folium_cos::bytes::make_buffer(std::move(*signed_bytes));
          if (auto written = editing::write_atomically(path, **out.bytes); !written)
            out.write_error = written.error();
        } catch (const std::exception& e) {
          out = SignedCopy{};
          out.fault = *e.what() != '\0' ? e.what() : "unknown error";
        }
        return out;
      });
  if (!submitted)
    return notices_.notify("That didn't work: an internal error stopped it ({m}).",
                           {{"m", i18n::describe(submitted.error())}});
  state_.running = std::make_shared<SigningRun>(
      SigningRun{job.doc, doc->generation, path, job.graphic, std::move(*submitted)});
  // Frames keep coming while it signs, so that one of them takes the copy in.
  notices_.repaint_after(0.1);
}

// The frame's part once the signed copy is written: it becomes the document.
void SignFamily::adopt(const SigningRun& run, const folium_engine::Buffer& bytes) {
  const folium_engine::Document* now = documents_.document(run.doc);
  if (now != nullptr && now->generation == run.generation) {
    if (auto adopted = documents_.adopt_signed(run.doc, bytes, run.path); !adopted)
      return notices_.notify_error(adopted.error());
    workspace_.show_panel(RightPanel::Signatures);
  }
  state_.graphic = run.graphic;
  notices_.notify("Signed and saved to {path}", {{"path", run.path}});
}

void SignFamily::start_signing(std::uint32_t page, std::optional<std::array<double, 4>> placement,
                               std::optional<std::string> field,
                               std::optional<std::uint8_t> certify) {
  auto& ids = state_.digital_ids;
  std::erase_if(ids, [](const DigitalIdEntry& e) {
    return e.path.starts_with("windows:") || e.path.starts_with("keychain:");
  });
  if (prefs_.preferences().windows_store_ids) {
    if (auto listed = folium_sign::windows::list(); !listed) {
      notices_.notify("The Windows store's digital IDs couldn't be listed: {e}",
                 {{"e", i18n::describe(listed.error())}});
    } else {
      for (const auto& id : listed->ids)
        ids.push_back(entry_for(folium_sign::windows::reference(id.certificate), id.certificate));
      for (const auto& u : listed->unusable) {
        if (u.no_private_key) continue;
        DigitalIdEntry e;
        for (char c : u.fingerprint)
          if (c != ' ') e.path += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        e.path = "windows:" + e.path;
        e.name = u.name;
        e.unusable = u.reason;
        ids.push_back(std::move(e));
      }
    }
  }
  SignDraft d;
  d.placement = placement;
  d.field = std::move(field);
  d.page = page;
  d.certify = certify;
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (!ids[i].unusable) {
      d.chosen = i;
      break;
    }
  d.graphic = state_.graphic;
  if (std::holds_alternative<GraphicFillSign>(d.graphic) && !signature_)
    d.graphic = GraphicName{};
  if (const auto* image = std::get_if<fill_sign::Image>(&d.graphic)) d.image = *image;
  d.step = ids.empty() ? SignStep::Configure : SignStep::Choose;
  state_.sign_draft = std::move(d);
  dialogs_.open("Sign");
}

std::string signed_name(std::string_view name) {
  while (name.ends_with(".pdf")) name.remove_suffix(4);
  while (name.ends_with(".PDF")) name.remove_suffix(4);
  return std::string(name) + "_signed.pdf";
}

std::expected<void, std::optional<i18n::Text>> SignFamily::finish_signing() {
  if (!documents_.commit_typing()) return std::unexpected(std::nullopt);
  const auto active = documents_.active();
  if (!active) return std::unexpected(i18n::Text::of(folium_engine::EditError::no_such_document()));
  const folium_engine::DocId doc = *active;
  const SignDraft* found = draft();
  if (found == nullptr) return std::unexpected(std::nullopt);
  const SignDraft d = *found;
  const auto& ids = state_.digital_ids;
  if (!d.chosen || *d.chosen >= ids.size() || ids[*d.chosen].unusable)
    return std::unexpected(i18n::Text("Choose a digital ID."));
  auto stop = std::make_shared<std::stop_token>();
  auto id = open_id(ids[*d.chosen], d.password, ask_through(state_.token_ask, stop));
  if (!id) return std::unexpected(std::move(id.error()));

  std::optional<folium_sign::graphic::Graphic> graphic;
  // An invisible signature shows nothing, whatever was chosen.
  if (d.placement || d.field) {
    auto made = picture_graphic(d);
    if (!made) return std::unexpected(std::move(made.error()));
    graphic = std::move(*made);
  }
  const auto present = [](const std::string& text) -> std::optional<std::string> {
    std::string trimmed = trim_text(text);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
  };

  folium_sign::pdf::SignOptions options;
  options.rect = d.placement;
  options.field = d.field;
  options.reason = present(d.reason);
  options.location = present(d.location);
  options.graphic = std::move(graphic);
  options.page = d.page;
  options.certify = d.certify.has_value();
  options.certify_level = d.certify.value_or(0);
  options.show_name = d.show_name;
  options.show_date = d.show_date;
  options.show_reason = d.show_reason;
  options.show_location = d.show_location;
  options.show_subject = d.show_dn;
  options.show_labels = d.show_labels;

  const auto* document = documents_.document(doc);
  pickers::DialogRequest request;
  request.filters = {{"PDF", {"pdf"}}};
  request.file_name = signed_name(document != nullptr ? std::string_view(document->name) : "");
  auto job = std::make_shared<SignJob>(
      SignJob{std::move(options), d.graphic, std::move(*id), doc, std::move(stop)});
  const bool asked = dialogs_.ask_save_for(
      doc, request, [this, job](std::string path) { run_job(path, *job); });
  if (!asked) return std::unexpected(std::nullopt);
  return {};
}

std::optional<std::string> SignFamily::token_asked() const {
  std::lock_guard lock(state_.token_ask->mutex);
  if (!state_.token_ask->token || state_.token_ask->answer) return std::nullopt;
  return state_.token_ask->token;
}

void SignFamily::answer_token(bool submit) {
  TokenAsk& ask = *state_.token_ask;
  {
    std::lock_guard lock(ask.mutex);
    if (!ask.token || ask.answer) return;
    ask.answer.emplace();
    if (submit) ask.answer->emplace(ask.typed);
  }
  widgets::wipe(ask.typed);
  ask.changed.notify_all();
}

void SignFamily::poll_signing() {
  const std::shared_ptr<SigningRun> run = state_.running;
  if (!run) return;
  // Read before the value: a job that ended left its value first.
  const bool ended = run->job.ended();
  std::optional<SignedCopy> copy = run->job.try_take();
  if (!copy && !ended) {
    notices_.repaint_after(0.1);
    return;
  }
  state_.running.reset();
  if (!copy || copy->fault)
    return notices_.notify("That didn't work: an internal error stopped it ({m}).",
                           {{"m", copy ? *copy->fault : std::string("unknown error")}});
  if (copy->error) return notices_.notify_error(*copy->error);
  if (copy->write_error)
    return notices_.notify("Could not save: {e}", {{"e", i18n::describe(*copy->write_error)}});
  if (!copy->bytes) return;
  adopt(*run, *copy->bytes);
}

bool SignFamily::still_open(std::uint64_t generation) const {
  return dialogs_.generation() == generation && dialogs_.is_open("Sign");
}

void SignFamily::pick_sign_graphic_image() {
  pickers::DialogRequest request;
  request.filters = {{std::string(t("Image")), {"png", "jpg", "jpeg"}}};
  const std::uint64_t generation = dialogs_.generation();
  (void)dialogs_.ask_path(pickers::AskKind::OpenFile, request,
                          [this, generation](std::string path) {
                            // An answer for a dialog that has closed meanwhile is dropped.
                            if (!still_open(generation)) return;
                            use_sign_graphic_image(path);
                          });
}

void SignFamily::use_sign_graphic_image(const std::string& path) {
  using folium_engine::signature_image::SignatureImage;
  using folium_engine::signature_image::SignatureImageError;
  const auto tell = [&](const SignatureImageError& e) {
    notices_.notify("Couldn't import the signature image: {e}",
                    {{"e", i18n::describe(e)}});
  };
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    // The system's reason stays an error number until the notice says it, so both parts
    // come out in the interface language together.
    const files::ReadFailure failure = files::ReadFailure::system(errno);
    const i18n::Text unread = i18n::Text::filled(
        i18n::Text(folium_feature::template_of(SignatureImageError::templates,
                                               SignatureImageError::Kind::Read)),
        {{"error", i18n::describe(failure)}});
    notices_.notify("Couldn't import the signature image: {e}", {{"e", unread.shown()}});
    return;
  }
  auto image = SignatureImage::read(f);
  if (!image) return tell(image.error());
  auto clean = image->remove_white_background(245, 35);
  if (!clean) return tell(clean.error());
  SignDraft* d = draft();
  if (d == nullptr) return;
  d->image = fill_sign::Image{std::move(*clean)};
  d->graphic = *d->image;
  d->error.reset();
}

}  // namespace folium_ui::sign_ui
