#pragma once
// The window shell's storage: "storage.json" in the settings folder, one compact JSON
// object of key → text (the application's settings under "folium", Dear ImGui's own
// memory under "imgui"). Read up to 64 MiB; written through a private temporary file
// that is synced and renamed over the old one, so it is never half written nor readable
// by others.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace folium {

inline constexpr std::uint64_t kStorageMaxBytes = 64ull << 20;

class Storage {
 public:
  explicit Storage(std::filesystem::path path) : path_(std::move(path)) {}

  // Reads the file; a missing file is an empty storage; an unreadable, oversized or
  // malformed one is an empty storage too (after a warning), and is replaced at the
  // next save.
  void load();

  std::optional<std::string> get(const std::string& key) const;
  void set(const std::string& key, std::string value);
  void remove(const std::string& key) { values_.erase(key); }

  // Writes the file; the error text on failure (the old file stays).
  std::expected<void, std::string> save() const;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::map<std::string, std::string> values_;
};

}  // namespace folium
