// Pictures and photos for the signature pad: the file dialog that asks for one, the read
// bounded before anything is decoded, the white paper made transparent, and a photo's
// first frame and scan. Dropped files take the same way in.

#include <filesystem>

#include "folium/ui/app.hpp"
#include "folium/ui/app/frame.hpp"
#include "folium/ui/app/signing.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/fill_sign/fill_sign.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/updates/updates.hpp"
#include "folium/ui/i18n/system_reasons.hpp"

namespace folium_ui::fill_sign {

namespace {

namespace si = folium_engine::signature_image;
namespace ss = folium_engine::signature_scan;

// White from 245 on, full ink from 210 down.
constexpr std::uint8_t kWhiteLevel = 245;
constexpr std::uint8_t kWhiteFade = 35;

std::string image_error_text(const si::SignatureImageError& e) {
  return i18n::fmt(i18n::t(e.text()), {{"error", e.detail()}});
}

std::string scan_error_text(const ss::ScanError& e) {
  if (const auto& image = e.image_error()) return image_error_text(*image);
  return i18n::fmt(i18n::t(e.text()), {{"error", e.detail()}});
}

bool pad_open(const FoliumApp& app) { return app.dialog && app.dialog->kind == Dialog::Signature; }

// The bytes of a picked or dropped file, or the error its decoder would give: a file past
// the input limit is refused before it is decoded.
std::expected<SignatureImage, std::string> image_of(
    const std::expected<std::vector<std::uint8_t>, files::ReadFailure>& bytes) {
  if (!bytes)
    return std::unexpected(image_error_text(bytes.error().too_large
                                                ? si::SignatureImageError::too_large()
                                                : si::SignatureImageError::read(i18n::describe(bytes.error()))));
  auto image = SignatureImage::from_bytes(*bytes);
  if (!image) return std::unexpected(image_error_text(image.error()));
  return std::move(*image);
}

std::expected<SignaturePhoto, std::string> photo_of(
    const std::expected<std::vector<std::uint8_t>, files::ReadFailure>& bytes) {
  if (!bytes)
    return std::unexpected(scan_error_text(bytes.error().too_large
                                               ? ss::ScanError::too_large()
                                               : ss::ScanError::read(i18n::describe(bytes.error()))));
  auto photo = SignaturePhoto::from_bytes(*bytes);
  if (!photo) return std::unexpected(scan_error_text(photo.error()));
  return std::move(*photo);
}

}  // namespace

void pick_signature_image(FoliumApp& app) {
  const std::uint64_t generation = app.dialog_generation;
  const bool initials = app.signing->sig_draft.initials;
  const bool scan = app.signing->sig_draft.tab() == SigDraft::Tab::Scan;
  pickers::DialogRequest request;
  request.filters = {{std::string(i18n::t(scan ? i18n::en("Photo") : i18n::en("Image"))),
                      {"png", "jpg", "jpeg"}}};
  (void)app.file_dialogs->ask_and_read(
      request, std::nullopt, kMaxPictureInput,
      [generation, initials, scan](FoliumApp& app, std::string,
                                   std::expected<std::vector<std::uint8_t>, files::ReadFailure> bytes) {
        // The answer belongs to the pad as it was when the dialog opened.
        const SigDraft& draft = app.signing->sig_draft;
        if (!pad_open(app) || app.dialog_generation != generation || draft.initials != initials ||
            (draft.tab() == SigDraft::Tab::Scan) != scan)
          return;
        if (scan)
          use_signature_photo(app, photo_of(bytes));
        else
          use_signature_image(app, image_of(bytes));
      });
}

void use_signature_image(FoliumApp& app, std::expected<SignatureImage, std::string> image) {
  if (image) {
    auto cleared = image->remove_white_background(kWhiteLevel, kWhiteFade);
    if (!cleared) image = std::unexpected(image_error_text(cleared.error()));
    else image = std::move(*cleared);
  }
  if (!image) {
    app.notify("Couldn't import the signature image: {e}", {{"e", image.error()}});
    return;
  }
  app.signing->sig_draft.image = std::move(*image);
  app.notification.reset();
}

void use_signature_photo(FoliumApp& app, std::expected<SignaturePhoto, std::string> photo) {
  if (!photo) {
    app.notify("Couldn't use the photo: {e}", {{"e", photo.error()}});
    return;
  }
  // The proposal turned upright when it stands more than twice as tall as wide, else
  // the band across the middle.
  const PhotoRect frame = photo->auto_frame();
  SigDraft& draft = app.signing->sig_draft;
  ScanDraft scan = ScanDraft::make(std::move(*photo), frame);
  scan.jobs = &app.jobs;
  scan.rescan_in_background(draft.image, true, app.update_check.waker);
  draft.scan = std::move(scan);
  app.notification.reset();
}

bool take_dropped_picture(FoliumApp& app, const DroppedFile& file) {
  if (!pad_open(app)) return false;
  const SigDraft::Tab tab = app.signing->sig_draft.tab();
  if (tab != SigDraft::Tab::Image && tab != SigDraft::Tab::Scan) return false;
  std::expected<std::vector<std::uint8_t>, files::ReadFailure> bytes;
  if (file.path && !file.path->empty() && !file.bytes) {
    bytes = files::read_bounded(*file.path, kMaxPictureInput);
  } else {
    auto got = file.read();
    if (!got)
      bytes = std::unexpected(files::ReadFailure{false, got.error()});
    else if (got->size() > kMaxPictureInput)
      bytes = std::unexpected(files::ReadFailure{true, {}});
    else
      bytes = std::move(*got);
  }
  if (tab == SigDraft::Tab::Scan)
    use_signature_photo(app, photo_of(bytes));
  else
    use_signature_image(app, image_of(bytes));
  return true;
}

}  // namespace folium_ui::fill_sign
