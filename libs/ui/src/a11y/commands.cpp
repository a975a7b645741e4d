// The accessibility and standards commands: the Tags panel and the reading options. The
// checks, their report, alternate text and PDF/A are not built yet.

#include "folium/ui/app/services.hpp"
#include "folium/ui/command_registry.hpp"

namespace folium_ui {

void register_a11y_commands(CommandRegistry& r, services::Services& services) {
  r.add("a11y.tags", [&workspace = services.workspace](canvas::DocView*) {
    workspace.show_panel(RightPanel::Tags);
  });
  r.add("a11y.reading_options", [&dialogs = services.dialogs](canvas::DocView*) {
    dialogs.show(Dialog::on_page("Properties", "Advanced"));
  });
  for (std::string_view id : {"a11y.check", "a11y.report", "a11y.alt_text", "standards.pdfa"})
    r.not_built(id);
}

}  // namespace folium_ui
