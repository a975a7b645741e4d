#pragma once
// The Print dialog's drawing: the options column, the sheet preview and the button row,
// all reading and writing the printing family's Print draft, and the printer-properties
// panel with the driver's own options.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "folium/print/layout.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/print/draft.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui {
namespace dialogs {
struct DialogOutcome;
}  // namespace dialogs
}  // namespace folium_ui

namespace folium_ui::print_ui {

inline constexpr float kColumnWidth = 470;
inline constexpr float kPreviewWidth = 320;
inline constexpr float kPreviewHeight = 380;
inline constexpr float kColumnGap = 12;
// The preview leaves 12 px on each side of the sheet.
inline constexpr float kSheetRoomWidth = kPreviewWidth - 24;
inline constexpr float kSheetRoomHeight = kPreviewHeight - 24;
// The tint of page images while grayscale printing is chosen.
inline constexpr std::uint8_t kGrayscaleTint = 235;

// What one frame of the dialog works from: the settings or their message, and the sheets.
struct Frame {
  std::expected<folium_print::Settings, i18n::Text> settings;
  std::vector<folium_print::Sheet> sheets;
  std::vector<folium_print::PageSize> page_sizes;
};
// The frame for a document with these pages (display sizes) and labels; the draft's
// shown sheet is held within the sheets.
Frame frame_of(PrintDraft& draft, std::vector<folium_print::PageSize> page_sizes,
               const std::vector<std::string>& labels);

// The sheet's scale in pixels per point in the preview.
float sheet_scale(const folium_print::Sheet& sheet);

// A page's preview image, when it is ready: its texture.
using PageImages = std::function<std::optional<void*>(std::uint64_t page)>;
// The printer-properties panel from `y` within the column `x`..`x + width`; gives its bottom.
float driver_options_panel(loom_ui::gui::Ui& ui, PrintDraft& draft, float x, float y, float width);

}  // namespace folium_ui::print_ui
