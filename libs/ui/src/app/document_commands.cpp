// The documents family's commands in the table, run on the application's one.

#include "folium/ui/app.hpp"
#include "folium/ui/app/command_registry.hpp"
#include "folium/ui/documents/family.hpp"

namespace folium_ui {

void register_document_commands(CommandRegistry& r) {
  for (const DocumentFiles::Entry& entry : DocumentFiles::entries()) {
    r.add(entry.id, [action = entry.action](FoliumApp& app, canvas::DocView*) {
      (document_files_of(app).*action)();
    });
  }
}

}  // namespace folium_ui
