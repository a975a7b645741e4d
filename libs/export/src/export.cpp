// The writers: not written yet.

#include "folium/export/export.hpp"

namespace folium_export {

// The model goes unnamed because it is not read: whatever it holds, the caller gets the error, so
// the result must be tested before its bytes are taken.
std::expected<std::vector<std::uint8_t>, ExportError> docx(const Model&) {
  return std::unexpected(ExportError::not_built("exporting to Word"));
}

std::expected<std::vector<std::uint8_t>, ExportError> rtf(const Model&) {
  return std::unexpected(ExportError::not_built("exporting to RTF"));
}

// An overload apart from the `html` that takes pages and a title; the argument types decide which
// one runs.
std::expected<std::vector<std::uint8_t>, ExportError> html(const Model&) {
  return std::unexpected(ExportError::not_built("exporting to HTML"));
}

namespace pptx {
std::expected<std::vector<std::uint8_t>, ExportError> pptx(const Model&) {
  return std::unexpected(ExportError::not_built("exporting to PowerPoint"));
}
}  // namespace pptx

}  // namespace folium_export
