#pragma once
// New PDF documents from plain text and blank pages, the test that tells what kind of
// file an input is, and the pieces every creation path shares: the page builder, the
// document information and the library's error.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "folium/cos/document.hpp"
#include "folium/cos/error.hpp"
#include "folium/cos/object.hpp"
#include "folium/feature/common.hpp"
#include "folium/feature/error_base.hpp"

namespace folium_create {

using Document = folium_cos::document::Document;
using folium_cos::object::Dict;
using folium_cos::object::ObjRef;

// What an input file holds.
enum class SourceKind : std::uint8_t { Pdf, Image, Text };

enum class CreateErrorKind : std::uint8_t {
  Message,  // `text`: a sentence passed on whole
  File,     // `name`, and the refusal about that file
  Decode,   // `text`: an image reader's own diagnostic, shown as data
  ImageDpi,
  NoImages,
  NotAnImage,
  NoImageInFile,
  NotJpeg,
  TruncatedJpegMarker,
  TruncatedJpegSegmentLength,
  InvalidJpegSegmentLength,
  TruncatedJpegSegment,
  BadFrameHeader,
  NoImageSize,
  ColourComponents,  // `n`: the components
  Jp2WithoutHeader,
  Jp2WithoutSize,
  BadImageHeader,
  DamagedJp2,
  UnusualJp2Size,
  PageSize,
  NoPageTree,
  Undrawable,  // `character`, `n`: the line
  NoColourSpace,
  SpaceNotExported,  // `text`: the colour space's name, as the document has it
  DamagedColourSpace,
  DamagedIcc,
  IccComponents,
  NestedIndexed,
  NoLookupTable,
  ShortImageData,
  JpegInFilters,
  Jpeg2000Export,
  Jbig2Export,
  CcittExport,
  NoSize,
  TooLargeToExport,  // `n`, `m`: the width and the height
  BitsPerComponent,  // `n`
  NotAnImageObject,
  ClipboardImage,
  Cos,  // the object layer's error, said by its own template
  ImageTooLarge,
  NoMemory,
  UnexpectedPalette,
  PngUnreadable,
  PngEndsEarly,
  PngNotWritten,
  TiffUnreadable,
  TiffNoSize,
  TiffSampleFormat,
  TiffColourType,  // `type`: the bits, colour and samples, named through the tables below
  FewerPixels,
  TiffNotWritable,
  TiffNotStarted,
  TiffNotWritten,
  EmptyImage,
  OverLimit,
  GifNoPicture,
  GifNoColourTable,
  GifUnreadable,
  BmpUnreadable,
  JpegSize,
  DamagedPicture,
};

inline constexpr folium_feature::Templates<CreateErrorKind, 63> kCreateTemplates{{
    folium_feature::message_row(CreateErrorKind::Message),
    {CreateErrorKind::File, "{name}: {reason}"},
    folium_feature::message_row(CreateErrorKind::Decode),
    {CreateErrorKind::ImageDpi, "image DPI must be finite and between 1 and 1200"},
    {CreateErrorKind::NoImages, "no images"},
    {CreateErrorKind::NotAnImage, "use a PNG, JPEG, JPEG 2000, TIFF, GIF or BMP image"},
    {CreateErrorKind::NoImageInFile, "the file has no image"},
    {CreateErrorKind::NotJpeg, "not a JPEG file"},
    {CreateErrorKind::TruncatedJpegMarker, "truncated JPEG marker"},
    {CreateErrorKind::TruncatedJpegSegmentLength, "truncated JPEG segment length"},
    {CreateErrorKind::InvalidJpegSegmentLength, "invalid JPEG segment length"},
    {CreateErrorKind::TruncatedJpegSegment, "truncated JPEG segment"},
    {CreateErrorKind::BadFrameHeader, "bad frame header"},
    {CreateErrorKind::NoImageSize, "no image size"},
    {CreateErrorKind::ColourComponents, "{count} colour components are not supported"},
    {CreateErrorKind::Jp2WithoutHeader, "a JPEG 2000 file without a header"},
    {CreateErrorKind::Jp2WithoutSize, "a JPEG 2000 file without image size"},
    {CreateErrorKind::BadImageHeader, "bad image header"},
    {CreateErrorKind::DamagedJp2, "a damaged JPEG 2000 codestream"},
    {CreateErrorKind::UnusualJp2Size, "unusual JPEG 2000 image size"},
    {CreateErrorKind::PageSize, "invalid page size or count"},
    {CreateErrorKind::NoPageTree, "the new document has no page tree"},
    {CreateErrorKind::Undrawable,
     "the standard fonts can't draw \"{character}\" (U+{code}) in the text (line {line}); only "
     "Western European characters can be written there for now"},
    {CreateErrorKind::NoColourSpace, "the image has no colour space"},
    {CreateErrorKind::SpaceNotExported, "{space} images can't be exported yet"},
    {CreateErrorKind::DamagedColourSpace, "a damaged colour space"},
    {CreateErrorKind::DamagedIcc, "a damaged ICC colour space"},
    {CreateErrorKind::IccComponents, "an ICC colour space with an unusual number of components"},
    {CreateErrorKind::NestedIndexed, "nested indexed colour spaces aren't valid"},
    {CreateErrorKind::NoLookupTable, "an indexed colour space without a lookup table"},
    {CreateErrorKind::ShortImageData, "the image data is shorter than its size says"},
    {CreateErrorKind::JpegInFilters, "JPEG images inside other filters can't be exported yet"},
    {CreateErrorKind::Jpeg2000Export, "JPEG 2000 images can't be exported yet"},
    {CreateErrorKind::Jbig2Export, "JBIG2 images can't be exported yet"},
    {CreateErrorKind::CcittExport, "CCITT fax images can't be exported yet"},
    {CreateErrorKind::NoSize, "the image has no size"},
    {CreateErrorKind::TooLargeToExport, "{width} \u00d7 {height} is too large to export"},
    {CreateErrorKind::BitsPerComponent, "{count} bits per component isn't supported"},
    {CreateErrorKind::NotAnImageObject, "not an image"},
    {CreateErrorKind::ClipboardImage, "the clipboard image is empty or malformed"},
    folium_feature::carried_row(CreateErrorKind::Cos),
    {CreateErrorKind::ImageTooLarge, "image too large"},
    {CreateErrorKind::NoMemory, "not enough memory for this image"},
    {CreateErrorKind::UnexpectedPalette, "unexpected palette output"},
    {CreateErrorKind::PngUnreadable, "the PNG file could not be read"},
    {CreateErrorKind::PngEndsEarly, "the PNG data ends too early"},
    {CreateErrorKind::PngNotWritten, "the PNG file could not be written"},
    {CreateErrorKind::TiffUnreadable, "the TIFF file could not be read"},
    {CreateErrorKind::TiffNoSize, "the TIFF image has no size"},
    {CreateErrorKind::TiffSampleFormat, "this TIFF sample format isn't supported"},
    {CreateErrorKind::TiffColourType, "{type} TIFF images aren't supported yet"},
    {CreateErrorKind::FewerPixels, "the image has fewer pixels than its size"},
    {CreateErrorKind::TiffNotWritable, "TIFF files cannot be written here"},
    {CreateErrorKind::TiffNotStarted, "the TIFF file could not be started"},
    {CreateErrorKind::TiffNotWritten, "the TIFF file could not be written"},
    {CreateErrorKind::EmptyImage, "the image is empty"},
    {CreateErrorKind::OverLimit, "the image needs more memory than allowed"},
    {CreateErrorKind::GifNoPicture, "the GIF image holds no picture"},
    {CreateErrorKind::GifNoColourTable, "the GIF image has no colour table"},
    {CreateErrorKind::GifUnreadable, "the GIF image could not be read"},
    {CreateErrorKind::BmpUnreadable, "the BMP file could not be read"},
    {CreateErrorKind::JpegSize, "the image size cannot be written as JPEG"},
    {CreateErrorKind::DamagedPicture, "the picture is damaged: its name says image, its data does not"},
}};
static_assert(folium_feature::in_kind_order(kCreateTemplates));

// How a refusal names a TIFF image's colour type, in the user's language: its bits per
// sample, its colour model and, past one, its samples per pixel ("8-bit palette", "4-bit
// RGB (3 samples)"). A model the reader has no name for is named by its photometric number.
enum class TiffColour : std::uint8_t { Gray, Rgb, Palette, Cmyk, YCbCr, Lab, Other };
inline constexpr folium_feature::Templates<TiffColour, 7> kTiffColourTemplates{{
    {TiffColour::Gray, "gray"},
    {TiffColour::Rgb, "RGB"},
    {TiffColour::Palette, "palette"},
    {TiffColour::Cmyk, "CMYK"},
    {TiffColour::YCbCr, "YCbCr"},
    {TiffColour::Lab, "Lab"},
    {TiffColour::Other, "photometric {number}"},
}};
static_assert(folium_feature::in_kind_order(kTiffColourTemplates));
enum class TiffTypeForm : std::uint8_t { OneSample, Samples };
inline constexpr folium_feature::Templates<TiffTypeForm, 2> kTiffTypeTemplates{{
    {TiffTypeForm::OneSample, "{bits}-bit {colour}"},
    {TiffTypeForm::Samples, "{bits}-bit {colour} ({samples} samples)"},
}};
static_assert(folium_feature::in_kind_order(kTiffTypeTemplates));

struct TiffColourType {
  std::uint16_t bits = 0;
  TiffColour colour = TiffColour::Other;
  std::uint16_t photometric = 0;  // named for `Other`
  std::uint16_t samples = 1;
  friend bool operator==(const TiffColourType&, const TiffColourType&) = default;
};
// The colour type's name through `translate`, e.g. "8-bit palette".
std::string say(const TiffColourType& type, folium_feature::Translate translate);

// The error of every operation, in the shared shape (folium/feature/kinds.hpp): a refusal
// of its own kind, or that refusal about one input file, said behind the file's name (the
// name shown as data).
class CreateError
    : public folium_feature::ErrorBase<CreateError, CreateErrorKind, kCreateTemplates> {
 public:
  CreateError() = default;
  // A sentence passed on whole.
  explicit CreateError(std::string message) : text_(std::move(message)) {}
  // One of the library's own refusals.
  static CreateError of(Kind kind, std::size_t n = 0) {
    CreateError e;
    e.set_kind(kind);
    e.n_ = n;
    return e;
  }
  // The standard fonts cannot draw `c` on line `line` of the text.
  static CreateError undrawable(char32_t c, std::size_t line) {
    CreateError e = of(Kind::Undrawable, line);
    e.character_ = c;
    return e;
  }
  // `refusal` about the input file `name`.
  static CreateError file(std::string name, CreateError refusal) {
    refusal.name_ = std::move(name);
    return refusal;
  }
  // An image whose sides are `width` by `height` pixels is too large to write out.
  static CreateError too_large_to_export(std::int64_t width, std::int64_t height) {
    CreateError e = of(Kind::TooLargeToExport);
    e.size_ = {width, height};
    return e;
  }
  // An image's bits per component that the export cannot read.
  static CreateError bits_per_component(std::int64_t bits) {
    CreateError e = of(Kind::BitsPerComponent);
    e.size_ = {bits, 0};
    return e;
  }
  // A colour space the export cannot write yet, named as the document names it.
  static CreateError space_not_exported(std::string name) {
    return with(Kind::SpaceNotExported, &CreateError::text_, std::move(name));
  }
  // The object layer could not read what the image needs.
  static CreateError cos(folium_cos::CosError error) {
    return with(Kind::Cos, &CreateError::cos_, std::move(error));
  }
  // A TIFF image of a colour type the reader does not take.
  static CreateError tiff_colour_type(TiffColourType type) {
    return with(Kind::TiffColourType, &CreateError::tiff_, type);
  }
  // An image reader's own diagnostic.
  static CreateError decode(std::string diagnostic) {
    return with(Kind::Decode, &CreateError::text_, std::move(diagnostic));
  }
  // An image reader's diagnostic of the input file `name`.
  static CreateError file(std::string name, std::string diagnostic) {
    return file(std::move(name), decode(std::move(diagnostic)));
  }

  Kind kind() const { return name_.empty() ? ErrorBase::kind() : Kind::File; }
  // The file the refusal is about; empty for none.
  const std::string& name() const { return name_; }
  // The refusal without the file's name.
  CreateError without_name() const {
    CreateError e = *this;
    e.name_.clear();
    return e;
  }
  // The refusal's words without the file's name, e.g. "not a JPEG file".
  std::string text() const { return without_name().message(); }
  folium_feature::Args args(folium_feature::Translate translate) const;

  friend bool operator==(const CreateError&, const CreateError&) = default;

 private:
  std::string name_;
  std::string text_;
  std::size_t n_ = 0;
  char32_t character_ = 0;
  std::pair<std::int64_t, std::int64_t> size_{};
  std::optional<folium_cos::CosError> cos_;
  TiffColourType tiff_;
};

template <class T>
using Result = std::expected<T, CreateError>;

// The kind of a file from its bytes, else from its name (.txt and .text); nothing for
// anything else.
std::optional<SourceKind> source_kind(std::string_view name, std::string_view bytes);

// The text of a text file: UTF-8 or UTF-16 behind a byte-order mark, plain UTF-8, else
// windows-1254 or windows-1252. Malformed sequences become U+FFFD; never fails.
std::string decode_text(std::string_view bytes);

// Lays `text` out in Helvetica on pages of `width` x `height` points. Compatibility
// characters the font lacks (ligatures such as U+FB01, full-width letters, a letter and a
// combining accent) are written as the letters they stand for (NFKC); the first character
// still left that the standard font cannot draw is refused.
Result<Document> from_text(std::string_view title, std::string_view text, double width,
                           double height, double font_size);
// As `from_text`, with each undrawable character written as [U+XXXX] under a note line;
// gives the number of characters replaced.
Result<std::pair<Document, std::uint64_t>> from_text_escaped(std::string_view title,
                                                             std::string_view text, double width,
                                                             double height, double font_size);
// The layout behind both; checks no characters (undrawable ones become "?").
Result<Document> set_text(std::string_view title, std::string_view text, double width,
                          double height, double font_size);

// A document of `count` empty pages of `width` x `height` points.
Result<Document> blank(double width, double height, std::uint32_t count);

// Appends a page to the document's page tree; `content`, when given, becomes its
// Flate-compressed content stream.
Result<ObjRef> add_page(Document& doc, double width, double height, Dict resources,
                        std::optional<std::string_view> content);

// Writes the document information with `title` and the producer.
void set_title(Document& doc, std::string_view title);

// The name up to its last "." (the whole name without one).
std::string stem(std::string_view name);

}  // namespace folium_create
