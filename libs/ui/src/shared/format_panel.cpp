/*
 * Draws the text format controls for one frame and gives back a changed copy of the format, or
 * nothing when the frame left it as it was. The controls run downwards by moving the column's y,
 * and each one writes its choice into a local copy. The caller's own value is only read, so a
 * choice takes hold once the caller stores the result.
 */
#include "folium/ui/shared/format_panel.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/logo.hpp"
#include "folium/ui/look/swatches.hpp"
#include "folium/ui/look/widgets.hpp"
#include "look/gui_names.hpp"

namespace folium_ui {

namespace {

namespace gui = loom_ui::gui;
using folium_edit::added::TextContent;

// %g drops trailing zeros: 12.0 reads "12 pt" and 10.5 reads "10.5 pt".
std::string points(double size) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", size);
  return i18n::fmt("{size} pt", {{"size", buffer}});
}

}  // namespace

std::optional<TextContent> format_panel(panels::Column& col, const theme::Tokens& tokens,
                                        const TextContent& current) {
  TextContent edited = current;
  col.y = widgets::section_title(col.ui, {col.x0(), col.y}, "Format text");
  // The position in this list is the stored family number, so the order must stay. A number above
  // 2 marks no entry, and the box then shows the last name.
  static constexpr std::string_view kFamilies[] = {"Helvetica", "Times", "Courier"};
  std::vector<widgets::ComboItem> families;
  for (std::size_t i = 0; i < 3; ++i)
    families.push_back({std::string(kFamilies[i]), i == edited.family});
  (void)widgets::combo(col.ui, {col.x0(), col.y}, 110, "Font", kFamilies[std::min<std::uint8_t>(edited.family, 2)],
                       families, [&](std::size_t i) {
                         edited.family = static_cast<std::uint8_t>(i);
                         return true;
                       });
  static constexpr double kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72};
  std::vector<widgets::ComboItem> sizes;
  // Sizes match exactly: 13 is shown on the box but marks no entry in the list.
  for (const double s : kSizes) sizes.push_back({points(s), s == edited.font_size});
  (void)widgets::combo(col.ui, {col.x0() + 116, col.y}, 70, "Size", points(edited.font_size),
                       sizes, [&](std::size_t i) {
                         edited.font_size = kSizes[i];
                         return true;
                       });
  col.y += 30;
  float x = col.x0();
  if (icons::button(col.ui, {x, col.y}, "bold", 26, edited.bold, i18n::t("Bold")).clicked)
    edited.bold = !edited.bold;
  x += 30;
  if (icons::button(col.ui, {x, col.y}, "italic", 26, edited.italic, i18n::t("Italic")).clicked)
    edited.italic = !edited.italic;
  x += 38;
  const struct {
    const char* icon;
    std::string_view hover;
  } aligns[] = {{"align-left", "Align left"},
                {"align-center", "Centre"},
                {"align-right", "Align right"},
                {"align-justify", "Justify"}};
  // The index is the stored alignment, 0 for left up to 3 for justify, so it follows the table's
  // order.
  for (std::uint8_t i = 0; i < 4; ++i) {
    if (icons::button(col.ui, {x, col.y}, aligns[i].icon, 26, edited.alignment == i,
                      i18n::t(aligns[i].hover))
            .clicked)
      edited.alignment = i;
    x += 30;
  }
  col.y += 32;
  // The child reaches to the panel's bottom because the grid's height is known only after drawing,
  // from picked.size.
  gui::Ui grid = col.ui.child("format-swatches", {col.x0(), col.y, col.x0() + col.width(), col.ui.rect().y1});
  const auto picked = swatches::swatch_grid(grid, {col.x0(), col.y}, edited.color);
  if (picked.chosen) edited.color = *picked.chosen;
  col.y += picked.size.y + 6;
  (void)panels::label(col, i18n::t("Thai and Arabic use regular fallback fonts when available."),
                      theme::proportional(12), tokens.text_muted);
  // Compared by value, so choosing what was already set counts as no change.
  if (edited == current) return std::nullopt;
  return edited;
}

}  // namespace folium_ui
