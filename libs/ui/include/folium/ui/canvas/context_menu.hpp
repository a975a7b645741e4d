#pragma once
// The page's context menu: a secondary click on a page opens it at the pointer, and while
// it is open its comment section is drawn every frame; what a chosen entry asks for is
// carried out here (an edit becomes the tab's waiting edit, the comments panel comes up).

#include "folium/engine/document.hpp"
#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui {
class FoliumApp;
}

namespace folium_ui::canvas {

struct DocView;

// `opened` says the surface took a secondary click on a page this frame; `may_annotate`
// whether the document takes changes of its comments, `may_modify` of its content (the
// menu over selected form fields).
void page_context_menu(FoliumApp& app, DocView& view, const folium_engine::Document& doc,
                       bool opened, bool may_annotate, bool may_modify);
// Whether the tab's page menu is open (its keys are then its own).
bool page_menu_open(loom_ui::gui::Context& ctx, const DocView& view);

}  // namespace folium_ui::canvas
