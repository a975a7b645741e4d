/*
 * Keeps one process-wide logger and a level limit in atomics, so any thread may log without a
 * lock; the limit is tested first and starts at Off, so set_max_level must be called as well as
 * set_logger.
 */
#include "folium/platform/log.hpp"

#include <atomic>

namespace folium_platform::log {

namespace {
std::atomic<Logger*> g_logger{nullptr};
std::atomic<int> g_max_level{static_cast<int>(LevelFilter::Off)};
}  // namespace

bool set_logger(Logger* logger) {
  Logger* expected = nullptr;
  // Succeeds only while the slot is null: the first logger stays, and a later call returns false.
  return logger != nullptr && g_logger.compare_exchange_strong(expected, logger);
}

Logger* logger() { return g_logger.load(std::memory_order_acquire); }

void set_max_level(LevelFilter filter) {
  g_max_level.store(static_cast<int>(filter), std::memory_order_relaxed);
}

LevelFilter max_level() {
  return static_cast<LevelFilter>(g_max_level.load(std::memory_order_relaxed));
}

bool enabled(Level level, std::string_view target) {
  if (!passes(level, max_level())) return false;
  Logger* l = logger();
  return l != nullptr && l->enabled(level, target);
}

// Doesn't ask the logger's own enabled; log must do any filtering by target.
void write(Level level, std::string_view target, std::string_view message) {
  if (!passes(level, max_level())) return;
  if (Logger* l = logger()) l->log(level, target, message);
}

}  // namespace folium_platform::log
