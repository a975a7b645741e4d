#pragma once
// Area marks: where a page has no text under the pointer, the Redact and Highlight tools
// drag a rectangle instead, and the finished rectangle waits as one quadrilateral.

#include "folium/render/text/page_text.hpp"
#include "folium/ui/canvas/routing.hpp"

namespace folium_ui::canvas {

// Whether a screen point lies on a text unit of the page's text layer (edges included);
// never without a layer.
bool point_on_text(const PageXform& xf, const folium_render::text::PageText* text, Vec2 point);

// The area drag of one page; true when it used the pointer.
// While it runs, its rectangle is painted (from the start point to the pointer) with a
// light red fill and a 1.5-point red stroke inside the edge.
bool area_marks(loom_ui::gui::Ui& ui, const RouteInput& in, const PageTurn& turn, DocView& view);

}  // namespace folium_ui::canvas
