#pragma once
// Records every log record of this test process, so tests can check what was logged.

#include <mutex>
#include <string>
#include <vector>

#include "folium/platform/log.hpp"

namespace folium::testing_support {

struct Record {
  folium_platform::log::Level level;
  std::string target;
  std::string message;
};

class CaptureLogger final : public folium_platform::log::Logger {
 public:
  bool enabled(folium_platform::log::Level, std::string_view) const override { return true; }
  void log(folium_platform::log::Level level, std::string_view target, std::string_view message) override {
    std::lock_guard lock(m_);
    records_.push_back({level, std::string(target), std::string(message)});
  }
  void flush() override {}
  std::vector<Record> take() {
    std::lock_guard lock(m_);
    return std::exchange(records_, {});
  }

 private:
  std::mutex m_;
  std::vector<Record> records_;
};

// The process's capturing logger (installed on first use).
inline CaptureLogger& captured_log() {
  static CaptureLogger* logger = [] {
    auto* l = new CaptureLogger;
    folium_platform::log::set_logger(l);
    folium_platform::log::set_max_level(folium_platform::log::LevelFilter::Trace);
    return l;
  }();
  return *logger;
}

}  // namespace folium::testing_support
