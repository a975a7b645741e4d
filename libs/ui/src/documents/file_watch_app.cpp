// The UI thread's side of the change watch: which files to watch, the thread started
// when there is something to watch, and the changes taken in once per frame.

#include <algorithm>

#include "folium/ui/app.hpp"
#include <mutex>
#include "folium/engine/jobs.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/documents/file_watch.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/updates/updates.hpp"

namespace folium_ui {

namespace file_watch {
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

}  // namespace

std::vector<file_watch::Watched> FoliumApp::watched() const {
  std::vector<file_watch::Watched> out;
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
  // 1. A reload the user asked for: read on this thread, whatever the tab holds.
  if (auto request = std::exchange(file_watch.reload_request, std::nullopt)) {
    const auto tab = tab_of(*this, *request);
    const auto* doc = session.get(*request);
    if (tab && doc != nullptr && doc->path) {
      const std::string path = *doc->path;
      const auto stamp = file_watch::Stamp::at(path);
      auto bytes = files::read_regular(path);
      if (!bytes) {
        notify_fmt("Couldn't read {name}: {e}",
                   {{"name", doc->display_name()}, {"e", bytes.error()}});
      } else {
        if (stamp) known_stamps[request->value] = *stamp;
        reload_view(*tab, folium_cos::bytes::make_buffer(std::move(*bytes)));
      }
    }
  }

  // 2-5. Hand the thread the list when it changed.
  std::vector<file_watch::Watched> list = watched();
  if (!same_lists(list, file_watch.sent)) {
    std::erase_if(known_stamps, [this](const auto& entry) {
      return !tab_of(*this, folium_engine::DocId(entry.first));
    });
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
        if (file_watch::start_thread(jobs, channel, file_watch.changed, file_watch.waker)) {
          file_watch.sender.emplace(std::move(channel));
          ++file_watch.threads_started;
        } else {
          deliver = false;
        }
      }
    }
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
    std::lock_guard lock(file_watch.changed->mutex);
    changes.swap(file_watch.changed->list);
  }
  for (auto& change : changes) {
    const auto tab = tab_of(*this, change.doc);
    if (!tab) continue;
    if (auto it = known_stamps.find(change.doc.value);
        it != known_stamps.end() && it->second == change.stamp)
      continue;  // this version is ours already
    known_stamps[change.doc.value] = change.stamp;
    if (!has_unsaved_work(*tab))
      reload_view(*tab, std::move(change.bytes));
    else
      doc_views[*tab].file_changed = true;
  }
}

}  // namespace folium_ui
