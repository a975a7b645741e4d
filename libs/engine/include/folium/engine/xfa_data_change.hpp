#pragma once
// Bringing an XFA form up to date after its datasets were replaced (a data file imported)
// or changed (a picture placed into them).

#include "folium/engine/run_edit_ctx.hpp"

namespace folium_engine {

// With the edit's template (a form the program lays out, scripts on): lays the form out
// again, runs its calculations after an import, and finishes the runner, its failures added
// to the output's errors. Then reads the datasets' values into the fields ("{} field
// value(s) taken from the imported data"). After an import into a form the program does not
// lay out, the filled fields the data leaves out are emptied ("{}: not emptied by the
// import: {}" for one that cannot be). Never fails.
void xfa_after_data_change(Store& store, EditCtx& ctx, bool imported);

}  // namespace folium_engine
