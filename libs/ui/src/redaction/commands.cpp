// The redaction commands: marking (a page tool) and clearing the marks. Redacting pages
// or search results, applying the marks, sanitizing and removing hidden information are
// not built yet.

#include "folium/engine/edit.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/app/command_registry.hpp"
#include "folium/ui/canvas/quick_bar.hpp"

namespace folium_ui {

void register_redaction_commands(CommandRegistry& r) {
  r.add("redact.clear", [](FoliumApp& a, canvas::DocView*) {
    (void)a.apply_edit(folium_engine::Edit::ClearRedactionMarks{});
  });
  // Marking only chooses the page tool: the marks are drawn or selected on the page.
  r.add("redact.mark", [](FoliumApp& a, canvas::DocView*) {
    canvas::choose_select(a);
    a.active_page_tool = PageTool::Redact;
  });
  for (std::string_view id : {"redact.pages", "redact.search", "redact.properties", "redact.apply",
                              "redact.sanitize", "protect.remove_hidden"})
    r.not_built(id);
}

}  // namespace folium_ui
