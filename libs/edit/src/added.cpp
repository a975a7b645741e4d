// Finding the content this program added: not written yet.

#include "folium/edit/added.hpp"

namespace folium_edit::added {

std::expected<Markers, EditError> scan_markers(const folium_cos::document::Document&) {
  return std::unexpected(EditError::not_built("finding added content"));
}

std::expected<std::vector<Added>, EditError> list_added(const folium_cos::document::Document&) {
  return std::unexpected(EditError::not_built("listing added content"));
}

}  // namespace folium_edit::added
