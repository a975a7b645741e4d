// The text recognition commands, each id beside its action: the Recognize Text dialog for
// the active document, and searchable copies of several files; enhancing a camera image is
// not built yet.

#include <array>
#include <string_view>

#include "folium/ui/app/command_registry.hpp"
#include "folium/ui/ocr/recognition.hpp"

namespace folium_ui {

std::span<const TextRecognition::Entry> TextRecognition::entries() {
  static constexpr std::array<Entry, 2> kTable{{
      {"ocr.recognize", &TextRecognition::recognize},
      {"ocr.recognize_batch", &TextRecognition::recognize_files},
  }};
  return kTable;
}

bool TextRecognition::run(std::string_view id, canvas::DocView* view) {
  for (const Entry& entry : entries()) {
    if (entry.id != id) continue;
    (this->*entry.action)(view);
    return true;
  }
  return false;
}

void TextRecognition::recognize(canvas::DocView*) {
  if (documents_.active()) dialogs_.open(Dialog::RecognizeText);
}

void TextRecognition::recognize_files(canvas::DocView*) { pick_files(); }

void register_ocr_commands(CommandRegistry& r) {
  for (const TextRecognition::Entry& entry : TextRecognition::entries()) {
    r.add(entry.id, [action = entry.action](FoliumApp& app, canvas::DocView* view) {
      (text_recognition_of(app).*action)(view);
    });
  }
  r.not_built("ocr.enhance_camera");
}

}  // namespace folium_ui
