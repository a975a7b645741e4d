// The change watch's poller, its channel and its thread.

#include "folium/ui/documents/file_watch.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <thread>

#include "folium/platform/thread_name.hpp"
#include "folium/ui/shared/waker.hpp"

namespace folium_ui::file_watch {

// Polls the watched files on a thread of its own and hands over a changed file's bytes once its
// stamp has settled. Lists of files enter through Sender and Channel; the thread's loop applies
// them to its Watcher, calls tick, appends the results to the shared ChangedList under its mutex
// and wakes the interface. The Watcher lives inside that loop and so needs no lock. Closing the
// channel ends the thread.
FileWatch::~FileWatch() {
  // A thread still polling must not wake a context that is gone.
  if (waker) waker->shutdown();
}

namespace {

// How much of the file's end is searched for the marker; one that lies further back is not found.
constexpr std::size_t kTail = 1024;
// Larger files are not read into memory (the same limit as opening a file).
constexpr std::uint64_t kReadLimit = std::uint64_t{4} << 30;
// The usual wait between polls; the shorter one below follows a busy tick, so a fresh change is
// confirmed or retried quickly.
constexpr auto kIdlePoll = std::chrono::milliseconds(250);
constexpr auto kSettlingPoll = std::chrono::milliseconds(40);

std::int64_t nanoseconds(const struct statx_timestamp& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Reads exactly `n` bytes at `offset`, retrying interrupted and short reads.
bool read_exact(int fd, std::uint8_t* out, std::size_t n, off_t offset) {
  std::size_t done = 0;
  while (done < n) {
    // pread may return less than asked: if 600 of 1024 bytes arrive, the next call asks for 424 at
    // offset + 600.
    const ssize_t got = ::pread(fd, out + done, n - done, offset + static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return false;  // the file ended early
    done += static_cast<std::size_t>(got);
  }
  return true;
}

bool has_eof_marker(const std::vector<std::uint8_t>& tail) {
  static constexpr std::string_view kMarker = "%%EOF";
  if (tail.size() < kMarker.size()) return false;
  // The marker may stand anywhere in the tail, since line ends or other bytes can follow it.
  return std::search(tail.begin(), tail.end(), kMarker.begin(), kMarker.end()) != tail.end();
}

}  // namespace

std::optional<Stamp> stamp_of_open(int fd) {
  // Asks about the descriptor, not a path, so the stamp belongs to the opened file even if its
  // name now leads to another.
  struct statx st {};
  if (statx(fd, "", AT_EMPTY_PATH, STATX_SIZE | STATX_BTIME | STATX_MTIME | STATX_TYPE, &st) != 0)
    return std::nullopt;
  if (!S_ISREG(st.stx_mode)) return std::nullopt;
  Stamp stamp;
  stamp.size = st.stx_size;
  // Not every file system records a creation time; the mask tells whether the field was filled in.
  if (st.stx_mask & STATX_BTIME) stamp.created_ns = nanoseconds(st.stx_btime);
  stamp.modified_ns = nanoseconds(st.stx_mtime);
  return stamp;
}

void known_now(Known& known, folium_engine::DocId doc, const std::string& path) {
  // When no stamp can be had, the document's earlier entry stays.
  if (auto stamp = Stamp::at(path)) known[doc.value] = *stamp;
}

// ---- The poller ----

void Watcher::set(const std::vector<Watched>& list) {
  std::vector<Entry> next;
  next.reserve(list.size());
  for (const Watched& w : list) {
    Entry entry{w.path, w.doc, w.known, std::nullopt};
    // Both document and path must match, so a document saved under a new path starts without the
    // old file's state.
    auto old = std::find_if(entries_.begin(), entries_.end(),
                            [&](const Entry& e) { return e.doc == w.doc && e.path == w.path; });
    if (old != entries_.end()) {
      // A stamp given in the list wins over the remembered one. The pending stamp is kept too, so
      // a list arriving between two polls doesn't restart the settling.
      if (!entry.known) entry.known = old->known;
      entry.pending = old->pending;
    }
    next.push_back(std::move(entry));
  }
  entries_ = std::move(next);
}

Watcher::Tick Watcher::tick() {
  Tick out;
  for (Entry& entry : entries_) {
    const std::optional<Stamp> now = Stamp::at(entry.path);
    if (!now) {
      // The file may be gone for a moment while it is being replaced. The known stamp stays, so
      // the new file is still noticed as a change.
      entry.pending.reset();
      continue;
    }
    // Without a known stamp, the first one seen becomes the baseline and is not reported.
    if (!entry.known) entry.known = now;
    if (*now == *entry.known) {
      entry.pending.reset();
      continue;
    }
    // With A known, polls that see B, C, C set pending to B, then to C, and go on to read at the
    // third.
    if (!entry.pending || *entry.pending != *now) {
      entry.pending = now;
      out.busy = true;
      continue;
    }
    // Two polls saw the same new stamp: the change has settled.
    entry.pending.reset();
    const Stamp candidate = *now;
    // O_NONBLOCK keeps the open from hanging if a named pipe has taken the file's place.
    Fd f{::open(entry.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (f.fd < 0) {
      // Known is unchanged and pending is cleared, so this retry, like those below, has to settle
      // over two polls again.
      out.busy = true;
      continue;
    }
    const std::optional<Stamp> opened = stamp_of_open(f.fd);
    if (!opened || *opened != candidate) {
      out.busy = true;
      continue;
    }
    if (candidate.size == 0) {
      // Nothing to load yet; content written later brings another stamp and counts as a new
      // change.
      entry.known = candidate;
      continue;
    }
    // A file of 5000 bytes is read from offset 3976; one of 300 bytes is read whole.
    const std::size_t tail_len =
        static_cast<std::size_t>(std::min<std::uint64_t>(candidate.size, kTail));
    std::vector<std::uint8_t> tail(tail_len);
    if (!read_exact(f.fd, tail.data(), tail_len, static_cast<off_t>(candidate.size - tail_len))) {
      out.busy = true;
      continue;
    }
    if (!has_eof_marker(tail)) {
      entry.known = candidate;  // not a complete PDF: never reloaded
      continue;
    }
    if (candidate.size > kReadLimit) {
      entry.known = candidate;  // too large to hold: never reloaded
      continue;
    }
    std::vector<std::uint8_t> bytes;
    try {
      bytes.resize(static_cast<std::size_t>(candidate.size));
    } catch (const std::bad_alloc&) {
      // Accepting the stamp stops the same allocation from being tried at every poll.
      entry.known = candidate;
      continue;
    } catch (const std::length_error&) {
      entry.known = candidate;
      continue;
    }
    if (!read_exact(f.fd, bytes.data(), bytes.size(), 0)) {
      out.busy = true;
      continue;
    }
    std::uint8_t extra = 0;
    if (::pread(f.fd, &extra, 1, static_cast<off_t>(bytes.size())) != 0) {
      out.busy = true;  // the file grew while it was read
      continue;
    }
    // Catches a file rewritten or replaced during the read, when the bytes could mix two versions.
    const std::optional<Stamp> after = Stamp::at(entry.path);
    if (!after || *after != candidate) {
      out.busy = true;
      continue;
    }
    out.changes.push_back(
        Changed{entry.doc, folium_cos::bytes::make_buffer(std::move(bytes)), candidate});
    // Marks the change as reported, so the next poll doesn't send it again.
    entry.known = candidate;
  }
  return out;
}

// ---- The channel ----

void Channel::send(std::vector<Watched> list) {
  std::lock_guard lock(mutex_);
  lists_.push_back(std::move(list));
  ready_.notify_one();
}

std::optional<std::vector<std::vector<Watched>>> Channel::receive(
    std::optional<std::chrono::steady_clock::time_point> deadline) {
  std::unique_lock lock(mutex_);
  const auto has_work = [this] { return closed_ || !lists_.empty(); };
  if (deadline)
    ready_.wait_until(lock, *deadline, has_work);
  else
    ready_.wait(lock, has_work);
  // Closing wins over lists still queued. An empty result, in contrast, means the deadline passed
  // and it is time to poll.
  if (closed_) return std::nullopt;
  std::vector<std::vector<Watched>> out(std::make_move_iterator(lists_.begin()),
                                        std::make_move_iterator(lists_.end()));
  lists_.clear();
  return out;
}

void Channel::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  ready_.notify_all();
}

bool Channel::closed() {
  std::lock_guard lock(mutex_);
  return closed_;
}

bool Sender::send(std::vector<Watched> list) {
  if (!channel_ || channel_->closed()) return false;
  channel_->send(std::move(list));
  return true;
}

// ---- The thread ----

bool start_thread(folium_engine::jobs::Jobs& jobs, std::shared_ptr<Channel> channel,
                  std::shared_ptr<ChangedList> changed, std::shared_ptr<Waker> waker) {
  // A second handle, because the first is moved into the loop while the stop callback still needs
  // the channel.
  auto closing = channel;
  return jobs
      .service(
          "folium-watch",
          [channel = std::move(channel), changed = std::move(changed),
           waker = std::move(waker)](const folium_engine::jobs::Token&) {
            Watcher watcher;
            std::optional<std::chrono::steady_clock::time_point> deadline;
            for (;;) {
              auto lists = channel->receive(deadline);
              if (!lists) return;  // the application has gone
              for (const auto& list : *lists) watcher.set(list);
              if (watcher.entries().empty()) {
                // With nothing to watch there is no deadline, and the thread sleeps until a list
                // arrives or the channel closes.
                deadline.reset();
                continue;
              }
              auto tick = watcher.tick();
              if (!tick.changes.empty()) {
                {
                  // The inner block frees the mutex before the wake, so the woken side needn't
                  // wait for it.
                  std::lock_guard lock(changed->mutex);
                  for (auto& c : tick.changes) changed->list.push_back(std::move(c));
                }
                if (waker) waker->wake();
              }
              deadline = std::chrono::steady_clock::now() + (tick.busy ? kSettlingPoll : kIdlePoll);
            }
          },
          // A closed channel ends the wait and the loop.
          [closing = std::move(closing)] { closing->close(); })
      .has_value();
}

}  // namespace folium_ui::file_watch
