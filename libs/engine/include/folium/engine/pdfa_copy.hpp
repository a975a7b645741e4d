#pragma once
// Save as PDF/A: a copy of a document converted to a PDF/A level and written whole, made from
// a snapshot, so that the open document and its file stay as they are.

#include <expected>
#include <optional>

#include "folium/cos/bytes.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/engine/snapshot.hpp"
#include "folium/preflight/preflight.hpp"

namespace folium_engine {

struct PdfaCopy {
  // What the conversion did, or what remains that the verifier still finds.
  folium_preflight::Report report;
  // The converted copy written whole; only when the report has nothing remaining.
  std::optional<folium_cos::bytes::Buffer> bytes;
};

// The snapshot's document converted to `level`. Refused for a document that cannot be edited
// and, for a protected one, without the permission to change it (the copy drops the
// protection); a conversion that leaves problems gives the report without bytes.
std::expected<PdfaCopy, EditError> pdfa_copy(const Snapshot& snapshot, folium_preflight::Level level);

}  // namespace folium_engine
