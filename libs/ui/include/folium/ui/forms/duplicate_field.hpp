#pragma once
// The Duplicate Field dialog's draft, started over by each opening from a field's menu.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace folium_ui::dialogs {

// The field, and onto which pages (1-based, inclusive).
struct DuplicateDraft {
  std::optional<std::string> name;
  bool all_pages = true;
  std::uint64_t from = 1;
  std::uint64_t to = 1;
  friend bool operator==(const DuplicateDraft&, const DuplicateDraft&) = default;
};
// The page indices (from 0) the draft puts the field on, of `pages` pages.
std::vector<std::size_t> duplicate_pages(const DuplicateDraft& draft, std::uint64_t pages);

}  // namespace folium_ui::dialogs
