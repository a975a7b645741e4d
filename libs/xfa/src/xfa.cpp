// Laying out, redrawing and reading XFA forms: not written yet.

#include "folium/xfa/xfa.hpp"

namespace folium_xfa {

std::expected<std::optional<Report>, XfaError> existing_layout(
    const folium_cos::document::Document&) {
  return std::unexpected(XfaError::not_built("reading an XFA layout"));
}

std::expected<Report, XfaError> render_into(folium_cos::document::Document&) {
  return std::unexpected(XfaError::not_built("XFA layout"));
}

std::expected<void, XfaError> redraw_fields(folium_cos::document::Document&) {
  return std::unexpected(XfaError::not_built("redrawing XFA fields"));
}

std::expected<std::vector<std::string>, XfaError> values_from_datasets(
    folium_cos::document::Document&) {
  return std::unexpected(XfaError::not_built("reading XFA data"));
}

std::expected<void, XfaError> mark_script_buttons(folium_cos::document::Document&,
                                                  const std::vector<folium_forms::Field>&) {
  return std::unexpected(XfaError::not_built("marking XFA script buttons"));
}

namespace script {
std::expected<model::Template, XfaError> template_of(const folium_cos::document::Document&) {
  return std::unexpected(XfaError::not_built("reading XFA scripts"));
}
}  // namespace script

}  // namespace folium_xfa
