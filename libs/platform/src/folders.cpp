/*
 * Finds the per-user folders from environment variables, derives a short session tag, locates the
 * running executable and creates folders with owner-only access. The lookups create nothing and
 * give an empty result when the environment has no usable value; ensure_private_dir builds on
 * create_missing_dirs and then checks the owner and mode itself.
 */
#include "folium/platform/folders.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace folium_platform {

namespace fs = std::filesystem;

namespace {

// A variable counts only when set to a non-empty value.
std::optional<std::string> env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// XDG variables must hold absolute paths; relative ones are to be ignored.
std::optional<fs::path> xdg_dir(const char* name, const char* home_relative) {
  if (auto value = env(name); value && fs::path(*value).is_absolute()) return fs::path(*value);
  if (auto home = env("HOME")) return fs::path(*home) / home_relative;
  return std::nullopt;
}

}  // namespace

std::optional<fs::path> roaming_data_dir() { return xdg_dir("XDG_CONFIG_HOME", ".config"); }

std::optional<fs::path> local_data_dir() {
  if (auto value = env("LOCALAPPDATA")) return fs::path(*value);
  return xdg_dir("XDG_DATA_HOME", ".local/share");
}

// Unlike the other folders this one has no fallback under HOME: an unset, relative or missing
// folder gives none.
std::optional<fs::path> runtime_dir() {
  auto value = env("XDG_RUNTIME_DIR");
  if (!value || !fs::path(*value).is_absolute()) return std::nullopt;
  std::error_code ec;
  if (!fs::is_directory(*value, ec)) return std::nullopt;
  return fs::path(*value);
}

// Drops every character but ASCII letters, digits and '-', and stops at 32: ":0.0" becomes "00".
std::string sanitize_session_tag(std::string_view raw) {
  std::string tag;
  for (char c : raw) {
    bool keep =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    if (!keep) continue;
    tag.push_back(c);
    if (tag.size() == 32) break;
  }
  return tag;
}

std::string session_tag() {
  for (const char* name : {"SESSIONNAME", "WAYLAND_DISPLAY", "DISPLAY"}) {
    // The first variable that is set decides, even when nothing of its value survives the
    // cleaning.
    if (auto value = env(name)) return sanitize_session_tag(*value);
  }
  return {};
}

std::optional<fs::path> executable_path() {
  std::error_code ec;
  fs::path path = fs::read_symlink("/proc/self/exe", ec);
  if (ec || path.empty()) return std::nullopt;
  return path;
}

std::expected<void, Error> create_missing_dirs(const fs::path& dir) {
  // Create each missing component ourselves so that new folders never pass through a
  // moment with the umask's wider mode.
  fs::path built;
  for (const auto& part : dir) {
    built /= part;
    // EEXIST is the normal answer for the parts already there; whether the full path is really a
    // folder is settled by the stat below, which follows links.
    if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST)
      return std::unexpected(last_system_error());
  }
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return std::unexpected(last_system_error());
  if (!S_ISDIR(st.st_mode)) return std::unexpected(Error{ErrorKind::System, ENOTDIR});
  return {};
}

std::expected<void, Error> ensure_private_dir(const fs::path& dir) {
  // ENOTDIR is let through so that the lstat below can report a link or another user's file as
  // UnsafeFolder first.
  if (auto made = create_missing_dirs(dir); !made && made.error().code != ENOTDIR) return made;
  struct stat st {};
  // lstat looks at the name itself, so a link to a folder is refused even if its target belongs to
  // this user.
  if (::lstat(dir.c_str(), &st) != 0) return std::unexpected(last_system_error());
  if (S_ISLNK(st.st_mode) || st.st_uid != ::geteuid())
    return std::unexpected(Error{ErrorKind::UnsafeFolder});
  if (!S_ISDIR(st.st_mode)) return std::unexpected(Error{ErrorKind::System, ENOTDIR});
  // Only group and other bits trigger the change: 0755 becomes 0700, while 0500 is left alone.
  if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0)
    return std::unexpected(last_system_error());
  return {};
}

}  // namespace folium_platform
