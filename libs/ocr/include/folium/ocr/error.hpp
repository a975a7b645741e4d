#pragma once
// The errors of text recognition: models missing, a model or the engine that cannot be
// loaded, a recognition that failed, and an image with nothing in it.

#include <cstdint>
#include <string>
#include <utility>

namespace folium_ocr {

struct OcrError {
  enum class Kind : std::uint8_t { NotInstalled, Load, Failed, EmptyImage };

  Kind kind = Kind::NotInstalled;
  std::string what;  // Load: what was being loaded (a path, or "ocr engine")
  std::string text;  // Load and Failed: the engine's own words

  static OcrError not_installed() { return {}; }
  static OcrError load(std::string what, std::string text) {
    return {Kind::Load, std::move(what), std::move(text)};
  }
  static OcrError failed(std::string text) { return {Kind::Failed, {}, std::move(text)}; }
  static OcrError empty_image() { return {Kind::EmptyImage, {}, {}}; }

  // The sentence shown to users.
  std::string message() const;

  friend bool operator==(const OcrError&, const OcrError&) = default;
};

}  // namespace folium_ocr
