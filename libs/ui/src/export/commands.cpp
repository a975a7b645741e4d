// The export commands: the office formats straight to their save dialog, page images,
// page text and embedded pictures through the Export dialog.

#include <cstdint>
#include <string_view>

#include "folium/ui/app.hpp"
#include "folium/ui/app/command_registry.hpp"
#include "folium/ui/export/export_ui.hpp"

namespace folium_ui {

void register_export_commands(CommandRegistry& r) {
  struct Office {
    std::string_view id;
    std::uint8_t format;
  };
  for (const Office office : {Office{"export.docx", 0}, Office{"export.pptx", 1},
                              Office{"export.html", 2}, Office{"export.rtf", 3}})
    r.add(office.id, [format = office.format](FoliumApp& app, canvas::DocView*) {
      export_ui::export_office_dialog(app, format);
    });
  struct Kind {
    std::string_view id;
    Dialog::ExportPage page;
  };
  for (const Kind kind : {Kind{"export.image", Dialog::Image}, Kind{"export.text", Dialog::Text},
                          Kind{"export.all_images", Dialog::AllImages}})
    r.add(kind.id, [page = kind.page](FoliumApp& app, canvas::DocView*) {
      if (!app.active_document()) return;
      app.dialog = Dialog::export_(page);
    });
}

}  // namespace folium_ui
