// The UI thread's side of the change watch: which files to watch, the thread started
// when there is something to watch, and the changes taken in once per frame.

#include <algorithm>

#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/file_watch.hpp"
#include "folium/ui/documents/closing_flow.hpp"
#include <mutex>
#include "folium/engine/jobs.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/i18n/system_reasons.hpp"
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
  for (std::size_t i = 0; i < app.tabs.size(); ++i)
    if (app.tabs[i]->view.doc == id) return i;
  return std::nullopt;
}

bool same_lists(const std::vector<file_watch::Watched>& a,
                const std::vector<file_watch::Watched>& b) {
  return a == b;
}

}  // namespace

std::vector<file_watch::Watched> file_watch::watched(const FoliumApp& app) {
  std::vector<file_watch::Watched> out;
  if (!app.prefs.reload_changed_files) return out;
  for (const auto& view : views_of(app.tabs)) {
    const auto* doc = app.session.get(view.doc);
    if (doc == nullptr || !doc->path) continue;
    std::optional<file_watch::Stamp> known;
    if (auto it = app.known_stamps.find(view.doc.value); it != app.known_stamps.end())
      known = it->second;
    out.push_back({*doc->path, known, view.doc});
  }
  return out;
}

void file_watch::watch_files(FoliumApp& app) {
  // 1. A reload the user asked for: read on this thread, whatever the tab holds.
  if (auto request = std::exchange(app.file_watch.reload_request, std::nullopt)) {
    const auto tab = tab_of(app, *request);
    const auto* doc = app.session.get(*request);
    if (tab && doc != nullptr && doc->path) {
      const std::string path = *doc->path;
      const auto stamp = file_watch::Stamp::at(path);
      auto bytes = files::read_document(path);
      if (!bytes) {
        app.notify("Couldn't read {name}: {e}",
                   {{"name", doc->display_name()}, {"e", i18n::describe(bytes.error())}});
      } else {
        if (stamp) app.known_stamps[request->value] = *stamp;
        app.closing->reload_view(*tab, std::move(*bytes));
      }
    }
  }

  // 2-5. Hand the thread the list when it changed.
  std::vector<file_watch::Watched> list = watched(app);
  if (!same_lists(list, app.file_watch.sent)) {
    std::erase_if(app.known_stamps, [&app](const auto& entry) {
      return !tab_of(app, folium_engine::DocId(entry.first));
    });
    bool deliver = true;
    if (!app.file_watch.sender) {
      if (list.empty()) {
        app.file_watch.sent = list;
        deliver = false;
      } else if (app.ctx == nullptr) {
        deliver = false;
      } else {
        if (!app.file_watch.waker) app.file_watch.waker = updates::context_waker(*app.ctx);
        auto channel = std::make_shared<file_watch::Channel>();
        if (file_watch::start_thread(app.jobs, channel, app.file_watch.changed,
                                     app.file_watch.waker)) {
          app.file_watch.sender.emplace(std::move(channel));
          ++app.file_watch.threads_started;
        } else {
          deliver = false;
        }
      }
    }
    if (deliver && app.file_watch.sender) {
      if (app.file_watch.sender->send(list))
        app.file_watch.sent = std::move(list);
      else
        app.file_watch.sender.reset();
    }
  }

  // 6. What the thread found.
  std::vector<file_watch::Changed> changes;
  {
    std::lock_guard lock(app.file_watch.changed->mutex);
    changes.swap(app.file_watch.changed->list);
  }
  for (auto& change : changes) {
    const auto tab = tab_of(app, change.doc);
    if (!tab) continue;
    if (auto it = app.known_stamps.find(change.doc.value);
        it != app.known_stamps.end() && it->second == change.stamp)
      continue;  // this version is ours already
    app.known_stamps[change.doc.value] = change.stamp;
    if (!app.has_unsaved_work(*tab))
      app.closing->reload_view(*tab, std::move(change.bytes));
    else
      app.tabs[*tab]->view.file_changed = true;
  }
}

}  // namespace folium_ui
