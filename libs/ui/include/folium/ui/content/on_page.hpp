#pragma once
// Added text boxes and pictures on the pages of the document view: the pointer step of the
// page routing (opening boxes, selecting, moving and resizing items, retyping text), the
// overlays of the items, and the on-page editor of the box being typed.

#include <optional>
#include <vector>

#include "folium/render/inspect/page_info.hpp"
#include "folium/ui/page_route.hpp"
#include "folium/ui/content/content_ui.hpp"
#include "folium/ui/forward.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::content_ui {

// The routing step of one page with Select or the add-text tool, over the tab's record the
// routing inputs carry; true when it used the pointer. Edits go to the view's queue.
bool page_step(loom_ui::gui::Ui& ui, const canvas::RouteInput& in, const canvas::PageTurn& turn,
               canvas::DocView& view);

// The frame and corner handles of the selected item, the box a drag would leave, and a
// thin frame round the item under the pointer.
void page_overlays(loom_ui::gui::Ui& ui, const canvas::RouteInput& in,
                   const canvas::PageTurn& turn, std::optional<loom_ui::gui::Vec2> pointer);

// The box being typed in the tab's record `cv`, over its page: the "added-text" area, Done
// and Discard. Finishing queues the edit; Escape discards the box.
void show_editor(loom_ui::gui::Context& ctx, canvas::DocView& view, ContentView& cv,
                 const std::vector<folium_render::inspect::PageInfo>& pages,
                 const std::vector<folium_edit::added::Added>& items);

// What single-object editing under "Edit text & images" asks of `cv` (the routing inputs'
// `added_items`), reading it as it stands when asked.
canvas::RouteInput::AddedItems added_items(ContentView& cv);

}  // namespace folium_ui::content_ui
