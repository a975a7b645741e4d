#pragma once
// The comment layer of a page: the comment tools' gestures (drawings, shapes, vertices,
// typed comments, attachments, the eraser), selecting, moving and resizing comments, the
// secondary click's place; and the marks it paints: hover and selection frames, grab
// handles and the shape being drawn.

#include <optional>

#include "folium/ui/page_route.hpp"
#include "folium/ui/comments/geometry.hpp"
#include "folium/ui/comments/state.hpp"

namespace folium_ui::comments {

// Colours of the overlays (alpha multiplied in).
inline constexpr loom_ui::gui::Color kSelectionBlue{20, 115, 230, 255};
inline constexpr loom_ui::gui::Color kHoverBlue{14, 81, 161, 179};
inline constexpr loom_ui::gui::Color kEraserGrey{45, 45, 45, 89};
inline constexpr loom_ui::gui::Color kNoStyleColour{255, 209, 0, 255};

// Runs the layer for one page; true when it used the pointer, so that no text is
// selected with it.
// `tools` is the tab's record of the comment tools: the gesture, the requests it leaves.
bool comment_layer(loom_ui::gui::Ui& ui, const canvas::RouteInput& in,
                   const canvas::PageTurn& turn, const PageCx& cx, canvas::DocView& view,
                   CommentView& tools);

// Paints the page's comment overlays from the state the layer left.
void comment_overlays(loom_ui::gui::Ui& ui, const PageCx& cx, const canvas::DocView& view,
                      const CommentView& tools, std::optional<Vec2> pointer);

}  // namespace folium_ui::comments
