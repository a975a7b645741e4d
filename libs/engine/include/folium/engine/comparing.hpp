#pragma once
// Comparing two versions of a document, each a snapshot: their words, the differences in
// their text, a report of them as a new PDF and the regions of their pages that look
// different. Nothing here touches a session, so it may run on any thread; marking the
// differences on the newer document is `mark_differences` (`compare_marks.hpp`).

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "folium/compare/compare.hpp"
#include "folium/feature/kinds.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/engine/queries.hpp"
#include "folium/engine/snapshot.hpp"
#include "folium/engine/text_layout.hpp"

namespace folium_engine {

// Every word of every page, in page and reading order, with its rectangle in user space.
std::vector<folium_compare::Word> words(const Snapshot& doc);

// The differences between the words of the two versions.
folium_compare::Comparison compare(const Snapshot& old_doc, const Snapshot& new_doc);

// The bytes of a new PDF holding the comparison's report, laid out by `layout` and dated when
// the newer snapshot was taken.
std::expected<folium_cos::bytes::Buffer, EditError> compare_report(
    const Snapshot& old_doc, const Snapshot& new_doc, const TextLayout& layout = lay_out_text);

// What a whole comparison of two versions found: the changes in their text, and the regions
// of the newer version's pages that look different.
struct VersionsCompared {
  folium_compare::Comparison comparison;
  std::vector<VisualDifference> visual;
};

// Told after each step of a comparison (a page read for its words, in either version, or a
// page drawn in both) with the steps done and the steps in all; false stops the comparison.
using CompareStep = std::function<bool(std::size_t done, std::size_t total)>;

// The words of both versions and their differences, then the pictures of the pages present
// in both at `dpi` (kept between 18 and 150), drawn only where the page's objects differ
// between the versions (a page whose objects are the same draws the same). Fails with
// `Cancelled` once `step` says to stop.
std::expected<VersionsCompared, EditError> compare_versions(const Snapshot& old_doc,
                                                            const Snapshot& new_doc, float dpi,
                                                            const CompareStep& step = {});

// The pages present in both versions whose objects differ, or whose objects could not be
// compared, in page order: the only pages whose pictures may differ.
std::vector<std::size_t> pages_to_draw(const Snapshot& old_doc, const Snapshot& new_doc);

// The bytes of a new PDF holding the report of what a comparison found: the text's changes,
// then each difference in what the pages show. Its words, and its title, go through
// `translate`; it is dated `taken_at` and laid out by `layout`.
std::expected<folium_cos::bytes::Buffer, EditError> compare_report(
    const VersionsCompared& found, std::string_view old_name, std::string_view new_name,
    std::optional<std::int64_t> taken_at,
    folium_feature::Translate translate = folium_feature::english,
    const TextLayout& layout = lay_out_text);

// The regions of the newer version's pages that look different from the same pages of the
// older one, at `dpi` (kept between 18 and 150); pages only one of them has are left out.
std::vector<VisualDifference> compare_visual(const Snapshot& old_doc, const Snapshot& new_doc,
                                             float dpi);

}  // namespace folium_engine
