/*
 * Decides whether a start hands its paths to a running process, serves later starts or runs alone,
 * and carries the requests between processes. The election first tries to connect to the socket:
 * an open connection leads to a hand-over, a refused or missing socket to listening there itself.
 * A request is one line of JSON, answered with "ok". The listener thread appends accepted paths to
 * an Inbox shared with the window, and the window's drain empties it on the UI thread; one mutex
 * guards both the paths and the waker. A failed election step means running alone, not a failed
 * start.
 */
#include "single_instance.hpp"

#include <cerrno>
#include <set>
#include <system_error>
#include <thread>

#include <nlohmann/json.hpp>

#include "folium/platform/file_lock.hpp"
#include "folium/platform/folders.hpp"
#include "folium/platform/log.hpp"
#include "folium/platform/thread_name.hpp"
#include "folium/cos/utf8.hpp"
#include "text.hpp"

namespace folium::single_instance {

namespace fs = std::filesystem;
namespace plog = folium_platform::log;
using namespace folium_platform;
using namespace std::chrono_literals;

namespace {

constexpr const char* kTarget = "folium::single_instance";
// A start that finds the lock taken tries again every 10 ms for up to 5 s, so about 500 times at
// most, and then goes on without the lock.
constexpr auto kLockRetry = 10ms;
constexpr auto kLockWaitMax = 5s;
constexpr int kAttempts = 3;
constexpr auto kClearRetry = 50ms;
constexpr auto kClientTimeout = 5s;
// The one good answer is "ok" and a line feed, 3 bytes; 16 leave room to read a wrong one and
// little more.
constexpr std::size_t kAnswerMax = 16;
constexpr auto kServerTimeout = 5000ms;
constexpr std::size_t kServerChunk = 8192;
constexpr auto kFailurePause = 100ms;
constexpr int kMaxJsonDepth = 32;
std::string message(const Error& e) { return folium_platform::error_message(e); }

std::unexpected<RequestFailure> failed(RequestError error) {
  return std::unexpected(RequestFailure{error, {}});
}
std::unexpected<RequestFailure> failed(const Error& system) {
  return std::unexpected(RequestFailure{RequestError::System, system});
}

bool is_system(const Error& e, int code) { return e.kind == ErrorKind::System && e.code == code; }

// nlohmann's parser keeps its own stack, but a tree nested thousands deep is still
// costly to build and tear down; a request never nests more than twice.
bool nesting_within(std::string_view s, int limit) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    // Brackets inside a string don't count, and a backslash skips the character after it so that
    // an escaped quote doesn't end the string: {"open":["/a[\"["]} reaches depth 2, not 4.
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  // Unbalanced brackets pass here, since only the depth matters; the parser refuses them later.
  return true;
}

// Serves one connection at a time until stopped. A failed accept and a failed request end the same
// way, with a warning and a pause of 100 ms, so an accept that keeps failing can't spin the thread
// or flood the log.
void listen(const LocalSocket& listener, Inbox& inbox, const folium_engine::jobs::Token& stop) {
  while (!stop.stop_requested()) {
    std::expected<void, RequestFailure> result;
    {
      // The connection closes at the end of this block, before the failure is
      // reported and the listener pauses.
      auto connection = listener.accept();
      if (stop.stop_requested()) return;  // the stop's own wake-up call
      result = connection ? serve_connection(*connection, inbox) : failed(connection.error());
    }
    if (!result) {
      plog::warn(kTarget, "single instance: a launch's request failed (" +
                              error_message(result.error()) + ")");
      (void)folium_engine::jobs::sleep_for(
          stop, std::chrono::duration_cast<std::chrono::milliseconds>(kFailurePause));
    }
  }
}

}  // namespace

// The drain holds its own reference to the inbox, so it doesn't depend on the Server staying
// alive. Paths that arrive before this call wait in the inbox without a wake-up, and the first
// drain takes them.
std::function<std::vector<std::vector<std::string>>()> Server::connect(
    std::function<void()> request_repaint, std::function<void()> bring_forward) {
  {
    std::lock_guard lock(inbox_->lock);
    inbox_->waker = std::move(request_repaint);
  }
  return [inbox = inbox_, bring_forward = std::move(bring_forward)] {
    std::vector<std::string> taken;
    {
      std::lock_guard lock(inbox->lock);
      // The swap empties the inbox in one short step. `bring_forward` runs after the lock is
      // released, so a slow window call can't hold up the listener thread.
      taken.swap(inbox->paths);
    }
    std::vector<std::vector<std::string>> batches;
    if (!taken.empty()) {
      if (bring_forward) bring_forward();
      batches.push_back(std::move(taken));
    }
    return batches;
  };
}

// The tag "c2" gives "instance-c2.sock", or "portable-instance-c2.sock" when portable, so a
// portable start and a normal one don't meet at the same socket.
std::string socket_name(std::string_view session_tag, bool portable) {
  std::string name =
      session_tag.empty() ? "instance.sock" : "instance-" + std::string(session_tag) + ".sock";
  return portable ? "portable-" + name : name;
}

