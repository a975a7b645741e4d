/*
 * Builds errors either from the name of an operation that is not built or from a finished
 * sentence, and turns both into text through message().
 */
#include "folium/xfa/error.hpp"

#include <utility>

namespace folium_xfa {

XfaError XfaError::not_built(std::string operation) {
  XfaError e;
  e.operation = std::move(operation);
  return e;
}

XfaError XfaError::refused(std::string sentence) {
  XfaError e;
  e.kind = Kind::Message;
  e.text = std::move(sentence);
  return e;
}

std::string XfaError::message() const {
  switch (kind) {
    case Kind::NotBuilt:
      return operation + " is not built yet";
    case Kind::Message:
      return text;
  }
  // Reached only if kind holds a value outside the cases above.
  return operation + " is not built yet";
}

}  // namespace folium_xfa
