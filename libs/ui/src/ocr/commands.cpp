// The text recognition commands: the Recognize Text dialog for the active document, and
// searchable copies of several files; enhancing a camera image is not built yet.

#include <string_view>

#include "folium/ui/app.hpp"
#include "folium/ui/app/command_registry.hpp"
#include "folium/ui/ocr/recognition.hpp"

namespace folium_ui {

void register_ocr_commands(CommandRegistry& r) {
  r.add("ocr.recognize", [](FoliumApp& app, canvas::DocView*) {
    if (app.active_document()) app.dialog = Dialog{Dialog::RecognizeText};
  });
  r.add("ocr.recognize_batch", [](FoliumApp& app, canvas::DocView*) { app.ocr->pick_files(); });
  r.not_built("ocr.enhance_camera");
}

}  // namespace folium_ui
