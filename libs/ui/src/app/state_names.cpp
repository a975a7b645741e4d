/*
 * Gives the mode, the right panel and the left panel their text forms.
 */
#include "folium/ui/app/state_names.hpp"

#include <array>

namespace folium_ui {

namespace {

// The order must match the numbering of Mode::Value, which is used as the index: value 2 reads
// "Edit", and a value of 5 falls back to "AllTools".
constexpr std::array<std::string_view, 5> kModes{"AllTools", "Read", "Edit", "Convert", "Sign"};

}  // namespace

std::string_view state_text(Mode mode) {
  const auto i = static_cast<std::size_t>(static_cast<Mode::Value>(mode));
  return i < kModes.size() ? kModes[i] : kModes[0];
}

std::string_view state_text(RightPanel panel) { return panel.name(); }

std::string LeftPanel::text() const {
  if (const auto* tool = std::get_if<Tool>(&value)) return "Tool(\"" + tool->group + "\")";
  return "AllTools";
}

}  // namespace folium_ui
