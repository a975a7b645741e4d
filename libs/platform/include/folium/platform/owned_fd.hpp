#pragma once
// A file descriptor that closes itself when its owner goes away: moved, never copied.

#include <unistd.h>

#include <utility>

namespace folium_platform {

class OwnedFd {
 public:
  OwnedFd() = default;
  // Takes `fd` (or -1 for none); it is closed with this object.
  explicit OwnedFd(int fd) noexcept : fd_(fd) {}
  OwnedFd(OwnedFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  OwnedFd& operator=(OwnedFd&& other) noexcept {
    if (this != &other) {
      close_owned();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  ~OwnedFd() { close_owned(); }

  // The descriptor, still owned here; -1 when there is none.
  int get() const noexcept { return fd_; }

 private:
  void close_owned() noexcept {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd_ = -1;
};

}  // namespace folium_platform
