#pragma once
// The tools the pointer works with on the pages, one record the document area keeps: the
// page tool chosen, the comment and tool group in use, the quick bar's tools, the pointer
// tool Space borrows, and whether a placement keeps its tool. The keyboard, the menus,
// the quick bar and the panels all change this one record.

#include <cstdint>
#include <optional>
#include <string>

#include "folium/ui/app/services.hpp"
#include "folium/ui/quick_tool.hpp"

namespace folium_ui {

// The tool the pointer works with on the page, as the keyboard switches it.
enum class PointerTool : std::uint8_t { Select, Hand, Other };

// The pointer tool and the Space key that lends the hand tool while held.
struct PointerState {
  PointerTool tool = PointerTool::Select;
  // The tool Space handed the pointer over from, while Space is held.
  std::optional<PointerTool> saved;
  // Whether Space is held down (the window shell follows its presses and releases).
  bool space_held = false;
  // Space was pressed and let go without a pointer press in between: a tap that turns a
  // page rather than a hold that lent the hand tool. Taken by the frame's keys.
  bool space_tapped = false;
};

}  // namespace folium_ui

namespace folium_ui::canvas {

struct PageTools {
  PageTool active_page_tool = PageTool::None;
  // "Keep tool selected": a finished placement leaves the page tool chosen.
  bool keep_tool_selected = false;
  // Set by the page tool when a placement completes; the edit it makes then puts the tool
  // away unless it is kept selected.
  bool tool_finished = false;
  // The comment tool in use ("ink" for freehand drawing), none without one.
  std::optional<std::string> comment_tool;
  // The tool group chosen from the tools list ("form", "stamp", …), none without one.
  std::optional<std::string> tool;
  std::uint8_t page_tool = 0;
  // Preparing a form shows the form as it will be filled in, not its widgets to edit.
  bool form_preview = false;
  PointerState pointer;
  // The page tool as the quick bar shows it and the tool of each of its comment groups.
  QuickTool quick_tool;
  QuickTools quick_tools = kDefaultQuickTools;
};

}  // namespace folium_ui::canvas
