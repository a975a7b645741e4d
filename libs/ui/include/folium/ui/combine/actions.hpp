#pragma once
// One user gesture of the combine workspace. Every view (keys, list, heading, grid, cards)
// produces at most one per frame; the page hands it to `CombineWorkspace::apply` after
// the frame's widgets are drawn, so views never change the list themselves.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

#include "folium/ui/combine/model.hpp"

namespace folium_ui::combine_ui {

// The modifiers of a click that the workspace reads.
struct Modifiers {
  bool shift = false;
  bool command = false;
};

namespace action {
struct ClickFile {
  std::size_t index = 0;
  Modifiers modifiers;
};
struct SelectAll {};
struct Step {
  bool forward = true;
  bool extend = false;
  unsigned stride = 1;
};
struct MoveUp {};
struct MoveDown {};
struct RemoveSelected {};
struct Remove {
  std::uint64_t id = 0;
};
struct PreviewFile {
  std::uint64_t id = 0;
};
struct PreviewSelection {};
struct PreviewPage {
  std::uint64_t id = 0;
  std::uint64_t position = 0;
};
struct Expand {
  std::uint64_t id = 0;
  bool open = true;
};
struct ExpandAll {
  bool open = true;
};
struct ClickPage {
  Modifiers modifiers;
  std::uint64_t id = 0;
  std::uint64_t position = 0;
};
struct MovePages {
  std::uint64_t revision = 0;
  std::size_t gap = 0;
  std::uint64_t id = 0;
  std::uint64_t position = 0;
};
struct RemovePages {
  std::optional<PageKey> key;
};
struct DropOnFile {
  std::size_t from = 0;
  std::size_t onto = 0;
};
struct DropAtGap {
  std::uint64_t id = 0;
  std::uint64_t revision = 0;
  std::size_t gap = 0;
};
struct SortBy {
  SortKey key = SortKey::Name;
};
struct Unlock {
  std::optional<std::size_t> row;
  std::pair<float, float> at{0, 0};
};
}  // namespace action

using CombineAction =
    std::variant<action::ClickFile, action::SelectAll, action::Step, action::MoveUp,
                 action::MoveDown, action::RemoveSelected, action::Remove, action::PreviewFile,
                 action::PreviewSelection, action::PreviewPage, action::Expand,
                 action::ExpandAll, action::ClickPage, action::MovePages, action::RemovePages,
                 action::DropOnFile, action::DropAtGap, action::SortBy, action::Unlock>;

// The grid step rule over m cells from p with stride s: the target cell, none for no cells.
std::optional<std::size_t> step_cell(std::size_t cells, std::size_t p, unsigned stride,
                                     bool forward);

}  // namespace folium_ui::combine_ui
