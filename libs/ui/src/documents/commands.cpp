// The document commands: opening, the recent files, creating documents, saving, closing,
// reverting, the document's properties and its data files.

#include <array>

#include "folium/ui/command_registry.hpp"
#include "folium/ui/documents/family.hpp"

namespace folium_ui {

// Ties each document command's id, the condition it is offered under and its menu texts to a
// DocumentFiles member function in one static table, which register_commands passes on together
// with the object. The handlers below hold little logic of their own: they hand the work to the
// store, the dialogs or the closing flow, and notify the user where there is nothing to act on.
// Two ids may share a handler, as file.open and create.file do.
std::span<const DocumentFiles::Entry> DocumentFiles::entries() {
  // The size is written out: a new row needs a larger number or the table won't compile, and a
  // number too large leaves an empty row at the end.
  static constexpr std::array<Entry, 20> kEntries{{
      {{"file.open", when::Always, "Open…", "folder-open", "File", commands::Shortcut{"O", true}},
       &DocumentFiles::open},
      {{"file.open_recent", when::Always, "Open Recent", "clock", "File"},
       &DocumentFiles::open_recent},
      {{"file.clear_recent", when::Always, "Clear Recent Files", "trash-2"},
       &DocumentFiles::clear_recent},
      {{"create.blank", when::Always, "New blank PDF", "file-plus-2", "File"},
       &DocumentFiles::create_blank},
      {{"create.file", when::Always, "Create PDF from file…", "file-input", "File"},
       &DocumentFiles::open},
      {{"create.multiple", when::Always, "Create PDF from multiple files…", "files", "File"},
       &DocumentFiles::create_combined},
      {{"create.multiple_separate", when::Always, "Create separate PDFs…", "files", "File"},
       &DocumentFiles::create_separate},
      {{"create.images", when::Always, "Create PDF from images…", "image", "File"},
       &DocumentFiles::create_from_images},
      {{"create.clipboard", when::Always, "Create PDF from clipboard", "copy-plus", "File"},
       &DocumentFiles::create_from_clipboard},
      {{"file.save", when::Document, "Save", "save", "File", commands::Shortcut{"S", true}},
       &DocumentFiles::save},
      {{"file.save_as", when::Document, "Save as…", "save", "File",
        commands::Shortcut{"S", true, true}},
       &DocumentFiles::save_as},
      {{"file.close", when::Document, "Close file", "x", "File", commands::Shortcut{"W", true}},
       &DocumentFiles::close},
      {{"file.close_all", when::Document, "Close all", "x", "File",
        commands::Shortcut{"W", true, true}},
       &DocumentFiles::close_all},
      {{"file.revert", when::Undo, "Revert", "rotate-ccw", "File"}, &DocumentFiles::revert},
      {{"file.properties", when::Document, "Document properties…", "info", "File",
        commands::Shortcut{"D", true}},
       &DocumentFiles::properties},
      // The comments' data files go through the form data exchange, as the fields' do.
      {{"comment.export", when::ModifyComments, "Export all comments to data file…", "file-output"},
       &DocumentFiles::export_comments},
      {{"comment.import", when::Modify, "Import comments…", "file-input"},
       &DocumentFiles::import_data},
      {{"form.export_data", when::ModifyFields, "Export form data…", "file-output"},
       &DocumentFiles::export_fields},
      {{"form.import_data", when::Modify, "Import form data…", "file-input"},
       &DocumentFiles::import_data},
      {{"form.merge_data", when::Always, "Merge data files into spreadsheet…", "file-spreadsheet"},
       &DocumentFiles::merge_data},
  }};
  // The span points into the static table, so it stays valid after the call.
  return kEntries;
}

// The rows hold pointers to members, which need an object to be called on, so this one goes along
// with them.
void DocumentFiles::register_commands(CommandRegistry& r) {
  add_family_commands(r, *this, entries());
}

void DocumentFiles::open() { store_.open_dialog(); }

void DocumentFiles::open_recent() {
  const auto path = store_.most_recent();
  // An empty list gets a notice, so the command doesn't seem dead.
  if (!path) return notices_.notify("No recent files");
  store_.open_recent(*path);
}

void DocumentFiles::clear_recent() {
  if (!store_.most_recent()) return notices_.notify("No recent files");
  store_.clear_recent();
}

void DocumentFiles::create_blank() { store_.create(documents::Store::Creation::Blank); }

void DocumentFiles::create_from_clipboard() {
  store_.create(documents::Store::Creation::Clipboard);
}

void DocumentFiles::create_from_images() { store_.create(documents::Store::Creation::Images); }

void DocumentFiles::create_combined() {
  dialogs_.pick_files(pickers::PickPurpose::CreatePdf, true);
}

void DocumentFiles::create_separate() {
  dialogs_.pick_files(pickers::PickPurpose::ConvertToFolder, true);
}

void DocumentFiles::close() {
  // Goes through the close request, not straight to closing the tab: a document with unsaved work
  // is left open with a pending question. Without an active document nothing happens.
  if (const auto id = documents_.active()) closing_.request_close(*id);
}

// Tabs without unsaved work close at once, the last first; one question then covers the rest. With
// tabs 0, 1 and 2 and only 1 unsaved, 2 and 0 close and 1 waits.
void DocumentFiles::close_all() { closing_.close_all(); }

// Opens the dialog and leaves the document as it is; the store's revert is called from
// ClosingFlow::revert_active.
void DocumentFiles::revert() { dialogs_.open("Revert"); }

void DocumentFiles::properties() { dialogs_.show(Dialog::on_page("Properties", "Description")); }

// The first flag picks the comments, the second the form fields; export_fields passes them the
// other way round.
void DocumentFiles::export_comments() { export_data(true, false); }

void DocumentFiles::export_fields() { export_data(false, true); }

}  // namespace folium_ui
