#pragma once
// The one error of the page-editing library, with its user-facing message.

#include <cstdint>
#include <string>

namespace folium_edit {

// `kind` says which failure; only the payload that kind uses is filled.
struct EditError {
  enum class Kind : std::uint8_t {
    NotBuilt,  // `operation`: an operation whose code is not written yet
    Message,   // `text`: a refusal, shown as it is
  };

  Kind kind = Kind::NotBuilt;
  std::string operation;
  std::string text;

  // The error of an operation not written yet, named as its message shows it.
  static EditError not_built(std::string operation);
  // A refusal whose sentence is shown as it is.
  static EditError refused(std::string sentence);

  // The sentence shown to users, e.g. "removing page marks is not built yet".
  std::string message() const;

  friend bool operator==(const EditError&, const EditError&) = default;
};

}  // namespace folium_edit
