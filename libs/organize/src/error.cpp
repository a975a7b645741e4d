#include "folium/organize/error.hpp"

#include "folium/organize/outline_error.hpp"

namespace folium_organize {

folium_feature::Args OrganizeError::args(folium_feature::Translate translate) const {
  using K = OrganizeError::Kind;
  const auto counted = [](std::size_t n) { return folium_feature::number(n + 1); };
  switch (kind()) {
    case K::NoSuchPage:
    case K::BoxTooSmall:
      return {{"page", counted(page)}};
    case K::ReplaceCount:
      return {{"count", folium_feature::number(page)},
              {"targets", folium_feature::number(count)}};
    case K::PageContent:
      return {{"page", counted(page)}, folium_feature::carried_arg(cos, translate)};
    case K::Invalid:
      return {{"sentence", std::string(translate(text))}};
    case K::Cos:
      return {folium_feature::carried_arg(cos, translate)};
    default:
      return {};
  }
}

namespace outline {

folium_feature::Args OutlineError::args(folium_feature::Translate translate) const {
  using K = OutlineError::Kind;
  switch (kind()) {
    case K::NoSuchBookmark: {
      std::string shown = "[";
      for (std::size_t i = 0; i < path.size(); ++i) {
        if (i) shown += ", ";
        shown += std::to_string(path[i]);
      }
      return {{"path", shown + "]"}};
    }
    case K::Organize:
      return {folium_feature::carried_arg(organize, translate)};
    case K::Cos:
      return {folium_feature::carried_arg(cos, translate)};
    default:
      return {};
  }
}

}  // namespace outline
}  // namespace folium_organize
