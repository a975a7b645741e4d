// The crash-recovery folder: snapshots and their records, read, listed, written through
// a temporary file, repaired and removed; and the ordered worker that changes it.

#include "folium/ui/documents/recovery.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <set>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "folium/cos/utf8.hpp"
#include "folium/platform/folders.hpp"
#include "folium/platform/log.hpp"
#include "folium/platform/portable.hpp"
#include "folium/platform/thread_name.hpp"
#include "folium/ui/shared/atomic_write.hpp"
#include "folium/ui/shared/data_folders.hpp"

namespace folium_ui::recovery {

namespace fs = std::filesystem;
using ordered_json = nlohmann::ordered_json;

namespace {

// Records are a few hundred bytes; anything far larger is not one of ours.
constexpr std::size_t kMetaLimit = 64 * 1024;
// Exactly 4 GiB still passes, since read_private refuses sizes above the limit. The shift is done
// on a 64-bit value because 4 << 30 does not fit in an int.
constexpr std::uint64_t kSnapshotLimit = std::uint64_t{4} << 30;

// Callers pass errno straight in, before another call can change it; the number travels with the
// text as the error's code.
Error io_error(int code) { return Error{ErrorKind::Io, std::strerror(code), code}; }

// Closing in the destructor lets read_private return early from its failure checks without leaking
// the descriptor. The -1 of a failed open is skipped.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Reads a regular file whole without following a link at its name.
std::expected<std::vector<std::uint8_t>, Error> read_private(const fs::path& path,
                                                             std::uint64_t limit) {
  // O_NOFOLLOW makes the open fail if the last part of the path is a link; links in the folders
  // above it are still followed. O_NONBLOCK keeps a FIFO under this name from hanging the open
  // until a writer comes, before the type check below can refuse it.
  Fd f{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC)};
  if (f.fd < 0) return std::unexpected(io_error(errno));
  struct stat st {};
  // The type and size are asked of the open descriptor rather than the path, so they describe the
  // file that is read even if the name is replaced meanwhile.
  if (::fstat(f.fd, &st) != 0) return std::unexpected(io_error(errno));
  if (!S_ISREG(st.st_mode)) return std::unexpected(Error{ErrorKind::Io, "not a regular file"});
  if (static_cast<std::uint64_t>(st.st_size) > limit)
    return std::unexpected(Error{ErrorKind::Io, "the file is too large"});
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(f.fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(io_error(errno));
    }
    if (n == 0) break;
    // The size taken above may be out of date if the file grows during the read, so the limit is
    // checked again before each chunk is added.
    if (bytes.size() + static_cast<std::size_t>(n) > limit)
      return std::unexpected(Error{ErrorKind::Io, "the file is too large"});
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  return bytes;
}

// The JSON reader keeps the last of two equal members silently; a record that names a
// member twice is refused instead.
struct DuplicateMember : std::runtime_error {
  using std::runtime_error::runtime_error;
};

const ordered_json& required(const ordered_json& object, const char* name) {
  return object.at(name);  // throws naming the missing member
}

// Worded like the JSON library's own type errors, so that parse_meta's messages look the same
// whether the library or these checks refuse a record.
[[noreturn]] void wrong_type(const char* want, const ordered_json& value) {
  throw std::runtime_error(std::string("[json.exception.type_error.302] type must be ") + want +
                           ", but is " + value.type_name());
}

}  // namespace

// The key becomes a file name inside the folder once ".pdf" or ".json" is added, so it must be a
// single path component. A NUL would cut the name short at the system call. Inner dots are fine:
// "a.b" gives "a.b.pdf", and list() cuts at the last dot to get "a.b" back.
bool valid_key(std::string_view key) {
  if (key.empty() || key == "." || key == "..") return false;
  return key.find('/') == std::string_view::npos && key.find('\0') == std::string_view::npos;
}

