#pragma once
// The find bar that edits a document tab's find, and the status line it shows.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "folium/ui/text_find.hpp"
#include "folium/ui/look/line_edit.hpp"
#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::canvas {

// What the find bar asks of its host for the frame.
enum class FindNav : std::uint8_t { None, Next, Previous };

// The status line: empty for a blank query; "{c} of {n}{more}" with matches; else the
// searching count until every page is searched, then "No matches". Translated.
std::string find_status(const Find& find, std::uint64_t searched, std::uint64_t page_count);

// Draws the bar's row into `ui` (its top-left corner at the rectangle's); sets `nav` and
// `close` when asked. The query box keeps the editing keys over `clipboard`. Gives the
// size the row took.
loom_ui::gui::Vec2 find_bar(loom_ui::gui::Ui& ui, const theme::Tokens& tokens, Find& find,
                            std::uint64_t page_count, std::uint64_t searched, FindNav& nav,
                            bool& close, const widgets::Clipboard& clipboard = {});

// The width of the bar's row for its current status, to place it by its right edge.
float find_bar_width(loom_ui::gui::Context& ctx, const Find& find, std::uint64_t page_count,
                     std::uint64_t searched);

}  // namespace folium_ui::canvas
