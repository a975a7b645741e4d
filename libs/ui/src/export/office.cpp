// Exporting the active document to Word, PowerPoint, HTML or RTF: the file is built on
// this thread before the save dialog opens, and written where the dialog pointed.

#include <memory>
#include <string>
#include <vector>

#include "folium/engine/session.hpp"
#include "folium/ui/shared/atomic_write.hpp"
#include "folium/ui/export/export_ui.hpp"
#include "folium/ui/export/family.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/system_reasons.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui::export_ui {

std::string_view office_extension(std::uint8_t format) {
  switch (format) {
    case 1: return "pptx";
    case 2: return "html";
    case 3: return "rtf";
    default: return "docx";
  }
}

std::string file_stem(std::string_view name) {
  while (name.ends_with(".pdf")) name.remove_suffix(4);
  while (name.ends_with(".PDF")) name.remove_suffix(4);
  return std::string(name);
}

}  // namespace folium_ui::export_ui

namespace folium_ui {

void ExportFamily::write_office(std::span<const std::uint8_t> bytes, const std::string& path) {
  if (auto written = editing::write_atomically(path, bytes); !written)
    notices_.notify("Couldn't write {name}: {e}",
                    {{"name", path}, {"e", i18n::describe(written.error())}});
  else
    notices_.notify("Exported to {path}", {{"path", path}});
}

void ExportFamily::export_office(std::uint8_t format) {
  if (!documents_.commit_typing()) return;
  const auto id = documents_.active();
  if (!id) return;
  if (!documents_.may_copy(*id)) return;
  const folium_engine::Document* doc = documents_.document(*id);
  if (doc == nullptr) return;
  const std::string_view extension = export_ui::office_extension(format);
  auto built = doc->export_office(format);
  if (!built) {
    notices_.notify_error(built.error());
    return;
  }
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(*built));
  std::string upper(extension);
  for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
  pickers::DialogRequest request;
  request.title = std::string(i18n::t("Export"));
  request.filters = {{upper, {std::string(extension)}}};
  request.file_name = export_ui::file_stem(doc->name) + "." + std::string(extension);
  // A cancelled dialog runs nothing: the file is dropped without a word.
  (void)dialogs_.ask_path(pickers::AskKind::SaveFile, request,
                          [this, bytes](std::string path) { write_office(*bytes, path); });
}

}  // namespace folium_ui
