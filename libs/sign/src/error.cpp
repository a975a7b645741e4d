#include "folium/sign/error.hpp"

#include <utility>

namespace folium_sign {

SignError SignError::not_built(std::string operation) {
  SignError e;
  e.operation = std::move(operation);
  return e;
}

SignError SignError::refused(std::string sentence) {
  SignError e;
  e.kind = Kind::Refused;
  e.text = std::move(sentence);
  return e;
}

std::string SignError::message() const {
  switch (kind) {
    case Kind::NotBuilt:
      return operation + " is not built yet";
    case Kind::Refused:
      return text;
  }
  return operation + " is not built yet";
}

}  // namespace folium_sign
