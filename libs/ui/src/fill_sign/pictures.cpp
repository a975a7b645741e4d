// Pictures and photos for the signature pad: the file dialog that asks for one, the read
// bounded before anything is decoded, the white paper made transparent, and a photo's
// first frame and scan. Dropped files take the same way in.

#include "folium/ui/shared/file_reading.hpp"
#include "folium/ui/fill_sign/family.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/i18n/system_reasons.hpp"

namespace folium_ui::fill_sign {

namespace {

namespace si = folium_engine::signature_image;
namespace ss = folium_engine::signature_scan;

// White from 245 on, full ink from 210 down.
constexpr std::uint8_t kWhiteLevel = 245;
constexpr std::uint8_t kWhiteFade = 35;

using Bytes = std::expected<std::vector<std::uint8_t>, files::ReadFailure>;

// The decoded picture of bytes that were read, or the decoder's error: a file past the
// input limit is refused before it is decoded.
std::expected<SignatureImage, si::SignatureImageError> image_of(const Bytes& bytes) {
  if (!bytes) return std::unexpected(si::SignatureImageError::too_large());
  return SignatureImage::from_bytes(*bytes);
}

std::expected<SignaturePhoto, ss::ScanError> photo_of(const Bytes& bytes) {
  if (!bytes) return std::unexpected(ss::ScanError::too_large());
  return SignaturePhoto::from_bytes(*bytes);
}

// The decoder's words for a file it could not read, filled with the reading's reason; both
// are put in the user's language here, where they are shown.
template <class Error>
std::string unread(const files::ReadFailure& failure) {
  return i18n::Text::filled(i18n::Text(folium_feature::template_of(Error::templates, Error::Kind::Read)),
                            {{"error", i18n::describe(failure)}})
      .shown();
}

// Tells why a picked or dropped file could not be read, as the pad's tab says it; false
// when there are bytes to decode, or too many, which the decoder's refusal tells.
bool told_unread(services::Notices& notices, bool scan, const Bytes& bytes) {
  if (bytes || bytes.error().too_large()) return false;
  if (scan)
    notices.notify("Couldn't use the photo: {e}", {{"e", unread<ss::ScanError>(bytes.error())}});
  else
    notices.notify("Couldn't import the signature image: {e}",
                   {{"e", unread<si::SignatureImageError>(bytes.error())}});
  return true;
}

}  // namespace

bool FillSign::pad_open() const { return dialogs_.is_open("Signature"); }

void FillSign::pick_picture() {
  const std::uint64_t generation = dialogs_.generation();
  const bool initials = state_.sig_draft.initials;
  const bool scan = state_.sig_draft.tab() == SigDraft::Tab::Scan;
  pickers::DialogRequest request;
  request.filters = {{std::string(i18n::t(scan ? i18n::en("Photo") : i18n::en("Image"))),
                      {"png", "jpg", "jpeg"}}};
  // The family outlives every answer: the application releases it after its file dialogs.
  (void)dialogs_.ask_and_read(
      request, std::nullopt, kMaxPictureInput,
      [this, generation, initials, scan](
          std::string, std::expected<std::vector<std::uint8_t>, files::ReadFailure> bytes) {
        // The answer belongs to the pad as it was when the dialog opened.
        const SigDraft& draft = state_.sig_draft;
        if (!pad_open() || dialogs_.generation() != generation || draft.initials != initials ||
            (draft.tab() == SigDraft::Tab::Scan) != scan)
          return;
        if (told_unread(notices_, scan, bytes)) return;
        if (scan)
          use_photo(photo_of(bytes));
        else
          use_picture(image_of(bytes));
      });
}

void FillSign::use_picture(std::expected<SignatureImage, si::SignatureImageError> image) {
  if (image) {
    auto cleared = image->remove_white_background(kWhiteLevel, kWhiteFade);
    if (!cleared) image = std::unexpected(cleared.error());
    else image = std::move(*cleared);
  }
  if (!image) {
    notices_.notify("Couldn't import the signature image: {e}", {{"e", i18n::describe(image.error())}});
    return;
  }
  state_.sig_draft.image = std::move(*image);
  notices_.clear();
}

void FillSign::use_photo(std::expected<SignaturePhoto, ss::ScanError> photo) {
  if (!photo) {
    notices_.notify("Couldn't use the photo: {e}", {{"e", i18n::describe(photo.error())}});
    return;
  }
  // The proposal turned upright when it stands more than twice as tall as wide, else
  // the band across the middle.
  const PhotoRect frame = photo->auto_frame();
  SigDraft& draft = state_.sig_draft;
  ScanDraft scan = ScanDraft::make(std::move(*photo), frame);
  scan.jobs = &jobs_.jobs();
  scan.rescan_in_background(draft.image, true, jobs_.waking());
  draft.scan = std::move(scan);
  notices_.clear();
}

bool FillSign::takes_dropped_picture() const {
  if (!pad_open()) return false;
  const SigDraft::Tab tab = state_.sig_draft.tab();
  return tab == SigDraft::Tab::Image || tab == SigDraft::Tab::Scan;
}

void FillSign::use_dropped_picture(
    const std::expected<std::vector<std::uint8_t>, files::ReadFailure>& bytes) {
  const bool scan = state_.sig_draft.tab() == SigDraft::Tab::Scan;
  if (told_unread(notices_, scan, bytes)) return;
  if (scan)
    use_photo(photo_of(bytes));
  else
    use_picture(image_of(bytes));
}

}  // namespace folium_ui::fill_sign
