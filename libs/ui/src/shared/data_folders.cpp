// Where the program keeps its own files between runs.

#include "folium/ui/shared/data_folders.hpp"

#include "folium/platform/folders.hpp"
#include "folium/platform/portable.hpp"

namespace folium_ui::data_folders {

// Chooses the recovery folder from two candidates: the portable folder wins, then the local data
// folder, and nullopt means there is nowhere to keep copies.
std::optional<std::filesystem::path> recovery_for(
    const std::optional<std::filesystem::path>& portable_data,
    const std::optional<std::filesystem::path>& local_data) {
  if (portable_data) return *portable_data / "Recovery";
  // An empty path is refused because joining onto it would give a relative folder under the
  // working directory.
  if (local_data && !local_data->empty()) return *local_data / "Folium" / "Recovery";
  return std::nullopt;
}

std::optional<std::filesystem::path> recovery() {
  return recovery_for(folium_platform::portable::data_dir(), folium_platform::local_data_dir());
}

}  // namespace folium_ui::data_folders
