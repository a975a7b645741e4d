// The commenting tools' default styles.

#include "folium/ui/comments/prefs.hpp"

#include <cstdlib>

#include "folium/ui/comments/tools.hpp"

namespace folium_ui::comments {

// Builds the starting styles, one ToolStyle for each row of a fixed table, and looks styles up by
// tool name. Each starting style is fully opaque with no fill, so the table holds just name,
// colour and width; the free text row has width 0. The default author is worked out through a
// reader of environment variables.
CommentPrefs CommentPrefs::make_default() {
  struct Row {
    std::string_view tool;
    Rgb color;
    double width;
  };
  static constexpr std::array<Row, 19> kDefaults{{
      {"comment.eraser", {0, 0.4, 0.87}, 2},
      {"comment.replace", {0.89, 0.13, 0.13}, 1},
      {"comment.attach", {0, 0.47, 0.84}, 1},
      {"comment.polygon", {0.89, 0.13, 0.13}, 2},
      {"comment.polyline", {0.89, 0.13, 0.13}, 2},
      {"comment.cloud", {0.89, 0.13, 0.13}, 2},
      {"comment.callout", {0, 0, 0}, 1},
      {"comment.caret", {0, 0.47, 0.84}, 1},
      {"comment.note", {1, 0.82, 0}, 1},
      {"comment.freetext", {0, 0, 0}, 0},
      {"comment.highlight", {1, 0.94, 0}, 1},
      {"comment.underline", {0, 0.47, 0.84}, 1},
      {"comment.strikeout", {0.89, 0.13, 0.13}, 1},
      {"comment.squiggly", {0.18, 0.62, 0.36}, 1},
      {"comment.ink", {0, 0.4, 0.87}, 2},
      {"comment.line", {0.89, 0.13, 0.13}, 2},
      {"comment.arrow", {0.89, 0.13, 0.13}, 2},
      {"comment.square", {0.89, 0.13, 0.13}, 2},
      {"comment.circle", {0.89, 0.13, 0.13}, 2},
  }};
  CommentPrefs prefs;
  prefs.author = default_author([](const char* name) { return std::getenv(name); });
  for (const Row& row : kDefaults)
    prefs.styles.push_back(ToolStyle{std::string(row.tool), row.color, std::nullopt, 1.0, row.width});
  return prefs;
}

// Returns the first match, or null when the tool has no entry. The pointer leads into the styles
// vector, so adding a style may invalidate it.
ToolStyle* CommentPrefs::style(std::string_view tool) {
  for (auto& s : styles)
    if (s.tool == tool) return &s;
  return nullptr;
}

}  // namespace folium_ui::comments
