#pragma once
// The print copy of a document: its pages laid out on sheets as a new PDF.

#include <cstdint>
#include <expected>
#include <vector>

#include "folium/engine/edit_error.hpp"
#include "folium/engine/snapshot.hpp"
#include "folium/print/layout.hpp"

namespace folium_engine {

// The print-ready PDF of the document as `settings` ask: its edited state when it could be
// edited, else its bytes read again. Refused when the document's security forbids printing.
std::expected<std::vector<std::uint8_t>, EditError> print_pdf(const Snapshot& doc,
                                                               const folium_print::Settings& settings);

}  // namespace folium_engine
