#include "folium/cos/error.hpp"

#include <string>

namespace folium_cos {

std::string CosError::message() const {
  switch (kind) {
    case Kind::NotPdf:
      return "not a PDF file (no %PDF- header)";
    case Kind::Syntax:
      return "syntax error at byte " + std::to_string(offset) + ": " + text;
    case Kind::MissingObject:
      return "object " + std::to_string(num) + " is missing";
    case Kind::NotDictionary:
      return "object " + object::to_string(ref) + " is not a dictionary";
    case Kind::Decode:
      return "stream data could not be decoded: " + text;
    case Kind::PasswordRequired:
      return "the document is protected by a password";
    case Kind::WrongPassword:
      return "the password is incorrect";
    case Kind::UnsupportedSecurity:
      return "unsupported security: " + text;
    case Kind::Poisoned:
      return "internal lock poisoned";
    case Kind::ReadOnly:
      return "this document was opened read-only with a decode limit and cannot be saved";
  }
  return {};
}

}  // namespace folium_cos
