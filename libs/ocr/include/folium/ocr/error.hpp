#pragma once
// The errors of text recognition: models missing, a model or the engine that cannot be
// loaded, a recognition that failed, an image that cannot be recognised, and an image with
// nothing in it; in the shared shape (folium/feature/kinds.hpp), said through the table
// below. A path and the engine's own words are data, shown as they are.

#include <cstdint>
#include <string>
#include <utility>

#include "folium/feature/error_base.hpp"

namespace folium_ocr {

enum class OcrErrorKind : std::uint8_t {
  NotInstalled,
  Load,    // `what`: what was being loaded (a path, or "ocr engine"); `text`: why
  Failed,  // `text`: the engine's own words
  EmptyImage,
  BadDataLength,  // the pixels are not a whole number of rows
  BadChannels,    // the pixels have neither 1, 3 nor 4 channels
  TooLarge,       // the image is larger than the engine takes
  Unreadable,     // the engine could not read the image
};

inline constexpr folium_feature::Templates<OcrErrorKind, 8> kOcrTemplates{{
    {OcrErrorKind::NotInstalled,
     "the text recognition models are not installed (reinstall Folium, or set FOLIUM_MODELS to "
     "the folder that holds them)"},
    {OcrErrorKind::Load, "loading {what}: {reason}"},
    {OcrErrorKind::Failed, "text recognition failed: {reason}"},
    {OcrErrorKind::EmptyImage, "the image is empty"},
    {OcrErrorKind::BadDataLength,
     "text recognition failed: data length is not a multiple of `width * height`"},
    {OcrErrorKind::BadChannels, "text recognition failed: channel count is not 1, 3 or 4"},
    {OcrErrorKind::TooLarge, "text recognition failed: the image is too large"},
    {OcrErrorKind::Unreadable, "text recognition failed: the engine could not read the image"},
}};
static_assert(folium_feature::in_kind_order(kOcrTemplates));

class OcrError : public folium_feature::ErrorBase<OcrError, OcrErrorKind, kOcrTemplates> {
 public:
  OcrError() = default;

  std::string what;  // Load: what was being loaded (a path, or "ocr engine")
  std::string text;  // Load and Failed: the engine's own words

  static OcrError not_installed() { return of(Kind::NotInstalled); }
  static OcrError load(std::string what, std::string text) {
    return OcrError(Kind::Load, std::move(what), std::move(text));
  }
  static OcrError failed(std::string text) { return OcrError(Kind::Failed, {}, std::move(text)); }
  static OcrError empty_image() { return of(Kind::EmptyImage); }

  // The named values of the kind's template; the sentence shown to users is `message()`.
  folium_feature::Args args(folium_feature::Translate) const;

  friend bool operator==(const OcrError&, const OcrError&) = default;

 private:
  OcrError(Kind kind, std::string what, std::string text)
      : ErrorBase(kind), what(std::move(what)), text(std::move(text)) {}
};

}  // namespace folium_ocr
