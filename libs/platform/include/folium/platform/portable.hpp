#pragma once
// Portable mode: a marker file beside the executable keeps the settings and other
// per-user files in a data folder beside it instead of the user's folders. Decided
// once per process.

#include <filesystem>
#include <optional>
#include <string>

namespace folium_platform::portable {

// A marker asked for portable mode but its data folder cannot be used.
struct Unwritable {
  std::filesystem::path marker;
  std::filesystem::path folder;
  std::string error;
};

// The decision: at most one of the two is present.
struct Portable {
  std::optional<std::filesystem::path> data_folder;
  std::optional<Unwritable> unwritable;
};

// The user-facing warning for an unusable data folder.
std::string text(const Unwritable& unwritable);

// The first of "portable.txt" and "Folium.portable" in `folder` that is a file.
std::optional<std::filesystem::path> find_marker(const std::filesystem::path& folder);

// The decision for an executable in `exe_folder` (none: not portable). Creates the
// data folder "FoliumData" and tests it with the probe file ".write-test".
Portable resolve(const std::optional<std::filesystem::path>& exe_folder);

// The process-wide decision, made on the first call (thread-safe) from the folder of
// the running executable and logged once.
const Portable& current();

// The data folder of the process-wide decision; none when not portable.
std::optional<std::filesystem::path> data_dir();

}  // namespace folium_platform::portable
