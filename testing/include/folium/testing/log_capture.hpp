#pragma once
// Records every log record of this test process, so tests can check what was logged.
// Header only: the binaries that use it link the platform library's log facade.

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/platform/log.hpp"

namespace folium_testing {

struct LogRecord {
  folium_platform::log::Level level;
  std::string target;
  std::string message;
};

class CaptureLogger final : public folium_platform::log::Logger {
 public:
  bool enabled(folium_platform::log::Level, std::string_view) const override { return true; }
  void log(folium_platform::log::Level level, std::string_view target,
           std::string_view message) override {
    std::lock_guard lock(mutex_);
    records_.push_back({level, std::string(target), std::string(message)});
  }
  void flush() override {}

  // Every record so far, which the capture then forgets.
  std::vector<LogRecord> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(records_, {});
  }
  // Every record so far, kept.
  std::vector<LogRecord> all() {
    std::lock_guard lock(mutex_);
    return records_;
  }
  // The records so far whose message contains `part`, kept.
  std::vector<LogRecord> containing(std::string_view part) {
    std::lock_guard lock(mutex_);
    std::vector<LogRecord> found;
    for (const auto& r : records_)
      if (r.message.find(part) != std::string::npos) found.push_back(r);
    return found;
  }

 private:
  std::mutex mutex_;
  std::vector<LogRecord> records_;
};

// The process's capturing logger, installed on first use (the facade keeps its logger
// for good, so there is one per binary).
inline CaptureLogger& captured_log() {
  static CaptureLogger* logger = [] {
    // Never destroyed: a thread may still log while the process exits.
    auto* l = new CaptureLogger;
    folium_platform::log::set_logger(l);
    folium_platform::log::set_max_level(folium_platform::log::LevelFilter::Trace);
    return l;
  }();
  return *logger;
}

}  // namespace folium_testing
