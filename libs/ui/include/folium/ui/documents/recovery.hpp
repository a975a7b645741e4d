#pragma once
// Crash-recovery copies: the folder that keeps a copy of each document with unsaved
// changes (the document's bytes beside a small JSON record), and the ordered worker that
// makes every change to that folder off the UI thread.
//
// The copies hold document content in the clear, so the folder is private to the user
// (0700, owned by them, never a link) and every file in it is created 0600.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "folium/engine/jobs.hpp"
#include "folium/cos/bytes.hpp"

namespace folium_ui::recovery {

// The log target of everything here.
inline constexpr std::string_view kLogTarget = "folium_ui::recovery";

enum class ErrorKind : std::uint8_t {
  Io,      // the system refused; the message is its text
  BadKey,  // a key that could name another file than its own copy
  Unsafe,  // the folder is a link or belongs to someone else
  Other,   // a JSON text that could not be made or read
};

struct Error {
  ErrorKind kind = ErrorKind::Other;
  std::string text;
  // The system's error number where a system call failed, so that the screens say its
  // reason in the user's language; 0 otherwise.
  int code = 0;
  const std::string& message() const { return text; }
};

// The record beside each snapshot, in the order it is written.
struct RecoveryMeta {
  std::string key;
  std::string name;
  std::optional<std::string> path;
  std::uint64_t saved_at = 0;
  bool encrypted = false;
  friend bool operator==(const RecoveryMeta&, const RecoveryMeta&) = default;
};

// The record's text: two-space indentation, the members in field order, no final newline.
std::string meta_text(const RecoveryMeta& meta);
// Reads a record. A missing required member, a member given twice, a wrong type or any
// other JSON value fails with the JSON reader's text.
std::expected<RecoveryMeta, Error> parse_meta(std::string_view text);

// Whether a key can only name its own two files: not empty, not "." or "..", without
// "/" or NUL.
bool valid_key(std::string_view key);

class RecoveryStore {
 public:
  explicit RecoveryStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // "Recovery" in the portable data folder, else "Recovery" in "Folium" of the local data
  // folder; none when neither is known. Nothing is created.
  static std::optional<std::filesystem::path> default_dir();
  // The same rule for given folders (for tests and the signing screens).
  static std::optional<std::filesystem::path> default_dir_for(
      const std::optional<std::filesystem::path>& portable_data,
      const std::optional<std::filesystem::path>& local_data);

  const std::filesystem::path& folder() const { return folder_; }

  // Every copy, newest first; never fails (an unreadable folder lists nothing).
  std::vector<RecoveryMeta> list() const;
  std::expected<std::vector<std::uint8_t>, Error> read(std::string_view key) const;
  // The snapshot first, then its record; creates the private folder on first use.
  std::expected<void, Error> write(const RecoveryMeta& meta,
                                   std::span<const std::uint8_t> bytes) const;
  // Best effort and silent.
  void remove(std::string_view key) const;
  // Rewrites the key's record from `meta` unless it already names that key.
  void repair_meta(const RecoveryMeta& meta) const;

 private:
  std::filesystem::path folder_;
};

// One ordered queue of changes to the store, run on the "folium-recovery" service job of
// the application's jobs, so that a removal never overtakes a write of the same key and
// the UI thread never waits on disk. A stop of the jobs ends it once the queue is empty.
class Worker {
 public:
  explicit Worker(folium_engine::jobs::Jobs& jobs);
  ~Worker();  // drains what is queued, for at most the drain limit
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  void post(std::function<void()> task);
  // Waits until everything posted so far has run or `seconds` passed; true when empty.
  // Called when the window has closed, and by tests.
  bool drain(double seconds);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

// How long the end of the process waits for queued copies and removals.
inline constexpr double kDrainSeconds = 10.0;

}  // namespace folium_ui::recovery
