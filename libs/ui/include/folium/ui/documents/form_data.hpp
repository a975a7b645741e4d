#pragma once
// The names the form-data dialogs propose and the format a chosen file name asks for.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/xfdf/format.hpp"

namespace folium_ui {
class FoliumApp;
}  // namespace folium_ui

namespace folium_ui::form_data {

// The document's name without its trailing ".pdf" (then ".PDF") endings, with ".xml" for
// the form data of an XFA form and ".xfdf" for everything else.
std::string default_name(std::string_view document_name, bool xfa_form_data);
// The format of the chosen file's extension; XFDF without one or for an unknown one.
folium_xfdf::Format format_of(std::string_view path);

// Asks where to save the active document's comments or form data, and writes them.
void export_data_dialog(FoliumApp& app, bool comments, bool fields);
// Asks for one data file and imports its comments and values into the active document.
void import_data_dialog(FoliumApp& app);
// Asks for data files, merges their values into one table and asks where to save it.
void merge_data_dialog(FoliumApp& app);
void merge_data_files(FoliumApp& app,
                      std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files);

}  // namespace folium_ui::form_data
