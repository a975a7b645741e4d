/*
 * Builds errors that fill either `operation` or `text`, and `kind` tells `message` which one to
 * read.
 */
#include "folium/edit/error.hpp"

#include <utility>

namespace folium_edit {

EditError EditError::not_built(std::string operation) {
  EditError e;
  e.kind = Kind::NotBuilt;
  e.operation = std::move(operation);
  return e;
}

EditError EditError::refused(std::string sentence) {
  EditError e;
  e.kind = Kind::Message;
  e.text = std::move(sentence);
  return e;
}

std::string EditError::message() const {
  switch (kind) {
    case Kind::NotBuilt:
      return operation + " is not built yet";
    case Kind::Message:
      return text;
  }
  // Reached only if `kind` holds neither listed value.
  return text;
}

}  // namespace folium_edit
