// The measurement edits carried out by the measuring library; its error is kept whole as
// the session's measuring error.

#include "measure_entries.hpp"

#include "folium/measure/measure.hpp"

namespace folium_engine {

// Assigns the two entries in `f`; the edits themselves run later, when an entry is called.
void install_measure(EditFeatures& f) {
  f.op<Edit::AddMeasurement>() = [](Store& store, const Edit& edit, EditCtx&,
                                    const std::optional<folium_annot::Meta>& meta) -> EditResult {
    // Stands in for absent metadata, so the library gets a reference either way and nothing is
    // copied.
    static const folium_annot::Meta none;
    // The pointer is used without a test: this entry must be called with an AddMeasurement edit.
    const auto& e = *edit.get_if<Edit::AddMeasurement>();
    auto added = folium_measure::add(store, e.measurement, meta ? *meta : none);
    if (!added) return std::unexpected(EditError::Measure{std::move(added.error())});
    return {};
  };
  // The metadata parameter is ignored, as a scale takes none.
  f.op<Edit::SetMeasurementScale>() = [](Store& store, const Edit& edit, EditCtx&,
                                         const std::optional<folium_annot::Meta>&) -> EditResult {
    const auto& e = *edit.get_if<Edit::SetMeasurementScale>();
    auto set = folium_measure::set_scale(store, e.page, e.viewport, e.viewport_name, e.scale);
    if (!set) return std::unexpected(EditError::Measure{std::move(set.error())});
    return {};
  };
}

}  // namespace folium_engine
