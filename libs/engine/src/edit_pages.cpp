// The special members of the family's variant, compiled here once.

#include "folium/engine/edit_pages.hpp"

#include <algorithm>
#include <set>

#include "edit_family_members.hpp"

namespace folium_engine::edits {

// Nothing is placed by a deletion, so the list is empty whatever the page count.
std::vector<std::uint64_t> DeletePages::placed_pages(const DeletePages&, std::uint64_t) {
  return {};
}

// Repeated pages count once, and the block is pushed back to fit: of 10 pages, moving {2, 3, 3} to
// 9 gives start 8 and places 8 and 9.
std::vector<std::uint64_t> MovePages::placed_pages(const MovePages& e, std::uint64_t pages) {
  const std::set<std::size_t> distinct(e.pages.begin(), e.pages.end());
  const std::uint64_t n = distinct.size();
  std::vector<std::uint64_t> placed;
  // Also keeps the unsigned pages - n below from wrapping.
  if (n == 0 || n > pages) return placed;
  const std::uint64_t start = std::min<std::uint64_t>(e.to, pages - n);
  for (std::uint64_t i = 0; i < n; ++i) placed.push_back(start + i);
  return placed;
}

std::vector<std::uint64_t> InsertBlankPage::placed_pages(const InsertBlankPage& e,
                                                         std::uint64_t pages) {
  // The zero test keeps pages - 1 from wrapping.
  return {pages == 0 ? 0 : std::min<std::uint64_t>(e.at, pages - 1)};
}

template struct Family<PageEdit::Value>;

}  // namespace folium_engine::edits
