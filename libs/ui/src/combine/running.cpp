// The combine itself, closing the workspace and the field-name conflict preview. The
// combine runs synchronously in the frame of the Combine click, as the session's combine
// is one call over shared bytes; its wait is bounded by the staging limits (1,000 files).

#include <algorithm>
#include <cctype>

#include <set>
#include "folium/engine/session.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/engine/combine.hpp"
#include "folium/engine/creating.hpp"

namespace folium_ui {

// Named, not anonymous: the files of this folder are compiled together in batches.
namespace running_detail {

using combine_ui::CombineFile;

// Files that cannot be read or copied are left out; locked files block the combine.
bool joins_combine(const CombineFile& file) {
  return !(file.problem && file.lock == combine_ui::Lock::None);
}

bool blank_range(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace running_detail
using namespace running_detail;

void CombineWorkspace::staged() {
  std::vector<folium_engine::CombineSource> sources;
  std::vector<std::uint64_t> keys;
  std::vector<std::optional<std::string>> passwords;
  std::set<std::uint64_t> distinct;
  for (const CombineFile& file : this->files) {
    if (!joins_combine(file)) continue;
    sources.push_back(folium_engine::CombineSource{
        combine_ui::part_title(file.name), file.bytes,
        blank_range(file.range) ? std::nullopt : std::optional<std::string>(file.range)});
    keys.push_back(file.source);
    passwords.push_back(file.password);
    distinct.insert(file.source);
  }
  if (sources.empty()) return;
  auto combined =
      folium_engine::combine_grouped(documents_.session().new_files(), sources, keys, passwords);
  if (!combined) {
    notices_.notify("Couldn't combine files: {e}", {{"e", i18n::describe(combined.error())}});
    return;
  }
  close_tab();
  i18n::Text message =
      i18n::Text::filled("Combined {n} files", {{"n", std::to_string(distinct.size())}});
  documents_.open_created("Combined.pdf", std::move(*combined), std::move(message));
}

void CombineWorkspace::close_tab() {
  const bool on_screen = showing();
  const std::uint64_t revision = tab.revision;
  // The pools' workers keep their own handles of the bytes and passwords they read.
  thumbs.close(workspace_.gui());
  tab = combine_ui::CombineTab{};
  // A drag that began before the close must not match the fresh list.
  tab.revision = revision + 1;
  files.clear();
  conflicts = {};
  // The last tab comes to the front, or the home page when there is none.
  if (on_screen) {
    const std::vector<folium_engine::DocId> open = documents_.tab_documents();
    if (open.empty() || !documents_.bring_forward(open.back())) documents_.show_home();
  }
}

void CombineWorkspace::show() {
  tab.open = true;
  tab.showing = true;
  documents_.show_home();
}

void CombineWorkspace::refresh_conflicts() {
  std::vector<std::pair<std::uint64_t, bool>> key;
  key.reserve(files.size());
  for (const CombineFile& file : files) key.emplace_back(file.id, file.password.has_value());
  if (conflicts.key == key && conflicts.lists.size() == files.size())
    return;
  std::vector<folium_engine::CombineSource> parts;
  std::vector<std::optional<std::string>> passwords;
  std::vector<std::uint64_t> firsts;
  for (const CombineFile& file : files) {
    if (std::find(firsts.begin(), firsts.end(), file.source) != firsts.end()) continue;
    firsts.push_back(file.source);
    parts.push_back(folium_engine::CombineSource{file.name, file.bytes, std::nullopt});
    passwords.push_back(file.password);
  }
  // Two or more sources can collide; a single one renames nothing.
  std::vector<folium_engine::Renames> lists;
  if (parts.size() > 1)
    lists = folium_engine::combine_field_conflicts(documents_.session().faults, parts, passwords);
  conflicts.key = std::move(key);
  conflicts.lists.clear();
  for (const CombineFile& file : files) {
    const auto rank = static_cast<std::size_t>(
        std::find(firsts.begin(), firsts.end(), file.source) - firsts.begin());
    conflicts.lists.push_back(rank < lists.size() ? lists[rank]
                                                          : folium_engine::Renames{});
  }
}

}  // namespace folium_ui
