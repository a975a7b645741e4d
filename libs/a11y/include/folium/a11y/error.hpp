#pragma once
// The one error of the accessibility library (tags, alternate texts and the checker),
// with its user-facing message.

#include <cstdint>
#include <string>

namespace folium_a11y {

// `kind` says which failure; only the payload that kind uses is filled.
struct A11yError {
  enum class Kind : std::uint8_t {
    NotBuilt,  // `operation`: an operation whose code is not written yet
    Refused,   // `text`: a refusal, shown as it is
  };

  Kind kind = Kind::NotBuilt;
  std::string operation;
  std::string text;

  // The error of an operation not written yet, named as its message shows it.
  static A11yError not_built(std::string operation);
  // A refusal whose sentence is shown as it is.
  static A11yError refused(std::string sentence);

  // The sentence shown to users, e.g. "the accessibility check is not built yet".
  std::string message() const;

  friend bool operator==(const A11yError&, const A11yError&) = default;
};

}  // namespace folium_a11y
