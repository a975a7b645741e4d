// The UI thread's side of the change watch: which files to watch, the thread started
// when there is something to watch, and the changes taken in once per frame.

#include <algorithm>

#include "folium/ui/app.hpp"
#include "folium/ui/updates.hpp"

namespace folium_ui {

namespace file_watch {
// Keeps open documents in step with their files, all from the UI thread. Each call of watch_files
// first serves a reload the user asked for, then hands the polling thread a new list of files if
// the list differs from the one last sent, and then takes in what that thread found. The
// known_stamps map ties these steps together: it records which version of a file a tab already
// holds, goes out with the list, and filters the changes that come back. A reload swaps the
// document under its tab, so the document id changes while the tab index stays.
FileWatch::~FileWatch() {
  // A thread still polling must not wake a context that is gone.
  if (waker) waker->shutdown();
}
}  // namespace file_watch

namespace {

std::optional<std::size_t> tab_of(const FoliumApp& app, folium_engine::DocId id) {
  for (std::size_t i = 0; i < app.doc_views.size(); ++i)
    if (app.doc_views[i].doc == id) return i;
  return std::nullopt;
}

bool same_lists(const std::vector<file_watch::Watched>& a,
                const std::vector<file_watch::Watched>& b) {
  return a == b;
}

// A tab's document read again from new bytes of its file, at the page it showed.
void reload_in_place(FoliumApp& app, std::size_t tab, folium_cos::bytes::Buffer bytes) {
  const folium_engine::DocId old_id = app.doc_views[tab].doc;
  const auto* old_doc = app.session.get(old_id);
  if (old_doc == nullptr) return;
  // Copied out here because the code below opens another document in the same session and does not
  // touch old_doc again.
  const std::string name = old_doc->name;
  const std::optional<std::string> path = old_doc->path;
  const std::optional<std::string> password = old_doc->password;
  const std::uint64_t page = app.doc_views[tab].page;
  // The new document is opened before the old one is closed, so bytes that fail to open leave the
  // tab as it was, with only a notice.
  auto opened = app.session.open(name, path, bytes, password);
  if (!opened) {
    app.notify_fmt("Couldn't open {name}: {e}", {{"name", name}, {"e", opened.error().message()}});
    return;
  }
  app.session.set_reading_colors(*opened, app.reading_colors);
  const auto* doc = app.session.get(*opened);
  if (doc == nullptr) return;
  canvas::DocView view = canvas::DocView::make(*opened, doc->info, app.view_defaults);
  view.go_to_page(page);
  app.doc_views[tab] = std::move(view);
  // The stamp was stored under the old id just before this call. It has to move to the new id, or
  // the document would go to the watcher with no known version.
  if (auto known = app.known_stamps.find(old_id.value); known != app.known_stamps.end()) {
    app.known_stamps[opened->value] = known->second;
    app.known_stamps.erase(old_id.value);
  }
  app.forget_recovery(old_id);
  app.session.close(old_id);
}

}  // namespace

std::vector<file_watch::Watched> FoliumApp::watched() const {
  std::vector<file_watch::Watched> out;
  // With the setting off the list is empty. A running thread is sent that empty list, and no new
  // thread is started for it.
  if (!reload_changed_files) return out;
  for (const auto& view : doc_views) {
    const auto* doc = session.get(view.doc);
    if (doc == nullptr || !doc->path) continue;
    std::optional<file_watch::Stamp> known;
    if (auto it = known_stamps.find(view.doc.value); it != known_stamps.end()) known = it->second;
    out.push_back({*doc->path, known, view.doc});
  }
  return out;
}

void FoliumApp::watch_files() {
  auto reload = [this](std::size_t tab, folium_cos::bytes::Buffer bytes) {
    if (reload_tab)
      reload_tab(tab, std::move(bytes));
    else
      reload_in_place(*this, tab, std::move(bytes));
  };

  // 1. A reload the user asked for: read on this thread, whatever the tab holds.
  if (auto request = std::exchange(file_watch.reload_request, std::nullopt)) {
    // The tab may have been closed since the request was made, and then the request is dropped.
    const auto tab = tab_of(*this, *request);
    const auto* doc = session.get(*request);
    if (tab && doc != nullptr && doc->path) {
      const std::string path = *doc->path;
      // The stamp is taken before the bytes are read. If the file is written in between, the
      // recorded stamp is the older one, so the newer version still counts as a change.
      const auto stamp = file_watch::Stamp::at(path);
      auto bytes = files::read_regular(path);
      if (!bytes) {
        notify_fmt("Couldn't read {name}: {e}",
                   {{"name", doc->display_name()}, {"e", bytes.error()}});
      } else {
        if (stamp) known_stamps[request->value] = *stamp;
        reload(*tab, folium_cos::bytes::make_buffer(std::move(*bytes)));
      }
    }
  }

  // 2-5. Hand the thread the list when it changed.
  std::vector<file_watch::Watched> list = watched();
  if (!same_lists(list, file_watch.sent)) {
    // Stamps of documents that no longer have a tab are dropped here, so the map does not grow as
    // tabs come and go.
    std::erase_if(known_stamps, [this](const auto& entry) {
      return !tab_of(*this, folium_engine::DocId(entry.first));
    });
    // The sent list is updated only once it was delivered, or when it is empty and no thread runs.
    // After a failed start or a missing context the lists still differ, so the next call tries
    // again.
    bool deliver = true;
    if (!file_watch.sender) {
      if (list.empty()) {
        file_watch.sent = list;
        deliver = false;
      } else if (ctx == nullptr) {
        deliver = false;
      } else {
        if (!file_watch.waker) file_watch.waker = updates::context_waker(*ctx);
        auto channel = std::make_shared<file_watch::Channel>();
        if (file_watch::start_thread(channel, file_watch.changed, file_watch.waker)) {
          file_watch.sender.emplace(std::move(channel));
          ++file_watch.threads_started;
        } else {
          deliver = false;
        }
      }
    }
    // A failed send drops the sender, and the next call with files to watch then starts a new
    // thread.
    if (deliver && file_watch.sender) {
      if (file_watch.sender->send(list))
        file_watch.sent = std::move(list);
      else
        file_watch.sender.reset();
    }
  }

  // 6. What the thread found.
  std::vector<file_watch::Changed> changes;
  {
    // The list is swapped out under the lock, so the reloads below run without holding up the
    // polling thread.
    std::lock_guard lock(file_watch.changed->mutex);
    changes.swap(file_watch.changed->list);
  }
  for (auto& change : changes) {
    const auto tab = tab_of(*this, change.doc);
    if (!tab) continue;
    if (auto it = known_stamps.find(change.doc.value);
        it != known_stamps.end() && it->second == change.stamp)
      continue;  // this version is ours already
    // Recorded before the reload, because reload_in_place carries the stamp over to the new id.
    // For a tab with unsaved work it also means the same version is not taken in twice.
    known_stamps[change.doc.value] = change.stamp;
    if (!holds_unsaved_work(change.doc))
      reload(*tab, std::move(change.bytes));
    else
      doc_views[*tab].changed_on_disk = true;
  }
}

}  // namespace folium_ui
