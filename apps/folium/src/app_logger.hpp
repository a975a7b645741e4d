#pragma once
// The application logger: filters records by target, formats each as one line with its
// UTC time, level, thread and target, echoes it to standard error and appends it to
// "folium.log" (buffering the lines made before the file opens).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/platform/log.hpp"

namespace folium {

// The target of the program's own records (start-up, window, storage); the parts with a
// target of their own name it where they define it.
inline constexpr const char* kLogTarget = "folium";

}  // namespace folium

namespace folium::logging {

using folium_platform::log::Level;
using folium_platform::log::LevelFilter;

inline constexpr std::uint64_t kLogCap = 16'777'216;
inline constexpr std::size_t kPendingMax = 512;
inline constexpr const char* kDefaultFilter = "warn,folium*=info";

struct Directive {
  std::string name;
  LevelFilter level;
};

// A parsed filter: a default level and target directives (a final "*" is a prefix
// wildcard; the longest matching name decides, the later one among equals).
struct Filter {
  LevelFilter default_level = LevelFilter::Error;
  std::vector<Directive> directives;

  bool enabled(Level level, std::string_view target) const;
  // The most verbose level the filter can let through.
  LevelFilter max_level() const;
};

// Parses "target=level,level,target" text; unusable pieces are skipped.
Filter parse_filter(std::string_view text);
// The filter text for an environment value: the value unless absent, not UTF-8 or blank.
std::string filter_text(const char* env_value);

// One record's line, line feed included.
std::string format_line(std::chrono::system_clock::time_point when, Level level,
                        std::string_view thread, std::string_view target, std::string_view message);

// Where lines go: the file once opened, else a bounded buffer.
struct Sink {
  int fd = -1;
  std::vector<std::string> pending;
  std::uint64_t dropped = 0;
  std::uint64_t written = 0;
  std::uint64_t cap = kLogCap;
  bool stopped = false;

  // Appends to the file under the cap; nothing when stopped or without a file.
  void append(std::string_view text);
  // Appends to the file when there is one, else buffers (or counts) the line.
  void take(std::string line);
};

class AppLogger final : public folium_platform::log::Logger {
 public:
  // `echo_fd` receives every line too (standard error in the program).
  explicit AppLogger(Filter filter, int echo_fd = 2, std::uint64_t cap = kLogCap);
  ~AppLogger() override;

  bool enabled(Level level, std::string_view target) const override;
  void log(Level level, std::string_view target, std::string_view message) override;
  void flush() override {}

  // Creates `logs_dir` (0700), rotates the older files, opens a fresh "folium.log"
  // (0600), writes the buffered lines and announces the file. On failure logs
  // "no log file: ..." and returns false.
  bool open_file(const std::filesystem::path& logs_dir);

  const Filter& filter() const { return filter_; }

 private:
  Filter filter_;
  int echo_fd_;
  mutable std::mutex sink_lock_;
  Sink sink_;
};

// Creates the process's logger on the first call (later filters are discarded) and
// registers it with the facade; null when the facade already had another logger.
AppLogger* install(Filter filter);

}  // namespace folium::logging
