#pragma once
// Per-user folders, the session tag and the executable's location on Linux, standing in
// for the Windows known folders, LOCALAPPDATA, SESSIONNAME and the module path.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "folium/platform/error.hpp"

namespace folium_platform {

// Roaming settings: $XDG_CONFIG_HOME, else ~/.config; none when neither is known.
std::optional<std::filesystem::path> roaming_data_dir();
// Local data: $LOCALAPPDATA when set, else $XDG_DATA_HOME, else ~/.local/share.
std::optional<std::filesystem::path> local_data_dir();
// $XDG_RUNTIME_DIR when it names an existing folder by an absolute path.
std::optional<std::filesystem::path> runtime_dir();

// The tag of the current login session: $SESSIONNAME, else the display
// ($WAYLAND_DISPLAY, else $DISPLAY), keeping ASCII letters, digits and "-", at most 32.
std::string session_tag();
// The tag rule alone, for a given raw value.
std::string sanitize_session_tag(std::string_view raw);

// The running executable's own path (from /proc/self/exe).
std::optional<std::filesystem::path> executable_path();

// Creates `dir` and any missing parents, each new one with mode 0700; existing folders
// are left as they are. Fails (ENOTDIR) when something other than a folder is there.
std::expected<void, Error> create_missing_dirs(const std::filesystem::path& dir);

// Makes `dir` (and any missing parents, each created 0700) a folder owned by this user
// with mode 0700. Fails with UnsafeFolder when it is a symbolic link, not a folder, or
// owned by someone else.
std::expected<void, Error> ensure_private_dir(const std::filesystem::path& dir);

}  // namespace folium_platform
