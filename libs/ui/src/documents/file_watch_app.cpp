// The UI thread's side of the change watch: which files to watch, the thread started
// when there is something to watch, and the changes taken in once per frame.

#include <algorithm>
#include <mutex>

#include "folium/ui/i18n/describe.hpp"
#include "folium/engine/document.hpp"
#include "folium/engine/jobs.hpp"
#include "folium/ui/documents/family.hpp"
#include "folium/ui/documents/file_watch.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/i18n/system_reasons.hpp"

namespace folium_ui {

namespace {

// Compares the list of files behind the open tabs with the list last sent to the watch thread, and
// sends it again when the two differ. Stamps in known_ tie the halves together: watched() puts
// them in the list, and watch_files() checks arriving changes against them. Results come back
// through watch_.changed, which is shared with the thread and guarded by its mutex. A requested
// reload runs first, so that its new stamp is already in the list built afterwards.
bool shows(const std::vector<folium_engine::DocId>& tabs, folium_engine::DocId id) {
  return std::ranges::find(tabs, id) != tabs.end();
}

std::optional<std::size_t> tab_of(const std::vector<folium_engine::DocId>& tabs,
                                  folium_engine::DocId id) {
  const auto it = std::ranges::find(tabs, id);
  if (it == tabs.end()) return std::nullopt;
  return static_cast<std::size_t>(it - tabs.begin());
}

}  // namespace

// With the preference off the list is empty, so a running thread is sent an empty list rather than
// being stopped here.
std::vector<file_watch::Watched> DocumentFiles::watched() const {
  std::vector<file_watch::Watched> out;
  if (!prefs_.preferences().reload_changed_files) return out;
  for (const folium_engine::DocId id : documents_.tab_documents()) {
    const auto* doc = documents_.document(id);
    if (doc == nullptr || !doc->path) continue;
    std::optional<file_watch::Stamp> known;
    if (auto it = known_.find(id.value); it != known_.end()) known = it->second;
    out.push_back({*doc->path, known, id});
  }
  return out;
}

void DocumentFiles::watch_files() {
  // 1. A reload the user asked for: read on this thread, whatever the tab holds.
  if (auto request = std::exchange(watch_.reload_request, std::nullopt)) {
    const auto tab = tab_of(documents_.tab_documents(), *request);
    const auto* doc = documents_.document(*request);
    if (tab && doc != nullptr && doc->path) {
      const std::string path = *doc->path;
      // The stamp is taken before the bytes are read. If the file changes in between, the recorded
      // stamp is the older one and the newer version still counts as a change.
      const auto stamp = file_watch::Stamp::at(path);
      auto bytes = files::read_document(path);
      if (!bytes) {
        notices_.notify("Couldn't read {name}: {e}",
                        {{"name", doc->display_name()}, {"e", i18n::describe(bytes.error())}});
      } else {
        if (stamp) known_[request->value] = *stamp;
        closing_.reload_view(*tab, std::move(*bytes));
      }
    }
  }

  // 2-5. Hand the thread the list when it changed.
  std::vector<file_watch::Watched> list = watched();
  if (list != watch_.sent) {
    const auto tabs = documents_.tab_documents();
    // Forgets the stamps of documents without a tab. The list was built from tabs alone, so it
    // loses nothing by this.
    std::erase_if(known_, [&tabs](const auto& entry) {
      return !shows(tabs, folium_engine::DocId(entry.first));
    });
    // Where deliver turns false without sent being updated, the lists still differ and the next
    // call tries again. An empty list with no thread is recorded as sent, since there is nothing
    // to start a thread for.
    bool deliver = true;
    if (!watch_.sender) {
      if (list.empty()) {
        watch_.sent = list;
        deliver = false;
      } else if (workspace_.gui() == nullptr) {
        deliver = false;
      } else {
        if (!watch_.waker) watch_.waker = store_.make_waker();
        auto channel = std::make_shared<file_watch::Channel>();
        if (file_watch::start_thread(jobs_.jobs(), channel, watch_.changed, watch_.waker)) {
          watch_.sender.emplace(std::move(channel));
          ++watch_.threads_started;
        } else {
          deliver = false;
        }
      }
    }
    if (deliver && watch_.sender) {
      // A refused send drops the sender and leaves sent as it was, so the next call starts a new
      // thread and sends the list to that one.
      if (watch_.sender->send(list))
        watch_.sent = std::move(list);
      else
        watch_.sender.reset();
    }
  }

  // 6. What the thread found.
  std::vector<file_watch::Changed> changes;
  {
    // The lock covers just the swap; reloading under it would hold up the thread whenever it needs
    // the list.
    std::lock_guard lock(watch_.changed->mutex);
    changes.swap(watch_.changed->list);
  }
  for (auto& change : changes) {
    const auto tab = tab_of(documents_.tab_documents(), change.doc);
    if (!tab) continue;
    if (auto it = known_.find(change.doc.value); it != known_.end() && it->second == change.stamp)
      continue;  // this version is ours already
    // Recorded whether the view is reloaded or the document is only marked, so the same version
    // arriving twice is acted on once.
    known_[change.doc.value] = change.stamp;
    if (!store_.has_unsaved_work(change.doc))
      closing_.reload_view(*tab, std::move(change.bytes));
    else
      store_.mark_file_changed(change.doc);
  }
}

}  // namespace folium_ui
