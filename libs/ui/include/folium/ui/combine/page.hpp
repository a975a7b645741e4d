#pragma once
// The combine tab's page: before drawing it derives the frame's data (range checks, the
// conflict preview, duplicate flags, the Combine blocker) and prunes stale selection; it
// turns keys into an action, draws the header, toolbar, hint, list, footer and prompts,
// keeps the undo snapshot of a Pages edit, and applies the frame's one action and the
// Combine command after the widgets are drawn (CombineWorkspace::page).

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "folium/ui/combine/actions.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::combine_ui {

// The text that says why Combine cannot run now, or none.
std::optional<std::string> combine_blocker(std::vector<CombineFile>& files);

// One flag per file: added more than once (equal name, size and bytes from other sources).
std::vector<bool> repeated_flags(const std::vector<CombineFile>& files);

// The drag payload of a column heading.
struct HeadingDrag {
  SortKey key = SortKey::Name;
};

// What one heading cell reports.
struct HeadingMove {
  SortKey dragged = SortKey::Name;
  SortKey target = SortKey::Name;
  bool after = false;
};
struct HeadingSort {
  SortKey key = SortKey::Name;
};
struct HeadingReset {};
using HeadingAction = std::variant<HeadingMove, HeadingSort, HeadingReset>;

// The column order after a heading move (the old order when the move makes no sense).
std::array<SortKey, 5> moved_columns(const std::array<SortKey, 5>& order, const HeadingMove& move);
// The default widths of the five columns by key for a table `available` points wide.
std::array<float, 5> default_widths(float available);
// The least width of each column by key.
inline constexpr std::array<float, 5> kMinWidths{120, 110, 60, 80, 100};

}  // namespace folium_ui::combine_ui
