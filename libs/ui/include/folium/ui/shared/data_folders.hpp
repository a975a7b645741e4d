#pragma once
// Where the program keeps its own files between runs: the folder of the recovery copies,
// beside which the other kinds (the digital IDs) have folders of their own.

#include <filesystem>
#include <optional>

namespace folium_ui::data_folders {

// "Recovery" in the portable data folder, else "Recovery" in "Folium" of the local data
// folder; none when neither is known. Nothing is created.
std::optional<std::filesystem::path> recovery();
// The same rule for given folders.
std::optional<std::filesystem::path> recovery_for(
    const std::optional<std::filesystem::path>& portable_data,
    const std::optional<std::filesystem::path>& local_data);

}  // namespace folium_ui::data_folders
