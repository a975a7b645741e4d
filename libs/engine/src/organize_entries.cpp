// The page organisation entries the session's own steps of some edits call: page turns,
// importing pages and the bookmark tree.

#include "organize_entries.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <variant>

#include "folium/organize/import.hpp"
#include "folium/organize/outline.hpp"
#include "folium/organize/pages.hpp"

namespace folium_engine {
namespace {

namespace org = folium_organize;

}  // namespace

// Sets three entries of f and leaves the others as they were. The lambdas capture nothing, so they
// work only on the stores passed to them and may outlive this call.
void install_organize(EditFeatures& f) {
  f.page_rotation = [](const Store& store, std::size_t page) {
    return org::page_rotation(store, page);
  };
  f.import_pages = [](Store& store, const Store& source, const Pages& pages, std::size_t at,
                      bool keep_names)
      -> std::expected<std::vector<std::pair<std::string, std::string>>, org::OrganizeError> {
    // The import returns a pair, of which the string pairs in second are passed on and first is
    // dropped.
    auto done = org::import::import_pages_with(store, source, pages, at, keep_names);
    if (!done) return std::unexpected(std::move(done.error()));
    return std::move(done->second);
  };
  f.add_bookmark_tree =
      [](Store& store,
         const std::vector<Heading>& headings) -> std::expected<void, org::outline::OutlineError> {
    std::vector<org::outline::OutlineEntry> entries;
    entries.reserve(headings.size());
    for (const Heading& h : headings) {
      // The level is capped before it is narrowed to eight bits: 300 becomes 255, whereas a bare
      // cast would wrap it to 44 and put a deep heading at an unrelated level.
      const auto level = static_cast<std::uint8_t>(
          std::min<std::uint32_t>(h.level, std::numeric_limits<std::uint8_t>::max()));
      entries.push_back({h.text, h.page, std::nullopt, level});
    }
    auto made = org::outline::add_bookmark_tree(store, "Untitled", entries);
    if (!made) return std::unexpected(std::move(made.error()));
    return {};
  };
}

}  // namespace folium_engine
