// The added-item entry the session's own steps of some edits call: placing a picture item.

#include "added_entries.hpp"

#include <optional>
#include <string>
#include <utility>

#include "folium/edit/added.hpp"

namespace folium_engine {
namespace {

namespace added = folium_edit::added;

}  // namespace

void install_added(EditFeatures& f) {
  f.add_picture = [](Store& store, std::size_t page, const Rect& rect,
                     const PlacedXObject& picture) -> std::expected<void, folium_edit::EditError> {
    added::PictureContent content;
    content.rect = rect;
    content.image = picture.ref;
    auto index = added::add_content(store, page, added::Content{content});
    if (!index) return std::unexpected(std::move(index.error()));
    return {};
  };
}

}  // namespace folium_engine
