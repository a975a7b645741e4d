#pragma once
// The one error of the office and web export, with its user-facing message.

#include <cstdint>
#include <string>

namespace folium_export {

// `kind` says which failure; only the payload that kind uses is filled.
struct ExportError {
  enum class Kind : std::uint8_t {
    NotBuilt,  // `operation`: an operation whose code is not written yet
  };

  Kind kind = Kind::NotBuilt;
  std::string operation;

  // The error of an operation not written yet, named as its message shows it.
  static ExportError not_built(std::string operation);

  // The sentence shown to users, e.g. "exporting to Word is not built yet".
  std::string message() const;

  friend bool operator==(const ExportError&, const ExportError&) = default;
};

}  // namespace folium_export
