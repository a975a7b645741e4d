#pragma once
// The quick bar: the floating tool column at the top left of a tab's pages. It picks the
// window's page tool (Select, Hand, the three comment groups, Fill & Sign) and their
// menus, shows the Fill & Sign text size and the comment tool's controls, and passes a
// colour picked there on to the selected comment.

#include <functional>
#include <optional>

#include "folium/engine/edit.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/canvas/quick_tool.hpp"
#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui {
class FoliumApp;
}

namespace folium_ui::canvas {

// The comment tool that makes an annotation of this subtype (and intent).
std::optional<CommentTool> tool_for(std::string_view subtype, std::optional<std::string_view> intent);

// Font sizes the Fill & Sign text field keeps to.
inline constexpr double kMinFillText = 4;
inline constexpr double kMaxFillText = 300;

// The command side of the tools: a comment command makes its tool active and the tool of
// its group; a Fill & Sign command makes its tool active. False for any other id.
bool start_quick_tool(FoliumApp& app, std::string_view command);
// Back to the Select tool.
void choose_select(FoliumApp& app);

// Draws the bar for the tab being drawn, its top-left corner 14 points inside `area`.
void quick_bar(FoliumApp& app, const theme::Tokens& tokens, loom_ui::gui::Rect area);

}  // namespace folium_ui::canvas
