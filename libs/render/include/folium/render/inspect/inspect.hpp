#pragma once
// Turning the bytes of a PDF into its structure summary, checking an edited file's page
// count, and making PDF dates readable.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/render/inspect/doc_info.hpp"
#include "folium/render/inspect/open_error.hpp"
#include "folium/render/structure/structure.hpp"

namespace folium_render::inspect {

// The summary of a document: the rasteriser's reader decides readability, the password,
// the version and the pages; the rest is read through our object layer, or through qpdf
// when that layer needs repairs or cannot read something. A plain file (not encrypted,
// read without repairs, a consistent page tree written plainly) is summarised from our
// object layer alone, with the version and pages that reader would list, and the reader
// first opens it to draw a page. Faults never leave this call.
std::expected<DocInfo, OpenError> inspect(const folium_cos::bytes::Buffer& bytes,
                                          const std::optional<std::string>& password);
// The same, where the caller has already read objects of these bytes: `kept` answers the
// object-layer view's document and an object number with the object that document would
// load itself, or null, and the view takes it instead of parsing it again.
std::expected<DocInfo, OpenError> inspect(const folium_cos::bytes::Buffer& bytes,
                                          const std::optional<std::string>& password,
                                          structure::LazyStructure::Kept kept);

// The font list of a plain file's summary, read apart from the rest of it: the list the
// whole reading gives, or nothing once `stop` is requested. It owns what it reads (the
// bytes are shared), so it may run on any one thread after the summary came back.
using FontsReading =
    std::function<std::optional<std::vector<FontInfo>>(const std::stop_token& stop)>;

// The same, leaving the font list of a plain file for later: with `later`, such a file's
// summary comes back with no fonts and `later` is set to the reading that gives them (the
// list reads every page's resources, which an open need not wait for). Every other file's
// summary is whole, and `later` is left empty. `opened`, when given, is the caller's own
// open of the same bytes: a plain file's summary then reads through a copy of it (sharing
// its tables and loaded objects) instead of reading the file's tables a second time.
std::expected<DocInfo, OpenError> inspect(const folium_cos::bytes::Buffer& bytes,
                                          const std::optional<std::string>& password,
                                          structure::LazyStructure::Kept kept,
                                          FontsReading* later,
                                          const folium_cos::document::Document* opened = nullptr);

// The comments, links and attachments of a plain file's summary, read apart from the rest of
// it: the parts the whole reading gives, or nothing once `stop` is requested. Like the font
// list's reading it owns what it reads and may run on any one thread; the font list's reading
// of the same summary then waits for it (the two read one view of the file).
using PartsReading = std::function<std::optional<SummaryParts>(const std::stop_token& stop)>;

// The same, also leaving a plain file's comments, links and attachments for later when
// `parts` is given: the summary then comes back without them and `parts` is set to the
// reading that gives them (`take_parts` puts them in). Every other file's summary holds
// them, and `parts` is left empty.
std::expected<DocInfo, OpenError> inspect(const folium_cos::bytes::Buffer& bytes,
                                          const std::optional<std::string>& password,
                                          structure::LazyStructure::Kept kept,
                                          FontsReading* later, PartsReading* parts,
                                          const folium_cos::document::Document* opened);

// A page whose geometry entries changed: its index and its object.
struct ChangedPage {
  std::size_t index = 0;
  std::uint32_t num = 0;
  std::uint16_t gen = 0;
};

// The summary of `bytes` made from `previous`, the summary of the bytes before a change that
// touched nothing but the geometry entries (/MediaBox, /CropBox, /Rotate, /UserUnit) of the
// page objects `changed`: those pages are read anew by the rasteriser's reader, which must
// open the bytes, count the same pages and find each changed page at its index; every other
// part of the summary cannot have changed and is kept. Nothing when any of that does not
// hold: the caller then inspects in full (which also names the failure).
std::optional<DocInfo> reinspect_pages(const folium_cos::bytes::Buffer& bytes,
                                       const std::optional<std::string>& password,
                                       const DocInfo& previous,
                                       const std::vector<ChangedPage>& changed);

// Success when the rasteriser's reader opens `bytes` and counts `expected_pages` pages.
std::expected<void, OpenError> check_pages(const folium_cos::bytes::Buffer& bytes,
                                           const std::optional<std::string>& password,
                                           std::uint64_t expected_pages);

// "D:20240131235959+01'00'" as "2024-01-31 23:59"; text that does not start with twelve
// digits (after any "D:") comes back unchanged.
std::string pretty_date(std::string_view date);

}  // namespace folium_render::inspect
