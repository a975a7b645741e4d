// The text recognition commands, not built yet.

#include <string_view>

#include "folium/ui/app/command_registry.hpp"

namespace folium_ui {

void register_ocr_commands(CommandRegistry& r) {
  for (std::string_view id : {"ocr.recognize", "ocr.enhance_camera", "ocr.recognize_batch"})
    r.not_built(id);
}

}  // namespace folium_ui
