// New PDF files made from files of other kinds and from blank pages.

#include "folium/engine/creating.hpp"

#include <cmath>

#include "folium/create/create.hpp"
#include "folium/engine/sources.hpp"

#include "errors.hpp"
#include "new_file.hpp"

namespace folium_engine {

std::expected<Buffer, EditError> create_blank(const NewFiles& with, double width, double height,
                                              std::uint32_t count) {
  // Both limits are included. At 72 units to the inch 14400 is 200 inches, so 612 by 792 passes
  // while 2.9, infinity and NaN are refused.
  const auto fits = [](double v) { return std::isfinite(v) && v >= 3 && v <= 14400; };
  if (!fits(width) || !fits(height) || count < 1 || count > 10000)
    return std::unexpected(errors::create("invalid page size or count"));
  auto store = folium_create::blank(width, height, count);
  if (!store) return std::unexpected(errors::create(store.error().message()));
  return write_new_file(*store, with.date);
}

namespace {

// The text page every session-made text document uses.
constexpr double kLetterWidth = 612;
// In units of 1/72 inch, so the page is 8.5 by 11 inches.
constexpr double kLetterHeight = 792;
constexpr double kTextSize = 11;

// The view borrows the buffer's bytes and is valid only as long as the buffer is. A null buffer is
// read as an empty file.
std::string_view created_view(const Buffer& bytes) {
  return bytes ? std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())
               : std::string_view();
}

EditError create_error(const folium_create::CreateError& e) { return EditError::Create{e}; }

}  // namespace

std::expected<Converted, EditError> convert_to_pdf(const NewFiles& with, const std::string& name,
                                                   const Buffer& bytes) {
  using folium_create::SourceKind;
  // Anything thrown while detecting, reading or writing ends at the last return, so the caller
  // gets an error value and no exception.
  try {
    const std::string_view view = created_view(bytes);
    // Both the name and the content are handed over to settle the kind. Without a kind the file is
    // refused before any conversion starts.
    const auto kind = folium_create::source_kind(name, view);
    if (!kind)
      return std::unexpected(EditError::source(name, Reason::of(ReasonKind::NotConvertible)));
    switch (*kind) {
      case SourceKind::Text: {
        // The title is derived from the file name, and the bytes are decoded to text first.
        // create_from_text takes both as they are given.
        auto doc =
            folium_create::from_text(folium_create::stem(name), folium_create::decode_text(view),
                                     kLetterWidth, kLetterHeight, kTextSize);
        if (!doc) return std::unexpected(create_error(doc.error()));
        auto written = write_new_file(*doc, with.date);
        if (!written) return std::unexpected(written.error());
        return Converted{SourceKind::Text, std::move(*written)};
      }
      case SourceKind::Image: {
        std::vector<folium_create::ImageFile> files;
        // The image list owns its bytes, so they are copied out of the view.
        files.emplace_back(name, std::vector<std::uint8_t>(view.begin(), view.end()));
        // No resolution is passed here, whereas create_from_images lets its caller choose one.
        auto doc = folium_create::from_images_with_resolution(files, std::nullopt);
        if (!doc) return std::unexpected(create_error(doc.error()));
        auto written = write_new_file(*doc, with.date);
        if (!written) return std::unexpected(written.error());
        return Converted{SourceKind::Image, std::move(*written)};
      }
      case SourceKind::Pdf: {
        // The file is opened only to find out whether it can be read. What was read is dropped and
        // the caller gets the same buffer back, so the date in with has no effect on a PDF.
        auto read = open_source_with(name, bytes, std::nullopt, with.faults);
        if (!read) return std::unexpected(read.error());
        return Converted{SourceKind::Pdf, bytes};
      }
    }
  } catch (...) {
  }
  // An internal fault: its own text means nothing to the user.
  return std::unexpected(EditError::source(name, Reason::of(ReasonKind::FileUnreadable)));
}

std::expected<Buffer, EditError> create_from_text(const NewFiles& with, const std::string& title,
                                                  const std::string& text) {
  auto doc = folium_create::from_text(title, text, kLetterWidth, kLetterHeight, kTextSize);
  if (!doc) return std::unexpected(create_error(doc.error()));
  return write_new_file(*doc, with.date);
}

std::expected<Buffer, EditError> create_from_images(
    const NewFiles& with, const std::vector<folium_create::ImageFile>& files,
    std::optional<double> dpi) {
  // All the files go into one document, and a failure yields an error and no partial file.
  auto doc = folium_create::from_images_with_resolution(files, dpi);
  if (!doc) return std::unexpected(create_error(doc.error()));
  return write_new_file(*doc, with.date);
}

}  // namespace folium_engine
