#pragma once
// Helpers shared by the translation tests: a log capture and a language guard.

#include <mutex>
#include <string>
#include <vector>

#include "folium/platform/log.hpp"
#include "folium/ui/i18n/languages.hpp"

namespace i18n_test {

struct Record {
  folium_platform::log::Level level;
  std::string target;
  std::string message;
};

class CaptureLogger final : public folium_platform::log::Logger {
 public:
  bool enabled(folium_platform::log::Level, std::string_view) const override { return true; }
  void log(folium_platform::log::Level level, std::string_view target, std::string_view message) override {
    std::lock_guard lock(mutex);
    records.push_back({level, std::string(target), std::string(message)});
  }
  void flush() override {}

  std::vector<Record> containing(std::string_view part) {
    std::lock_guard lock(mutex);
    std::vector<Record> found;
    for (const auto& r : records)
      if (r.message.find(part) != std::string::npos) found.push_back(r);
    return found;
  }

  std::mutex mutex;
  std::vector<Record> records;
};

// The process-wide capture, installed on first use (the facade keeps its logger forever).
inline CaptureLogger& capture() {
  static CaptureLogger* logger = [] {
    static CaptureLogger instance;
    folium_platform::log::set_logger(&instance);
    folium_platform::log::set_max_level(folium_platform::log::LevelFilter::Trace);
    return &instance;
  }();
  return *logger;
}

// Sets the calling thread's language for one test and puts English back afterwards.
class LanguageScope {
 public:
  explicit LanguageScope(std::string_view code) { folium_ui::i18n::set_current(*folium_ui::i18n::Lang::from_code(code)); }
  ~LanguageScope() { folium_ui::i18n::set_current(folium_ui::i18n::Lang::english()); }
  LanguageScope(const LanguageScope&) = delete;
  LanguageScope& operator=(const LanguageScope&) = delete;
};

}  // namespace i18n_test
