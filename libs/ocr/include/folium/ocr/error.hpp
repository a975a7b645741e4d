#pragma once
// The errors of text recognition: models missing, a model or the engine that cannot be
// loaded, a recognition that failed, an image that cannot be recognised, and an image with
// nothing in it; in the shared shape (folium/feature/kinds.hpp), said through the tables
// below. A path and words from outside are data, shown as they are.

#include <cstdint>
#include <string>
#include <utility>

#include "folium/feature/error_base.hpp"

namespace folium_ocr {

enum class OcrErrorKind : std::uint8_t {
  NotInstalled,
  Load,    // `what`: what was being loaded; `text`: why, in words from outside
  Failed,  // `text`: words from outside, such as a thrown error's
  EmptyImage,
  BadDataLength,  // the pixels are not a whole number of rows
  BadChannels,    // the pixels have neither 1, 3 nor 4 channels
  TooLarge,       // the image is larger than the engine takes
  Unreadable,     // the engine could not read the image
  ModelUnreadable,  // `what`: the model file's path
  NotModelData,     // `what`: the model file's path
  EngineLoad,       // `problem`: why the first engine did not start
  EngineFailed,     // `problem`: why another engine did not start for a recognition
  Cancelled,        // the caller asked the engine to stop
};

// Why the engine did not start, said inside the loading or recognition refusal; the
// library's file name is filled in as it is.
enum class OcrProblem : std::uint8_t { NoLibrary, NotCreated, NotStarted, CharactersRefused };
inline constexpr folium_feature::Templates<OcrProblem, 4> kOcrProblemTemplates{{
    {OcrProblem::NoLibrary, "the engine's library ({library}) could not be loaded"},
    {OcrProblem::NotCreated, "the engine could not be created"},
    {OcrProblem::NotStarted, "the engine could not be started with the models"},
    {OcrProblem::CharactersRefused, "the engine did not take the character list"},
}};
static_assert(folium_feature::in_kind_order(kOcrProblemTemplates));

inline constexpr folium_feature::Templates<OcrErrorKind, 13> kOcrTemplates{{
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
    {OcrErrorKind::ModelUnreadable, "loading {what}: the file cannot be read"},
    {OcrErrorKind::NotModelData, "loading {what}: the file is not text recognition data"},
    {OcrErrorKind::EngineLoad, "loading ocr engine: {reason}"},
    {OcrErrorKind::EngineFailed, "text recognition failed: {reason}"},
    {OcrErrorKind::Cancelled, "text recognition was cancelled"},
}};
static_assert(folium_feature::in_kind_order(kOcrTemplates));

class OcrError : public folium_feature::ErrorBase<OcrError, OcrErrorKind, kOcrTemplates> {
 public:
  OcrError() = default;

  std::string what;  // Load, ModelUnreadable, NotModelData: what was being loaded
  std::string text;  // Load and Failed: the engine's own words
  OcrProblem problem{};  // EngineLoad and EngineFailed

  static OcrError not_installed() { return of(Kind::NotInstalled); }
  static OcrError load(std::string what, std::string text) {
    return OcrError(Kind::Load, std::move(what), std::move(text));
  }
  static OcrError failed(std::string text) { return OcrError(Kind::Failed, {}, std::move(text)); }
  static OcrError empty_image() { return of(Kind::EmptyImage); }
  // A model file that is missing, unreadable or of another kind (`kind` is ModelUnreadable
  // or NotModelData).
  static OcrError model(Kind kind, std::string path) { return OcrError(kind, std::move(path), {}); }
  // The engine that did not start (`kind` is EngineLoad or EngineFailed), and why.
  static OcrError engine(Kind kind, OcrProblem problem) {
    return with(kind, &OcrError::problem, problem);
  }

  // The named values of the kind's template; the sentence shown to users is `message()`.
  folium_feature::Args args(folium_feature::Translate) const;

  friend bool operator==(const OcrError&, const OcrError&) = default;

 private:
  OcrError(Kind kind, std::string what, std::string text)
      : ErrorBase(kind), what(std::move(what)), text(std::move(text)) {}
};

}  // namespace folium_ocr
