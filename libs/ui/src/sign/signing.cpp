// The road from a request to sign to the signed copy on disk: the dialog opened with the
// IDs listed afresh, the choices checked and the ID opened when Sign is pressed, the save
// dialog asked, and the signing, writing and adopting of the signed file once it answers;
// with the picture a visible signature may show.

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "folium/engine/jobs.hpp"
#include "folium/engine/session.hpp"
#include "folium/engine/signature_image.hpp"
#include "folium/sign/windows.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/right_panel.hpp"
#include "folium/ui/app/signing.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/documents/atomic_write.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/documents/file_watch.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/system_reasons.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/sign/sign_ui.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::sign_ui {

namespace {

using i18n::t;

// What is signed and how, carried through the save dialog.
struct SignJob {
  folium_sign::pdf::SignOptions options;
  SignGraphic graphic;
  folium_sign::pkcs12::DigitalId id;
  folium_engine::DocId doc;
};

std::expected<std::vector<std::uint8_t>, std::string> read_file(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return std::unexpected(path + ": " + i18n::system_reason(errno));
  std::vector<std::uint8_t> out;
  std::uint8_t buf[65536];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  const bool failed = std::ferror(f) != 0;
  const int err = errno;
  std::fclose(f);
  if (failed) return std::unexpected(path + ": " + i18n::system_reason(err));
  return out;
}

std::expected<folium_sign::pkcs12::DigitalId, std::string> open_id(const DigitalIdEntry& entry,
                                                                   const std::string& password) {
  if (entry.path.size() >= 9 && entry.path.starts_with("keychain:"))
    return std::unexpected(entry.path + ": Keychain identities are only available on macOS");
  if (entry.path.starts_with("windows:")) return windows_id(entry.path);
  auto bytes = read_file(entry.path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  auto id = folium_sign::pkcs12::open(*bytes, password);
  if (!id) {
    if (id.error().kind == folium_sign::SignError::Kind::WrongPassword)
      return std::unexpected(std::string(i18n::en("The password is incorrect.")));
    return std::unexpected(i18n::describe(id.error()));
  }
  return std::move(*id);
}

}  // namespace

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

namespace {

// Signs on a job (the digests, the key's work and the write do not hold the frame); the
// frame adopts the signed copy once it is on disk.
void run_job(FoliumApp& app, const std::string& path, const SignJob& job) {
  if (!app.commit_typing_in(job.doc)) return;
  const folium_engine::Document* doc = app.session.get(job.doc);
  if (doc == nullptr) return app.notify_error(folium_engine::EditError::no_such_document());
  if (!doc->editor)
    return app.notify_error(folium_engine::EditError::cannot_edit(doc->edit_error.value_or("")));
  folium_sign::pdf::SignOptions options = job.options;
  if (options.date.empty()) options.date = app.session.signing_date();
  // The job owns a copy of the store (copies share the loaded objects and never change
  // them), so the document may be edited, saved or closed while it signs.
  auto submitted = app.jobs.submit(
      "folium-sign",
      [store = doc->editor->store, sign = app.session.features.sign_inner, id = job.id,
       options = std::move(options), path](const folium_engine::jobs::Token&) {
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
    return app.notify("That didn't work: an internal error stopped it ({m}).",
                      {{"m", submitted.error()}});
  app.signing->running = std::make_shared<SigningRun>(
      SigningRun{job.doc, doc->generation, path, job.graphic, std::move(*submitted)});
  // Frames keep coming while it signs, so that one of them takes the copy in.
  if (app.ctx) app.ctx->request_repaint_after(0.1);
}

// The frame's part once the signed copy is written: it becomes the document.
void adopt(FoliumApp& app, const SigningRun& run, const folium_engine::Buffer& bytes) {
  const folium_engine::Document* now = app.session.get(run.doc);
  if (now != nullptr && now->generation == run.generation) {
    // Our own write is not a change from outside.
    struct stat st{};
    if (::stat(run.path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
      file_watch::known_now(app.known_stamps, run.doc, run.path);
    if (auto adopted = app.session.mark_signed(run.doc, bytes, run.path); !adopted)
      return app.notify_error(adopted.error());
    if (const auto* doc = app.session.get(run.doc))
      for (auto& tab : app.tabs)
        if (tab->view.doc == run.doc) {
          tab->view.document_changed(doc->info);
          tab->view.invalidate_content();
          break;
        }
    app.choose_right_panel(RightPanel::Signatures);
  }
  app.signing->graphic = run.graphic;
  app.notify("Signed and saved to {path}", {{"path", run.path}});
}

}  // namespace

void start_signing(FoliumApp& app, std::uint32_t page, std::optional<std::array<double, 4>> placement,
                   std::optional<std::string> field, std::optional<std::uint8_t> certify) {
  auto& ids = app.signing->digital_ids;
  std::erase_if(ids, [](const DigitalIdEntry& e) {
    return e.path.starts_with("windows:") || e.path.starts_with("keychain:");
  });
  if (app.prefs.windows_store_ids) {
    if (auto listed = folium_sign::windows::list(); !listed) {
      app.notify("The Windows store's digital IDs couldn't be listed: {e}",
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
  d.graphic = app.signing->graphic;
  if (std::holds_alternative<GraphicFillSign>(d.graphic) && !app.signing->signature)
    d.graphic = GraphicName{};
  if (const auto* image = std::get_if<fill_sign::Image>(&d.graphic)) d.image = *image;
  d.step = ids.empty() ? SignStep::Configure : SignStep::Choose;
  app.signing->sign_draft = std::move(d);
  app.dialog = Dialog{Dialog::Sign};
}

std::string signed_name(std::string_view name) {
  while (name.ends_with(".pdf")) name.remove_suffix(4);
  while (name.ends_with(".PDF")) name.remove_suffix(4);
  return std::string(name) + "_signed.pdf";
}

std::expected<void, std::string> finish_signing(FoliumApp& app) {
  if (!app.commit_form_typing()) return std::unexpected(std::string());
  const auto tab = app.active_document();
  if (!tab) return std::unexpected(std::string("no document"));
  const folium_engine::DocId doc = app.tabs[*tab]->view.doc;
  const SignDraft* found = draft(app);
  if (found == nullptr) return std::unexpected(std::string());
  const SignDraft d = *found;
  const auto& ids = app.signing->digital_ids;
  if (!d.chosen || *d.chosen >= ids.size() || ids[*d.chosen].unusable)
    return std::unexpected(std::string(i18n::en("Choose a digital ID.")));
  auto id = open_id(ids[*d.chosen], d.password);
  if (!id) return std::unexpected(std::move(id.error()));

  std::optional<fill_sign::SavedSig> picture;
  if (std::holds_alternative<GraphicFillSign>(d.graphic)) picture = app.signing->signature;
  if (const auto* image = std::get_if<fill_sign::Image>(&d.graphic)) picture = fill_sign::SavedSig(*image);
  std::optional<folium_sign::graphic::Graphic> graphic;
  // An invisible signature shows nothing, whatever was chosen.
  if ((d.placement || d.field) && picture) {
    graphic = fill_sign::graphic(*picture);
    if (!graphic) return std::unexpected(std::string(i18n::en("The saved signature has nothing to draw.")));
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

  const auto* document = app.session.get(doc);
  pickers::DialogRequest request;
  request.filters = {{"PDF", {"pdf"}}};
  request.file_name = signed_name(document != nullptr ? std::string_view(document->name) : "");
  auto job = std::make_shared<SignJob>(
      SignJob{std::move(options), d.graphic, std::move(*id), doc});
  const bool asked = app.file_dialogs->ask_one(
      pickers::AskKind::SaveFile, request, doc,
      [job](FoliumApp& a, std::string path) { run_job(a, path, *job); });
  if (!asked) return std::unexpected(std::string());
  return {};
}

bool signing_running(const FoliumApp& app) { return app.signing->running != nullptr; }

void poll_signing(FoliumApp& app) {
  const std::shared_ptr<SigningRun> run = app.signing->running;
  if (!run) return;
  // Read before the value: a job that ended left its value first.
  const bool ended = run->job.ended();
  std::optional<SignedCopy> copy = run->job.try_take();
  if (!copy && !ended) {
    if (app.ctx) app.ctx->request_repaint_after(0.1);
    return;
  }
  app.signing->running.reset();
  if (!copy || copy->fault)
    return app.notify("That didn't work: an internal error stopped it ({m}).",
                      {{"m", copy ? *copy->fault : std::string("unknown error")}});
  if (copy->error) return app.notify_error(*copy->error);
  if (copy->write_error)
    return app.notify("Could not save: {e}", {{"e", i18n::describe(*copy->write_error)}});
  if (!copy->bytes) return;
  adopt(app, *run, *copy->bytes);
}

void pick_sign_graphic_image(FoliumApp& app) {
  pickers::DialogRequest request;
  request.filters = {{std::string(t("Image")), {"png", "jpg", "jpeg"}}};
  const std::uint64_t generation = app.dialog_generation;
  (void)app.file_dialogs->ask_one(pickers::AskKind::OpenFile, request, std::nullopt,
                                  [generation](FoliumApp& a, std::string path) {
                                    // An answer for a dialog that has closed meanwhile is
                                    // dropped.
                                    if (a.dialog_generation != generation || !a.dialog ||
                                        a.dialog->kind != Dialog::Sign)
                                      return;
                                    use_sign_graphic_image(a, path);
                                  });
}

void use_sign_graphic_image(FoliumApp& app, const std::string& path) {
  using folium_engine::signature_image::SignatureImage;
  using folium_engine::signature_image::SignatureImageError;
  const auto tell = [&](const SignatureImageError& e) {
    app.notify("Couldn't import the signature image: {e}",
               {{"e", i18n::fmt(t(e.text()), {{"error", e.detail()}})}});
  };
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return tell(SignatureImageError::read(i18n::system_reason(errno)));
  auto image = SignatureImage::read(f);
  if (!image) return tell(image.error());
  auto clean = image->remove_white_background(245, 35);
  if (!clean) return tell(clean.error());
  SignDraft* d = draft(app);
  if (d == nullptr) return;
  d->image = fill_sign::Image{std::move(*clean)};
  d->graphic = *d->image;
  d->error.reset();
}

}  // namespace folium_ui::sign_ui
