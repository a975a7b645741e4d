// The last session: the record of the open tabs, and opening its files again at start.

#include "folium/ui/documents/last_session.hpp"

#include <algorithm>
#include <filesystem>

#include "folium/engine/document.hpp"
#include "folium/ui/documents/family.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/documents/recovery_service.hpp"

namespace folium_ui {

namespace last_session {

// Turns the open tabs into a record of absolute paths and page numbers, and opens such a record
// again at start. Absolute paths are the common key: the record, the skip list and the check for
// open documents are compared as plain strings, so they must all pass through absolute().
// Reopening consumes the record and leaves alone files that are being opened or recovered by other
// means.
std::string absolute(std::string_view path) {
  if (path.empty()) return std::string(path);
  // The error code overload does not throw for a file system error; the path is then kept as
  // given. Links and ".." are not resolved.
  std::error_code ec;
  const std::filesystem::path made = std::filesystem::absolute(std::filesystem::path(path), ec);
  if (ec) return std::string(path);
  return made.string();
}

}  // namespace last_session

last_session::LastSession DocumentFiles::open_session() const {
  last_session::LastSession out;
  for (const folium_engine::DocId id : documents_.tab_documents()) {
    // The limit counts recorded files, so tabs without a path do not use it up.
    if (out.files.size() == last_session::kMaxFiles) break;
    const auto* doc = documents_.document(id);
    if (doc == nullptr || !doc->path) continue;
    out.files.push_back({last_session::absolute(*doc->path), documents_.page_shown(id)});
  }
  if (const auto id = documents_.active()) {
    if (const auto* doc = documents_.document(*id); doc != nullptr && doc->path)
      out.active = last_session::absolute(*doc->path);
  }
  return out;
}

void DocumentFiles::reopen_last_files(const std::vector<std::string>& paths) {
  // Taken out before the preference is looked at, so the record is gone after the first call even
  // when nothing is reopened.
  const last_session::LastSession record = std::exchange(sessions_.last, {});
  if (!prefs_.preferences().reopen_last_session) return;

  std::vector<std::string> skip;
  for (const auto& p : paths) skip.push_back(last_session::absolute(p));
  for (const auto& meta : recovery_.metas)
    if (meta.path) skip.push_back(last_session::absolute(*meta.path));

  std::optional<PasswordPrompt>& prompt = passwords_.password_prompt;
  // The prompt slot is emptied first so that a prompt found in it after open_path() must come from
  // that file. One that was already waiting wins over those raised here.
  std::optional<PasswordPrompt> set_aside = std::exchange(prompt, std::nullopt);
  bool kept_prompt = false;
  std::optional<folium_engine::DocId> remembered;
  for (const auto& entry : record.files) {
    if (std::find(skip.begin(), skip.end(), entry.path) != skip.end()) continue;
    // Read anew for each entry: it catches a path listed twice in the record, and its size tells
    // below whether a tab was added.
    const auto before = documents_.tab_documents();
    const bool open_already = std::any_of(before.begin(), before.end(), [&](auto id) {
      const auto* doc = documents_.document(id);
      return doc != nullptr && doc->path && last_session::absolute(*doc->path) == entry.path;
    });
    if (open_already) continue;
    store_.open_path(entry.path);
    if (prompt) {
      // Only the first file that asks for a password keeps its prompt.
      if (!set_aside && !kept_prompt) {
        set_aside = std::move(prompt);
        kept_prompt = true;
      }
      prompt.reset();
    }
    // No new tab means the file did not open, or waits for its password, so there is no page to
    // restore.
    if (const auto tabs = documents_.tab_documents(); tabs.size() > before.size()) {
      store_.show_page(tabs.back(), entry.page);
      if (record.active && entry.path == *record.active) remembered = tabs.back();
    }
  }
  prompt = std::move(set_aside);
  // Done after the loop, since files opened later could otherwise end up in front of the
  // remembered one.
  if (remembered) (void)documents_.bring_forward(*remembered);
}

}  // namespace folium_ui
