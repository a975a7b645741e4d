// The comment family's edits that call their library directly: measurements go to the
// measuring library, whose error is kept whole as the session's measuring error.

#include "folium/measure/measure.hpp"
#include "run_families.hpp"

namespace folium_engine {

std::expected<void, EditError> run(Store& store, const Edit::AddMeasurement& e, EditCtx& ctx) {
  static_assert(Edit::AddMeasurement::traits.stamps);
  auto added = folium_measure::add(store, e.measurement, ctx.meta());
  if (!added) return std::unexpected(EditError::Measure{std::move(added.error())});
  return {};
}

std::expected<void, EditError> run(Store& store, const Edit::SetMeasurementScale& e, EditCtx&) {
  auto set = folium_measure::set_scale(store, e.page, e.viewport, e.viewport_name, e.scale);
  if (!set) return std::unexpected(EditError::Measure{std::move(set.error())});
  return {};
}

}  // namespace folium_engine
