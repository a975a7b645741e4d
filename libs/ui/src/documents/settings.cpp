// The documents' settings: reopening the last session, the session kept for it, and
// reloading files changed on disk.

#include <nlohmann/json.hpp>

#include "folium/ui/shared/settings_registry.hpp"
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
json write_last_session(const DocumentFiles& files, const Preferences& prefs) {
  if (!prefs.reopen_last_session) return nullptr;
  const documents::Sessions& kept = files.sessions();
  if (kept.stored && kept.stored_current) return session_json(*kept.stored);
  return session_json(files.open_session());
}

// Always assigned: at most 64 files with a path, a page that is not a whole number
// counting as the first.
void read_last_session(last_session::LastSession& last, const Saved& saved) {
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

constexpr Key kDocumentKeys[] = {
    {.key = "reopen_last_session", .fresh = "false"},
    {.key = "last_session", .fresh = "null"},
    {.key = "reload_changed_files", .fresh = "true"},
};

}  // namespace

std::span<const Key> document_keys() { return kDocumentKeys; }

}  // namespace folium_ui::settings

namespace folium_ui {

void DocumentFiles::register_settings(settings::Registry& r, Preferences& prefs) {
  using settings::Saved;
  settings::bind_flag(r, "reopen_last_session", prefs.reopen_last_session);
  r.bind(
      "last_session", [this, &prefs] { return settings::write_last_session(*this, prefs); },
      [this](const Saved& s) { settings::read_last_session(sessions().last, s); });
  settings::bind_flag(r, "reload_changed_files", prefs.reload_changed_files);
}

}  // namespace folium_ui
