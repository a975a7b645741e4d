#pragma once
// The Fill & Sign tools in the order the rest of the program numbers them, the command
// that chooses each, and the text box a Text click opens.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "folium/ui/drag_preview.hpp"
#include "folium/ui/quick_tool.hpp"

namespace folium_ui::fill_sign {

using FillTool = canvas::FillTool;

// The command of each tool ("sign.fill.text" … "sign.fill.initials").
std::string_view command_of(FillTool tool);
// The tool of exactly one of those commands; none for any other id.
std::optional<FillTool> from_command(std::string_view command);

// The text being typed on a page: `at` is its anchor (the click raised by 0.3 × size).
struct TypeBox {
  std::string text;
  std::uint32_t page = 0;
  std::array<double, 2> at{};
  double size = 10;
  bool focus = true;
  friend bool operator==(const TypeBox&, const TypeBox&) = default;
};

// What the Fill & Sign tools keep for each tab: the text being typed on a page, at most
// one, and the preview of a picture signature being dragged or resized (which the page
// surface prepares for the selected stamp).
struct FillSignView {
  std::optional<TypeBox> type_box;
  drag_preview::Cache signature_drag;
};

}  // namespace folium_ui::fill_sign
