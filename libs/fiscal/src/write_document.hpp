#pragma once
// The one way both generators write their new document.

#include <cstdint>
#include <expected>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/fiscal/danfe_pdf.hpp"

namespace folium_fiscal::danfe_pdf {

// The document written whole and compact, undated, its identifier seeded with the same
// tag as the session's own writes ("STAMPWEL").
std::expected<std::vector<std::uint8_t>, FiscalError> write_document(
    const folium_cos::document::Document& doc);

}  // namespace folium_fiscal::danfe_pdf
