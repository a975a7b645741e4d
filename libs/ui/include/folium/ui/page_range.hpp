#pragma once
// Which pages a dialog acts on, as its page rows choose them: all, the current page or a span.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace folium_ui::pageboxes {

// Which pages: all of them, the current page, or a span of 1-based pages.
struct PageRange {
  enum class Scope : std::uint8_t { All, Current, Span };
  Scope scope = Scope::All;
  std::uint64_t from = 1;
  std::uint64_t to = 1;
  // The 0-based pages it selects of `count`, ascending, with `current` the view's current
  // page; empty when none.
  std::vector<std::size_t> pages(std::size_t current, std::size_t count) const;
  friend bool operator==(const PageRange&, const PageRange&) = default;
};

}  // namespace folium_ui::pageboxes
