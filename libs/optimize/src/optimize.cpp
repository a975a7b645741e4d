// Optimising and the space audit: not written yet.

#include "folium/optimize/audit.hpp"
#include "folium/optimize/optimize.hpp"

namespace folium_optimize {

std::expected<folium_cos::bytes::Buffer, OptimizeError> optimized_bytes(
    const folium_cos::document::Document&, const OptimizeSettings&) {
  return std::unexpected(OptimizeError::not_built("optimisation"));
}

namespace audit {
std::expected<std::vector<SpaceUse>, OptimizeError> audit_space(
    const folium_cos::document::Document&, std::uint64_t) {
  return std::unexpected(OptimizeError::not_built("the space audit"));
}
}  // namespace audit

}  // namespace folium_optimize
