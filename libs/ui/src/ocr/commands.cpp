// The text recognition commands, each id beside its action: the Recognize Text dialog for
// the active document, and searchable copies of several files (enhancing a camera image is
// the camera family's).

#include <array>
#include <string_view>

#include "folium/ui/command_registry.hpp"
#include "folium/ui/ocr/recognition.hpp"

namespace folium_ui {

std::span<const TextRecognition::Entry> TextRecognition::entries() {
  static constexpr std::array<Entry, 2> kTable{{
      {{"ocr.recognize", when::Modify, "Recognize text…", "scan-text"},
       &TextRecognition::recognize},
      {{"ocr.recognize_batch", when::Always, "Recognize text in multiple files…", "files"},
       &TextRecognition::recognize_files},
  }};
  return kTable;
}

std::span<const commands::Declaration> TextRecognition::not_built() { return {}; }

bool TextRecognition::run(std::string_view id, canvas::DocView* view) {
  return run_family_command(*this, entries(), id, view);
}

void TextRecognition::recognize(canvas::DocView*) {
  if (documents_.active()) dialogs_.open("RecognizeText");
}

void TextRecognition::recognize_files(canvas::DocView*) { pick_files(); }

void TextRecognition::register_commands(CommandRegistry& r) {
  add_family_commands(r, *this, entries());
  for (const commands::Declaration& command : not_built()) r.not_built(command.id);
}

}  // namespace folium_ui
