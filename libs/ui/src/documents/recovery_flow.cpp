// When documents are copied aside, how copies left by a former run come back as tabs,
// and which copies go at a clean exit. The UI thread decides and builds the records; the
// worker does the disk work in the order it was asked for.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "folium/engine/jobs.hpp"
#include "folium/engine/session.hpp"
#include "folium/platform/log.hpp"
#include "folium/ui/documents/family.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/documents/passwords.hpp"
#include "folium/ui/documents/recovery_service.hpp"
#include "folium/ui/i18n/system_reasons.hpp"
#include "folium/ui/i18n/describe.hpp"

namespace folium_ui {

namespace {

// Keeps copies of modified documents on disk under one key per document, and reopens copies left
// from before as tabs. The UI thread owns the key map and the list of offered copies; writes,
// repairs and removals are posted to the worker, each with its own copy of the store. Until enable
// accepts a folder there is no store, and autosaving and recovering do nothing. A recovered tab
// takes over its copy's key, so later autosaves and the removal act on that same copy.
constexpr double kAutosaveSeconds = 60.0;

std::uint64_t unix_seconds_now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  // A system clock set before 1970 gives 0 rather than a huge unsigned number.
  return seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
}

bool holds_key(const std::vector<std::string>& keys, const std::string& key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// A folder that exists but is a link or someone else's is not used for copies.
bool folder_is_ours_or_missing(const std::filesystem::path& folder) {
  struct stat st {};
  // lstat looks at the link itself; stat would follow it and report the folder it points to.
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
  // Listed before the store is moved into the member, since the parameter can't be relied on
  // afterwards.
  metas = store.list();
  if (!metas.empty()) dialogs_.open("Recovery");
  this->store = std::move(store);
  if (!worker) worker = std::make_shared<recovery::Worker>(jobs_.jobs());
}

void RecoveryService::autosave_step(double now) {
  // With the last save at 100, a call at 159 returns and one at 160 saves.
  if (!store || now - last_autosave_at < kAutosaveSeconds) return;
  last_autosave_at = now;
  autosave_now();
}

// Tells how long the caller may sleep before the next autosave is due, or nothing if no document
// has changes not yet copied. With the last save at 100, now 130 gives 30; now 165 would give -5
// and is raised to 1.
std::optional<double> RecoveryService::autosave_wait(double now) const {
  if (!store) return std::nullopt;
  const auto& session = documents_.session();
  for (const folium_engine::Document& doc : session.documents())
    if (doc.modified && doc.generation != doc.autosaved_generation)
      return std::max(last_autosave_at + kAutosaveSeconds - now, 1.0);
  return std::nullopt;
}

void RecoveryService::autosave_now() {
  if (!store) return;
  if (!worker) worker = std::make_shared<recovery::Worker>(jobs_.jobs());
  const std::uint64_t now = clock ? clock() : unix_seconds_now();
  for (auto& snapshot : store_.autosave_snapshots()) {
    // The key is made once per document and then reused. Time 1000, process 42 and document 3 give
    // "1000-42-3", and later saves keep it although the time has moved on.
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
    // Copied, because found points into metas and the steps below shouldn't depend on that list
    // staying as it is.
    const recovery::RecoveryMeta meta = *found;
    auto bytes = store->read(key);
    if (!bytes) {
      notices_.notify("Couldn't recover {name}: {e}",
                      {{"name", meta.name}, {"e", i18n::describe(bytes.error())}});
      continue;
    }
    const std::size_t tabs_before = documents_.tab_documents().size();
    auto opened = store_.open_recovered(meta.name, std::move(*bytes));
    if (!opened) {
      notices_.notify("Couldn't recover {name}: {e}",
                      {{"name", meta.name}, {"e", i18n::describe(opened.error())}});
      continue;
    }
    // An open that succeeded without a new tab is waiting for the copy's password.
    if (passwords_.password_prompt && documents_.tab_documents().size() == tabs_before)
      passwords_.password_prompt->recovery = meta;
    else
      finish(meta);
  }
  // Every requested key leaves the offered list, opened or not. A copy waiting for its password
  // returns through offer_again if the prompt is cancelled.
  std::erase_if(metas,
                [&](const recovery::RecoveryMeta& m) { return holds_key(keys, m.key); });
}

// Takes the last tab to be the recovered one, so it must be called right after the open that added
// it.
void RecoveryService::finish(const recovery::RecoveryMeta& meta) {
  const auto tabs = documents_.tab_documents();
  if (tabs.empty()) return;
  const folium_engine::DocId id = tabs.back();
  store_.mark_recovered(id, meta.path);
  keys[id.value] = meta.key;
  if (!store) return;
  // The record is written again with the encryption state seen in the opened document, which may
  // differ from the one saved with the copy.
  recovery::RecoveryMeta repaired = meta;
  if (const auto* doc = documents_.document(id))
    repaired.encrypted = doc->info.encrypted || (doc->editor && doc->editor->store.security);
  if (!worker) worker = std::make_shared<recovery::Worker>(jobs_.jobs());
  worker->post([store = *this->store, repaired] { store.repair_meta(repaired); });
}

void RecoveryService::prompt_cancelled() {
  auto& prompt = passwords_.password_prompt;
  if (!prompt) return;
  if (prompt->recovery) offer_again(std::move(*prompt->recovery));
  prompt.reset();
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
  // Copied before the erase, which destroys the string found refers to.
  const std::string key = found->second;
  keys.erase(found);
  if (store && worker)
    worker->post([store = *this->store, key] { store.remove(key); });
}

void RecoveryService::shutdown() {
  for (const folium_engine::DocId id : documents_.tab_documents()) {
    // One tab with unsaved work is enough to keep them all.
    if (store_.has_unsaved_work(id)) return;  // every copy stays for the next start
  }
  if (store && worker)
    for (const auto& [doc, key] : keys)
      worker->post([store = *this->store, key = key] { store.remove(key); });
  keys.clear();
}

void RecoveryService::drain() {
  // Waits a limited time for posted work. Call it after shutdown, so the removals posted there are
  // waited for too.
  if (worker && !worker->drain(recovery::kDrainSeconds))
    folium_platform::log::warn(recovery::kLogTarget,
                               "recovery copies were still being written when the program ended");
}
}  // namespace folium_ui
