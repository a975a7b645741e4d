// Stamping and removing page marks: not written yet.

#include "folium/edit/marks.hpp"

namespace folium_edit {

std::expected<void, EditError> add_header_footer(folium_cos::document::Document&,
                                                 const std::vector<std::size_t>&,
                                                 const HeaderFooter&) {
  return std::unexpected(EditError::not_built("adding headers and footers"));
}

std::expected<std::size_t, EditError> remove_marks(folium_cos::document::Document&, MarkKind,
                                                   const std::vector<std::size_t>&) {
  return std::unexpected(EditError::not_built("removing page marks"));
}

}  // namespace folium_edit