fs::path lock_path(const fs::path& socket_path) {
  fs::path p = socket_path;
  return p.replace_extension("lock");
}

std::optional<fs::path> instance_folder() {
  if (auto run = folium_platform::runtime_dir()) return *run / "Folium";
  if (auto local = folium_platform::local_data_dir()) return *local / "Folium";
  return std::nullopt;
}

std::string open_request_line(const std::vector<std::string>& paths) {
  // The nested braces build an object with one member: "/a" and "/b" give {"open":["/a","/b"]}. A
  // line feed inside a path is escaped, so the request stays one line. dump() throws on text that
  // is not UTF-8, hence the check in `hand_over`; an empty list gives a request that
  // `parse_open_request` refuses.
  nlohmann::json request = {{"open", paths}};
  return request.dump() + "\n";
}

std::optional<std::vector<std::string>> parse_open_request(std::string_view line) {
  if (!folium_cos::utf8::valid_utf8(line)) return std::nullopt;
  std::string_view body = text::trim_end(line);
  if (!nesting_within(body, kMaxJsonDepth)) return std::nullopt;
  // Repeated member names make a request ambiguous (which "open" counts?): refuse them.
  std::vector<std::set<std::string>> keys;
  bool repeated = false;
  // `keys` holds one set of names for each object still open. In {"open":["/a"],"open":["/b"]} the
  // second "open" can't be inserted, so `repeated` is set; the finished value would hold just one
  // of the two and hide the repeat.
  auto check = [&](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    using E = nlohmann::json::parse_event_t;
    if (event == E::object_start)
      keys.emplace_back();
    else if (event == E::object_end && !keys.empty())
      keys.pop_back();
    else if (event == E::key && !keys.empty() &&
             !keys.back().insert(parsed.get<std::string>()).second)
      repeated = true;
    // Returning false would drop the value from the result, so a repeat is only noted here and
    // refused after the parse.
    return true;
  };
  nlohmann::json value =
      nlohmann::json::parse(body.begin(), body.end(), check, /*allow_exceptions=*/false);
  // With exceptions off, malformed text comes back as a discarded value.
  if (value.is_discarded() || repeated || !value.is_object()) return std::nullopt;
  auto open = value.find("open");
  if (open == value.end() || !open->is_array() || open->empty() || open->size() > kMaxPaths)
    return std::nullopt;
  std::vector<std::string> paths;
  paths.reserve(open->size());
  for (const auto& item : *open) {
    // One bad item refuses the whole request, so a sender's paths are taken all together or not at
    // all.
    if (!item.is_string()) return std::nullopt;
    const auto& path = item.get_ref<const std::string&>();
    // Relative paths would be read against this process's folder, not the sender's.
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos)
      return std::nullopt;
    paths.push_back(path);
  }
  return paths;
}

std::string error_message(const RequestFailure& failure) {
  switch (failure.error) {
    case RequestError::System:
      return message(failure.system);
    case RequestError::NotConfirmed:
      return "the running Folium didn't confirm";
    case RequestError::PathNotText:
      return "a path is not UTF-8 text";
    case RequestError::NotOpenRequest:
      return "not an open request";
  }
  return "unknown request error";
}

std::expected<void, RequestFailure> hand_over(LocalSocket& connection,
                                              const std::vector<std::string>& paths) {
  // Every path is checked before anything is written, so a bad one leaves the other side without a
  // partial request.
  for (const auto& path : paths) {
    if (!folium_cos::utf8::valid_utf8(path)) return failed(RequestError::PathNotText);
  }
  if (auto r = connection.set_timeouts(kClientTimeout, kClientTimeout); !r)
    return failed(r.error());
  if (auto r = connection.write_all(open_request_line(paths)); !r) return failed(r.error());
  auto answer = connection.read_line(kAnswerMax, kAnswerMax);
  if (!answer) return failed(answer.error());
  // The line feed is part of the comparison: an answer that breaks off after "ok" does not count
  // as confirmed.
  if (*answer != "ok\n") return failed(RequestError::NotConfirmed);
  return {};
}

std::expected<void, RequestFailure> serve_connection(LocalSocket& connection, Inbox& inbox) {
  if (auto r = connection.set_timeouts(kServerTimeout, kServerTimeout); !r)
    return failed(r.error());
  auto line = connection.read_line(kMaxRequestBytes, kServerChunk);
  if (!line) return failed(line.error());
  // A request cut at the limit is not a request, even when its start parses.
  bool cut = line->size() >= kMaxRequestBytes && line->back() != '\n';
  // A line of exactly kMaxRequestBytes that ends in a line feed is whole and still goes to the
  // parser.
  auto paths = cut ? std::nullopt : parse_open_request(*line);
  if (!paths) return failed(RequestError::NotOpenRequest);
  {
    // The paths are queued before "ok" goes out, because the sender exits on that answer. The
    // waker runs with the lock held, so it must not take the inbox's lock itself: a std::mutex
    // can't be locked twice by one thread.
    std::lock_guard lock(inbox.lock);
    inbox.paths.insert(inbox.paths.end(), paths->begin(), paths->end());
    if (inbox.waker) inbox.waker();
  }
  if (auto r = connection.write_all("ok\n"); !r) return failed(r.error());
  return {};
}

