// The export commands (images, text, office formats, HTML), not built yet.

#include <string_view>

#include "folium/ui/app/command_registry.hpp"

namespace folium_ui {

void register_export_commands(CommandRegistry& r) {
  for (std::string_view id : {"export.image", "export.text", "export.docx", "export.pptx",
                              "export.html", "export.rtf", "export.all_images"})
    r.not_built(id);
}

}  // namespace folium_ui
