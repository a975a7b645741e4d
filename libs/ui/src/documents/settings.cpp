// The documents' settings: reopening the last session, the session kept for it, and
// reloading files changed on disk.

#include <nlohmann/json.hpp>

#include "folium/ui/app/settings.hpp"
#include "folium/ui/documents/family.hpp"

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
  if (!preferences_of(app).reopen_last_session) return nullptr;
  const DocumentFiles& files = document_files_of(app);
  const documents::Sessions& kept = files.sessions();
  if (kept.stored && kept.stored_current) return session_json(*kept.stored);
  return session_json(files.open_session());
}

// Always assigned: at most 64 files with a path, a page that is not a whole number
// counting as the first.
void read_last_session(FoliumApp& app, const Saved& saved) {
  last_session::LastSession& last = document_files_of(app).sessions().last;
  last = {};
  const json* ls = saved.member("last_session");
  if (ls == nullptr || !ls->is_object()) return;
  if (const json* files = read::member(*ls, "files"); files && files->is_array()) {
    for (const auto& f : *files) {
      if (last.files.size() == 64) break;
      auto path = read::string(read::member(f, "path"));
      if (!path || path->empty()) continue;
      last.files.push_back(
          {*path, read::non_negative_integer(read::member(f, "page")).value_or(0)});
    }
  }
  last.active = read::string(read::member(*ls, "active"));
}

constexpr Setting kDocumentSettings[] = {
    {.key = "reopen_last_session",
     .fresh = "false",
     .write = [](const FoliumApp& a) { return json(preferences_of(a).reopen_last_session); },
     .read =
         [](FoliumApp& a, const Saved& s) {
           if (auto v = read::boolean(s.member("reopen_last_session")))
             preferences_of(a).reopen_last_session = *v;
         }},
    {.key = "last_session",
     .fresh = "null",
     .write = write_last_session,
     .read = read_last_session},
    {.key = "reload_changed_files",
     .fresh = "true",
     .write = [](const FoliumApp& a) { return json(preferences_of(a).reload_changed_files); },
     .read =
         [](FoliumApp& a, const Saved& s) {
           if (auto v = read::boolean(s.member("reload_changed_files")))
             preferences_of(a).reload_changed_files = *v;
         }},
};

}  // namespace

void register_documents(Registry& registry) { registry.add(kDocumentSettings); }

}  // namespace folium_ui::settings
