#pragma once
// The page operations that work with files: inserting the pages of files, replacing pages
// with another PDF's, extracting and splitting pages into files, and rotating the pages a
// draft chooses (pages/page_operations.cpp).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/engine/doc_id.hpp"
#include "folium/ui/documents/closing.hpp"

namespace folium_ui {

class FoliumApp;

namespace dialogs {
struct SplitPlan;
}  // namespace dialogs

namespace pages {

// Asks for files whose pages go into the active document: before page `before`
// (0-based), or after the page set when none is given.
void insert_from_file_at(FoliumApp& app, std::optional<std::uint64_t> before);
// Inserts the pages of each file in turn (PDF, image or text) at the view's insert
// target and selects what went in; a file that can't be read is told and skipped.
void insert_files(FoliumApp& app,
                  std::vector<std::pair<std::string, folium_cos::bytes::Buffer>> files);
// Asks for the PDF whose pages replace pages of the active document.
void replace_pages_dialog(FoliumApp& app);
// Makes the Replace Pages draft of that file and opens its dialog.
void start_replace(FoliumApp& app, std::string name, folium_cos::bytes::Buffer bytes);
// The Replace Pages dialog's OK: the draft is taken out and applied to its document.
bool replace_with_draft(FoliumApp& app);
// Opens Extract pages with the active document's base name.
void open_extract_dialog(FoliumApp& app);
// Extracts the page set into a new tab or, one file each, into a chosen folder.
void extract_selection(FoliumApp& app);
// Splits the active document into files that are written to a chosen folder.
void split_active(FoliumApp& app, const dialogs::SplitPlan& plan);
// Rotates the pages the Rotate Pages draft chooses, as one undo step.
void rotate_with_draft(FoliumApp& app);
// Writes extracted page files into `folder` and then, when asked and nothing changed
// meanwhile, deletes the pages from document `doc`.
void write_extracted(FoliumApp& app, const std::vector<closing::OutFile>& files,
                     const std::string& folder, std::optional<folium_engine::DocId> doc,
                     std::uint64_t changes, const std::vector<std::size_t>& pages);

}  // namespace pages
}  // namespace folium_ui
