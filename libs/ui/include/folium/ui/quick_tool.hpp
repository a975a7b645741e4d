#pragma once
// The window's page tool as the quick bar knows it: Select, Hand, a comment tool or a
// Fill & Sign tool, or another tool set by its own command; and the tables of the comment
// and Fill & Sign tools (icon, label, command, group).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace folium_ui::canvas {

enum class CommentTool : std::uint8_t {
  Note,
  FreeText,
  Highlight,
  Underline,
  StrikeOut,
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

// The Fill & Sign tools in the order the rest of the program numbers them.
enum class FillTool : std::uint8_t { Text, Check, Cross, Dot, Line, Date, Signature, Initials };

struct ToolInfo {
  std::string_view icon;
  std::string_view label;
  std::string_view command;
  std::uint8_t group = 0;  // comment tools: the quick bar's group button
};

const ToolInfo& tool_info(CommentTool tool);
// The markup kind a text-markup tool adds (0 highlight to 3 squiggly); none for the others.
std::optional<std::uint8_t> markup_kind_of(CommentTool tool);
const ToolInfo& tool_info(FillTool tool);
// The tool a command starts, when it starts one.
std::optional<CommentTool> comment_tool_of(std::string_view command);
std::optional<FillTool> fill_tool_of(std::string_view command);

// The tools of each group's menu, in menu order.
std::span<const CommentTool> group_tools(std::uint8_t group);

// The window's active page tool. `comment` and `fill` carry the Comment and Fill & Sign
// tools' choice; `sub` names the sub-choice of the tools that carry one (the measuring
// tool, the field kind, the stamp name); `index` is a custom stamp's; `certify` tells a
// certifying signature area from a plain one.
struct QuickTool {
  enum class Kind : std::uint8_t {
    Select = 0,
    Hand = 1,
    Comment = 2,
    Measure = 3,
    Crop = 4,
    EnhanceCamera = 5,
    FillSign = 6,
    Field = 7,
    Redact = 8,
    AddText = 9,
    EditText = 10,
    Stamp = 11,
    CustomStamp = 12,
    Link = 13,
    SignArea = 14,
    MarqueeZoom = 15,
    Snapshot = 16,
    ColumnSelect = 17
  };
  Kind kind = Kind::Select;
  CommentTool comment = CommentTool::Note;
  FillTool fill = FillTool::Text;
  std::string sub;
  std::uint32_t index = 0;
  bool certify = false;

  static QuickTool select() { return {}; }
  static QuickTool hand() { return {Kind::Hand}; }
  static QuickTool of(CommentTool t) { return {Kind::Comment, t}; }
  static QuickTool of(FillTool t) { return {Kind::FillSign, CommentTool::Note, t}; }
  bool is(Kind k) const { return kind == k; }
  bool is_comment(CommentTool c) const { return kind == Kind::Comment && comment == c; }
  friend bool operator==(const QuickTool&, const QuickTool&) = default;
};

// The tool each group button shows and starts: notes, text markup, drawing.
using QuickTools = std::array<CommentTool, 3>;
inline constexpr QuickTools kDefaultQuickTools{CommentTool::Note, CommentTool::Highlight,
                                               CommentTool::Ink};

}  // namespace folium_ui::canvas
