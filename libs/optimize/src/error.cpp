/*
 * Builds errors from moved-in strings and renders them as a sentence: message() picks the field by
 * kind, adding a fixed ending to `operation` or returning `text` unchanged.
 */
#include "folium/optimize/error.hpp"

#include <utility>

namespace folium_optimize {

OptimizeError OptimizeError::not_built(std::string operation) {
  OptimizeError e;
  e.operation = std::move(operation);
  return e;
}

OptimizeError OptimizeError::refused(std::string sentence) {
  OptimizeError e;
  e.kind = Kind::Refused;
  e.text = std::move(sentence);
  return e;
}

std::string OptimizeError::message() const {
  switch (kind) {
    case Kind::NotBuilt:
      return operation + " is not built yet";
    case Kind::Refused:
      return text;
  }
  return operation + " is not built yet";
}

}  // namespace folium_optimize
