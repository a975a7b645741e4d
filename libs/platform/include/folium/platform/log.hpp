#pragma once
// The logging facade: every library writes records (level, target, message) through
// these functions; the application installs the one logger that decides what to keep.
// Until a logger is installed every record is dropped.

#include <string>
#include <string_view>

namespace folium_platform::log {

// Record levels, from most severe to most verbose.
enum class Level { Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

// A level threshold: a record passes when its level is not more verbose than it.
enum class LevelFilter { Off = 0, Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

// True when `level` passes `filter` (Off passes nothing).
constexpr bool passes(Level level, LevelFilter filter) {
  return static_cast<int>(level) <= static_cast<int>(filter);
}

// The interface the application logger implements. Called on any thread.
class Logger {
 public:
  virtual ~Logger() = default;
  virtual bool enabled(Level level, std::string_view target) const = 0;
  virtual void log(Level level, std::string_view target, std::string_view message) = 0;
  virtual void flush() = 0;
};

// Registers the process-wide logger once; false (and nothing changes) when one is
// already registered. The logger must live until the process ends.
bool set_logger(Logger* logger);
// The registered logger, or null.
Logger* logger();
// The most verbose level any record may have to reach the logger; records above it are
// rejected before formatting. Starts as Off.
void set_max_level(LevelFilter filter);
LevelFilter max_level();

// True when a record of this level and target would be kept.
bool enabled(Level level, std::string_view target);
// Hands one record to the logger (cheap when the level is above the maximum).
void write(Level level, std::string_view target, std::string_view message);

inline void error(std::string_view target, std::string_view message) {
  write(Level::Error, target, message);
}
inline void warn(std::string_view target, std::string_view message) {
  write(Level::Warn, target, message);
}
inline void info(std::string_view target, std::string_view message) {
  write(Level::Info, target, message);
}
inline void debug(std::string_view target, std::string_view message) {
  write(Level::Debug, target, message);
}
inline void trace(std::string_view target, std::string_view message) {
  write(Level::Trace, target, message);
}

}  // namespace folium_platform::log
