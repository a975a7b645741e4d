#pragma once
// Comments on one page: the shapes finished drags make, the size of a new text box and
// where the insert-text caret goes, beside the page context and grab handles the page
// tools share (page_context.hpp), named here as the comment tools use them. Pure
// computations.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "folium/annot/annot.hpp"
#include "folium/render/inspect/doc_info.hpp"
#include "folium/render/inspect/page_info.hpp"
#include "folium/render/text/page_text.hpp"
#include "folium/ui/comments/prefs.hpp"
#include "folium/ui/quick_tool.hpp"
#include "folium/ui/page_context.hpp"
#include "folium/ui/page_view.hpp"
#include "folium/ui/text_selection.hpp"
#include "folium/ui/forward.hpp"

namespace folium_ui::comments {

using canvas::CommentTool;
using canvas::Rect;
using canvas::Vec2;
using canvas::UserPoint;
using canvas::UserRect;
using canvas::Gesture;
using canvas::PageCx;
using canvas::clamp_to;
using canvas::resizable;
using canvas::kHandles;
using canvas::kGrabRadius;
using canvas::handle_point;
using canvas::handle_at;
using canvas::fill_grabs;
using canvas::text_box_rect;

// The insert-text caret's foot and height on the text near a view-space point; none on a
// rotated page or away from horizontal text.
std::optional<std::pair<UserPoint, double>> snapped_caret(
    const folium_render::inspect::PageInfo& page, const folium_render::text::PageText& text,
    Vec2 view_point);

// The shape a finished drag of a drawing tool makes; none when it is too small.
std::optional<folium_annot::Shape> drawn_shape(CommentTool tool,
                                               const std::vector<UserPoint>& points);

struct CommentView;
// Opens the composer for a comment on a text selection's quadrilaterals of `page`, at the
// last one's corner: a note, or a replace-text comment that takes the quadrilaterals when it
// posts.
void compose_on_selection(CommentView& tools, std::uint64_t page, std::vector<canvas::Quad> quads,
                          bool replace);

}  // namespace folium_ui::comments
