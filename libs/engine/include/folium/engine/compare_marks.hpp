#pragma once
// Marking the differences of two versions on the newer one, and the pieces of the
// comparison that tests look at directly: the comments that mark each difference, the scale
// of the visual comparison and the mapping of an image region back to the page's user space.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "folium/compare/compare.hpp"
#include "folium/engine/doc_id.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/engine/queries.hpp"
#include "folium/render/inspect/page_info.hpp"

namespace folium_engine {

class Session;

// Marks the text differences of document `old_id` against `new_id` as comments on the new
// document, as one undo step "Mark differences", and gives how many; none found changes
// nothing.
std::expected<std::size_t, EditError> mark_differences(Session& session, DocId old_id,
                                                       DocId new_id);

// One `AddAnnotation` per change that has somewhere to go on the new document: a
// highlight over its line boxes, else a sticky note at its anchor; then a rectangle over
// each region whose picture differs, in the visual differences' orange.
std::vector<Edit> difference_marks(const folium_compare::Comparison& comparison,
                                   std::span<const VisualDifference> visual = {});

// Pixels per point for a resolution in dpi, kept between 18 and 150 (not a number: 150).
double visual_scale(float dpi);

// A region of the page's image (`image_width` pixels across) in the page's user space.
std::array<double, 4> region_to_user(const folium_render::inspect::PageInfo& page,
                                     std::uint32_t image_width, const folium_compare::Region& r);

}  // namespace folium_engine
