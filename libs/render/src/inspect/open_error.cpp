#include "folium/render/inspect/open_error.hpp"

namespace folium_render {

std::string OpenError::message() const {
  switch (kind) {
    case Kind::Unreadable:
      return "the file is not a readable PDF: " + text;
    case Kind::PasswordRequired:
      return "the document is protected by a password";
    case Kind::WrongPassword:
      return "the password is incorrect";
    case Kind::Other:
      return text;
  }
  return text;
}

}  // namespace folium_render
