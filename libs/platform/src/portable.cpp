/*
 * Decides whether settings live in a folder beside the executable instead of the user folder. A
 * marker file there asks for it, and resolve then proves by creating a probe file that the data
 * folder can be written. current makes that decision once for the process, logs it, and serves
 * data_dir from it.
 */
#include "folium/platform/portable.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "folium/platform/folders.hpp"
#include "folium/platform/log.hpp"

namespace folium_platform::portable {

namespace fs = std::filesystem;

namespace {
constexpr const char* kTarget = "folium_ui::portable";
constexpr const char* kMarkers[] = {"portable.txt", "Folium.portable"};
constexpr const char* kDataFolder = "FoliumData";
constexpr const char* kProbe = ".write-test";
}  // namespace

std::string text(const Unwritable& u) {
  return "portable mode is off: " + u.marker.string() + " was found, but " + u.folder.string() +
         " can't be written (" + u.error + "); settings are kept in the user folder instead";
}

std::optional<fs::path> find_marker(const fs::path& folder) {
  for (const char* name : kMarkers) {
    std::error_code ec;
    fs::path candidate = folder / name;
    // The error_code overload doesn't throw: a marker that can't be examined counts as absent.
    if (fs::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

// Three outcomes: both members empty when there is no marker, data_folder set when the probe
// worked, or unwritable set with the reason.
Portable resolve(const std::optional<fs::path>& exe_folder) {
  if (!exe_folder) return {};
  auto marker = find_marker(*exe_folder);
  if (!marker) return {};
  fs::path folder = *exe_folder / kDataFolder;
  auto unwritable = [&](std::string error) {
    return Portable{std::nullopt, Unwritable{*marker, folder, std::move(error)}};
  };
  if (auto made = create_missing_dirs(folder); !made)
    return unwritable(error_message(made.error()));
  fs::path probe = folder / kProbe;
  // A real open also catches what mode bits don't show, such as a read-only mount. With O_NOFOLLOW
  // a link under the probe's name fails the open instead of truncating its target.
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return unwritable(std::strerror(errno));
  ::close(fd);
  // A probe that cannot be removed is harmless and does not change the answer.
  ::unlink(probe.c_str());
  return Portable{folder, std::nullopt};
}

const Portable& current() {
  // Initialised by the first caller while others wait. Later changes to the marker go unseen until
  // a restart, and a logger installed after this call misses both messages.
  static const Portable decision = [] {
    std::optional<fs::path> folder;
    if (auto exe = executable_path(); exe && exe->has_parent_path()) folder = exe->parent_path();
    Portable p = resolve(folder);
    if (p.data_folder)
      log::info(kTarget, "portable mode: settings are kept in " + p.data_folder->string());
    if (p.unwritable) log::warn(kTarget, text(*p.unwritable));
    return p;
  }();
  return decision;
}

std::optional<fs::path> data_dir() { return current().data_folder; }

}  // namespace folium_platform::portable
