#pragma once
// A drop-down the page dialogs share: a ready-made list of texts with one chosen, as wide
// as its longest text and never narrower than the dialog asks.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/ui/look/fields.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::page_parts {

// A combo box of `texts` with `chosen` selected, its top left at `at` in a child of `ui`
// named `salt`; `pick` gets the index chosen.
inline void text_combo(loom_ui::gui::Ui& ui, const char* salt, loom_ui::gui::Vec2 at,
                       float min_width, std::string_view label,
                       const std::vector<std::string>& texts, std::size_t chosen,
                       const std::function<void(std::size_t)>& pick) {
  std::vector<widgets::ComboItem> items;
  float width = min_width;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    items.push_back({texts[i], i == chosen});
    width = std::max(width, widgets::combo_width(ui.ctx(), texts[i]));
  }
  loom_ui::gui::Ui cell = ui.child(salt, ui.rect());
  (void)widgets::combo(cell, at, width, label, chosen < texts.size() ? texts[chosen] : "", items,
                       [&](std::size_t i) {
                         pick(i);
                         return true;
                       });
}

}  // namespace folium_ui::page_parts
