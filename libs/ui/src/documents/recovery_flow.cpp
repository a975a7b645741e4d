// When documents are copied aside, how copies left by a former run come back as tabs,
// and which copies go at a clean exit. The UI thread decides and builds the records; the
// worker does the disk work in the order it was asked for.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "folium/platform/log.hpp"
#include "folium/ui/app.hpp"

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

void FoliumApp::enable_recovery(recovery::RecoveryStore store) {
  if (!folder_is_ours_or_missing(store.folder())) {
    folium_platform::log::warn(recovery::kLogTarget,
                               "the recovery folder " + store.folder().string() +
                                   " is a link or belongs to another user; running without "
                                   "crash recovery");
    return;
  }
  recovery_metas = store.list();
  if (!recovery_metas.empty()) dialog = Dialog{Dialog::Recovery};
  recovery = std::move(store);
  if (!recovery_worker) recovery_worker = std::make_shared<recovery::Worker>(jobs);
}

void FoliumApp::autosave_step(double now) {
  if (!recovery || now - last_autosave_at < kAutosaveSeconds) return;
  last_autosave_at = now;
  autosave_now();
}

void FoliumApp::autosave_now() {
  if (!recovery) return;
  if (!recovery_worker) recovery_worker = std::make_shared<recovery::Worker>(jobs);
  const std::uint64_t now = recovery_clock ? recovery_clock() : unix_seconds_now();
  for (auto& snapshot : session.autosave_snapshots()) {
    auto [slot, made] = recovery_keys.try_emplace(snapshot.id.value);
    if (made) {
      const long pid = recovery_pid ? recovery_pid() : static_cast<long>(::getpid());
      slot->second =
          std::to_string(now) + "-" + std::to_string(pid) + "-" + std::to_string(snapshot.id.value);
    }
    recovery::RecoveryMeta meta{slot->second, snapshot.name, snapshot.path, now,
                                snapshot.encrypted};
    // The snapshot is the document's shared buffer: the worker writes it without a copy.
    recovery_worker->post([store = *recovery, meta = std::move(meta), bytes = snapshot.bytes] {
      const std::span<const std::uint8_t> data =
          bytes ? bytes->span() : std::span<const std::uint8_t>{};
      if (auto written = store.write(meta, data); !written)
        folium_platform::log::warn(recovery::kLogTarget,
                                   "autosave failed: " + written.error().message());
    });
  }
}

void FoliumApp::recover(const std::vector<std::string>& keys) {
  if (!recovery) return;
  for (const std::string& key : keys) {
    const auto found = std::find_if(recovery_metas.begin(), recovery_metas.end(),
                                    [&](const recovery::RecoveryMeta& m) { return m.key == key; });
    if (found == recovery_metas.end()) continue;
    const recovery::RecoveryMeta meta = *found;
    auto bytes = recovery->read(key);
    if (!bytes) {
      notify_fmt("Couldn't recover {name}: {e}",
                 {{"name", meta.name}, {"e", bytes.error().message()}});
      continue;
    }
    document_requested = true;
    const std::size_t tabs_before = doc_views.size();
    auto opened = open_bytes_with_focus(meta.name, std::nullopt, std::move(*bytes), true);
    if (!opened) {
      notify_fmt("Couldn't recover {name}: {e}", {{"name", meta.name}, {"e", opened.error()}});
      continue;
    }
    // An open that succeeded without a new tab is waiting for the copy's password.
    if (password_prompt && doc_views.size() == tabs_before)
      password_prompt->recovery = meta;
    else
      finish_recovery(meta);
  }
  std::erase_if(recovery_metas,
                [&](const recovery::RecoveryMeta& m) { return holds_key(keys, m.key); });
}

void FoliumApp::finish_recovery(const recovery::RecoveryMeta& meta) {
  if (doc_views.empty()) return;
  const folium_engine::DocId id = doc_views.back().doc;
  session.mark_recovered(id, meta.path);
  recovery_keys[id.value] = meta.key;
  if (!recovery) return;
  recovery::RecoveryMeta repaired = meta;
  if (const auto* doc = session.get(id))
    repaired.encrypted = doc->info.encrypted || (doc->editor && doc->editor->store.security);
  if (!recovery_worker) recovery_worker = std::make_shared<recovery::Worker>(jobs);
  recovery_worker->post([store = *recovery, repaired] { store.repair_meta(repaired); });
}

void FoliumApp::recovery_prompt_cancelled() {
  if (!password_prompt) return;
  if (password_prompt->recovery) offer_recovery_again(std::move(*password_prompt->recovery));
  password_prompt.reset();
}

void FoliumApp::offer_recovery_again(recovery::RecoveryMeta meta) {
  // Back into its place among the offered copies, newest first.
  const auto at =
      std::find_if(recovery_metas.begin(), recovery_metas.end(),
                   [&](const recovery::RecoveryMeta& m) { return m.saved_at < meta.saved_at; });
  recovery_metas.insert(at, std::move(meta));
}

void FoliumApp::discard_recovered(const std::vector<std::string>& keys) {
  if (recovery && recovery_worker)
    for (const std::string& key : keys)
      recovery_worker->post([store = *recovery, key] { store.remove(key); });
  std::erase_if(recovery_metas,
                [&](const recovery::RecoveryMeta& m) { return holds_key(keys, m.key); });
}

void FoliumApp::forget_recovery(folium_engine::DocId id) {
  const auto found = recovery_keys.find(id.value);
  if (found == recovery_keys.end()) return;
  const std::string key = found->second;
  recovery_keys.erase(found);
  if (recovery && recovery_worker)
    recovery_worker->post([store = *recovery, key] { store.remove(key); });
}

void FoliumApp::shutdown_recovery() {
  for (std::size_t tab = 0; tab < doc_views.size(); ++tab) {
    if (has_unsaved_work(tab)) return;  // every copy stays for the next start
  }
  if (recovery && recovery_worker)
    for (const auto& [doc, key] : recovery_keys)
      recovery_worker->post([store = *recovery, key = key] { store.remove(key); });
  recovery_keys.clear();
}

void FoliumApp::drain_recovery() {
  if (recovery_worker && !recovery_worker->drain(recovery::kDrainSeconds))
    folium_platform::log::warn(recovery::kLogTarget,
                               "recovery copies were still being written when the program ended");
}
}  // namespace folium_ui
