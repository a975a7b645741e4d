#pragma once
// An exclusive advisory lock on a whole file (flock), standing in for the Windows
// byte-range lock. The lock is released when the object goes away; the file stays.

#include <expected>
#include <filesystem>

#include "folium/platform/error.hpp"
#include "folium/platform/owned_fd.hpp"

namespace folium_platform {

class FileLock {
 public:
  // Opens (creating 0600, never truncating) the lock file.
  static std::expected<FileLock, Error> open(const std::filesystem::path& path);
  FileLock(FileLock&& other) noexcept = default;
  FileLock& operator=(FileLock&& other) noexcept = default;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock() = default;

  // Takes the exclusive lock without waiting: WouldBlock when another holder has it.
  std::expected<void, Error> try_lock();

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  OwnedFd fd_;
};

}  // namespace folium_platform
