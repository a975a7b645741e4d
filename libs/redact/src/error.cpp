/*
 * Makes two sorts of redaction error, one from an operation's name and one from a ready sentence,
 * and words each by its kind.
 */
#include "folium/redact/error.hpp"

#include <utility>

namespace folium_redact {

RedactError RedactError::not_built(std::string operation) {
  RedactError e;
  e.operation = std::move(operation);
  return e;
}

RedactError RedactError::refused(std::string sentence) {
  RedactError e;
  e.kind = Kind::Refused;
  e.text = std::move(sentence);
  return e;
}

std::string RedactError::message() const {
  switch (kind) {
    case Kind::NotBuilt:
      return operation + " is not built yet";
    case Kind::Refused:
      return text;
  }
  // The switch has no default, so a kind without a case ends here.
  return operation + " is not built yet";
}

}  // namespace folium_redact
