#pragma once
// Where a tab of the inspector asks the view to go: a page, a destination, or a place on a
// page to bring into view.

#include <array>
#include <cstdint>
#include <variant>

#include "folium/render/inspect/doc_info.hpp"

namespace folium_ui::panels {

// A navigation request of the inspector's tabs.
struct NavAction {
  struct Page {
    std::uint64_t page = 0;
    friend bool operator==(const Page&, const Page&) = default;
  };
  struct Dest {
    folium_render::inspect::DestView view;
    std::uint64_t page = 0;
    friend bool operator==(const Dest&, const Dest&) = default;
  };
  struct Reveal {
    std::uint64_t page = 0;
    std::array<float, 4> rect{};
    friend bool operator==(const Reveal&, const Reveal&) = default;
  };
  std::variant<Page, Dest, Reveal> value;
  friend bool operator==(const NavAction&, const NavAction&) = default;
};

}  // namespace folium_ui::panels
