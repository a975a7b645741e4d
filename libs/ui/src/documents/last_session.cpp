// The last session: the record of the open tabs, and opening its files again at start.

#include "folium/ui/documents/last_session.hpp"

#include <algorithm>
#include <filesystem>

#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/family.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/documents/recovery_service.hpp"

namespace folium_ui {

namespace last_session {

std::string absolute(std::string_view path) {
  if (path.empty()) return std::string(path);
  std::error_code ec;
  const std::filesystem::path made = std::filesystem::absolute(std::filesystem::path(path), ec);
  if (ec) return std::string(path);
  return made.string();
}

}  // namespace last_session

last_session::LastSession DocumentFiles::open_session() const {
  last_session::LastSession out;
  for (const folium_engine::DocId id : documents_.tab_documents()) {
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

void last_session::reopen_last_files(FoliumApp& app, const std::vector<std::string>& paths) {
  const last_session::LastSession record =
      std::exchange(document_files_of(app).sessions().last, {});
  if (!app.prefs.reopen_last_session) return;

  std::vector<std::string> skip;
  for (const auto& p : paths) skip.push_back(last_session::absolute(p));
  for (const auto& meta : app.recovery->metas)
    if (meta.path) skip.push_back(last_session::absolute(*meta.path));

  std::optional<PasswordPrompt> set_aside = std::exchange(app.password_prompt, std::nullopt);
  bool kept_prompt = false;
  std::optional<std::size_t> remembered;
  for (const auto& entry : record.files) {
    if (std::find(skip.begin(), skip.end(), entry.path) != skip.end()) continue;
    const bool open_already =
        std::any_of(views_of(app.tabs).begin(), views_of(app.tabs).end(), [&](const auto& v) {
          const auto* doc = app.session.get(v.doc);
          return doc != nullptr && doc->path && last_session::absolute(*doc->path) == entry.path;
        });
    if (open_already) continue;
    const std::size_t before = app.tabs.size();
    app.opener->open_path(entry.path);
    if (app.password_prompt) {
      // Only the first file that asks for a password keeps its prompt.
      if (!set_aside && !kept_prompt) {
        set_aside = std::move(app.password_prompt);
        kept_prompt = true;
      }
      app.password_prompt.reset();
    }
    if (app.tabs.size() > before) {
      canvas::DocView& view = app.tabs.back()->view;
      // A page past the end shows the last page.
      if (view.page_count > 0) view.go_to_page(std::min(entry.page, view.page_count - 1));
      if (record.active && entry.path == *record.active) remembered = app.tabs.size() - 1;
    }
  }
  app.password_prompt = std::move(set_aside);
  if (remembered) app.active_tab = remembered;
}

}  // namespace folium_ui
