// The export commands: the office formats straight to their save dialog, page images,
// page text and embedded pictures through the Export dialog; each id beside its action.

#include <array>

#include "folium/ui/command_registry.hpp"
#include "folium/ui/export/family.hpp"

namespace folium_ui {

std::span<const ExportFamily::Entry> ExportFamily::entries() {
  static constexpr std::array<Entry, 7> kTable{{
      {{"export.docx", when::Copy, "Export to Word…", "file-text", "File"}, &ExportFamily::docx},
      {{"export.pptx", when::Copy, "Export to PowerPoint…", "presentation", "File"},
       &ExportFamily::pptx},
      {{"export.html", when::Copy, "Export to HTML…", "file-symlink", "File"}, &ExportFamily::html},
      {{"export.rtf", when::Copy, "Export to RTF…", "file-text", "File"}, &ExportFamily::rtf},
      {{"export.image", when::Copy, "Export to image…", "image", "File"},
       &ExportFamily::page_images},
      {{"export.text", when::Copy, "Export to text…", "type", "File"}, &ExportFamily::page_text},
      {{"export.all_images", when::Copy, "Export all images…", "image", "File"},
       &ExportFamily::all_images},
  }};
  return kTable;
}

bool ExportFamily::run(std::string_view id) {
  return run_family_command(*this, entries(), id);
}

void ExportFamily::open_dialog(export_ui::ExportPage kind) {
  if (!documents_.active()) return;
  dialogs_.show(Dialog{"Export", static_cast<std::uint8_t>(kind)});
}

void ExportFamily::register_commands(CommandRegistry& r) {
  add_family_commands(r, *this, entries());
}

}  // namespace folium_ui
