/*
 * Takes the place of a window for runs without a display: it marks the launch as created and
 * returns, at once or after a hold time set in the environment. During the hold it logs the paths
 * handed over through the server. The waker given to the server sets a flag under a local mutex,
 * and the loop answers each wake by draining.
 */
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "app_logger.hpp"
#include "folium/platform/log.hpp"
#include "window_shell.hpp"

namespace folium {

namespace {

constexpr long kHoldMaxMs = 60'000;

// An unset, negative, overflowing or partly numeric value means no hold: "250" gives 250, "250ms"
// gives 0, and "90000" is cut to 60000.
long hold_ms() {
  const char* value = std::getenv("FOLIUM_TEST_HOLD_MS");
  if (value == nullptr) return 0;
  long ms = 0;
  auto [end, ec] = std::from_chars(value, value + std::strlen(value), ms);
  if (ec != std::errc() || *end != '\0' || ms < 0) return 0;
  return ms > kHoldMaxMs ? kHoldMaxMs : ms;
}

class PlaceholderShell final : public WindowShell {
 public:
  std::expected<void, ShellError> run(StartupState state) override {
    state.launch.created->store(true);
    folium_platform::log::info(kLogTarget,
                               "the window is not available yet; the start-up stops here");
    long ms = hold_ms();
    if (ms == 0) return {};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::mutex m;
    std::condition_variable woken;
    bool pending = false;
    std::function<std::vector<std::vector<std::string>>()> drain;
    if (state.server) {
      drain = state.server->connect(
          [&] {
            std::lock_guard lock(m);
            pending = true;
            woken.notify_one();
          },
          nullptr);
    }
    // Draining runs without m held, as the waker takes m itself. A wake that comes during a drain
    // leaves pending set, so the next wait returns at once and nothing waits for the deadline.
    for (;;) {
      if (drain) {
        for (const auto& batch : drain()) {
          for (const auto& path : batch)
            folium_platform::log::info(kLogTarget, "handed over: " + path);
        }
      }
      std::unique_lock lock(m);
      if (!woken.wait_until(lock, deadline, [&] { return pending; })) break;
      pending = false;
    }
    // The waker refers to this frame's locals: take it out before they go.
    if (state.server) {
      std::lock_guard lock(state.server->inbox()->lock);
      state.server->inbox()->waker = nullptr;
    }
    return {};
  }
};

}  // namespace

std::unique_ptr<WindowShell> make_placeholder_shell() {
  return std::make_unique<PlaceholderShell>();
}

}  // namespace folium
