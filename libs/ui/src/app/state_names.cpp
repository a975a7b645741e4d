#include "folium/ui/app/state_names.hpp"

#include <array>

#include "folium/ui/dialogs/registry.hpp"

namespace folium_ui {

namespace {

constexpr std::array<std::string_view, 5> kModes{"AllTools", "Read", "Edit", "Convert", "Sign"};

constexpr std::array<std::string_view, 5> kPropertiesPages{"Description", "InitialView", "Security",
                                                           "Fonts", "Advanced"};
constexpr std::array<std::string_view, 3> kMarksPages{"HeaderFooter", "Watermark", "Background"};
constexpr std::array<std::string_view, 3> kExportPages{"Image", "Text", "AllImages"};

std::string_view page_text(Dialog::Kind kind, std::uint8_t page) {
  auto pick = [page](const auto& names) -> std::string_view {
    return page < names.size() ? names[page] : std::string_view{};
  };
  switch (kind) {
    case Dialog::Properties:
      return pick(kPropertiesPages);
    case Dialog::Marks:
      return pick(kMarksPages);
    case Dialog::Export:
      return pick(kExportPages);
    default:
      return {};
  }
}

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

// Each kind's name is its family's registration; a kind nobody named reads as the first.
std::string Dialog::text() const {
  const dialogs::DialogRegistry& registry = dialogs::dialog_registry();
  std::string name(registry.name(kind));
  if (name.empty()) name = registry.name(Dialog::Kind{});
  if (!has_page(kind)) return name;
  return name + "(" + std::string(page_text(kind, page)) + ")";
}

}  // namespace folium_ui
