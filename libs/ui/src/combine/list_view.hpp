#pragma once
// The combine workspace's list view: the table "combine-files" with its sortable, movable
// and resizable headings, one row per file with its Pages field, and the row drags.

#include <optional>
#include <vector>

#include "folium/ui/combine/actions.hpp"
#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui {
class CombineWorkspace;
}

namespace folium_ui::combine_ui {

// The red of the workspace's problems: range errors, unreadable files, the unlock error.
inline constexpr theme::Color kProblemRed = theme::rgb(0xD7373F);

// What the page lends the list for one frame and what the list hands back.
struct ListInput {
  const std::vector<RangeCheck>& checks;
  const std::vector<bool>& selected;
  const std::vector<bool>& repeated;
  std::optional<CombineAction>& action;
  bool& range_focused;
  bool& range_changed;
};

void list_view(CombineWorkspace& combine, loom_ui::gui::Ui& ui, const theme::Tokens& tk, ListInput& in);

}  // namespace folium_ui::combine_ui
