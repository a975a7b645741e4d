#pragma once
// Picked files converted one by one into PDF files in a folder the user chooses, or
// combined into one new PDF.

#include <string>
#include <vector>

namespace folium_ui {
class FoliumApp;
}

namespace folium_ui::create_ui {

// Asks for the output folder, then writes "{stem}.pdf" (or "{stem} ({i}).pdf" where that is
// taken) for every picked image or text file; PDFs and failures are left out and named.
void convert_to_folder(FoliumApp& app, std::vector<std::string> paths);

// Makes one PDF of the picked files in order, a bookmark per file ("Combined.pdf"),
// opened in a new tab in the page grid; files that cannot be made PDFs are left out and
// named. A file that cannot be read stops it with nothing made.
void create_pdf_from_files(FoliumApp& app, const std::vector<std::string>& paths);

// The first output name for `stem` not in `used` (lower-cased) and not in the folder.
std::string unused_output_name(const std::string& folder, const std::string& stem,
                               const std::vector<std::string>& used);

}  // namespace folium_ui::create_ui
