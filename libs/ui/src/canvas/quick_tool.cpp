// The comment and Fill & Sign tool tables.

#include "folium/ui/quick_tool.hpp"

#include <algorithm>

#include "folium/ui/i18n/translate.hpp"

namespace folium_ui::canvas {

namespace {

// Holds two constant tables that tie a tool's enum value to its icon, label, command string and
// group number. The enum value is the row index, so tool_info goes from tool to row by a cast, and
// the two command lookups scan the rows and cast the index back. The rows must therefore keep the
// order of the enums. The last field must also agree with the group lists further down, which set
// the menu order.
constexpr std::array<ToolInfo, 19> kComment{{
    {"message-square-plus", i18n::en("Add a sticky note"), "comment.note", 0},
    {"type", i18n::en("Add a text box"), "comment.freetext", 0},
    {"highlighter", i18n::en("Highlight"), "comment.highlight", 1},
    {"underline", i18n::en("Underline"), "comment.underline", 1},
    {"strikethrough", i18n::en("Strikethrough"), "comment.strikeout", 1},
    {"spline", i18n::en("Squiggly underline"), "comment.squiggly", 1},
    {"pencil", i18n::en("Draw"), "comment.ink", 2},
    {"minus", i18n::en("Line"), "comment.line", 2},
    {"move-right", i18n::en("Arrow"), "comment.arrow", 2},
    {"square", i18n::en("Rectangle"), "comment.square", 2},
    {"circle", i18n::en("Oval"), "comment.circle", 2},
    {"pentagon", i18n::en("Polygon"), "comment.polygon", 2},
    {"spline", i18n::en("Connected lines"), "comment.polyline", 2},
    {"cloud", i18n::en("Cloud"), "comment.cloud", 2},
    {"message-square-quote", i18n::en("Add a callout"), "comment.callout", 0},
    {"text-cursor-input", i18n::en("Insert text"), "comment.caret", 1},
    {"replace", i18n::en("Replace text"), "comment.replace", 1},
    {"paperclip", i18n::en("Attach file"), "comment.attach", 0},
    {"eraser", i18n::en("Eraser"), "comment.eraser", 2},
}};

// All rows are in group 0, so no separate order list is kept for them.
constexpr std::array<ToolInfo, 8> kFill{{
    {"type", i18n::en("Add text"), "sign.fill.text", 0},
    {"check", i18n::en("Checkmark"), "sign.fill.check", 0},
    {"x", i18n::en("Cross"), "sign.fill.cross", 0},
    {"circle-dot", i18n::en("Dot"), "sign.fill.dot", 0},
    {"minus", i18n::en("Line"), "sign.fill.line", 0},
    {"clock-3", i18n::en("Date"), "sign.fill.date", 0},
    {"signature", i18n::en("Signature"), "sign.fill.signature", 0},
    {"signature", i18n::en("Initials"), "sign.fill.initials", 0},
}};

using C = CommentTool;
// A tool's place here is its place in the menu, independent of its enum value: Callout stands
// third although its row is number 14. A new comment tool needs a row above and an entry in one of
// these lists.
constexpr std::array<C, 4> kGroup0{C::Note, C::FreeText, C::Callout, C::Attach};
constexpr std::array<C, 6> kGroup1{C::Highlight, C::Underline, C::StrikeOut,
                                   C::Squiggly,  C::Caret,     C::Replace};
// Connected lines comes before Polygon in the menu, unlike the tools' numbering.
constexpr std::array<C, 9> kGroup2{C::Ink,      C::Line,    C::Arrow, C::Square, C::Circle,
                                   C::Polyline, C::Polygon, C::Cloud, C::Eraser};

}  // namespace

// Indexes without a range check, so the value must have a row. The reference points into a
// constant table and stays valid.
const ToolInfo& tool_info(CommentTool tool) { return kComment[static_cast<std::size_t>(tool)]; }
const ToolInfo& tool_info(FillTool tool) { return kFill[static_cast<std::size_t>(tool)]; }

// Exact, case-sensitive match. "comment.line" is found at row 7 and comes back as the enum value
// 7; an unknown command gives nullopt.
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

// The span views a constant array, so callers may keep it. A group number above 1 gets the drawing
// tools.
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

// Only the four text markups have a kind. Caret and Replace share their menu group but give
// nullopt.
std::optional<std::uint8_t> markup_kind_of(CommentTool t) {
  switch (t) {
    case CommentTool::Highlight:
      return 0;
    case CommentTool::Underline:
      return 1;
    case CommentTool::StrikeOut:
      return 2;
    case CommentTool::Squiggly:
      return 3;
    default:
      return std::nullopt;
  }
}

}  // namespace folium_ui::canvas
