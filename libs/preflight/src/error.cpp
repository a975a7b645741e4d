/*
 * Builds errors that carry the name of an operation and words them as a sentence, such as "PDF/A
 * verification is not built yet".
 */
#include "folium/preflight/error.hpp"

#include <utility>

namespace folium_preflight {

PreflightError PreflightError::not_built(std::string operation) {
  PreflightError e;
  e.operation = std::move(operation);
  return e;
}

std::string PreflightError::message() const {
  switch (kind) {
    case Kind::NotBuilt:
      return operation + " is not built yet";
  }
  return operation + " is not built yet";
}

}  // namespace folium_preflight
