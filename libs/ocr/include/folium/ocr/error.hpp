#pragma once
// The one error of text recognition, with its user-facing message.

#include <cstdint>
#include <string>

namespace folium_ocr {

// `kind` says which failure; only the payload that kind uses is filled.
struct OcrError {
  enum class Kind : std::uint8_t {
    NotBuilt,  // `operation`: an operation whose code is not written yet
  };

  Kind kind = Kind::NotBuilt;
  std::string operation;

  // The error of an operation not written yet, named as its message shows it.
  static OcrError not_built(std::string operation);

  // The sentence shown to users, e.g. "text recognition is not built yet".
  std::string message() const;

  friend bool operator==(const OcrError&, const OcrError&) = default;
};

}  // namespace folium_ocr
