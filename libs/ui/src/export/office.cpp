// Exporting the active document to Word, PowerPoint, HTML or RTF: the file is built on
// this thread before the save dialog opens, and written where the dialog pointed.

#include <memory>
#include <string>
#include <vector>

#include "folium/engine/session.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/documents/atomic_write.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/export/export_ui.hpp"
#include "folium/ui/i18n/describe.hpp"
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

void write_office(FoliumApp& app, std::span<const std::uint8_t> bytes, const std::string& path) {
  if (auto written = editing::write_atomically(path, bytes); !written)
    app.notify("Couldn't write {name}: {e}", {{"name", path}, {"e", written.error().text}});
  else
    app.notify("Exported to {path}", {{"path", path}});
}

void export_office_dialog(FoliumApp& app, std::uint8_t format) {
  if (!app.commit_form_typing()) return;
  const auto tab = app.active_document();
  if (!tab || *tab >= app.tabs.size()) return;
  const folium_engine::DocId id = app.tabs[*tab]->view.doc;
  if (!app.may_copy(id)) return;
  const folium_engine::Document* doc = app.session.get(id);
  if (doc == nullptr) return;
  const std::string_view extension = office_extension(format);
  auto built = doc->export_office(format);
  if (!built) {
    app.notify_error(
        folium_engine::EditError::failed(folium_engine::Reason::passed(std::move(built.error()))));
    return;
  }
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(*built));
  std::string upper(extension);
  for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
  FileDialogRequest request;
  request.title = std::string(i18n::t("Export"));
  request.filters = {{upper, {std::string(extension)}}};
  request.file_name = file_stem(doc->name) + "." + std::string(extension);
  // A cancelled dialog runs nothing: the file is dropped without a word.
  (void)app.file_dialogs->ask_one(pickers::AskKind::SaveFile, request, std::nullopt,
                                  [bytes](FoliumApp& app, std::string path) {
                                    write_office(app, *bytes, path);
                                  });
}

}  // namespace folium_ui::export_ui
