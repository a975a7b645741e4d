/*
 * Wraps Unix stream sockets that talk only to processes of the same effective user. Both connect
 * and listen get their address and descriptor from endpoint, which checks the path before it
 * creates a socket. The user check runs after connect succeeds and after each accept, before the
 * socket is handed to the caller. Data then goes through write_all and read_line, whose waits
 * set_timeouts can bound. remove_stale_socket clears a left-over socket file, which would
 * otherwise make bind fail with EADDRINUSE.
 */
#include "folium/platform/local_socket.hpp"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace folium_platform {

namespace fs = std::filesystem;

namespace {

// The size test uses >= so that a zero byte stays behind the path: with the 108 bytes Linux gives
// sun_path, 107 characters fit and 108 are refused.
bool make_address(const fs::path& path, sockaddr_un& addr) {
  const std::string& text = path.native();
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // An empty path would name the abstract namespace; a NUL inside would silently
  // shorten it. Neither is a file path.
  if (text.empty() || text.find('\0') != std::string::npos || text.size() >= sizeof addr.sun_path)
    return false;
  std::memcpy(addr.sun_path, text.data(), text.size());
  return true;
}

// Asks the kernel for the peer's credentials, so nothing the peer sends can affect the answer. A
// failed query counts as a different user.
bool peer_is_this_user(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == ::geteuid();
}

// The address of `path` and a fresh stream socket to connect or bind it with.
struct Endpoint {
  sockaddr_un addr{};
  int fd = -1;
};

std::expected<Endpoint, Error> endpoint(const fs::path& path) {
  Endpoint out;
  // PathTooLong also stands for an empty path and for one with a NUL inside, since make_address
  // gives one answer for all three.
  if (!make_address(path, out.addr)) return std::unexpected(Error{ErrorKind::PathTooLong});
  out.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (out.fd < 0) return std::unexpected(last_system_error());
  return out;
}

timeval to_timeval(std::chrono::milliseconds ms) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(ms.count() / 1000);
  // The remainder is turned into microseconds: 2750 ms gives tv_sec 2 and tv_usec 750 * 1000 =
  // 750000.
  tv.tv_usec = static_cast<suseconds_t>((ms.count() % 1000) * 1000);
  return tv;
}

}  // namespace

bool fits_socket_address(const fs::path& path) {
  sockaddr_un addr{};
  return make_address(path, addr);
}

std::expected<LocalSocket, Error> LocalSocket::connect(const fs::path& path) {
  auto end = endpoint(path);
  if (!end) return std::unexpected(end.error());
  const auto& [addr, fd] = *end;
  // The socket object takes the descriptor before the first call that can fail, so the error
  // returns below needn't close it by hand.
  LocalSocket sock(fd);
  int rc;
  do {
    rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return std::unexpected(last_system_error());
  if (!peer_is_this_user(fd)) return std::unexpected(Error{ErrorKind::OtherUser});
  return sock;
}

std::expected<LocalSocket, Error> LocalSocket::listen(const fs::path& path) {
  auto end = endpoint(path);
  if (!end) return std::unexpected(end.error());
  const auto& [addr, fd] = *end;
  LocalSocket sock(fd);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
    return std::unexpected(last_system_error());
  ::chmod(path.c_str(), 0600);
  if (::listen(fd, 16) != 0) return std::unexpected(last_system_error());
  return sock;
}

// A peer of another user comes back as the error OtherUser while the listening socket stays as it
// was. A serving loop can tell this from a system error and accept again.
std::expected<LocalSocket, Error> LocalSocket::accept() const {
  int fd;
  do {
    fd = ::accept4(fd_.get(), nullptr, nullptr, SOCK_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(last_system_error());
  LocalSocket sock(fd);
  if (!peer_is_this_user(fd)) return std::unexpected(Error{ErrorKind::OtherUser});
  return sock;
}

// A zero duration means no limit to the kernel. The read limit is set first and stays in force if
// setting the write limit fails.
std::expected<void, Error> LocalSocket::set_timeouts(std::chrono::milliseconds read,
                                                     std::chrono::milliseconds write) {
  timeval r = to_timeval(read), w = to_timeval(write);
  if (::setsockopt(fd_.get(), SOL_SOCKET, SO_RCVTIMEO, &r, sizeof r) != 0 ||
      ::setsockopt(fd_.get(), SOL_SOCKET, SO_SNDTIMEO, &w, sizeof w) != 0)
    return std::unexpected(last_system_error());
  return {};
}

std::expected<void, Error> LocalSocket::write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error; without it SIGPIPE would
    // end the process by default.
    ssize_t n = ::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_system_error());
    }
    // send may take only part of the bytes, so the loop goes on with the rest. After an error, a
    // first part may already have been sent.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// Returns the line with its line feed. A result without one means that the peer closed or that max
// was reached, so callers must look at the last byte. Bytes received behind the line feed are not
// kept, which suits an exchange of one line at a time.
std::expected<std::string, Error> LocalSocket::read_line(std::size_t max, std::size_t chunk) {
  std::string line;
  // At least one byte, because a recv of length zero returns 0 and would look like the end of the
  // stream.
  std::string buffer(std::max<std::size_t>(chunk, 1), '\0');
  while (line.size() < max) {
    // Never asks for more than max leaves: with max 10 and chunk 4 the requests are at most 4, 4
    // and 2 bytes.
    std::size_t want = std::min(buffer.size(), max - line.size());
    ssize_t n = ::recv(fd_.get(), buffer.data(), want, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_system_error());
    }
    if (n == 0) break;
    std::string_view got(buffer.data(), static_cast<std::size_t>(n));
    if (auto lf = got.find('\n'); lf != std::string_view::npos) {
      line.append(got.substr(0, lf + 1));
      break;
    }
    line.append(got);
  }
  return line;
}

std::expected<void, Error> remove_stale_socket(const fs::path& path) {
  struct stat st {};
  // lstat judges a link itself, not what it points to, so a link to a socket is refused below.
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return {};
    return std::unexpected(last_system_error());
  }
  // Anything else at that path (a file, a link, another user's socket) is not ours to
  // delete: whoever put it there may need it.
  if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid())
    return std::unexpected(Error{ErrorKind::NotOurSocket});
  // ENOENT here means that something else removed the socket after the lstat, which is the result
  // wanted.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return std::unexpected(last_system_error());
  return {};
}

}  // namespace folium_platform
