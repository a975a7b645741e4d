#include "folium/organize/error.hpp"

#include "folium/organize/outline_error.hpp"

namespace folium_organize {

folium_feature::Args args(const OrganizeError& error, folium_feature::Translate translate) {
  using K = OrganizeError::Kind;
  const auto counted = [](std::size_t n) { return folium_feature::number(n + 1); };
  switch (error.kind) {
    case K::NoSuchPage:
    case K::BoxTooSmall:
      return {{"page", counted(error.page)}};
    case K::ReplaceCount:
      return {{"count", folium_feature::number(error.page)},
              {"targets", folium_feature::number(error.count)}};
    case K::PageContent:
      return {{"page", counted(error.page)}, {"error", folium_feature::say(error.cos, translate)}};
    case K::Invalid:
      return {{"sentence", std::string(translate(error.text))}};
    case K::Cos:
      return {{"error", folium_feature::say(error.cos, translate)}};
    default:
      return {};
  }
}

std::string OrganizeError::message() const { return folium_feature::say(*this); }

namespace outline {

folium_feature::Args args(const OutlineError& error, folium_feature::Translate translate) {
  using K = OutlineError::Kind;
  switch (error.kind) {
    case K::NoSuchBookmark: {
      std::string shown = "[";
      for (std::size_t i = 0; i < error.path.size(); ++i) {
        if (i) shown += ", ";
        shown += std::to_string(error.path[i]);
      }
      return {{"path", shown + "]"}};
    }
    case K::Organize:
      return {{"error", folium_feature::say(error.organize, translate)}};
    case K::Cos:
      return {{"error", folium_feature::say(error.cos, translate)}};
    default:
      return {};
  }
}

std::string OutlineError::message() const { return folium_feature::say(*this); }

}  // namespace outline
}  // namespace folium_organize
