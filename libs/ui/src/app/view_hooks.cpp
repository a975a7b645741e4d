// The inspector's page panel reaches the active tab's view through these hooks.

#include "folium/ui/app/view_hooks.hpp"

#include "folium/engine/session.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/panels/panels.hpp"

namespace folium_ui {

using canvas::DocView;

// Fills only the hooks that are still empty, so one set earlier stays. The hooks keep a reference
// to documents, which has to outlive them.
void install_view_hooks(panels::PanelsView& hooks, services::Documents& documents) {
  // The active tab is looked up when a hook runs, not when it is installed, so the hooks follow a
  // change of tab.
  const auto active_view = [&documents]() -> DocView* {
    const auto id = documents.active();
    return id ? documents.view(*id) : nullptr;
  };
  if (!hooks.click_page)
    hooks.click_page = [active_view](panels::PagesState& pages, std::uint64_t page, bool shift,
                                     bool ctrl) {
      DocView* view = active_view();
      if (view == nullptr) return;
      // The panel's selection, anchor and current page are copied into the view first, so that a
      // shift or control click extends what the panel shows. The view works out the new selection,
      // and that and the anchor are copied back.
      view->selected_pages.assign(pages.selection.begin(), pages.selection.end());
      view->page_anchor = pages.anchor;
      view->page = pages.current_page;
      using loom_ui::gui::Modifier;
      const unsigned mods = (shift ? static_cast<unsigned>(Modifier::Shift) : 0u) |
                            (ctrl ? static_cast<unsigned>(Modifier::Control) : 0u);
      view->click_page(page, mods, true);
      pages.selection = {view->selected_pages.begin(), view->selected_pages.end()};
      pages.anchor = view->page_anchor;
    };
  if (!hooks.go_to_page)
    hooks.go_to_page = [active_view](std::uint64_t page) {
      if (DocView* view = active_view()) view->go_to_page(page);
    };
  if (!hooks.go_to_dest)
    hooks.go_to_dest = [&documents, active_view](std::uint64_t page,
                                                 const folium_render::inspect::DestView& dest) {
      DocView* view = active_view();
      if (view == nullptr) return;
      // A destination needs the document's page list to be placed; without the document, only the
      // page is gone to.
      if (const auto* doc = documents.document(view->doc))
        view->go_to_dest(page, dest, doc->info.pages);
      else
        view->go_to_page(page);
    };
}

}  // namespace folium_ui
