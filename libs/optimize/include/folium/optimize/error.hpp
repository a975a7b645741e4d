#pragma once
// The one error of the optimiser, with its user-facing message.

#include <cstdint>
#include <string>

namespace folium_optimize {

// `kind` says which failure; only the payload that kind uses is filled.
struct OptimizeError {
  enum class Kind : std::uint8_t {
    NotBuilt,  // `operation`: an operation whose code is not written yet
    Refused,   // `text`: a refusal, shown as it is
  };

  Kind kind = Kind::NotBuilt;
  std::string operation;
  std::string text;

  // The error of an operation not written yet, named as its message shows it.
  static OptimizeError not_built(std::string operation);
  // A refusal whose sentence is shown as it is.
  static OptimizeError refused(std::string sentence);

  // The sentence shown to users, e.g. "optimisation is not built yet".
  std::string message() const;

  friend bool operator==(const OptimizeError&, const OptimizeError&) = default;
};

}  // namespace folium_optimize
