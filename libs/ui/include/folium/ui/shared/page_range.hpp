#pragma once
// Which pages a dialog acts on, as its page rows choose them: all, the current page or a span;
// and the page range chooser of the document tools: all pages or a span, with only their
// even or odd pages.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "folium/engine/combine.hpp"
#include "loom/ui/gui/context.hpp"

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

namespace folium_ui::marks_ui {

// The pages a document tool acts on: the whole document, or a span of 1-based page numbers,
// each optionally cut to its even or its odd pages. `from` and `to` need not be in order.
struct PageRange {
  bool all_pages = true;
  std::uint64_t from = 1;
  std::uint64_t to = 1;
  folium_engine::PageParity parity = folium_engine::PageParity::All;
  // The 0-based pages the choice selects of `count`, ascending and each below `count`;
  // empty when none.
  std::vector<std::size_t> pages(std::uint64_t count) const;
  // The chooser's row with its top left at `at`, over a document of `count` pages: "All
  // pages", "Pages from" with its two numbers, and the "Subset" choice. Gives the row's height.
  float ui(loom_ui::gui::Ui& ui, loom_ui::gui::Vec2 at, std::uint64_t count);
  friend bool operator==(const PageRange&, const PageRange&) = default;
};

}  // namespace folium_ui::marks_ui
