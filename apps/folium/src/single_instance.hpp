#pragma once
// One process serves each login session: a start either hands its paths to the process
// that serves, or serves later starts itself through a local socket and the
// "single-instance" listener thread, or runs alone.

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/engine/jobs.hpp"
#include "folium/platform/local_socket.hpp"

namespace folium::single_instance {

// At most this many paths per request: a request is one user's gesture, and the
// bound keeps a hostile local client from filling the window's queue at once.
inline constexpr std::size_t kMaxPaths = 4096;
inline constexpr std::size_t kMaxRequestBytes = 1'048'576;

// Paths received and not yet taken by the window, and the window's wake-up call.
struct Inbox {
  std::mutex lock;
  std::vector<std::string> paths;
  std::function<void()> waker;
};

// What a won election yields.
class Server {
 public:
  explicit Server(std::shared_ptr<Inbox> inbox) : inbox_(std::move(inbox)) {}
  const std::shared_ptr<Inbox>& inbox() const { return inbox_; }

  // Links the inbox to the window: `request_repaint` becomes the waker (called on the
  // listener thread); the returned drain, called each frame on the UI thread, takes
  // all waiting paths as one batch and then calls `bring_forward`.
  std::function<std::vector<std::vector<std::string>>()> connect(
      std::function<void()> request_repaint, std::function<void()> bring_forward);

 private:
  std::shared_ptr<Inbox> inbox_;
};

// The socket's file name for a session tag ("instance-{tag}.sock" or "instance.sock",
// with "portable-" in front when portable).
std::string socket_name(std::string_view session_tag, bool portable);
// The lock file beside the socket: its extension replaced by "lock".
std::filesystem::path lock_path(const std::filesystem::path& socket_path);
// The folder for the socket and lock: "Folium" in the runtime folder when there is
// one, else in the local data folder.
std::optional<std::filesystem::path> instance_folder();

// The request line for the paths (compact JSON and a line feed). Paths must be UTF-8.
std::string open_request_line(const std::vector<std::string>& paths);
// The paths of a request line, or none when it is not an open request: an object
// (without repeated member names) whose "open" is an array of 1 to kMaxPaths absolute,
// NUL-free strings.
std::optional<std::vector<std::string>> parse_open_request(std::string_view line);

enum class Outcome { HandedOver, Serving, Alone };

struct Election {
  Outcome outcome = Outcome::Alone;
  std::optional<Server> server;
};

// Runs the election at `socket_path` (its folder is made private first); a serving
// instance listens on `jobs`.
Election elect(const std::optional<std::filesystem::path>& socket_path,
               const std::vector<std::string>& paths, bool hand_over,
               folium_engine::jobs::Jobs& jobs);

// Why one hand-over or one served request failed.
enum class RequestError {
  System,          // the socket failed; `system` says how
  NotConfirmed,    // the running instance answered something other than "ok"
  PathNotText,     // a path is not UTF-8, and JSON text cannot carry it intact
  NotOpenRequest,  // the request line is not an open request
};
struct RequestFailure {
  RequestError error = RequestError::System;
  folium_platform::Error system;
};
// The text that the log messages show for a failure.
std::string error_message(const RequestFailure& failure);

// The starting side of a hand-over on a connected socket.
std::expected<void, RequestFailure> hand_over(folium_platform::LocalSocket& connection,
                                              const std::vector<std::string>& paths);
// The serving side of one connection.
std::expected<void, RequestFailure> serve_connection(folium_platform::LocalSocket& connection,
                                                     Inbox& inbox);
// Starts the listener on a bound socket as a service job of `jobs`; its stop wakes the
// listener with a connection of its own to `path`. None (after a warning) when it cannot.
std::optional<Server> serve(folium_platform::LocalSocket listener,
                            const std::filesystem::path& path, folium_engine::jobs::Jobs& jobs);

}  // namespace folium::single_instance
