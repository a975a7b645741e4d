#pragma once
// Process signals turned into ordinary calls. A signal handler may do almost nothing
// safely, so the one installed here only writes the signal's number to a pipe; a thread of
// the watch reads it and calls the handler given, where any code may run. The signals'
// earlier handlers come back when the watch ends. One watch at a time in a process.

#include <csignal>
#include <expected>
#include <functional>
#include <memory>
#include <vector>

#include "folium/platform/error.hpp"

namespace folium_platform {

class SignalWatch {
 public:
  // Called on the watch's thread, once for each signal delivered.
  using Handler = std::function<void(int signal)>;

  // Starts watching `signals` (SIGTERM, SIGINT, SIGUSR1, …). An error when a watch is
  // already running or the pipe or the thread could not be made; nothing is installed then.
  static std::expected<std::unique_ptr<SignalWatch>, Error> start(std::vector<int> signals,
                                                                  Handler handler);
  // Puts the earlier handlers back, then stops and joins the thread: a signal that comes
  // after the handlers are back is handled as it was before the watch.
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  struct State;

 private:
  explicit SignalWatch(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace folium_platform
