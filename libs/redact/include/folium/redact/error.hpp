#pragma once
// The one error of the redaction library, with its user-facing message.

#include <cstdint>
#include <string>

namespace folium_redact {

// `kind` says which failure; only the payload that kind uses is filled.
struct RedactError {
  enum class Kind : std::uint8_t {
    NotBuilt,  // `operation`: an operation whose code is not written yet
    Refused,   // `text`: a refusal, shown as it is
  };

  Kind kind = Kind::NotBuilt;
  std::string operation;
  std::string text;

  // The error of an operation not written yet, named as its message shows it.
  static RedactError not_built(std::string operation);
  // A refusal whose sentence is shown as it is.
  static RedactError refused(std::string sentence);

  // The sentence shown to users, e.g. "applying redactions is not built yet".
  std::string message() const;

  friend bool operator==(const RedactError&, const RedactError&) = default;
};

}  // namespace folium_redact
