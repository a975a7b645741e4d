#pragma once
// The error of a feature library whose operations are still being written: one not built
// yet, named as its message shows it, or a refusal whose sentence is shown as it is. Each
// library names its own instance (`using SignError = Error<SignErrorTag>`), so that the
// libraries' errors stay types apart: the engine tells them apart by type.

#include <cstdint>
#include <string>
#include <utility>

namespace folium_feature {

// `kind` says which failure; only the payload that kind uses is filled.
template <class Tag>
struct Error {
  enum class Kind : std::uint8_t {
    NotBuilt,           // `operation`: an operation whose code is not written yet
    Refused,            // `text`: a refusal, shown as it is
    Message = Refused,  // the name the editing and XFA libraries give a refusal
  };

  Kind kind = Kind::NotBuilt;
  std::string operation;
  std::string text;

  // The error of an operation not written yet, named as its message shows it.
  static Error not_built(std::string operation) {
    Error e;
    e.operation = std::move(operation);
    return e;
  }
  // A refusal whose sentence is shown as it is.
  static Error refused(std::string sentence) {
    Error e;
    e.kind = Kind::Refused;
    e.text = std::move(sentence);
    return e;
  }

  // The sentence shown to users, e.g. "signing is not built yet".
  std::string message() const {
    return kind == Kind::Refused ? text : operation + " is not built yet";
  }

  friend bool operator==(const Error&, const Error&) = default;
};

}  // namespace folium_feature
