// How each kind of signing error reads.

#include "folium/sign/error.hpp"

namespace folium_sign {

std::string SignError::message() const {
  switch (kind) {
    case Kind::Malformed:
      return "malformed data: " + text;
    case Kind::Unsupported:
      return "not supported: " + text;
    case Kind::WrongPassword:
      return "the password is incorrect";
    case Kind::Crypto:
    case Kind::Pdf:
      return text;
    case Kind::Cos:
      return cos.message();
    case Kind::NotBuilt:
      break;
  }
  return operation + " is not built yet";
}

}  // namespace folium_sign
