// The inspector's panels by the names the settings and the control channel give them.

#include <array>

#include "folium/feature/names.hpp"
#include "folium/ui/shared/right_panel.hpp"

namespace folium_ui {

namespace {
constexpr std::array<std::string_view, 11> kRightPanels{
    "Comments",   "Bookmarks",     "Pages", "Fields", "Layers", "Attachments",
    "Signatures", "Accessibility", "Tags",  "Search", "Compare"};
}

std::optional<RightPanel> RightPanel::parse(std::string_view name) {
  if (auto value = folium_feature::value_named<Value>(kRightPanels, name)) return RightPanel(*value);
  return std::nullopt;
}
std::string_view RightPanel::name() const { return folium_feature::name_of(kRightPanels, value_); }

}  // namespace folium_ui
