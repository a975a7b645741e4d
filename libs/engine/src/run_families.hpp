#pragma once
// The edits whose family source calls its library directly: each takes the store, the
// edit's own value and the context, and keeps the library's error whole as the session
// error of its kind. `run_edit` prefers these over the feature entries.

#include <expected>

#include "folium/engine/edit.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/engine/run_edit_ctx.hpp"

namespace folium_engine {

// ---- Comments: measurements (the measuring library) ----
std::expected<void, EditError> run(Store& store, const Edit::AddMeasurement& e, EditCtx& ctx);
std::expected<void, EditError> run(Store& store, const Edit::SetMeasurementScale& e, EditCtx& ctx);

// ---- Content: recognised words as the page's invisible text layer ----
std::expected<void, EditError> run(Store& store, const Edit::RecognizeText& e, EditCtx& ctx);

}  // namespace folium_engine
