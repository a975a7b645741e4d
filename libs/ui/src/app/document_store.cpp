// The documents family's store over the application's session and files, and the saving
// calls for the callers that hold the application.

#include "app/document_store.hpp"

#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/file_watch.hpp"
#include "folium/ui/documents/recovery_service.hpp"
#include "folium/ui/documents/reveal.hpp"
#include "folium/ui/documents/revealer.hpp"
#include "folium/ui/documents/saving.hpp"

namespace folium_ui {

std::expected<void, folium_engine::EditError> DocumentStore::flatten_fill_sign(
    folium_engine::DocId id) {
  return app_.session.apply(id, folium_engine::Edit::FlattenFillSign{});
}

std::expected<folium_cos::bytes::Buffer, folium_engine::EditError> DocumentStore::save_bytes(
    folium_engine::DocId id) {
  return app_.session.save_bytes(id);
}

std::expected<void, folium_engine::EditError> DocumentStore::mark_saved(
    folium_engine::DocId id, folium_cos::bytes::Buffer bytes, const std::string& path) {
  return app_.session.mark_saved(id, std::move(bytes), path);
}

void DocumentStore::wrote_file(folium_engine::DocId id, const std::string& path) {
  file_watch::known_now(app_.known_stamps, id, path);
}

void DocumentStore::forget_recovery(folium_engine::DocId id) { app_.recovery->forget(id); }

// ---- Saving, for the callers that hold the application ----

bool saving::save_view(FoliumApp& app, std::size_t tab, bool save_as) {
  if (tab >= app.tabs.size()) return false;
  return document_files_of(app).save_view(app.tabs[tab]->view.doc, save_as);
}

bool saving::save_doc_to(FoliumApp& app, folium_engine::DocId id, const std::string& path) {
  return document_files_of(app).save_doc_to(id, path);
}

bool saving::write_files(FoliumApp& app, std::vector<closing::OutFile> files, std::string title) {
  return document_files_of(app).write_files(std::move(files), std::move(title));
}

void saving::write_files_then(FoliumApp& app, const std::vector<closing::OutFile>& files,
                              const std::string& folder) {
  document_files_of(app).write_files_then(files, folder);
}

void tab_context::reveal(FoliumApp& app, const std::string& path) { app.revealer->reveal(path); }

}  // namespace folium_ui
