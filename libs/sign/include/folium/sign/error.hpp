#pragma once
// The one error of the signing library, with its user-facing message.

#include <cstdint>
#include <string>

namespace folium_sign {

// `kind` says which failure; only the payload that kind uses is filled.
struct SignError {
  enum class Kind : std::uint8_t {
    NotBuilt,  // `operation`: an operation whose code is not written yet
    Refused,   // `text`: a refusal, shown as it is
  };

  Kind kind = Kind::NotBuilt;
  std::string operation;
  std::string text;

  // The error of an operation not written yet, named as its message shows it.
  static SignError not_built(std::string operation);
  // A refusal whose sentence is shown as it is.
  static SignError refused(std::string sentence);

  // The sentence shown to users, e.g. "signing is not built yet".
  std::string message() const;

  friend bool operator==(const SignError&, const SignError&) = default;
};

}  // namespace folium_sign
