#include "folium/a11y/error.hpp"

#include <utility>

namespace folium_a11y {

A11yError A11yError::not_built(std::string operation) {
  A11yError e;
  e.operation = std::move(operation);
  return e;
}

A11yError A11yError::refused(std::string sentence) {
  A11yError e;
  e.kind = Kind::Refused;
  e.text = std::move(sentence);
  return e;
}

std::string A11yError::message() const {
  switch (kind) {
    case Kind::NotBuilt:
      return operation + " is not built yet";
    case Kind::Refused:
      return text;
  }
  return operation + " is not built yet";
}

}  // namespace folium_a11y
