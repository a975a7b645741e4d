#pragma once
// Placing a stamp with one click: the standard stamps' colours, the rectangle a standard
// stamp takes around the clicked point (upright on the page as displayed), the edits of a
// standard and of a custom stamp, and the stamp tools' turn on one page.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "folium/annot/annot.hpp"
#include "folium/engine/edit.hpp"
#include "folium/render/inspect/page_info.hpp"
#include "folium/ui/page_route.hpp"
#include "folium/ui/page_view.hpp"
#include "folium/ui/custom_stamp.hpp"

namespace folium_ui::canvas::stamps {

// The colour a standard stamp is drawn in (red, green, blue, 0 to 1).
folium_annot::Color colour(folium_annot::StampKind kind);
// Whether the kind carries the by-line (the dynamic stamps).
bool dynamic(folium_annot::StampKind kind);
// The standard stamp named as the tool names it: its kind name without the "FL" prefix,
// in any ASCII letter case ("signhere", "DynApproved").
std::optional<folium_annot::StampKind> kind_named(std::string_view name);

// The user-space rectangle of a stamp of `kind` centred on the screen point `pointer` of
// the page drawn at `xf`: its box is upright on the displayed page, so a page turned by a
// quarter swaps its width and height in user space.
folium_annot::Rect standard_rect(const PageXform& xf, const folium_render::inspect::PageInfo& info,
                                 Vec2 pointer, folium_annot::StampKind kind);
// The comment edit of a standard stamp; `by_line` is kept for the dynamic kinds only.
folium_engine::Edit standard_edit(std::size_t page, folium_annot::StampKind kind,
                                  const folium_annot::Rect& rect, std::string author,
                                  std::string by_line);
// The edit placing a custom stamp centred on the user-space point `at`; the session works
// out its size.
folium_engine::Edit custom_edit(std::size_t page, std::pair<double, double> at,
                                const stamps_ui::CustomStamp& stamp, std::string author);

// The stamp tools' turn on one page (standard with `RouteInput::tool.sub` naming the kind,
// or the custom stamp of `RouteInput::custom_stamp`): the crosshair over the page, and a
// primary click on it replaces the view's waiting edit and raises
// `ToolState::stamp_placed`. True when it used the pointer.
bool place(loom_ui::gui::Ui& ui, const RouteInput& in, const PageTurn& turn, DocView& view);

}  // namespace folium_ui::canvas::stamps
