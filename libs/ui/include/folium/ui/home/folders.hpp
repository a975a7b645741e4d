#pragma once
// Pinned folders on the home screen: scanning one folder for its newest PDFs (on the
// "folium-folders" worker only), and the texts that name a folder and say where it lies.
// The pinning operations themselves are PinnedFolders' (home/pinned.hpp); `clean` and the
// records live with the application's records.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "folium/ui/home/folder_records.hpp"
#include "folium/ui/shared/file_texts.hpp"
#include "folium/ui/forward.hpp"

namespace folium_ui::folders_ui {

// At most this many folders are pinned, this many entries of a folder are examined and
// this many of its PDFs kept.
inline constexpr std::size_t kMaxPinned = 8;
inline constexpr std::size_t kMaxEntries = 20000;
inline constexpr std::size_t kMaxFiles = 100;

// The PDFs of one folder, newest first (equal times by name in byte order, files without
// a time last), at most 100 of them with the count found. Never follows a symbolic link
// and never reads a file's contents. A folder that cannot be opened is `unavailable`.
FolderListing list(std::string_view folder);

// The display name: the path's last component, or the whole path when it has none ("/").
std::string folder_name(std::string_view path);

// Where the folder lies: its parent relative to `home` ("~" directly in it, components
// joined by " › ", cloud-storage folders named by provider), or the parent's full path
// when it is not inside `home` or there is no home.
std::string location_in(std::string_view path, const std::optional<std::string>& home);

// The display name of a cloud-storage folder named provider-account: "Google Drive · ana",
// "SharePoint · Team", "Dropbox".
std::string cloud_drive(std::string_view name);

}  // namespace folium_ui::folders_ui

namespace folium_ui {
class PinnedFolders;
namespace services {
class Documents;
}  // namespace services
}  // namespace folium_ui

namespace folium_ui::folders_ui {

// The home screen's pinned-folders block from `top` of `ui`: the "Pin a folder…" header,
// one card per pinned folder with its newest PDFs, "Show {n} more" and "Show less". It
// starts scans through `pinned`'s refresh and carries out the clicks after the last card;
// a file opens through `documents`. Returns the y below the block.
float section(loom_ui::gui::Ui& ui, float top, folium_ui::PinnedFolders& pinned,
              services::Documents& documents);

}  // namespace folium_ui::folders_ui