std::optional<Server> serve(LocalSocket listener, const fs::path& path,
                            folium_engine::jobs::Jobs& jobs) {
  // The job's callable and the returned Server share this inbox, which is how paths get from the
  // listener thread to the window.
  auto inbox = std::make_shared<Inbox>();
  auto socket = std::make_shared<LocalSocket>(std::move(listener));
  auto started = jobs.service(
      "single-instance",
      [socket, inbox](const folium_engine::jobs::Token& stop) { listen(*socket, *inbox, stop); },
      // A connection of our own ends the listener's wait for one.
      [path] { (void)LocalSocket::connect(path); });
  if (!started) {
    plog::warn(kTarget, "single instance off: no listener thread (" + started.error().message() + ")");
    return std::nullopt;
  }
  return Server(std::move(inbox));
}

Election elect(const std::optional<fs::path>& socket_path, const std::vector<std::string>& paths,
               bool hand_over_flag, folium_engine::jobs::Jobs& jobs) {
  // An empty Election means Alone without a server, and each `return {}` below relies on that
  // default.
  if (!socket_path) return {};
  const fs::path& path = *socket_path;
  if (auto made = folium_platform::ensure_private_dir(path.parent_path()); !made) {
    plog::info(kTarget, "single instance off: can't use " + path.parent_path().string() + " (" +
                            message(made.error()) + ")");
    return {};
  }
  if (!folium_platform::fits_socket_address(path)) {
    plog::info(kTarget, "single instance off: can't listen at " + path.string() + " (" +
                            message(Error{ErrorKind::PathTooLong}) + ")");
    return {};
  }

  // The lock only serialises elections that run at the same moment; it is released
  // (by going out of scope) as soon as this election has its outcome.
  std::optional<folium_platform::FileLock> lock;
  if (auto opened = folium_platform::FileLock::open(lock_path(path))) {
    auto start = std::chrono::steady_clock::now();
    for (;;) {
      auto taken = opened->try_lock();
      if (taken) {
        lock = std::move(*opened);
        break;
      }
      bool waited_out = std::chrono::steady_clock::now() - start >= kLockWaitMax;
      // Waiting helps only while another holder has the lock; a different error ends the wait at
      // once. Either way the election continues unlocked.
      if (taken.error().kind != ErrorKind::WouldBlock || waited_out) {
        plog::info(kTarget, std::string("single instance: no election lock (") +
                                (taken.error().kind == ErrorKind::WouldBlock
                                     ? "lock acquisition failed because the operation would block"
                                     : "lock acquisition failed due to I/O error") +
                                ")");
        break;
      }
      std::this_thread::sleep_for(kLockRetry);
    }
  }

  auto cannot_clear = [&](const Error& e) {
    plog::info(kTarget,
               "single instance off: can't clear " + path.string() + " (" + message(e) + ")");
    return Election{};
  };

  // Each round starts with a new connect, because another start may have changed the socket since
  // the last one. When the rounds run out, this start runs alone.
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    auto connection = LocalSocket::connect(path);
    if (connection) {
      // Another instance answers at the socket, so this start must not clear it or listen there,
      // even when it has nothing to hand over.
      if (!hand_over_flag) return {};
      auto sent = hand_over(*connection, paths);
      if (sent) return Election{Outcome::HandedOver, std::nullopt};
      plog::warn(kTarget, "couldn't hand the files to the running Folium (" +
                              error_message(sent.error()) + "); opening a new window");
      return {};
    }
    const Error& failed = connection.error();
    // These errors may pass, so the socket file is left alone and tried again after 50 ms.
    if (is_system(failed, EACCES) || is_system(failed, EPERM) || is_system(failed, EAGAIN)) {
      std::this_thread::sleep_for(kClearRetry);
      continue;
    }
    if (is_system(failed, ECONNREFUSED)) {
      // Refused: a socket file is there but nobody listens. Only our own socket file is
      // removed; anything else stays and this start runs alone.
      if (auto removed = folium_platform::remove_stale_socket(path); !removed) {
        if (is_system(removed.error(), EACCES) || is_system(removed.error(), EPERM)) {
          std::this_thread::sleep_for(kClearRetry);
          continue;
        }
        return cannot_clear(removed.error());
      }
    } else if (!is_system(failed, ENOENT)) {
      return cannot_clear(failed);
    }
    // Reached when there was no socket file (ENOENT) or the refused one has been cleared.
    auto listener = LocalSocket::listen(path);
    if (listener) {
      auto server = serve(std::move(*listener), path, jobs);
      if (!server) return {};
      return Election{Outcome::Serving, std::move(server)};
    }
    // Something else has taken the path since the connect above; the next round tries to connect
    // to it.
    if (is_system(listener.error(), EADDRINUSE)) continue;
    plog::info(kTarget, "single instance off: can't listen at " + path.string() + " (" +
                            message(listener.error()) + ")");
    return {};
  }
  return {};
}

}  // namespace folium::single_instance
