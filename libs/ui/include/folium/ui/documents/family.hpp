#pragma once
// The documents family: saving a document to its file or a new one and writing prepared
// files into a folder, with the commands that do it. Built from the narrow services and
// the few steps of saving that change the session and the files around it (its `Store`),
// which the composition root implements; the registrations made once for every
// application reach the application's one through `document_files_of`.

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/engine/doc_id.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/documents/closing.hpp"

namespace folium_ui {

namespace documents {

// What saving changes beyond what the narrow services let a family change: the document
// in the session (its flattened marks, the file it now is) and what is kept of it beside
// its tab (the change stamps of its file, its recovery copy).
class Store {
 public:
  virtual ~Store() = default;
  // Flattens `id`'s Fill & Sign marks into its pages as one undo step, whichever tab
  // shows it.
  virtual std::expected<void, folium_engine::EditError> flatten_fill_sign(
      folium_engine::DocId id) = 0;
  // The bytes of `id` with its changes, as a save writes them.
  virtual std::expected<folium_cos::bytes::Buffer, folium_engine::EditError> save_bytes(
      folium_engine::DocId id) = 0;
  // `id` now is the file written at `path` with `bytes`: unmodified, read again from them.
  virtual std::expected<void, folium_engine::EditError> mark_saved(
      folium_engine::DocId id, folium_cos::bytes::Buffer bytes, const std::string& path) = 0;
  // The file at `path` was just written for `id`: its change is ours, not one from outside.
  virtual void wrote_file(folium_engine::DocId id, const std::string& path) = 0;
  // `id` was saved: its crash-recovery copy is no longer needed.
  virtual void forget_recovery(folium_engine::DocId id) = 0;
};

}  // namespace documents

class DocumentFiles {
 public:
  DocumentFiles(services::Services& services, documents::Store& store)
      : documents_(services.documents),
        notices_(services.notices),
        dialogs_(services.dialogs),
        prefs_(services.prefs),
        store_(store) {}
  DocumentFiles(const DocumentFiles&) = delete;
  DocumentFiles& operator=(const DocumentFiles&) = delete;

  struct Entry {
    std::string_view id;
    void (DocumentFiles::*action)();
  };
  // The family's commands, in the table's order.
  static std::span<const Entry> entries();
  // "file.save" and "file.save_as": the active document.
  void save();
  void save_as();

  // Saves `id` to its file, or asks where first (Save As, no file yet, a mail attachment's
  // copy or an XML source); true when it was written now.
  bool save_view(folium_engine::DocId id, bool save_as);
  // Writes `id` to `path`; a failure is told and leaves the file as it was.
  bool save_doc_to(folium_engine::DocId id, const std::string& path);
  // Asks for a folder (the dialog titled `title`) and writes the files into it; false when
  // the dialog was refused (the notice says why).
  bool write_files(std::vector<closing::OutFile> files, std::string title);
  // Writes the files into `folder`; the first that fails stops the rest.
  void write_files_then(const std::vector<closing::OutFile>& files, const std::string& folder);

 private:
  services::Documents& documents_;
  services::Notices& notices_;
  services::Dialogs& dialogs_;
  const services::Prefs& prefs_;
  documents::Store& store_;
};

// The application's one (the composition root defines it).
DocumentFiles& document_files_of(FoliumApp& app);

}  // namespace folium_ui
