// The added-item entries the session's own steps of some edits call: placing a picture
// item and showing another picture in one.

#include "added_entries.hpp"

#include <optional>
#include <string>

#include "folium/edit/added.hpp"

namespace folium_engine {
namespace {

namespace added = folium_edit::added;

std::expected<void, std::string> sentence_of(std::expected<void, folium_edit::EditError> done) {
  if (!done) return std::unexpected(done.error().message());
  return {};
}

}  // namespace

void install_added(EditFeatures& f) {
  f.add_picture = [](Store& store, std::size_t page, const Rect& rect,
                     const PlacedXObject& picture) -> std::expected<void, std::string> {
    added::PictureContent content;
    content.rect = rect;
    content.image = picture.ref;
    auto index = added::add_content(store, page, added::Content{content});
    if (!index) return std::unexpected(index.error().message());
    return {};
  };
  // The item keeps its box, crop, turns and flips; only the picture changes.
  f.update_picture = [](Store& store, const AddedItem& item,
                        const PlacedXObject& picture) -> std::expected<void, std::string> {
    auto found = added::find(store, item.page, item.number);
    if (!found) return std::unexpected(found.error().message());
    auto* content = std::get_if<added::PictureContent>(&found->content.form);
    if (!content) return std::unexpected("that item is not an image");
    content->image = picture.ref;
    return sentence_of(added::update_content(store, item.page, item.number, found->content));
  };
}

}  // namespace folium_engine
