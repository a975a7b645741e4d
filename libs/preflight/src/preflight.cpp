// Verifying PDF/A and reading the declared standards: not written yet.

#include "folium/preflight/preflight.hpp"

namespace folium_preflight {

std::expected<std::vector<Issue>, PreflightError> verify(const folium_cos::document::Document&,
                                                         std::uint8_t) {
  return std::unexpected(PreflightError::not_built("PDF/A verification"));
}

std::expected<std::vector<Standard>, PreflightError> declared(
    const folium_cos::document::Document&) {
  return std::unexpected(PreflightError::not_built("reading the declared standards"));
}

}  // namespace folium_preflight
