// The comment and Fill & Sign tool tables.

#include "folium/ui/canvas/quick_tool.hpp"

#include <algorithm>

namespace folium_ui::canvas {

namespace {

constexpr std::array<ToolInfo, 19> kComment{{
    {"message-square-plus", "Add a sticky note", "comment.note", 0},
    {"type", "Add a text box", "comment.freetext", 0},
    {"highlighter", "Highlight", "comment.highlight", 1},
    {"underline", "Underline", "comment.underline", 1},
    {"strikethrough", "Strikethrough", "comment.strikeout", 1},
    {"spline", "Squiggly underline", "comment.squiggly", 1},
    {"pencil", "Draw", "comment.ink", 2},
    {"minus", "Line", "comment.line", 2},
    {"move-right", "Arrow", "comment.arrow", 2},
    {"square", "Rectangle", "comment.square", 2},
    {"circle", "Oval", "comment.circle", 2},
    {"pentagon", "Polygon", "comment.polygon", 2},
    {"spline", "Connected lines", "comment.polyline", 2},
    {"cloud", "Cloud", "comment.cloud", 2},
    {"message-square-quote", "Add a callout", "comment.callout", 0},
    {"text-cursor-input", "Insert text", "comment.caret", 1},
    {"replace", "Replace text", "comment.replace", 1},
    {"paperclip", "Attach file", "comment.attach", 0},
    {"eraser", "Eraser", "comment.eraser", 2},
}};

constexpr std::array<ToolInfo, 8> kFill{{
    {"type", "Add text", "sign.fill.text", 0},
    {"check", "Checkmark", "sign.fill.check", 0},
    {"x", "Cross", "sign.fill.cross", 0},
    {"circle-dot", "Dot", "sign.fill.dot", 0},
    {"minus", "Line", "sign.fill.line", 0},
    {"clock-3", "Date", "sign.fill.date", 0},
    {"signature", "Signature", "sign.fill.signature", 0},
    {"signature", "Initials", "sign.fill.initials", 0},
}};

using C = CommentTool;
constexpr std::array<C, 4> kGroup0{C::Note, C::FreeText, C::Callout, C::Attach};
constexpr std::array<C, 6> kGroup1{C::Highlight, C::Underline, C::StrikeOut,
                                   C::Squiggly,  C::Caret,     C::Replace};
// Connected lines comes before Polygon in the menu, unlike the tools' numbering.
constexpr std::array<C, 9> kGroup2{C::Ink,      C::Line,    C::Arrow, C::Square, C::Circle,
                                   C::Polyline, C::Polygon, C::Cloud, C::Eraser};

}  // namespace

const ToolInfo& tool_info(CommentTool tool) { return kComment[static_cast<std::size_t>(tool)]; }
const ToolInfo& tool_info(FillTool tool) { return kFill[static_cast<std::size_t>(tool)]; }

std::optional<CommentTool> comment_tool_of(std::string_view command) {
  for (std::size_t i = 0; i < kComment.size(); ++i)
    if (kComment[i].command == command) return static_cast<CommentTool>(i);
  return std::nullopt;
}

std::optional<FillTool> fill_tool_of(std::string_view command) {
  for (std::size_t i = 0; i < kFill.size(); ++i)
    if (kFill[i].command == command) return static_cast<FillTool>(i);
  return std::nullopt;
}

std::span<const CommentTool> group_tools(std::uint8_t group) {
  switch (group) {
    case 0:
      return kGroup0;
    case 1:
      return kGroup1;
    default:
      return kGroup2;
  }
}

}  // namespace folium_ui::canvas
