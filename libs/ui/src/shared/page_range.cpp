// The pages a page range selects.

#include "folium/ui/shared/page_range.hpp"

#include <algorithm>

namespace folium_ui::pageboxes {

std::vector<std::size_t> PageRange::pages(std::size_t current, std::size_t count) const {
  std::vector<std::size_t> out;
  if (count == 0) return out;
  switch (scope) {
    case Scope::All:
      for (std::size_t p = 0; p < count; ++p) out.push_back(p);
      break;
    case Scope::Current:
      // A current page beyond the end means the last page.
      out.push_back(std::min(current, count - 1));
      break;
    case Scope::Span: {
      const std::uint64_t first = from == 0 ? 0 : from - 1;
      const std::uint64_t end = std::min<std::uint64_t>(count, to);
      for (std::uint64_t p = first; p < end; ++p) out.push_back(static_cast<std::size_t>(p));
      break;
    }
  }
  return out;
}

}  // namespace folium_ui::pageboxes
