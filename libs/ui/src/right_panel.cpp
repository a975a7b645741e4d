// The inspector's panels by the names the settings and the control channel give them.

#include <array>
#include <cstddef>

#include "folium/ui/right_panel.hpp"

namespace folium_ui {

namespace {
constexpr std::array<std::string_view, 11> kRightPanels{
    "Comments",   "Bookmarks",     "Pages", "Fields", "Layers", "Attachments",
    "Signatures", "Accessibility", "Tags",  "Search", "Compare"};
}

std::optional<RightPanel> RightPanel::parse(std::string_view name) {
  for (std::size_t i = 0; i < kRightPanels.size(); ++i)
    if (kRightPanels[i] == name) return RightPanel(static_cast<Value>(i));
  return std::nullopt;
}
std::string_view RightPanel::name() const { return kRightPanels[value_]; }

}  // namespace folium_ui
