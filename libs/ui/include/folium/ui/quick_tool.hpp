#pragma once
// The window's page tool as the quick bar knows it: Select, Hand, a comment tool or a
// Fill & Sign tool, or another tool set by its own command; and the tables of the comment
// and Fill & Sign tools (icon, label, command, group).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace folium_ui::canvas {

enum class CommentTool : std::uint8_t {
  Note,
  FreeText,
  Highlight,
  Underline,
  Strikeout,
  Squiggly,
  Ink,
  Line,
  Arrow,
  Square,
  Circle,
  Polygon,
  Polyline,
  Cloud,
  Callout,
  Caret,
  Replace,
  Attach,
  Eraser
};

enum class FillTool : std::uint8_t { Text, Check, Cross, Dot, Line, Date, Signature, Initials };

struct ToolInfo {
  std::string_view icon;
  std::string_view label;
  std::string_view command;
  std::uint8_t group = 0;  // comment tools: the quick bar's group button
};

const ToolInfo& tool_info(CommentTool tool);
const ToolInfo& tool_info(FillTool tool);
// The tool a command starts, when it starts one.
std::optional<CommentTool> comment_tool_of(std::string_view command);
std::optional<FillTool> fill_tool_of(std::string_view command);

// The tools of each group's menu, in menu order.
std::span<const CommentTool> group_tools(std::uint8_t group);

struct QuickTool {
  // Other: a page tool the quick bar does not offer (measuring, cropping, ...).
  enum class Kind : std::uint8_t { Select = 0, Hand = 1, Comment = 2, Other = 3, FillSign = 6 };
  Kind kind = Kind::Select;
  CommentTool comment = CommentTool::Note;
  FillTool fill = FillTool::Text;

  static QuickTool select() { return {}; }
  static QuickTool hand() { return {Kind::Hand}; }
  static QuickTool other() { return {Kind::Other}; }
  static QuickTool of(CommentTool t) { return {Kind::Comment, t}; }
  static QuickTool of(FillTool t) { return {Kind::FillSign, CommentTool::Note, t}; }
  friend bool operator==(const QuickTool&, const QuickTool&) = default;
};

// The tool each group button shows and starts: notes, text markup, drawing.
using QuickTools = std::array<CommentTool, 3>;
inline constexpr QuickTools kDefaultQuickTools{CommentTool::Note, CommentTool::Highlight,
                                               CommentTool::Ink};

}  // namespace folium_ui::canvas
