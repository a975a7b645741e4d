#include "folium/cos/error.hpp"

#include <string>


namespace folium_cos {

folium_feature::Args CosError::args(folium_feature::Translate) const {
  using K = CosError::Kind;
  switch (kind()) {
    case K::Syntax:
      return {{"offset", folium_feature::number(offset)},
              {"reason", folium_feature::data(text)}};
    case K::MissingObject:
      return {{"number", folium_feature::number(num)}};
    case K::NotDictionary:
      return {{"object", object::to_string(ref)}};
    case K::Decode:
    case K::UnsupportedSecurity:
      return {{"reason", folium_feature::data(text)}};
    case K::NotPdf:
    case K::PasswordRequired:
    case K::WrongPassword:
    case K::Poisoned:
    case K::ReadOnly:
      break;
  }
  return {};
}

}  // namespace folium_cos
