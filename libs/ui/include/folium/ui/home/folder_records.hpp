#pragma once
// The pinned folders of the home screen and what a scan of them found.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace folium_ui::folders_ui {

// The folder as a pin keeps it: trimmed of white space, trailing "/" dropped (a text of
// separators alone stays as it is); none when empty, longer than 4096 characters, holding
// a NUL or not an absolute path.
std::optional<std::string> clean(std::string_view folder);

// One PDF file of a pinned folder.
struct FolderFile {
  std::string name;  // the entry's name, invalid UTF-8 replaced
  std::string path;  // the full path, the same way
  std::uint64_t size = 0;
  // The last-write time as a file time (100 ns ticks since 1601-01-01).
  std::optional<std::int64_t> modified;
  friend bool operator==(const FolderFile&, const FolderFile&) = default;
};

// What one scan found in a folder.
struct FolderListing {
  std::string folder;  // exactly as pinned
  std::vector<FolderFile> files;  // newest first, at most 100
  std::size_t total = 0;  // the PDFs found before the cut to 100
  bool unavailable = false;  // the folder itself could not be read
  friend bool operator==(const FolderListing&, const FolderListing&) = default;
};

// Where the scan worker leaves its one result for the UI thread.
struct ScanSlot {
  std::mutex lock;
  std::optional<std::vector<FolderListing>> value;
};

// The pinned folders and their scans; the UI thread's alone, apart from the slot.
struct PinnedFolders {
  std::vector<std::string> folders;  // in pinning order, at most 8, no two equal
  std::vector<FolderListing> listings;  // the last finished scan's, pinned folders only
  std::vector<std::string> expanded;  // folders whose card shows every kept file
  std::shared_ptr<ScanSlot> pending;  // while a scan runs
  std::optional<double> last_scan;  // the UI time the last scan started at
  bool dirty = false;  // the set changed: the next refresh scans at once
  // Runs the scan off the UI thread (the application's jobs service); false when it
  // cannot or there is none (replaceable in tests).
  std::function<bool(std::function<void()>)> start;
};

}  // namespace folium_ui::folders_ui
