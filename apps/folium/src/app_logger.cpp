/*
 * Parses a level filter, turns each record that passes it into one UTC-stamped line, and sends
 * that line to an echo descriptor and to a size-capped file. Lines logged before the file opens
 * wait in a bounded buffer, which open_file writes out ahead of newer lines. The echo is written
 * without a lock, while the file, the buffer and their counters are shared between threads under
 * sink_lock_. The usual order is parse_filter, install, then open_file once the folder is known;
 * logging works from install onwards.
 */
#include "app_logger.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "folium/platform/folders.hpp"
#include "folium/platform/thread_name.hpp"
#include "folium/cos/utf8.hpp"
#include "text.hpp"

namespace folium::logging {

namespace fs = std::filesystem;

namespace {

// Ignores ASCII case but needs the whole word: "Info" gives Info, "information" gives nullopt.
// Callers trim the text first.
std::optional<LevelFilter> parse_level(std::string_view s) {
  static constexpr std::pair<const char*, LevelFilter> kNames[] = {
      {"off", LevelFilter::Off},   {"error", LevelFilter::Error}, {"warn", LevelFilter::Warn},
      {"info", LevelFilter::Info}, {"debug", LevelFilter::Debug}, {"trace", LevelFilter::Trace}};
  for (auto [name, level] : kNames) {
    std::string_view n(name);
    if (n.size() != s.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < n.size() && same; ++i) {
      char c = s[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      same = c == n[i];
    }
    if (same) return level;
  }
  return std::nullopt;
}

// A plain name covers its own target and those nested under it with "::": "folium" matches
// "folium" and "folium::ui" but not "folium_ui", while "folium*" matches all three.
bool matches(std::string_view name, std::string_view target) {
  if (!name.empty() && name.back() == '*')
    return target.starts_with(name.substr(0, name.size() - 1));
  if (target == name) return true;
  return target.size() > name.size() + 1 && target.starts_with(name) &&
         target.substr(name.size(), 2) == "::";
}

// Names are padded to five characters so that the columns after them line up.
const char* level_name(Level level) {
  switch (level) {
    case Level::Error:
      return "ERROR";
    case Level::Warn:
      return "WARN ";
    case Level::Info:
      return "INFO ";
    case Level::Debug:
      return "DEBUG";
    case Level::Trace:
      return "TRACE";
  }
  return "?    ";
}

// Fills with leading zeros, so 7 at width 3 gives "007"; a longer value is kept whole.
std::string pad(long value, int width) {
  std::string s = std::to_string(value);
  if (static_cast<int>(s.size()) < width)
    s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
  return s;
}

// A line normally goes out in one write(2), so lines of different threads on standard
// error do not mix; the loop only finishes a rare short write.
bool write_line(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 counts as failure too, otherwise the loop could spin without progress.
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string current_thread_label() {
  if (auto name = folium_platform::thread_name()) return *name;
  return folium_platform::is_main_thread() ? "main" : "?";
}

}  // namespace

bool Filter::enabled(Level level, std::string_view target) const {
  const Directive* best = nullptr;
  for (const auto& d : directives) {
    // The final "*" counts towards the length, so "folium*" beats "folium" for the target
    // "folium". Using >= lets a later directive replace an equally long one.
    if (matches(d.name, target) && (best == nullptr || d.name.size() >= best->name.size()))
      best = &d;
  }
  return folium_platform::log::passes(level, best ? best->level : default_level);
}

// An upper bound over all directives, whatever their target: "warn,folium*=info" gives Info. The
// comparison relies on LevelFilter values growing with verbosity.
LevelFilter Filter::max_level() const {
  LevelFilter most = default_level;
  for (const auto& d : directives) {
    if (static_cast<int>(d.level) > static_cast<int>(most)) most = d.level;
  }
  return most;
}

Filter parse_filter(std::string_view text) {
  Filter filter;
  std::size_t start = 0;
  // The last piece sets start to size + 1, which ends the loop. Empty text makes one pass, adds
  // nothing and leaves the default level at Error.
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    std::string_view piece = text::trim(text.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    start = comma == std::string_view::npos ? text.size() + 1 : comma + 1;
    if (piece.empty()) continue;
    if (auto eq = piece.find('='); eq != std::string_view::npos) {
      std::string_view name = text::trim(piece.substr(0, eq));
      auto level = parse_level(text::trim(piece.substr(eq + 1)));
      if (name.empty() || !level) continue;
      filter.directives.push_back({std::string(name), *level});
    } else if (auto level = parse_level(piece)) {
      filter.default_level = *level;
    } else {
      // A lone word that is no level is taken as a target with everything enabled, so "folium"
      // means "folium=trace".
      filter.directives.push_back({std::string(piece), LevelFilter::Trace});
    }
  }
  return filter;
}

std::string filter_text(const char* env_value) {
  if (env_value == nullptr) return kDefaultFilter;
  std::string_view value(env_value);
  if (!folium_cos::utf8::valid_utf8(value) || text::is_blank(value)) return kDefaultFilter;
  return std::string(value);
}

std::string format_line(std::chrono::system_clock::time_point when, Level level,
                        std::string_view thread, std::string_view target,
                        std::string_view message) {
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(when.time_since_epoch()).count();
  // Times before 1970 are clamped to the epoch, which keeps the divisions and remainders below
  // non-negative.
  if (ms < 0) ms = 0;
  auto days = ms / 86'400'000;
  // For example, 45,296,789 ms into the day prints as 12:34:56.789.
  auto in_day = ms % 86'400'000;
  year_month_day date{sys_days{std::chrono::days{days}}};
  std::string line;
  line.reserve(64 + message.size());
  line += pad(static_cast<int>(date.year()), 4) + "-" +
          pad(static_cast<unsigned>(date.month()), 2) + "-" +
          pad(static_cast<unsigned>(date.day()), 2) + "T" + pad(in_day / 3'600'000, 2) + ":" +
          pad(in_day / 60'000 % 60, 2) + ":" + pad(in_day / 1000 % 60, 2) + "." +
          pad(in_day % 1000, 3) + "Z ";
  line += level_name(level);
  line += " [";
  line += thread;
  line += "] ";
  line += target;
  line += ": ";
  // One trailing line feed is dropped because the line gets its own; line feeds inside the message
  // stay.
  if (message.ends_with('\n')) message.remove_suffix(1);
  line += message;
  line += '\n';
  return line;
}

void Sink::append(std::string_view text) {
  if (stopped || fd < 0) return;
  std::uint64_t total = written + text.size();
  // An overflowing sum wraps below its start, so it is pinned to the maximum.
  if (total < written) total = UINT64_MAX;
  std::string notice;
  // Text that lands exactly on the cap is still written. The first text to pass it is replaced by
  // the notice, and stopped makes sure the notice appears once.
  if (total > cap) {
    stopped = true;
    notice = "log file reached " + std::to_string(cap) +
             " bytes; later records go to standard error only\n";
    text = notice;
  } else {
    written = total;
  }
  if (!write_line(fd, text)) {
    ::close(fd);
    fd = -1;
    stopped = true;
  }
}

// A full buffer keeps the oldest lines and only counts the new ones. Once the cap is reached the
// descriptor stays open, so later lines go to append, which discards them instead of buffering
// them.
void Sink::take(std::string line) {
  if (fd >= 0) {
    append(line);
  } else if (pending.size() < kPendingMax) {
    pending.push_back(std::move(line));
  } else if (dropped != UINT64_MAX) {
    ++dropped;
  }
}

AppLogger::AppLogger(Filter filter, int echo_fd, std::uint64_t cap)
    : filter_(std::move(filter)), echo_fd_(echo_fd) {
  sink_.cap = cap;
}

AppLogger::~AppLogger() {
  if (sink_.fd >= 0) ::close(sink_.fd);
}

bool AppLogger::enabled(Level level, std::string_view target) const {
  return filter_.enabled(level, target);
}

void AppLogger::log(Level level, std::string_view target, std::string_view message) {
  // Checked here as well because log can be called directly, as open_file does.
  if (!filter_.enabled(level, target)) return;
  std::string line =
      format_line(std::chrono::system_clock::now(), level, current_thread_label(), target, message);
  if (echo_fd_ >= 0) write_line(echo_fd_, line);  // standard error failing is ignored
  std::lock_guard lock(sink_lock_);
  sink_.take(std::move(line));
}

bool AppLogger::open_file(const fs::path& logs_dir) {
  auto fail = [&](const std::string& error) {
    log(Level::Warn, "folium", "no log file: " + logs_dir.string() + ": " + error);
    return false;
  };
  if (auto made = folium_platform::ensure_private_dir(logs_dir); !made)
    return fail(folium_platform::error_message(made.error()));
  const fs::path current = logs_dir / "folium.log";
  const fs::path older = logs_dir / "folium.1.log";
  const fs::path oldest = logs_dir / "folium.2.log";
  // The older pair must move first; otherwise "folium.log" would overwrite "folium.1.log" before
  // that became "folium.2.log". A missing file is normal on early starts.
  for (auto [from, to] : {std::pair{&older, &oldest}, std::pair{&current, &older}}) {
    if (::rename(from->c_str(), to->c_str()) != 0 && errno != ENOENT)
      return fail(std::strerror(errno));
  }
  int fd = ::open(current.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return fail(std::strerror(errno));
  ::fchmod(fd, 0600);
  {
    std::lock_guard lock(sink_lock_);
    if (sink_.fd >= 0) ::close(sink_.fd);
    sink_.fd = fd;
    sink_.stopped = false;
    sink_.written = 0;
    // The lock is held throughout, so lines from other threads land after the buffered ones.
    for (const auto& line : sink_.pending) sink_.append(line);
    sink_.pending.clear();
    if (sink_.dropped != 0) {
      sink_.append(std::to_string(sink_.dropped) +
                   " earlier log lines were dropped before the log file was opened\n");
      sink_.dropped = 0;
    }
  }
  // Must stay outside the block above: log takes sink_lock_ itself, and the mutex is not
  // recursive.
  log(Level::Info, "folium", "Folium 0.7.1, log file " + current.string());
  return true;
}

AppLogger* install(Filter filter) {
  // Never deleted, so the logger stays usable while static objects are destroyed at exit.
  static AppLogger* const instance = new AppLogger(std::move(filter));
  if (!folium_platform::log::set_logger(instance)) return nullptr;
  folium_platform::log::set_max_level(instance->filter().max_level());
  return instance;
}

}  // namespace folium::logging
