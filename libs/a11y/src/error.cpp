// The values that fill the accessibility errors' templates.

#include "folium/a11y/error.hpp"

namespace folium_a11y {

// Kinds without data of their own give an empty list; a carried COS error is turned into an
// argument with the same translate.
folium_feature::Args TagError::args(folium_feature::Translate translate) const {
  switch (kind()) {
    case Kind::NotFound:
      return {{"object", folium_cos::object::to_string(ref)}};
    case Kind::Cos:
      return {folium_feature::carried_arg(cos, translate)};
    default:
      return {};
  }
}

folium_feature::Args AltError::args(folium_feature::Translate translate) const {
  switch (kind()) {
    case Kind::NotFigure:
      return {{"number", folium_feature::number(number)}};
    case Kind::Cos:
      return {folium_feature::carried_arg(cos, translate)};
    default:
      return {};
  }
}

folium_feature::Args A11yError::args(folium_feature::Translate translate) const {
  if (const auto* missing = get_if<NotBuilt>())
    return {folium_feature::not_built_arg(missing->operation, translate)};
  if (const auto* tag = get_if<TagError>())
    return {folium_feature::carried_arg(*tag, translate)};
  // Takes AltError as what is left after the two tests above and dereferences it without a check,
  // so a further alternative needs its own test before this line.
  return {folium_feature::carried_arg(*get_if<AltError>(), translate)};
}

}  // namespace folium_a11y
