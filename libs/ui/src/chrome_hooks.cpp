// The chrome's doors with their defaults: a tab closes by leaving the session and the tab
// list; the window neither moves nor
// maximises until the shell says how.

#include <imgui.h>

#include <algorithm>

#include "folium/ui/app.hpp"
#include "folium/ui/chrome_hooks.hpp"

namespace folium_ui::chrome {

namespace {

// An index past the end is ignored. The order of steps matters: the id is copied before the tab is
// erased, the path is noted while the session can still return the document, and views on the
// document go before the session closes it.
void close_now(FoliumApp& app, std::size_t index) {
  if (index >= app.doc_views.size()) return;
  const auto id = app.doc_views[index].doc;
  if (const auto* doc = app.session.get(id); doc && doc->path) app.note_closed(*doc->path);
  app.doc_views.erase(app.doc_views.begin() + static_cast<std::ptrdiff_t>(index));
  std::erase_if(app.views, [&](const auto& v) { return v && v->doc() == id; });
  app.session.close(id);
  // An active tab left of the closed one keeps its index. Closing the active tab picks the one
  // that slid into its place, or the last: with three tabs, closing active tab 2 gives min(2, 1) =
  // 1. Closing tab 0 while 2 is active gives 1, the same document.
  if (app.active_tab) {
    if (*app.active_tab == index) {
      if (app.doc_views.empty())
        app.active_tab.reset();
      else
        app.active_tab = std::min(index, app.doc_views.size() - 1);
    } else if (*app.active_tab > index) {
      --*app.active_tab;
    }
  }
}

Hooks defaults() {
  Hooks h;
  h.close_tab = close_now;
  h.start_window_move = [] {};
  h.toggle_maximized = [] {};
  h.main_menu = draw_default_main_menu;
  h.checker_shown = [](const FoliumApp&, folium_engine::DocId) { return false; };
  h.inspector_on_screen = [](const FoliumApp&) { return true; };
  h.main_menu_contains = default_main_menu_contains;
  return h;
}

}  // namespace

// Scales the alpha of vertices from `start` onwards to two fifths in place, so 255 becomes 102,
// and leaves their colour bits alone. Take `start` from the vertex count before drawing what
// should fade; a second pass over the same vertices fades them again.
void fade_since(ImDrawList* list, int start) {
  for (int i = std::max(0, start); i < list->VtxBuffer.Size; ++i) {
    ImU32& c = list->VtxBuffer[i].col;
    const ImU32 a = (c >> IM_COL32_A_SHIFT) & 0xFF;
    c = (c & ~IM_COL32_A_MASK) | (((a * 2) / 5) << IM_COL32_A_SHIFT);
  }
}

// The defaults are built on the first call, and the reference is mutable, so an assignment through
// it replaces a door for later callers.
Hooks& hooks() {
  static Hooks h = defaults();
  return h;
}

}  // namespace folium_ui::chrome
