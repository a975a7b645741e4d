// The home screen's settings: the recent files and the pinned folders.

#include <algorithm>

#include <nlohmann/json.hpp>

#include "folium/ui/home/folder_records.hpp"
#include "folium/ui/recent_file.hpp"
#include "folium/ui/shared/settings_registry.hpp"
#include "folium/ui/home/family.hpp"
#include "folium/ui/home/pinned.hpp"

namespace folium_ui::settings {

namespace {

using nlohmann::json;

// Reads one entry, or nothing if any of its four fields is missing or of the wrong kind. The
// indexes into m follow the order of the names asked for, so the two must be changed together.
std::optional<RecentFile> recent_file(const json& v) {
  auto m = read::record(v, {"name", "path", "pages", "size"});
  if (m.empty()) return std::nullopt;
  auto name = read::string(m[0]);
  auto path = read::string(m[1]);
  auto pages = read::non_negative_integer(m[2]);
  auto size = read::non_negative_integer(m[3]);
  if (!name || !path || !pages || !size) return std::nullopt;
  return RecentFile{*name, *path, *pages, *size};
}

// The names written here must match those recent_file asks for, or the saved list could not be
// read back.
json write_recent(const std::vector<RecentFile>& recent) {
  json out = json::array();
  for (const auto& r : recent)
    out.push_back(json{{"name", r.name}, {"path", r.path}, {"pages", r.pages}, {"size", r.size}});
  return out;
}

// All or nothing; files gone from disk are dropped.
void read_recent(HomeScreen& home, const Saved& saved) {
  const json* r = saved.member("recent");
  // With no saved array the present list is left as it is.
  if (r == nullptr || !r->is_array()) return;
  std::vector<RecentFile> list;
  for (const auto& e : *r) {
    auto file = recent_file(e);
    // Returning here skips restore_recent, so one bad entry leaves the home screen's list
    // untouched.
    if (!file) return;
    list.push_back(std::move(*file));
  }
  home.restore_recent(std::move(list));
}

json write_pinned_folders(const folium_ui::folders_ui::PinnedFolders& pins) {
  json out = json::array();
  for (const auto& f : pins.folders) out.push_back(f);
  return out;
}

// At most 8, cleaned, no two equal; a new set is scanned at once.
void read_pinned_folders(folium_ui::folders_ui::PinnedFolders& pins, const Saved& saved) {
  const json* p = saved.member("pinned_folders");
  if (p == nullptr || !p->is_array()) return;
  std::vector<std::string> folders;
  for (const auto& e : *p) {
    // The limit counts accepted folders, so entries skipped below use up no place: ten entries of
    // which two are repeats still give 8.
    if (folders.size() == 8) break;
    if (!e.is_string()) continue;
    auto clean = folders_ui::clean(e.get_ref<const std::string&>());
    // Compared after cleaning, so two spellings that clean to the same path count as one. A bad
    // entry is skipped here and does not reject the whole list.
    if (!clean || std::ranges::find(folders, *clean) != folders.end()) continue;
    folders.push_back(std::move(*clean));
  }
  pins.folders = std::move(folders);
  // Listings and expanded marks belong to the old folders by path, so they go together with them.
  pins.listings.clear();
  pins.expanded.clear();
  pins.dirty = true;
}

constexpr Key kHomeKeys[] = {
    {.key = "recent", .fresh = "[]"},
    {.key = "pinned_folders", .fresh = "[]"},
};

}  // namespace

std::span<const Key> home_keys() { return kHomeKeys; }

}  // namespace folium_ui::settings

namespace folium_ui {

// The callbacks hold this screen's address, so the screen must live as long as the registry may
// call them.
void HomeScreen::register_settings(settings::Registry& r) {
  using settings::Saved;
  r.bind(
      "recent", [this] { return settings::write_recent(recent()); },
      [this](const Saved& s) { settings::read_recent(*this, s); });
  r.bind(
      "pinned_folders", [this] { return settings::write_pinned_folders(pinned().state); },
      [this](const Saved& s) { settings::read_pinned_folders(pinned().state, s); });
}

}  // namespace folium_ui
