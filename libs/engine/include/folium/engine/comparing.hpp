#pragma once
// Comparing two versions of a document, each a snapshot: their words, the differences in
// their text, a report of them as a new PDF and the regions of their pages that look
// different. Nothing here touches a session, so it may run on any thread; marking the
// differences on the newer document is `mark_differences` (`compare_marks.hpp`).

#include <vector>

#include "folium/compare/compare.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/engine/queries.hpp"
#include "folium/engine/snapshot.hpp"

namespace folium_engine {

// Every word of every page, in page and reading order, with its rectangle in user space.
std::vector<folium_compare::Word> words(const Snapshot& doc);

// The differences between the words of the two versions.
folium_compare::Comparison compare(const Snapshot& old_doc, const Snapshot& new_doc);

// The bytes of a new PDF holding the comparison's report, laid out by `with` and dated when
// the newer snapshot was taken.
std::expected<folium_cos::bytes::Buffer, EditError> compare_report(
    const Snapshot& old_doc, const Snapshot& new_doc,
    const QueryFeatures& with = QueryFeatures::standard());

// The regions of the newer version's pages that look different from the same pages of the
// older one, at `dpi` (kept between 18 and 150); pages only one of them has are left out.
std::vector<VisualDifference> compare_visual(const Snapshot& old_doc, const Snapshot& new_doc,
                                             float dpi);

}  // namespace folium_engine
