// The window chrome's commands: the command palette and the page number box.

#include "folium/ui/app.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/app/command_registry.hpp"
#include "folium/ui/chrome/view.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui {

void register_chrome_commands(CommandRegistry& r) {
  r.add("view.palette", [](FoliumApp& a, canvas::DocView*) { a.palette_open = !a.palette_open; });
  r.add("view.focus_page_input", [](FoliumApp& a, canvas::DocView* v) {
    if (v && a.ctx) a.ctx->request_focus(chrome::page_box_id());
  });
}

}  // namespace folium_ui
