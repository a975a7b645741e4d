#pragma once
// What every comment tool shares: the tools' names as commands, which tool made an
// existing comment, the author new comments carry, the style a tool draws with, and the
// edit that adds a finished comment.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "folium/annot/annot.hpp"
#include "folium/engine/edit.hpp"
#include "folium/render/inspect/doc_info.hpp"
#include "folium/ui/comments/prefs.hpp"
#include "folium/ui/comments/tool_option_error.hpp"
#include "folium/ui/quick_tool.hpp"
#include "folium/ui/text_selection.hpp"

namespace folium_ui::comments {

using canvas::CommentTool;

// The style of a tool that has none stored: yellow, opaque, 1 point, no fill.
inline constexpr Rgb kFallbackColor{1.0, 0.82, 0.0};
ToolStyle fallback_style(CommentTool tool);

// The tool whose command is exactly `id` ("comment.note"); none for any other text.
std::optional<CommentTool> from_command(std::string_view id);
std::string_view command(CommentTool tool);
std::string_view label(CommentTool tool);  // untranslated
std::string_view icon(CommentTool tool);
std::uint8_t group(CommentTool tool);

// The tool that makes comments like `a`, from its subtype and intent; none for stamps,
// links, pop-ups, widgets and the typewriter.
std::optional<CommentTool> tool_for(const folium_render::inspect::Annotation& a);
std::optional<CommentTool> tool_for(std::string_view subtype,
                                    std::optional<std::string_view> intent);

// The author from USER, USERNAME and LOGNAME, the first that is set, valid UTF-8 and not
// blank (kept untrimmed); "Guest" without one. `env` reads a variable (null when unset).
std::string default_author(const std::function<const char*(const char*)>& env);

// The stored style of `tool`, or the fallback.
ToolStyle style_for(const CommentPrefs& prefs, CommentTool tool);

// The markup comment over `quads` of `page` (`kind` 0 highlight, 1 underline, 2 strike-out,
// 3 squiggly), in the saved style of `command`'s tool when `prefs` holds one, else yellow.
folium_annot::NewAnnotation markup_comment(std::uint64_t page, const std::vector<canvas::Quad>& quads,
                                           std::uint8_t kind, const CommentPrefs* prefs,
                                           std::string_view command);

// The edit adding `shape` on `page` with the tool's style, the window's author and
// `contents`.
folium_engine::Edit new_comment(std::size_t page, const CommentPrefs& prefs, CommentTool tool,
                                folium_annot::Shape shape, std::string contents);

// Selecting a tool by the option "quick": the value after "comment." ("note", "ink"...).
std::expected<CommentTool, ToolOptionError> tool_from_option(std::string_view value);

}  // namespace folium_ui::comments
