#pragma once
// Saving documents and writing prepared files as the application does it
// (documents/saving.cpp).

#include <cstddef>
#include <string>
#include <vector>

#include "folium/engine/doc_id.hpp"
#include "folium/ui/documents/closing.hpp"

namespace folium_ui {

class FoliumApp;

namespace saving {

// Saves tab `tab`'s document to its file, or asks where first (Save As, no file yet, a
// mail attachment's copy or an XML source); true when it was written now.
bool save_view(FoliumApp& app, std::size_t tab, bool save_as);
// Writes the document to `path`; failures become the notification.
bool save_doc_to(FoliumApp& app, folium_engine::DocId id, const std::string& path);
// Asks for a folder (the dialog titled `title`) and writes the files into it; false when the
// dialog was refused (the notice says why).
bool write_files(FoliumApp& app, std::vector<closing::OutFile> files, std::string title);
// Writes the files into `folder`; the first that fails stops the rest.
void write_files_then(FoliumApp& app, const std::vector<closing::OutFile>& files,
                      const std::string& folder);

}  // namespace saving
}  // namespace folium_ui
