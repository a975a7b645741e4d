/*
 * Moves signal handling from the interrupted thread to an ordinary one. on_signal only writes the
 * signal's number to a pipe; a thread started by SignalWatch::start reads it there and calls the
 * handler, which is thus free of the limits on signal handlers. One watch at a time can run, since
 * the write end sits in a global.
 */
#include "folium/platform/signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>
#include <thread>
#include <utility>

#include "folium/platform/thread_name.hpp"

namespace folium_platform {

namespace {

// The pipe's write end, for the handler; -1 while no watch runs. A plain int read by a
// handler: writes happen only before the handlers go in and after they come out.
std::atomic<int> g_write_end{-1};

// The one byte a signal leaves in the pipe; the watch's own stop is a byte no signal has.
constexpr unsigned char kStop = 0;

void on_signal(int signal) {
  // write may change errno, and the interrupted code could be about to read its own value.
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  const int fd = g_write_end.load(std::memory_order_relaxed);
  if (fd >= 0) {
    ssize_t ignored = ::write(fd, &byte, 1);
    (void)ignored;
  }
  errno = saved;
}

}  // namespace

struct SignalWatch::State {
  int pipe[2] = {-1, -1};
  std::vector<std::pair<int, struct sigaction>> old;
  std::thread thread;

  void restore() {
    // Goes backwards for signals listed twice: the second entry saved on_signal as the old action,
    // so the first entry, with the true one, must be put back last.
    for (auto it = old.rbegin(); it != old.rend(); ++it) ::sigaction(it->first, &it->second, nullptr);
    old.clear();
  }
  void close_pipe() {
    for (int& fd : pipe) {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
  }
};

std::expected<std::unique_ptr<SignalWatch>, Error> SignalWatch::start(std::vector<int> signals,
                                                                      Handler handler) {
  auto state = std::make_unique<State>();
  if (::pipe2(state->pipe, O_CLOEXEC) != 0) return std::unexpected(last_system_error());
  int expected = -1;
  // Claims the global slot; a second watch fails with EBUSY here, before it touches any signal
  // action.
  if (!g_write_end.compare_exchange_strong(expected, state->pipe[1])) {
    state->close_pipe();
    return std::unexpected(Error{ErrorKind::System, EBUSY});
  }
  const int read_end = state->pipe[0];
  try {
    state->thread = std::thread([read_end, handler = std::move(handler)] {
      set_thread_name("signals");
      for (;;) {
        unsigned char byte = 0;
        const ssize_t n = ::read(read_end, &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || byte == kStop) return;
        if (handler) handler(byte);
      }
    });
  } catch (const std::system_error& e) {
    g_write_end = -1;
    state->close_pipe();
    return std::unexpected(Error{ErrorKind::System, e.code().value()});
  }
  // The handlers go in last, when the pipe and its reader are ready for the first signal.
  for (const int signal : signals) {
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    struct sigaction before {};
    // Only replaced actions are remembered, so restore doesn't touch a signal that sigaction
    // refused, such as SIGKILL.
    if (::sigaction(signal, &sa, &before) == 0) state->old.emplace_back(signal, before);
  }
  return std::unique_ptr<SignalWatch>(new SignalWatch(std::move(state)));
}

SignalWatch::SignalWatch(std::unique_ptr<State> state) : state_(std::move(state)) {}

// The order matters. Restoring first keeps new signals out of the pipe; the stop byte queues
// behind bytes already there, so those still reach the handler; and the pipe closes only after the
// reader has ended. The handler must not destroy its own watch, as the thread would then join
// itself.
SignalWatch::~SignalWatch() {
  state_->restore();
  const unsigned char stop = kStop;
  ssize_t ignored = ::write(state_->pipe[1], &stop, 1);
  (void)ignored;
  if (state_->thread.joinable()) state_->thread.join();
  g_write_end = -1;
  state_->close_pipe();
}

}  // namespace folium_platform