std::string meta_text(const RecoveryMeta& meta) {
  ordered_json j = ordered_json::object();
  j["key"] = meta.key;
  j["name"] = meta.name;
  // A missing path is written as null, which parse_meta reads back as no path.
  j["path"] = meta.path ? ordered_json(*meta.path) : ordered_json(nullptr);
  j["saved_at"] = meta.saved_at;
  j["encrypted"] = meta.encrypted;
  // Names and paths are not always valid UTF-8; they are written with replacements.
  return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Failures inside, from the parser, a missing member or a wrong type, are thrown as exceptions and
// become one ErrorKind::Other with their text. Only "path" may be absent or null; members not
// known here are ignored.
std::expected<RecoveryMeta, Error> parse_meta(std::string_view text) {
  try {
    // A stack with one set of names for each object still open, so equal names clash only within
    // the same object: {"key":"a","x":{"key":"b"}} passes, {"key":"a","key":"b"} does not.
    std::vector<std::set<std::string>> seen;
    const ordered_json::parser_callback_t check = [&seen](int, ordered_json::parse_event_t event,
                                                          ordered_json& parsed) {
      using E = ordered_json::parse_event_t;
      if (event == E::object_start) {
        seen.emplace_back();
      } else if (event == E::object_end) {
        if (!seen.empty()) seen.pop_back();
      } else if (event == E::key && !seen.empty()) {
        // At a key event the parsed value is the member's name, not its value.
        const auto& name = parsed.get_ref<const std::string&>();
        if (!seen.back().insert(name).second)
          throw DuplicateMember("duplicate member '" + name + "'");
      }
      // Returning false would make the parser drop the element.
      return true;
    };
    const ordered_json j = ordered_json::parse(text.begin(), text.end(), check);
    RecoveryMeta meta;
    // All four members are looked up before any type is checked, so {"key": 1} is reported for its
    // missing "name", not for the type of "key".
    const auto& key = required(j, "key");
    const auto& name = required(j, "name");
    const auto& saved_at = required(j, "saved_at");
    const auto& encrypted = required(j, "encrypted");
    if (!key.is_string()) wrong_type("string", key);
    if (!name.is_string()) wrong_type("string", name);
    // Whole numbers without a sign pass; -1 and 5.0 are both refused here rather than converted by
    // get() below.
    if (!saved_at.is_number_unsigned()) wrong_type("unsigned number", saved_at);
    if (!encrypted.is_boolean()) wrong_type("boolean", encrypted);
    meta.key = key.get<std::string>();
    meta.name = name.get<std::string>();
    meta.saved_at = saved_at.get<std::uint64_t>();
    meta.encrypted = encrypted.get<bool>();
    if (auto it = j.find("path"); it != j.end() && !it->is_null()) {
      if (!it->is_string()) wrong_type("string", *it);
      meta.path = it->get<std::string>();
    }
    return meta;
  } catch (const std::exception& e) {
    return std::unexpected(Error{ErrorKind::Other, e.what()});
  }
}

namespace {

// Copies of unsaved work are for their user only, whatever mode a file they replace had.
std::expected<void, Error> write_private(const fs::path& path,
                                         std::span<const std::uint8_t> bytes) {
  auto written = editing::write_atomically(path.string(), bytes, editing::Access::OwnerOnly);
  if (!written)
    return std::unexpected(Error{ErrorKind::Io, written.error().text, written.error().code});
  return {};
}

}  // namespace

// ---- The store ----

std::optional<fs::path> RecoveryStore::default_dir_for(const std::optional<fs::path>& portable_data,
                                                       const std::optional<fs::path>& local_data) {
  return data_folders::recovery_for(portable_data, local_data);
}

std::optional<fs::path> RecoveryStore::default_dir() { return data_folders::recovery(); }

std::vector<RecoveryMeta> RecoveryStore::list() const {
  std::vector<RecoveryMeta> out;
  std::error_code ec;
  fs::directory_iterator it(folder_, ec);
  // A folder that does not exist yet simply gives an empty list.
  if (ec) return out;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::directory_entry& entry = *it;
    const std::string name = entry.path().filename().string();
    const auto dot = name.rfind('.');
    // The ending must be exactly "pdf" in lower case, as write() makes it. A file named just
    // ".pdf" has its dot at 0 and no key, so it is skipped.
    if (dot == std::string::npos || dot == 0 || name.substr(dot + 1) != "pdf") continue;
    std::error_code type_ec;
    // symlink_status looks at the entry itself, so a link to a PDF is not listed; read() would
    // refuse to open it too.
    if (entry.symlink_status(type_ec).type() != fs::file_type::regular || type_ec) continue;
    const std::string stem = name.substr(0, dot);
    // The stem serves as the key and must match the one in a JSON record, which can hold only
    // valid UTF-8.
    if (!folium_cos::utf8::valid_utf8(stem)) continue;

    std::string error;
    // Each branch sets the reason for the warning below. `text` stays in scope through the whole
    // chain, so the view handed to parse_meta remains valid.
    if (auto text = read_private(folder_ / (stem + ".json"), kMetaLimit); !text) {
      error = text.error().message();
    } else if (auto meta = parse_meta(
                   std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
               !meta) {
      error = meta.error().message();
    } else if (meta->key != stem) {
      // A record copied from another snapshot must not be used: were "a.json" to hold the key "b",
      // the entry listed for "a.pdf" would make read() and remove() act on "b".
      error = "snapshot key mismatch";
    } else {
      out.push_back(std::move(*meta));
      continue;
    }
    folium_platform::log::warn(kLogTarget, "recovering snapshot without metadata: " +
                                               entry.path().string() + ": " + error);
    RecoveryMeta fallback;
    fallback.key = stem;
    fallback.name = stem + ".pdf";
    struct stat st {};
    // The file's modification time, in seconds since 1970, stands in for the lost save time; a
    // failed lstat or a time of zero or less leaves saved_at as it was.
    if (::lstat(entry.path().c_str(), &st) == 0 && st.st_mtim.tv_sec > 0)
      fallback.saved_at = static_cast<std::uint64_t>(st.st_mtim.tv_sec);
    out.push_back(std::move(fallback));
  }
  // Entries saved in the same second keep the order in which the folder gave them.
  std::stable_sort(out.begin(), out.end(), [](const RecoveryMeta& a, const RecoveryMeta& b) {
    return a.saved_at > b.saved_at;
  });
  return out;
}

std::expected<std::vector<std::uint8_t>, Error> RecoveryStore::read(std::string_view key) const {
  if (!valid_key(key)) return std::unexpected(Error{ErrorKind::BadKey, "invalid recovery key"});
  return read_private(folder_ / (std::string(key) + ".pdf"), kSnapshotLimit);
}

// The snapshot goes first and its record second. If the second write fails or never happens, the
// work itself is already on disk and list() can still offer it.
std::expected<void, Error> RecoveryStore::write(const RecoveryMeta& meta,
                                                std::span<const std::uint8_t> bytes) const {
  if (!valid_key(meta.key))
    return std::unexpected(Error{ErrorKind::BadKey, "invalid recovery key"});
  // The folder is made before anything is put in it. An unsafe folder is told apart from other
  // failures, and a system error number is passed on only where there is one.
  if (auto made = folium_platform::ensure_private_dir(folder_); !made)
    return std::unexpected(Error{made.error().kind == folium_platform::ErrorKind::UnsafeFolder
                                     ? ErrorKind::Unsafe
                                     : ErrorKind::Io,
                                 folium_platform::error_message(made.error()),
                                 made.error().kind == folium_platform::ErrorKind::System
                                     ? made.error().code
                                     : 0});
  if (auto written = write_private(folder_ / (meta.key + ".pdf"), bytes); !written) return written;
  const std::string text = meta_text(meta);
  return write_private(folder_ / (meta.key + ".json"),
                       std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// A bad key is ignored and unlink results are dropped, so removing a snapshot that is already gone
// does nothing.
void RecoveryStore::remove(std::string_view key) const {
  if (!valid_key(key)) return;
  (void)::unlink((folder_ / (std::string(key) + ".json")).c_str());
  (void)::unlink((folder_ / (std::string(key) + ".pdf")).c_str());
}

// A record that can be read, parses and names the right key is left alone, even if its other
// members differ from `meta`; anything else is replaced. A failure is only logged, as the snapshot
// can be listed without its record.
void RecoveryStore::repair_meta(const RecoveryMeta& meta) const {
  if (!valid_key(meta.key)) return;
  const fs::path file = folder_ / (meta.key + ".json");
  if (auto text = read_private(file, kMetaLimit)) {
    auto parsed =
        parse_meta(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
    if (parsed && parsed->key == meta.key) return;
  }
  const std::string text = meta_text(meta);
  auto written = write_private(
      file, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  if (!written)
    folium_platform::log::warn(kLogTarget, "couldn't replace recovery metadata " + file.string() +
                                               ": " + written.error().message());
}

// ---- The worker ----

struct Worker::Shared {
  // Guards all the fields below. The worker and both service callbacks share ownership of this
  // state, so the thread can go on using it after the Worker is destroyed.
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable idle;
  std::deque<std::function<void()>> tasks;
  // Set while a task that has left the queue is running; without it drain() would take an empty
  // queue for finished work.
  bool busy = false;
  bool stop = false;
  bool inline_only = false;
};

Worker::Worker(folium_engine::jobs::Jobs& jobs) : shared_(std::make_shared<Shared>()) {
  auto started = jobs.service(
      "folium-recovery",
      [shared = shared_](const folium_engine::jobs::Token&) {
        std::unique_lock lock(shared->mutex);
        for (;;) {
          // The predicate is tested before sleeping, so a task posted or a stop asked for before
          // the thread got here is not missed.
          shared->wake.wait(lock, [&] { return shared->stop || !shared->tasks.empty(); });
          // An empty queue here means stop was set. While tasks remain they are run even after a
          // stop, so work already posted is not dropped by it.
          if (shared->tasks.empty()) {
            // Stopped and drained: what comes later runs on the caller's thread.
            shared->inline_only = true;
            return;
          }
          auto task = std::move(shared->tasks.front());
          shared->tasks.pop_front();
          shared->busy = true;
          // The task runs without the lock, so post() does not wait for a slow disk and a task may
          // itself post. A task must not call drain(): busy is true while it runs, so the wait
          // could end only by timing out.
          lock.unlock();
          try {
            // An exception must not leave the loop, or the tasks behind this one would stay in the
            // queue.
            task();
          } catch (const std::exception& e) {
            folium_platform::log::warn(kLogTarget, std::string("autosave failed: ") + e.what());
          }
          lock.lock();
          shared->busy = false;
          if (shared->tasks.empty()) shared->idle.notify_all();
        }
      },
      [shared = shared_] {
        // Only asks the thread to stop; it does not wait for it.
        std::lock_guard lock(shared->mutex);
        shared->stop = true;
        shared->wake.notify_all();
      });
  if (!started) {
    // No thread: what is posted runs at once on the caller's thread.
    std::lock_guard lock(shared_->mutex);
    shared_->inline_only = true;
  }
}

Worker::~Worker() {
  (void)drain(kDrainSeconds);
  std::lock_guard lock(shared_->mutex);
  // Set after the drain, whether or not that finished in time. The thread ends once the queue is
  // empty, and this destructor does not join it.
  shared_->stop = true;
  shared_->wake.notify_all();
}

// Tasks run one at a time in the order posted, which keeps a write and a later removal of the same
// key from changing places.
void Worker::post(std::function<void()> task) {
  std::unique_lock lock(shared_->mutex);
  if (shared_->inline_only) {
    // Released first, because the task may call post() again and the mutex is not recursive.
    lock.unlock();
    try {
      task();
    } catch (const std::exception& e) {
      folium_platform::log::warn(kLogTarget, std::string("autosave failed: ") + e.what());
    }
    return;
  }
  shared_->tasks.push_back(std::move(task));
  shared_->wake.notify_one();
}

// Returns false if the time runs out with work left. With no thread the queue stays empty, so it
// returns true at once.
bool Worker::drain(double seconds) {
  std::unique_lock lock(shared_->mutex);
  return shared_->idle.wait_for(lock, std::chrono::duration<double>(seconds),
                                [&] { return shared_->tasks.empty() && !shared_->busy; });
}

}  // namespace folium_ui::recovery
