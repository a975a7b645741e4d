#pragma once
// A dynamic form's layout as a job of its own: the document opened as its placeholder pages
// (`PreparedOpen::layout_later`) is shown at once, an open of the same bytes lays the form
// out off the window's thread, and its document then takes the placeholder's place.

#include <cstdint>

#include "folium/engine/document.hpp"

namespace folium_engine {

// Puts `laid` in the place of `shown` (the same identifier, a generation past the
// placeholder's, so that what reads the document by its generation reads it anew). False,
// with nothing changed, when `shown` changed since the job began at generation `at`: an edit
// of the user's is never dropped for a layout.
bool take_layout(Document& shown, std::uint64_t at, Document laid);

}  // namespace folium_engine
