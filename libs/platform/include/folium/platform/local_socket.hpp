#pragma once
// Unix-domain stream sockets bound to a path, standing in for AF_UNIX on Windows.
// Every connection checks that the process at the other end runs as this user.

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "folium/platform/error.hpp"
#include "folium/platform/owned_fd.hpp"

namespace folium_platform {

// True when the path fits a local socket address (sun_path with its final NUL).
bool fits_socket_address(const std::filesystem::path& path);

class LocalSocket {
 public:
  // Connects to a listening socket; OtherUser when its owner is not this user,
  // PathTooLong when the path does not fit, System with errno otherwise
  // (ECONNREFUSED: a file is there but nobody listens; ENOENT: no file).
  static std::expected<LocalSocket, Error> connect(const std::filesystem::path& path);
  // Binds and listens at the path (the socket file is made 0600). EADDRINUSE when a
  // file already exists there.
  static std::expected<LocalSocket, Error> listen(const std::filesystem::path& path);

  LocalSocket(LocalSocket&& other) noexcept = default;
  LocalSocket& operator=(LocalSocket&& other) noexcept = default;
  LocalSocket(const LocalSocket&) = delete;
  LocalSocket& operator=(const LocalSocket&) = delete;
  ~LocalSocket() = default;

  // Waits for the next connection; OtherUser (the connection is closed) when the
  // connecting process runs as another user.
  std::expected<LocalSocket, Error> accept() const;
  // Read and write time-outs; a timed-out read or write fails with EAGAIN.
  std::expected<void, Error> set_timeouts(std::chrono::milliseconds read,
                                          std::chrono::milliseconds write);
  // Writes every byte (never raising SIGPIPE).
  std::expected<void, Error> write_all(std::string_view bytes);
  // Bytes up to and including the first line feed, to the end of input, or `max`
  // bytes, whichever comes first, read in pieces of at most `chunk` bytes.
  std::expected<std::string, Error> read_line(std::size_t max, std::size_t chunk = 8192);

 private:
  explicit LocalSocket(int fd) : fd_(fd) {}
  OwnedFd fd_;
};

// Deletes a socket file that nobody serves any more. Only a socket owned by this user
// is deleted (NotOurSocket otherwise, and the file stays); a missing file is success.
std::expected<void, Error> remove_stale_socket(const std::filesystem::path& path);

}  // namespace folium_platform
