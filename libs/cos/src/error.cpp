#include "folium/cos/error.hpp"

#include <string>

#include "folium/cos/error_text.hpp"

namespace folium_cos {

folium_feature::Args args(const CosError& error) {
  using K = CosError::Kind;
  switch (error.kind) {
    case K::Syntax:
      return {{"offset", folium_feature::number(error.offset)},
              {"reason", folium_feature::data(error.text)}};
    case K::MissingObject:
      return {{"number", folium_feature::number(error.num)}};
    case K::NotDictionary:
      return {{"object", object::to_string(error.ref)}};
    case K::Decode:
    case K::UnsupportedSecurity:
      return {{"reason", folium_feature::data(error.text)}};
    case K::NotPdf:
    case K::PasswordRequired:
    case K::WrongPassword:
    case K::Poisoned:
    case K::ReadOnly:
      break;
  }
  return {};
}

std::string CosError::message() const { return folium_feature::say(*this); }

}  // namespace folium_cos
