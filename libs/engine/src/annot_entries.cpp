// The annotation entries the session's own steps of some edits call: removing and making
// many links, placing and turning image stamps, and whether Fill & Sign marks show.

#include "annot_entries.hpp"

#include <string>
#include <type_traits>

#include "folium/annot/edit.hpp"
#include "folium/annot/links.hpp"

namespace folium_engine {
namespace {

namespace annot = folium_annot;

template <class T>
std::expected<T, std::string> as_text(std::expected<T, annot::AnnotError> result) {
  if (!result) return std::unexpected(result.error().message());
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*result);
  }
}

}  // namespace

void install_annot(EditFeatures& f) {
  using M = annot::Meta;
  f.remove_all_links = [](Store& s, const std::optional<Pages>& pages) {
    return as_text(annot::links::remove_all(s, pages));
  };
  f.add_many_links = [](Store& s, const std::vector<Edit::FoundLink>& found,
                        const annot::links::LinkStyle& style) {
    std::vector<annot::links::UrlLink> requests;
    requests.reserve(found.size());
    for (const auto& link : found) requests.push_back({link.page, link.rects, link.uri});
    return as_text(annot::links::add_many(s, requests, style));
  };
  f.add_image_stamp = [](Store& s, std::size_t page, const Rect& rect, const PlacedXObject& picture,
                         const Edit::AddStamp& e, const M& m) {
    annot::NewAnnotation request;
    request.page = static_cast<std::uint32_t>(page);
    request.contents = e.name;
    request.author = e.author;
    request.shape = annot::shapes::Picture{picture.image, rect, picture.ref,
                                           {picture.width, picture.height}, e.name};
    return as_text(annot::add_annotation(s, request, m));
  };
  f.orient_image_stamp = [](Store& s, std::size_t page, std::size_t index, int rotation) {
    return as_text(annot::orient_image_stamp(s, page, index,
                                             rotation < 0 ? 0u : static_cast<unsigned>(rotation)));
  };
  f.has_visible_fill_sign = [](const Store& s) { return annot::has_visible_fill_sign(s); };
}

}  // namespace folium_engine
