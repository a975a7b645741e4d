// The road from a request to sign to the signed copy on disk: the dialog opened with the
// IDs listed afresh, the choices checked and the ID opened when Sign is pressed, the save
// dialog asked, and the signing, writing and adopting of the signed file once it answers;
// with the picture a visible signature may show.

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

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
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/sign/sign_ui.hpp"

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
  if (f == nullptr) return std::unexpected(path + ": " + std::strerror(errno));
  std::vector<std::uint8_t> out;
  std::uint8_t buf[65536];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  const bool failed = std::ferror(f) != 0;
  const int err = errno;
  std::fclose(f);
  if (failed) return std::unexpected(path + ": " + std::strerror(err));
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
    return std::unexpected(id.error().message());
  }
  return std::move(*id);
}

void run_job(FoliumApp& app, const std::string& path, const SignJob& job) {
  const auto fail = [&](std::string text) {
    if (!text.empty()) app.notify_error(std::move(text));
  };
  if (!app.commit_typing_in(job.doc)) return;
  auto bytes = app.session.sign(job.doc, job.id, job.options);
  if (!bytes) return fail(i18n::describe(bytes.error()));
  if (auto written = editing::write_atomically(path, **bytes); !written)
    return fail("Could not save: " + written.error().text);
  // Our own write is not a change from outside.
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    file_watch::known_now(app.known_stamps, job.doc, path);
  if (auto adopted = app.session.mark_signed(job.doc, *bytes, path); !adopted)
    return fail(i18n::describe(adopted.error()));
  app.signing->graphic = job.graphic;
  if (const auto* doc = app.session.get(job.doc))
    for (auto& tab : app.tabs)
      if (tab->view.doc == job.doc) {
        tab->view.document_changed(doc->info);
        tab->view.invalidate_content();
        break;
      }
  app.choose_right_panel(RightPanel::Signatures);
  app.notify_fmt(t("Signed and saved to {path}"), {{"path", path}});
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
      app.notify_fmt(t("The Windows store's digital IDs couldn't be listed: {e}"),
                     {{"e", listed.error().message()}});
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
    app.notify_fmt(t("Couldn't import the signature image: {e}"),
                   {{"e", i18n::fmt(t(e.text()), {{"error", e.detail()}})}});
  };
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return tell(SignatureImageError::read(std::strerror(errno)));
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
