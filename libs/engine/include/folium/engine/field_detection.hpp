#pragma once
// Field detection on an open document: the fields proposed for chosen pages, read from a
// snapshot, and adding them, which comes back to the session as one undo step.

#include <cstddef>
#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "folium/engine/doc_id.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/engine/faults.hpp"
#include "folium/engine/snapshot.hpp"
#include "folium/forms/detect.hpp"

namespace folium_engine {

class Session;

// The fields proposed for pages `pages` (from 0; empty: every page) as (page, proposal)
// pairs in page order: indexes past the last page are ignored, repeated ones looked at
// again, and each page's proposals avoid the names of the document's fields and of the
// proposals before them. Empty for a document that cannot be edited.
std::vector<std::pair<std::size_t, folium_forms::detect::Candidate>> detect_fields(
    const Snapshot& doc, const std::vector<std::size_t>& pages);

// Adds the fields proposed for document `id` as one undo step "Detect form fields" and
// gives their names in order; finding none (or no such document) changes nothing and gives
// an empty list.
std::expected<std::vector<std::string>, EditError> auto_detect_fields(
    Session& session, DocId id, const std::vector<std::size_t>& pages);

}  // namespace folium_engine
