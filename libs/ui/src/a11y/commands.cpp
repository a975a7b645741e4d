// The accessibility and standards commands: the Tags panel and the reading options. The
// checks, their report, alternate text and PDF/A are not built yet.

#include "folium/ui/app.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/app/command_registry.hpp"

namespace folium_ui {

void register_a11y_commands(CommandRegistry& r) {
  r.add("a11y.tags",
        [](FoliumApp& a, canvas::DocView*) { a.choose_right_panel(RightPanel::Tags); });
  r.add("a11y.reading_options",
        [](FoliumApp& a, canvas::DocView*) { a.dialog = Dialog::properties(Dialog::Advanced); });
  for (std::string_view id : {"a11y.check", "a11y.report", "a11y.alt_text", "standards.pdfa"})
    r.not_built(id);
}

}  // namespace folium_ui
