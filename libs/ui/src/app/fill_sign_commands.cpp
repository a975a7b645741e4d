// The calls the screens and tests that hold the application make on the Fill & Sign
// family's one.

#include "folium/ui/app.hpp"
#include "folium/ui/app/frame.hpp"
#include "folium/ui/app/signing.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/fill_sign/family.hpp"

namespace folium_ui::fill_sign {

void take(FoliumApp& app, std::uint32_t page, PageInputResult result) {
  fill_sign_of(app).take(page, std::move(result));
}
void open_pad(FoliumApp& app, bool initials, bool change) {
  fill_sign_of(app).open_pad(initials, change);
}
void pick_signature_image(FoliumApp& app) { fill_sign_of(app).pick_picture(); }
// A failed load comes through here too: the expected is moved on unexamined, so the family
// receives the error as well as the image.
void use_signature_image(FoliumApp& app,
                         std::expected<SignatureImage, folium_engine::signature_image::SignatureImageError> image) {
  fill_sign_of(app).use_picture(std::move(image));
}
void use_signature_photo(FoliumApp& app,
                         std::expected<SignaturePhoto, folium_engine::signature_scan::ScanError> photo) {
  fill_sign_of(app).use_photo(std::move(photo));
}
void take_waiting(FoliumApp& app, loom_ui::gui::Context& ctx, canvas::DocView& view) {
  fill_sign_of(app).take_waiting(ctx, view);
}
void text_box(loom_ui::gui::Context& ctx, FoliumApp& app, canvas::DocView& view,
              const std::vector<PageInfo>& pages) {
  fill_sign_of(app).text_box(ctx, view, pages);
}

// True means the family took the drop, even if reading it failed; false means the file was left
// unread.
bool take_dropped_picture(FoliumApp& app, const DroppedFile& file) {
  FillSign& family = fill_sign_of(app);
  // Asked before any reading, so an unwanted drop costs no file access.
  if (!family.takes_dropped_picture()) return false;
  std::expected<std::vector<std::uint8_t>, files::ReadFailure> bytes;
  // Only a file with a non-empty path and no bytes of its own is read here, with the limit passed
  // to the reader.
  if (file.path && !file.path->empty() && !file.bytes) {
    bytes = files::read_bounded(*file.path, kMaxPictureInput);
  } else {
    // read() is given no limit, so the size is checked afterwards: exactly kMaxPictureInput bytes
    // pass, one more becomes TooLarge.
    auto got = file.read();
    if (!got)
      bytes = std::unexpected(std::move(got.error()));
    else if (got->size() > kMaxPictureInput)
      bytes = std::unexpected(files::ReadFailure::of(files::ReadFailureKind::TooLarge));
    else
      bytes = std::move(*got);
  }
  // Receives either the bytes or the read failure.
  family.use_dropped_picture(bytes);
  return true;
}

}  // namespace folium_ui::fill_sign
