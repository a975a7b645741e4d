/*
 * Wraps flock on a file that is created when absent; try_lock asks for the exclusive lock without
 * waiting and reports one held elsewhere as WouldBlock.
 */
#include "folium/platform/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace folium_platform {

std::expected<FileLock, Error> FileLock::open(const std::filesystem::path& path) {
  // O_NOFOLLOW makes a symbolic link as the last path component an error.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::unexpected(last_system_error());
  return FileLock(fd);
}

std::expected<void, Error> FileLock::try_lock() {
  while (::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return std::unexpected(Error{ErrorKind::WouldBlock});
    return std::unexpected(last_system_error());
  }
  return {};
}

}  // namespace folium_platform
