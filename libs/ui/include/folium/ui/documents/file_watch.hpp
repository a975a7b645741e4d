#pragma once
// Noticing when another program changes the file of an open document. The "folium-watch"
// thread polls the files' stamps, waits until a change has settled, checks that the new
// file is a complete PDF and reads it; the UI thread hands it the list of files each
// frame the list changes and takes in what it found.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "folium/engine/jobs.hpp"
#include "folium/cos/bytes.hpp"
#include "folium/engine/doc_id.hpp"
#include "folium/ui/documents/opening.hpp"

namespace folium_ui {
class Waker;
}  // namespace folium_ui

namespace folium_ui::file_watch {

// The stamp of the open file itself (the same fields as `Stamp::at`); none when it is
// not a regular file or cannot be read.
std::optional<Stamp> stamp_of_open(int fd);

// Records the stamp of `path` as the version the application has of `doc`'s file; does
// nothing when the file has no stamp.
void known_now(Known& known, folium_engine::DocId doc, const std::string& path);

// One file to watch as the UI thread hands it over.
struct Watched {
  std::string path;
  std::optional<Stamp> known;
  folium_engine::DocId doc;
  friend bool operator==(const Watched&, const Watched&) = default;
};

// One confirmed change: the document, the new bytes and their stamp.
struct Changed {
  folium_engine::DocId doc;
  folium_cos::bytes::Buffer bytes;
  Stamp stamp;
};

// The poller, owned by the watcher thread.
class Watcher {
 public:
  struct Entry {
    std::string path;
    folium_engine::DocId doc;
    std::optional<Stamp> known;
    std::optional<Stamp> pending;
  };
  struct Tick {
    std::vector<Changed> changes;
    bool busy = false;
  };

  void set(const std::vector<Watched>& list);
  // Polls every entry once.
  Tick tick();
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

// The way from the UI thread to the watcher thread: whole lists, the newest winning.
class Channel {
 public:
  void send(std::vector<Watched> list);
  // Waits for a list until `deadline` (none: for ever); the lists waiting, oldest first,
  // or none once the channel is closed.
  std::optional<std::vector<std::vector<Watched>>> receive(
      std::optional<std::chrono::steady_clock::time_point> deadline);
  void close();
  bool closed();

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::vector<Watched>> lists_;
  bool closed_ = false;
};

// What the thread found, taken out by the UI thread each frame.
struct ChangedList {
  std::mutex mutex;
  std::vector<Changed> list;
};

// The sending end; closing it ends the thread.
class Sender {
 public:
  explicit Sender(std::shared_ptr<Channel> channel) : channel_(std::move(channel)) {}
  ~Sender() {
    if (channel_) channel_->close();
  }
  Sender(Sender&&) = default;
  Sender& operator=(Sender&&) = default;
  // False when the thread has gone.
  bool send(std::vector<Watched> list);

 private:
  std::shared_ptr<Channel> channel_;
};

// Starts "folium-watch" on `channel` as a service job of `jobs`, which closes the channel
// to stop it; false when the thread cannot be started.
bool start_thread(folium_engine::jobs::Jobs& jobs, std::shared_ptr<Channel> channel,
                  std::shared_ptr<ChangedList> changed, std::shared_ptr<Waker> waker);

// The application's side of the watch.
struct FileWatch {
  FileWatch() = default;
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;
  // A reload the user asked for from the changed-on-disk notice.
  std::optional<folium_engine::DocId> reload_request;
  std::optional<Sender> sender;
  std::vector<Watched> sent;
  std::shared_ptr<ChangedList> changed = std::make_shared<ChangedList>();
  std::shared_ptr<Waker> waker;
  // How many times a thread was started (one per lifetime unless one ends).
  std::size_t threads_started = 0;
};

}  // namespace folium_ui::file_watch
