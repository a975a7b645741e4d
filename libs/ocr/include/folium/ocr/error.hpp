#pragma once
// The errors of text recognition: models missing, a model or the engine that cannot be
// loaded, a recognition that failed, an image that cannot be recognised, and an image with
// nothing in it; in the shared shape (folium/feature/kinds.hpp), said through the table
// below. A path and the engine's own words are data, shown as they are.

#include <cstdint>
#include <string>
#include <utility>

#include "folium/feature/kinds.hpp"

namespace folium_ocr {

struct OcrError {
  enum class Kind : std::uint8_t {
    NotInstalled,
    Load,    // `what`: what was being loaded (a path, or "ocr engine"); `text`: why
    Failed,  // `text`: the engine's own words
    EmptyImage,
    BadDataLength,  // the pixels are not a whole number of rows
    BadChannels,    // the pixels have neither 1, 3 nor 4 channels
    TooLarge,       // the image is larger than the engine takes
    Unreadable,     // the engine could not read the image
  };

  Kind kind = Kind::NotInstalled;
  std::string what;  // Load: what was being loaded (a path, or "ocr engine")
  std::string text;  // Load and Failed: the engine's own words

  static OcrError not_installed() { return {}; }
  static OcrError load(std::string what, std::string text) {
    return {Kind::Load, std::move(what), std::move(text)};
  }
  static OcrError failed(std::string text) { return {Kind::Failed, {}, std::move(text)}; }
  static OcrError empty_image() { return {Kind::EmptyImage, {}, {}}; }
  static OcrError of(Kind kind) { return {kind, {}, {}}; }

  // The sentence shown to users.
  std::string message() const;

  friend bool operator==(const OcrError&, const OcrError&) = default;
};

inline constexpr folium_feature::Templates<OcrError::Kind, 8> kOcrTemplates{{
    {OcrError::Kind::NotInstalled,
     "the text recognition models are not installed (reinstall Folium, or set FOLIUM_MODELS to "
     "the folder that holds them)"},
    {OcrError::Kind::Load, "loading {what}: {reason}"},
    {OcrError::Kind::Failed, "text recognition failed: {reason}"},
    {OcrError::Kind::EmptyImage, "the image is empty"},
    {OcrError::Kind::BadDataLength,
     "text recognition failed: data length is not a multiple of `width * height`"},
    {OcrError::Kind::BadChannels, "text recognition failed: channel count is not 1, 3 or 4"},
    {OcrError::Kind::TooLarge, "text recognition failed: the image is too large"},
    {OcrError::Kind::Unreadable, "text recognition failed: the engine could not read the image"},
}};
static_assert(folium_feature::in_kind_order(kOcrTemplates));

// The named values of `error`'s template.
folium_feature::Args args(const OcrError& error);

}  // namespace folium_ocr

template <>
struct folium_feature::Shape<folium_ocr::OcrError>
    : folium_feature::FieldShape<folium_ocr::OcrError, folium_ocr::kOcrTemplates> {};
