/*
 * Builds the message text of a CryptError; `detail` is appended for the unsupported and malformed
 * kinds but not for a wrong password.
 */
#include "folium/crypt/crypt_error.hpp"

namespace folium_crypt {

std::string CryptError::message() const {
  switch (kind) {
    case Kind::WrongPassword:
      return "the password is incorrect";
    case Kind::Unsupported:
      return "unsupported security handler: " + detail;
    case Kind::Malformed:
      return "malformed encryption dictionary: " + detail;
  }
  return {};
}

}  // namespace folium_crypt
