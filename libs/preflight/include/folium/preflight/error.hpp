#pragma once
// The one error of the PDF/A preflight, with its user-facing message.

#include <cstdint>
#include <string>

namespace folium_preflight {

// `kind` says which failure; only the payload that kind uses is filled.
struct PreflightError {
  enum class Kind : std::uint8_t {
    NotBuilt,  // `operation`: an operation whose code is not written yet
  };

  Kind kind = Kind::NotBuilt;
  std::string operation;

  // The error of an operation not written yet, named as its message shows it.
  static PreflightError not_built(std::string operation);

  // The sentence shown to users, e.g. "PDF/A verification is not built yet".
  std::string message() const;

  friend bool operator==(const PreflightError&, const PreflightError&) = default;
};

}  // namespace folium_preflight
