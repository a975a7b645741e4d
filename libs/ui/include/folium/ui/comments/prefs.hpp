#pragma once
// The commenting tools' ids and the styles and author name the user keeps for them
// between runs.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace folium_ui::comments {

inline constexpr std::array<std::string_view, 19> kToolIds{
    "comment.note",      "comment.freetext", "comment.highlight", "comment.underline",
    "comment.strikeout", "comment.squiggly", "comment.ink",       "comment.line",
    "comment.arrow",     "comment.square",   "comment.circle",    "comment.polygon",
    "comment.polyline",  "comment.cloud",    "comment.callout",   "comment.caret",
    "comment.replace",   "comment.attach",   "comment.eraser"};
using Rgb = std::array<double, 3>;
// One tool's style: `tool` is its command ("comment.ink"), which names it in the settings.
struct ToolStyle {
  std::string tool;
  Rgb color{1, 0.82, 0};
  std::optional<Rgb> fill;
  double opacity = 1.0;
  double width = 1.0;
  friend bool operator==(const ToolStyle&, const ToolStyle&) = default;
};
struct CommentPrefs {
  std::string author;
  std::vector<ToolStyle> styles;
  // The author from the environment and one default style per comment tool, in the
  // order the settings list them.
  static CommentPrefs make_default();
  ToolStyle* style(std::string_view tool);
  friend bool operator==(const CommentPrefs&, const CommentPrefs&) = default;
};

}  // namespace folium_ui::comments
