/*
 * Picks the named arguments for an open error by its kind: the fault passed through the
 * translator, the reason as data, or both page counts; other kinds have none.
 */
#include "folium/render/inspect/open_error.hpp"

namespace folium_render {

folium_feature::Args OpenError::args(folium_feature::Translate translate) const {
  switch (kind()) {
    case Kind::ParserCrashed:
    case Kind::PageTreeCrashed:
    case Kind::ReadFaulted:
      return {{"fault", folium_feature::say(fault, translate)}};
    case Kind::PageTree:
      return {{"reason", folium_feature::data(reason)}};
    case Kind::PageCountChanged:
      return {{"before", folium_feature::number(before)}, {"after", folium_feature::number(after)}};
    default:
      return {};
  }
}

}  // namespace folium_render
