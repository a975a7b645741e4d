#pragma once
// Links on the page: with the Link tool a drag draws a new link's rectangle, a click
// selects a link, a quick second click or a double click asks for its properties, and a
// right-click marks it for the page menu; with Select a right-click only marks it. Only
// the tool state of the view changes here; the document area turns the requests into the
// link dialog and an edit.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "folium/annot/links.hpp"
#include "folium/ui/canvas/routing.hpp"

namespace folium_ui::canvas {

// How far around its rectangle a link still counts as under the pointer, in points.
inline constexpr float kLinkSlack = 2.0f;
// The smallest new link's width and height on the screen, in points.
inline constexpr float kSmallestLink = 4.0f;
// A second click on the same link within this many seconds opens its properties.
inline constexpr double kLinkReclick = 0.5;

// The key of the first link of `page` in `links` whose screen box (its rectangle painted at
// `xf`, grown by `kLinkSlack` on every side) holds `point`, edges included; none when no
// link of that page does.
std::optional<std::uint64_t> link_at(const std::vector<folium_annot::links::LinkItem>& links,
                                     const std::vector<folium_render::inspect::PageInfo>& pages,
                                     const PageXform& xf, std::size_t page, Vec2 point);

// The Link tool on one page; true when it used the pointer. It paints the page's link
// boxes, the selected link and the rectangle being drawn.
bool link_tool(loom_ui::gui::Ui& ui, const RouteInput& in, const PageTurn& turn, DocView& view);

// With Select, a right-click on a link of a document that may be modified marks the link
// for the page menu; nothing is selected.
void select_link_context(loom_ui::gui::Ui& ui, const RouteInput& in, const PageTurn& turn,
                         DocView& view);

}  // namespace folium_ui::canvas
