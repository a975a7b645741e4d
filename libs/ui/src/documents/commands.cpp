// The document commands: opening, the recent files, creating documents, saving, closing,
// reverting and the document's properties.

#include "folium/ui/app.hpp"
#include "folium/ui/documents/family.hpp"
#include "folium/ui/documents/closing_flow.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/documents/form_data.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/app/command_registry.hpp"

namespace folium_ui {

void register_document_commands(CommandRegistry& r) {
  // The comments' data files go through the form data exchange, as the fields' do.
  r.add("comment.export",
        [](FoliumApp& a, canvas::DocView*) { form_data::export_data_dialog(a, true, false); });
  r.add("comment.import", [](FoliumApp& a, canvas::DocView*) { form_data::import_data_dialog(a); });
  r.add("form.export_data",
        [](FoliumApp& a, canvas::DocView*) { form_data::export_data_dialog(a, false, true); });
  r.add("form.import_data",
        [](FoliumApp& a, canvas::DocView*) { form_data::import_data_dialog(a); });
  r.add("form.merge_data", [](FoliumApp& a, canvas::DocView*) { form_data::merge_data_dialog(a); });
  r.add("file.open", [](FoliumApp& a, canvas::DocView*) { a.open_dialog(); });
  r.add("file.open_recent", [](FoliumApp& a, canvas::DocView*) {
    if (a.recent.empty()) return a.notify("No recent files");
    const std::string path = a.recent.front().path;
    a.opener->open_recent(path);
  });
  r.add("file.clear_recent", [](FoliumApp& a, canvas::DocView*) {
    if (a.recent.empty()) return a.notify("No recent files");
    a.recent.clear();
  });
  r.add("create.file", [](FoliumApp& a, canvas::DocView*) { a.open_dialog(); });
  r.add("create.blank", [](FoliumApp& a, canvas::DocView*) { a.opener->create_blank(); });
  r.add("create.clipboard",
        [](FoliumApp& a, canvas::DocView*) { a.opener->create_from_clipboard(); });
  r.add("create.images",
        [](FoliumApp& a, canvas::DocView*) { a.opener->create_from_images_dialog(); });
  r.add("create.multiple", [](FoliumApp& a, canvas::DocView*) {
    a.file_dialogs->pick_files(pickers::PickPurpose::CreatePdf, true);
  });
  r.add("create.multiple_separate", [](FoliumApp& a, canvas::DocView*) {
    a.file_dialogs->pick_files(pickers::PickPurpose::ConvertToFolder, true);
  });
  for (const DocumentFiles::Entry& entry : DocumentFiles::entries()) {
    r.add(entry.id, [action = entry.action](FoliumApp& app, canvas::DocView*) {
      (document_files_of(app).*action)();
    });
  }
  r.add("file.close", [](FoliumApp& a, canvas::DocView*) {
    if (const auto tab = a.active_document()) a.closing->request_close_tab(*tab);
  });
  r.add("file.close_all", [](FoliumApp& a, canvas::DocView*) { a.closing->close_all(); });
  r.add("file.revert", [](FoliumApp& a, canvas::DocView*) { a.dialog = Dialog{Dialog::Revert}; });
  r.add("file.properties",
        [](FoliumApp& a, canvas::DocView*) { a.dialog = Dialog::properties(Dialog::Description); });
}

}  // namespace folium_ui
