/*
 * Builds the error a writer returns for a format it cannot produce: the operation's name is
 * stored, and the message is composed on request.
 */
#include "folium/export/error.hpp"

#include <utility>

namespace folium_export {

ExportError ExportError::not_built(std::string operation) {
  ExportError e;
  e.operation = std::move(operation);
  return e;
}

std::string ExportError::message() const {
  switch (kind) {
    case Kind::NotBuilt:
      return operation + " is not built yet";
  }
  return operation + " is not built yet";
}

}  // namespace folium_export
