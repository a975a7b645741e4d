#pragma once
// The one error of the print back end, with its user-facing message.

#include <cstdint>
#include <string>

namespace loom_print {

// `kind` says which failure; only the payload that kind uses is filled.
struct Error {
  enum class Kind : std::uint8_t {
    NotBuilt,  // `operation`: an operation whose code is not written yet
  };

  Kind kind = Kind::NotBuilt;
  std::string operation;

  // The error of an operation not written yet, named as its message shows it.
  static Error not_built(std::string operation);

  // The sentence shown to users, e.g. "listing printers is not built yet".
  std::string message() const;

  friend bool operator==(const Error&, const Error&) = default;
};

}  // namespace loom_print
