// The comment tools' names, the tool behind an existing comment, the default author and
// the edit a finished comment becomes.

#include "folium/engine/edit.hpp"
#include "folium/ui/comments/tools.hpp"

#include <array>

#include "folium/cos/utf8.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui::comments {

// Connects the comment tools with command ids, annotation subtypes and the user's saved styles,
// and builds new annotations from them. Names, icons and groups come from the canvas tool table.
// Saved styles are matched by command id, so a tool's id has to stay the same for its style to be
// found again. Both builders, new_comment and markup_comment, get their look through style_for,
// which falls back to the function here when nothing is saved: the fallback colour, no fill, and
// opacity and width 1.0.
ToolStyle fallback_style(CommentTool tool) {
  return ToolStyle{std::string(command(tool)), kFallbackColor, std::nullopt, 1.0, 1.0};
}

std::optional<CommentTool> from_command(std::string_view id) { return canvas::comment_tool_of(id); }
std::string_view command(CommentTool tool) { return canvas::tool_info(tool).command; }
std::string_view label(CommentTool tool) { return canvas::tool_info(tool).label; }
std::string_view icon(CommentTool tool) { return canvas::tool_info(tool).icon; }
std::uint8_t group(CommentTool tool) { return canvas::tool_info(tool).group; }

// Matching is exact and case-sensitive, and a subtype with no tool gives nullopt. A missing intent
// compares unequal to every string, so such an annotation gets the plain tool of its subtype,
// FreeText or Polygon.
std::optional<CommentTool> tool_for(std::string_view subtype,
                                    std::optional<std::string_view> intent) {
  using C = CommentTool;
  if (subtype == "Text") return C::Note;
  if (subtype == "FreeText") {
    // Typewriter text shares the FreeText subtype but has no comment tool, so it has to leave
    // before the line below would call it FreeText.
    if (intent == "FreeTextTypeWriter") return std::nullopt;
    return intent == "FreeTextCallout" ? C::Callout : C::FreeText;
  }
  if (subtype == "Highlight") return C::Highlight;
  if (subtype == "Underline") return C::Underline;
  if (subtype == "StrikeOut") return C::StrikeOut;
  if (subtype == "Squiggly") return C::Squiggly;
  if (subtype == "Ink") return C::Ink;
  if (subtype == "Line") return C::Line;
  if (subtype == "Square") return C::Square;
  if (subtype == "Circle") return C::Circle;
  if (subtype == "Polygon") return intent == "PolygonCloud" ? C::Cloud : C::Polygon;
  if (subtype == "PolyLine") return C::Polyline;
  if (subtype == "Caret") return C::Caret;
  if (subtype == "FileAttachment") return C::Attach;
  return std::nullopt;
}

std::optional<CommentTool> tool_for(const folium_render::inspect::Annotation& a) {
  // The view points into the annotation's own string, which outlives the call; the result holds no
  // reference to it.
  return tool_for(a.subtype, a.intent ? std::optional<std::string_view>(*a.intent) : std::nullopt);
}

// Takes the first variable that is set, valid UTF-8 and not blank. With USER blank and USERNAME
// "ann" the result is "ann". An empty env function counts as every variable unset and leads to the
// translated guest name.
std::string default_author(const std::function<const char*(const char*)>& env) {
  for (const char* name : {"USER", "USERNAME", "LOGNAME"}) {
    const char* value = env ? env(name) : nullptr;
    if (value == nullptr) continue;
    const std::string_view text(value);
    if (!folium_cos::utf8::valid_utf8(text)) continue;
    // Trimming serves only this test; the name returned keeps its surrounding spaces.
    if (folium_cos::utf8::trim_white_space(text).empty()) continue;
    return std::string(text);
  }
  // The name a comment carries when the system gives none, in the user's language.
  return std::string(i18n::t("Guest"));
}

ToolStyle style_for(const CommentPrefs& prefs, CommentTool tool) {
  const std::string_view id = command(tool);
  // The first entry with the tool's id wins, so a later duplicate has no effect.
  for (const auto& s : prefs.styles)
    if (s.tool == id) return s;
  return fallback_style(tool);
}

folium_engine::Edit new_comment(std::size_t page, const CommentPrefs& prefs, CommentTool tool,
                                folium_annot::Shape shape, std::string contents) {
  const ToolStyle style = style_for(prefs, tool);
  folium_annot::NewAnnotation a;
  a.fill = style.fill;
  a.color = style.color;
  a.opacity = style.opacity;
  a.width = style.width;
  a.contents = std::move(contents);
  a.author = prefs.author;
  a.shape = std::move(shape);
  a.page = static_cast<std::uint32_t>(page);
  return folium_engine::Edit{folium_engine::Edit::AddAnnotation{std::move(a)}};
}

std::expected<CommentTool, ToolOptionError> tool_from_option(std::string_view value) {
  // Option values leave out the prefix: "x" is looked up as "comment.x". An unknown one is
  // reported with the value as it was given.
  if (auto tool = from_command("comment." + std::string(value))) return *tool;
  return std::unexpected(ToolOptionError::with(ToolOptionError::Kind::UnknownTool, "tool", value));
}

folium_annot::NewAnnotation markup_comment(std::uint64_t page, const std::vector<canvas::Quad>& quads,
                                           std::uint8_t kind, const CommentPrefs* prefs,
                                           std::string_view command) {
  folium_annot::NewAnnotation a;
  a.page = static_cast<std::uint32_t>(page);
  folium_annot::Shape::TextMarkup m;
  // The mask keeps the low two bits, so the cast sees only 0 to 3; 5 would become 1.
  m.kind = static_cast<folium_annot::MarkupKind>(kind & 3U);
  for (const canvas::Quad& q : quads) {
    folium_annot::Quad corners{};
    // Flattens the points to x, y, x, y in the order they come, so the corner order of the canvas
    // quad carries over unchanged.
    std::size_t at = 0;
    for (const auto& [x, y] : q) {
      corners[at++] = x;
      corners[at++] = y;
    }
    m.quads.push_back(corners);
  }
  a.shape = std::move(m);
  // Without a saved style the mark is yellow.
  a.color = kFallbackColor;
  // Without preferences the author, opacity and width stay at the annotation's own defaults. With
  // them the author is set even if the command names no tool, and the colour then stays the
  // fallback.
  if (prefs != nullptr) {
    a.author = prefs->author;
    if (const auto tool = from_command(command)) {
      const auto style = style_for(*prefs, *tool);
      a.color = style.color;
      a.opacity = style.opacity;
      a.width = style.width;
    }
  }
  return a;
}

}  // namespace folium_ui::comments
