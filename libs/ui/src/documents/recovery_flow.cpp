// When documents are copied aside, how copies left by a former run come back as tabs,
// and which copies go at a clean exit. The UI thread decides and builds the records; the
// worker does the disk work in the order it was asked for.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "folium/platform/log.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/jobs.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/documents/recovery_service.hpp"
#include "folium/ui/i18n/system_reasons.hpp"

namespace folium_ui {

namespace {

constexpr double kAutosaveSeconds = 60.0;

std::uint64_t unix_seconds_now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  return seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
}

bool holds_key(const std::vector<std::string>& keys, const std::string& key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// A folder that exists but is a link or someone else's is not used for copies.
bool folder_is_ours_or_missing(const std::filesystem::path& folder) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return true;
  return !S_ISLNK(st.st_mode) && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

}  // namespace

void RecoveryService::enable(recovery::RecoveryStore store) {
  if (!folder_is_ours_or_missing(store.folder())) {
    folium_platform::log::warn(recovery::kLogTarget,
                               "the recovery folder " + store.folder().string() +
                                   " is a link or belongs to another user; running without "
                                   "crash recovery");
    return;
  }
  metas = store.list();
  if (!metas.empty()) app.dialog = Dialog{Dialog::Recovery};
  this->store = std::move(store);
  if (!worker) worker = std::make_shared<recovery::Worker>(app.jobs);
}

void RecoveryService::autosave_step(double now) {
  if (!store || now - last_autosave_at < kAutosaveSeconds) return;
  last_autosave_at = now;
  autosave_now();
}

std::optional<double> RecoveryService::autosave_wait(double now) const {
  if (!store) return std::nullopt;
  const auto& session = std::as_const(app.session);
  for (const folium_engine::Document& doc : session.documents())
    if (doc.modified && doc.generation != doc.autosaved_generation)
      return std::max(last_autosave_at + kAutosaveSeconds - now, 1.0);
  return std::nullopt;
}

void RecoveryService::autosave_now() {
  if (!store) return;
  if (!worker) worker = std::make_shared<recovery::Worker>(app.jobs);
  const std::uint64_t now = clock ? clock() : unix_seconds_now();
  for (auto& snapshot : app.session.autosave_snapshots()) {
    auto [slot, made] = keys.try_emplace(snapshot.id.value);
    if (made) {
      const long pid = this->pid ? this->pid() : static_cast<long>(::getpid());
      slot->second =
          std::to_string(now) + "-" + std::to_string(pid) + "-" + std::to_string(snapshot.id.value);
    }
    recovery::RecoveryMeta meta{slot->second, snapshot.name, snapshot.path, now,
                                snapshot.encrypted};
    // The snapshot is the document's shared buffer: the worker writes it without a copy.
    worker->post([store = *this->store, meta = std::move(meta), bytes = snapshot.bytes] {
      const std::span<const std::uint8_t> data =
          bytes ? bytes->span() : std::span<const std::uint8_t>{};
      if (auto written = store.write(meta, data); !written)
        folium_platform::log::warn(recovery::kLogTarget,
                                   "autosave failed: " + written.error().message());
    });
  }
}

void RecoveryService::recover(const std::vector<std::string>& keys) {
  if (!store) return;
  for (const std::string& key : keys) {
    const auto found = std::find_if(metas.begin(), metas.end(),
                                    [&](const recovery::RecoveryMeta& m) { return m.key == key; });
    if (found == metas.end()) continue;
    const recovery::RecoveryMeta meta = *found;
    auto bytes = store->read(key);
    if (!bytes) {
      app.notify("Couldn't recover {name}: {e}",
                 {{"name", meta.name}, {"e", i18n::describe(bytes.error())}});
      continue;
    }
    app.document_requested = true;
    const std::size_t tabs_before = app.tabs.size();
    auto opened =
        app.opener->open_bytes_with_focus(meta.name, std::nullopt, std::move(*bytes), true);
    if (!opened) {
      app.notify("Couldn't recover {name}: {e}", {{"name", meta.name}, {"e", opened.error()}});
      continue;
    }
    // An open that succeeded without a new tab is waiting for the copy's password.
    if (app.password_prompt && app.tabs.size() == tabs_before)
      app.password_prompt->recovery = meta;
    else
      finish(meta);
  }
  std::erase_if(metas,
                [&](const recovery::RecoveryMeta& m) { return holds_key(keys, m.key); });
}

void RecoveryService::finish(const recovery::RecoveryMeta& meta) {
  if (app.tabs.empty()) return;
  const folium_engine::DocId id = app.tabs.back()->view.doc;
  app.session.mark_recovered(id, meta.path);
  keys[id.value] = meta.key;
  if (!store) return;
  recovery::RecoveryMeta repaired = meta;
  if (const auto* doc = app.session.get(id))
    repaired.encrypted = doc->info.encrypted || (doc->editor && doc->editor->store.security);
  if (!worker) worker = std::make_shared<recovery::Worker>(app.jobs);
  worker->post([store = *this->store, repaired] { store.repair_meta(repaired); });
}

void RecoveryService::prompt_cancelled() {
  if (!app.password_prompt) return;
  if (app.password_prompt->recovery) offer_again(std::move(*app.password_prompt->recovery));
  app.password_prompt.reset();
}

void RecoveryService::offer_again(recovery::RecoveryMeta meta) {
  // Back into its place among the offered copies, newest first.
  const auto at =
      std::find_if(metas.begin(), metas.end(),
                   [&](const recovery::RecoveryMeta& m) { return m.saved_at < meta.saved_at; });
  metas.insert(at, std::move(meta));
}

void RecoveryService::discard(const std::vector<std::string>& keys) {
  if (store && worker)
    for (const std::string& key : keys)
      worker->post([store = *this->store, key] { store.remove(key); });
  std::erase_if(metas,
                [&](const recovery::RecoveryMeta& m) { return holds_key(keys, m.key); });
}

void RecoveryService::forget(folium_engine::DocId id) {
  const auto found = keys.find(id.value);
  if (found == keys.end()) return;
  const std::string key = found->second;
  keys.erase(found);
  if (store && worker)
    worker->post([store = *this->store, key] { store.remove(key); });
}

void RecoveryService::shutdown() {
  for (std::size_t tab = 0; tab < app.tabs.size(); ++tab) {
    if (app.has_unsaved_work(tab)) return;  // every copy stays for the next start
  }
  if (store && worker)
    for (const auto& [doc, key] : keys)
      worker->post([store = *this->store, key = key] { store.remove(key); });
  keys.clear();
}

void RecoveryService::drain() {
  if (worker && !worker->drain(recovery::kDrainSeconds))
    folium_platform::log::warn(recovery::kLogTarget,
                               "recovery copies were still being written when the program ended");
}
}  // namespace folium_ui
