#include "folium/ui/control/channel.hpp"

#include <arpa/inet.h>
#include <poll.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>
#include <system_error>
#include <cstdio>
#include <cstring>
#include <thread>

#include <nlohmann/json.hpp>

#include "folium/crypt/siphash.hpp"
#include "folium/platform/atomic_file.hpp"
#include "folium/ui/control/input.hpp"
#include "folium/ui/control/wire.hpp"

namespace folium_ui::control {

namespace {

bool fill_random(void* out, std::size_t n) {
  auto* p = static_cast<std::uint8_t*>(out);
  while (n > 0) {
    const ssize_t got = ::getrandom(p, n, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

std::string system_error(int err) { return std::strerror(err); }

}  // namespace

std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, const std::uint8_t* m,
                        std::size_t len) {
  return folium_crypt::siphash13(k0, k1, {m, len});
}

Control attach() { return Control{}; }

Control attach(loom_ui::gui::Context& ctx) {
  Control control;
  install_plugin(ctx, control.frames.shared);
  return control;
}

namespace {

// The connections open at once, shared by the accept thread and the connection threads.
struct ConnectionGate {
  std::mutex lock;
  int open = 0;
};

void send_all(int fd, std::string_view text, bool& failed) {
  while (!text.empty() && !failed) {
    // No SIGPIPE when the peer has gone: the write fails and the connection ends.
    const ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      failed = true;
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Reads lines through an 8192-byte buffer. Before authentication the whole exchange has a
// deadline, after it reads wait as long as the peer keeps the connection open.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}
  enum class Got { Line, TooLong, End };

  // The next line without its LF and one CR before it. A line longer than `limit` gives
  // TooLong once; with `skip_rest` its remainder is read and dropped.
  Got next(std::string& line, std::size_t limit, std::optional<double> deadline) {
    line.clear();
    bool too_long = false;
    for (;;) {
      while (pos_ < filled_) {
        const char c = buffer_[pos_++];
        if (c == '\n') {
          if (too_long) return Got::TooLong;
          if (!line.empty() && line.back() == '\r') line.pop_back();
          return Got::Line;
        }
        if (too_long) continue;
        if (line.size() >= limit) {
          too_long = true;
          line.clear();
          line.shrink_to_fit();
          if (deadline) return Got::TooLong;  // before authentication: no need to read on
          continue;
        }
        line.push_back(c);
      }
      if (!fill(deadline)) {
        if (too_long) return Got::TooLong;
        // The last line may end at the end of the stream.
        if (!line.empty()) {
          if (line.back() == '\r') line.pop_back();
          return Got::Line;
        }
        return Got::End;
      }
    }
  }

 private:
  bool fill(std::optional<double> deadline) {
    pos_ = filled_ = 0;
    for (;;) {
      if (deadline) {
        const double left = *deadline - now_seconds();
        if (left <= 0) return false;
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left * 1000) + 1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
      }
      const ssize_t n = ::recv(fd_, buffer_, sizeof buffer_, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      filled_ = static_cast<std::size_t>(n);
      return true;
    }
  }

  int fd_;
  char buffer_[8192];
  std::size_t pos_ = 0, filled_ = 0;
};

void serve_connection(int fd, std::string token, std::shared_ptr<FrameShared> frames,
                      Limits limits) {
  Connection connection(
      std::move(token),
      [frames](nlohmann::json request) { return send(*frames, std::move(request)); },
      limits.answer_seconds);
  LineReader reader(fd);
  const double auth_deadline = now_seconds() + limits.auth_seconds;
  std::string line;
  bool failed = false;
  while (!failed) {
    const bool before = !connection.authenticated();
    const auto got = reader.next(line, before ? kLineLimitBeforeAuth : kLineLimit,
                                 before ? std::optional<double>(auth_deadline) : std::nullopt);
    if (got == LineReader::Got::End) break;
    const Connection::Step step =
        got == LineReader::Got::TooLong ? connection.too_long() : connection.line(line);
    if (step.reply) send_all(fd, *step.reply, failed);
    if (step.close) break;
  }
}

// A socket that a stop may shut down from another thread: the shutdown and the close
// take turns, so a stop never reaches a number the system has given out again.
// A connection's stop shuts only its reading side: that ends a wait for the next request,
// while an answer the window has already given (the one to "ui.quit" above all, given just
// before the program stops) is still written; a write to a peer that does not read ends at
// the connection's send timeout instead.
struct GuardedSocket {
  explicit GuardedSocket(int descriptor, int how = SHUT_RDWR) : fd(descriptor), how(how) {}
  void shut_down() {
    std::lock_guard lock(mutex);
    if (fd >= 0) ::shutdown(fd, how);
  }
  void close() {
    std::lock_guard lock(mutex);
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  std::mutex mutex;
  int fd;
  int how;
};

// How long one write to a connection may wait for its peer to read.
constexpr timeval kSendTimeout{5, 0};

}  // namespace

std::expected<Served, std::string> serve(Control& control, folium_engine::jobs::Jobs& jobs,
                                         Limits limits) {
  std::uint8_t raw[16];
  if (!fill_random(raw, sizeof raw)) return std::unexpected(std::string("unexpected situation"));
  std::string token;
  for (std::uint8_t b : raw) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", b);
    token += hex;
  }
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(system_error(errno));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
    const int err = errno;
    ::close(fd);
    return std::unexpected(system_error(err));
  }
  socklen_t alen = sizeof addr;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &alen) != 0) {
    const int err = errno;
    ::close(fd);
    return std::unexpected(system_error(err));
  }
  const std::uint16_t port = ntohs(addr.sin_port);
  auto frames = control.frames.shared;
  auto gate = std::make_shared<ConnectionGate>();
  // The listener lives as long as the jobs service; its stop shuts the socket down, which
  // ends the accept. The connections are services of their own, stopped the same way.
  const auto spawner = jobs.spawner();
  auto listener = std::make_shared<GuardedSocket>(fd);
  auto listening = jobs.service(
      "folium-control",
      [fd, listener, token, frames, gate, limits, spawner](const folium_engine::jobs::Token& stop) {
        for (;;) {
          const int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
          if (c >= 0 && stop.stop_requested()) ::close(c);
          if (stop.stop_requested()) break;
          if (c < 0) {
            if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE ||
                errno == ENOBUFS || errno == ENOMEM || errno == EPROTO) {
              // Out of descriptors or memory: wait a little instead of spinning.
              if (errno != EINTR && errno != ECONNABORTED)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
              continue;
            }
            break;
          }
          {
            std::lock_guard lock(gate->lock);
            if (gate->open >= limits.connections) {
              ::close(c);
              continue;
            }
            ++gate->open;
          }
          // "folium-control-conn" is longer than the 15 characters a thread name may hold
          // on Linux, so the connections' threads are "folium-ctl-conn".
          (void)::setsockopt(c, SOL_SOCKET, SO_SNDTIMEO, &kSendTimeout, sizeof kSendTimeout);
          auto peer = std::make_shared<GuardedSocket>(c, SHUT_RD);
          auto serving = spawner.service(
              "folium-ctl-conn",
              [c, peer, token, frames, gate, limits](const folium_engine::jobs::Token&) {
                serve_connection(c, token, frames, limits);
                peer->close();
                std::lock_guard lock(gate->lock);
                --gate->open;
              },
              // Ends a read that waits on the peer; an answer in hand is still written.
              [peer] { peer->shut_down(); });
          if (!serving) {
            peer->close();
            std::lock_guard lock(gate->lock);
            --gate->open;
          }
        }
        listener->close();
      },
      [listener] { listener->shut_down(); });
  if (!listening) {
    listener->close();
    return std::unexpected(listening.error().message());
  }
  control.shared->token = token;
  control.shared->port = port;
  return Served{token, port};
}

std::string connection_json(long pid, std::uint16_t port, const std::string& token) {
  nlohmann::json j{{"pid", pid}, {"port", port}, {"token", token}};
  return j.dump();
}

std::expected<void, std::string> write_private_file(const std::filesystem::path& path,
                                                    const std::string& text) {
  const std::filesystem::path name = path.filename();
  if (name.empty() || name == ".." || name == ".")
    return std::unexpected(std::string("not a file name"));
  // The control file holds the channel's token: only the user may read it. A crash that
  // loses it costs nothing, so it is not forced to disk.
  auto written = folium_platform::write_atomically(path, text, {.mode = 0600, .sync = false});
  if (written) return {};
  if (written.error().code == EEXIST)
    return std::unexpected(std::string("no free name for the control file's temporary copy"));
  return std::unexpected(folium_platform::error_message(written.error()));
}

bool folder_open_to_others(const std::filesystem::path& path) {
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return false;
  // A shared folder with the sticky bit (such as /tmp) still lets others delete and
  // replace only their own files, but they can see the name; warn all the same.
  return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

}  // namespace folium_ui::control
