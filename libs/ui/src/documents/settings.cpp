// The documents' settings: reopening the last session, the session kept for it, and
// reloading files changed on disk.

#include <nlohmann/json.hpp>

#include "folium/ui/app.hpp"
#include "folium/ui/documents/last_session.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/app/settings.hpp"

namespace folium_ui::settings {

namespace {

using nlohmann::json;

json session_json(const last_session::LastSession& s) {
  json files = json::array();
  for (const auto& f : s.files) files.push_back(json{{"page", f.page}, {"path", f.path}});
  return json{{"active", s.active ? json(*s.active) : json(nullptr)}, {"files", std::move(files)}};
}

// Null unless the session is reopened: the one kept from the start while it still
// holds, else the documents open now.
json write_last_session(const FoliumApp& app) {
  if (!app.prefs.reopen_last_session) return nullptr;
  if (app.stored_session && app.stored_session_current) return session_json(*app.stored_session);
  return session_json(last_session::open_session(app));
}

// Always assigned: at most 64 files with a path, a page that is not a whole number
// counting as the first.
void read_last_session(FoliumApp& app, const Saved& saved) {
  app.last_session = {};
  const json* ls = saved.member("last_session");
  if (ls == nullptr || !ls->is_object()) return;
  if (const json* files = read::member(*ls, "files"); files && files->is_array()) {
    for (const auto& f : *files) {
      if (app.last_session.files.size() == 64) break;
      auto path = read::string(read::member(f, "path"));
      if (!path || path->empty()) continue;
      app.last_session.files.push_back(
          {*path, read::non_negative_integer(read::member(f, "page")).value_or(0)});
    }
  }
  app.last_session.active = read::string(read::member(*ls, "active"));
}

constexpr Setting kDocumentSettings[] = {
    {.key = "reopen_last_session",
     .fresh = "false",
     .write = [](const FoliumApp& a) { return json(a.prefs.reopen_last_session); },
     .read =
         [](FoliumApp& a, const Saved& s) {
           if (auto v = read::boolean(s.member("reopen_last_session")))
             a.prefs.reopen_last_session = *v;
         }},
    {.key = "last_session",
     .fresh = "null",
     .write = write_last_session,
     .read = read_last_session},
    {.key = "reload_changed_files",
     .fresh = "true",
     .write = [](const FoliumApp& a) { return json(a.prefs.reload_changed_files); },
     .read =
         [](FoliumApp& a, const Saved& s) {
           if (auto v = read::boolean(s.member("reload_changed_files")))
             a.prefs.reload_changed_files = *v;
         }},
};

}  // namespace

void register_documents(Registry& registry) { registry.add(kDocumentSettings); }

}  // namespace folium_ui::settings
