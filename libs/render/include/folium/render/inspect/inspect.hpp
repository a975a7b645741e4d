#pragma once
// Turning the bytes of a PDF into its structure summary, checking an edited file's page
// count, and making PDF dates readable.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "folium/cos/bytes.hpp"
#include "folium/render/inspect/doc_info.hpp"
#include "folium/render/inspect/open_error.hpp"

namespace folium_render::inspect {

// The summary of a document: the rasteriser's reader decides readability, the password,
// the version and the pages; the rest is read through our object layer, or through qpdf
// when that layer needs repairs or cannot read something. Faults never leave this call.
std::expected<DocInfo, OpenError> inspect(const folium_cos::bytes::Buffer& bytes,
                                          const std::optional<std::string>& password);

// Success when the rasteriser's reader opens `bytes` and counts `expected_pages` pages.
std::expected<void, OpenError> check_pages(const folium_cos::bytes::Buffer& bytes,
                                           const std::optional<std::string>& password,
                                           std::uint64_t expected_pages);

// "D:20240131235959+01'00'" as "2024-01-31 23:59"; text that does not start with twelve
// digits (after any "D:") comes back unchanged.
std::string pretty_date(std::string_view date);

}  // namespace folium_render::inspect
