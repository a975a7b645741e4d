// Reading and changing tags and alternate texts: not written yet.

#include "folium/a11y/alt.hpp"
#include "folium/a11y/tags.hpp"

namespace folium_a11y {

namespace tags {
std::expected<std::vector<TagInfo>, A11yError> tags(const folium_cos::document::Document&) {
  return std::unexpected(A11yError::not_built("reading the tags"));
}

std::expected<std::vector<Heading>, A11yError> headings(const folium_cos::document::Document&) {
  return std::unexpected(A11yError::not_built("Reading headings"));
}
}  // namespace tags

namespace alt {
std::expected<std::vector<Figure>, A11yError> figures(const folium_cos::document::Document&) {
  return std::unexpected(A11yError::not_built("listing figures"));
}

std::expected<void, A11yError> set_alt(folium_cos::document::Document&, folium_cos::object::ObjRef,
                                       const std::optional<std::string>&) {
  return std::unexpected(A11yError::not_built("Setting alternate text"));
}

std::expected<void, A11yError> mark_decorative(folium_cos::document::Document&,
                                               folium_cos::object::ObjRef) {
  return std::unexpected(A11yError::not_built("Marking decorative content"));
}
}  // namespace alt

}  // namespace folium_a11y
