/*
 * Keeps a map of text values in memory and moves it to and from one JSON file. Loading replaces
 * the whole map and leaves it empty when the file is missing or refused. Lookups and changes work
 * on the map alone, so a change reaches the disk only when a save writes out the whole map.
 */
#include "storage.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "app_logger.hpp"
#include "folium/platform/atomic_file.hpp"
#include "folium/platform/log.hpp"

namespace folium {

namespace fs = std::filesystem;
namespace log = folium_platform::log;

namespace {

std::string errno_text(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

void Storage::load() {
  values_.clear();
  int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) log::warn(kLogTarget, "storage: " + errno_text(path_.c_str()));
    return;
  }
  std::string text;
  char buf[65536];
  bool too_big = false;
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Checked before the append, so the text can't outgrow the limit: 67,108,864 bytes are
    // accepted, one more is not.
    if (text.size() + static_cast<std::size_t>(n) > kStorageMaxBytes) {
      too_big = true;
      break;
    }
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (too_big) {
    log::warn(kLogTarget, "storage: " + path_.string() + " is larger than 64 MiB; it is ignored");
    return;
  }
  // With exceptions off, malformed text gives a discarded value, which is not an object either, so
  // one check covers both cases.
  auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object()) {
    log::warn(kLogTarget, "storage: " + path_.string() + " is not a JSON object; it is ignored");
    return;
  }
  for (const auto& [key, value] : json.items()) {
    // From {"a":"x","b":1} only "a" is loaded, and the next save writes the file without "b".
    if (value.is_string()) values_[key] = value.get<std::string>();
  }
}

std::optional<std::string> Storage::get(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void Storage::set(const std::string& key, std::string value) { values_[key] = std::move(value); }

std::expected<void, std::string> Storage::save() const {
  nlohmann::json json = nlohmann::json::object();
  for (const auto& [key, value] : values_) json[key] = value;
  std::string text;
  try {
    text = json.dump();
  } catch (const nlohmann::json::exception& e) {
    // A value that is not UTF-8 cannot be JSON text.
    return std::unexpected(std::string("storage: ") + e.what());
  }
  std::error_code ec;
  fs::path dir = path_.parent_path();
  if (!dir.empty() && !fs::exists(dir, ec)) {
    // Only a folder made here is narrowed to its owner; an existing one keeps its permissions.
    fs::create_directories(dir, ec);
    if (ec) return std::unexpected("storage: " + dir.string() + ": " + ec.message());
    fs::permissions(dir, fs::perms::owner_all, ec);
  }
  // The stored values are the user's own: nobody else may read them.
  auto written = folium_platform::write_atomically(path_, text, {.mode = 0600});
  if (!written)
    return std::unexpected("storage: " + folium_platform::error_message(written.error()));
  return {};
}

}  // namespace folium
