#pragma once
// The names picked files converted one by one into PDF files take in a folder the user
// chooses (the opener's `convert_to_folder`).

#include <string>
#include <vector>

namespace folium_ui::create_ui {

// The first output name for `stem` not in `used` (lower-cased) and not in the folder.
std::string unused_output_name(const std::string& folder, const std::string& stem,
                               const std::vector<std::string>& used);

}  // namespace folium_ui::create_ui
