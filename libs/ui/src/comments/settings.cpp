// The comments' settings: the author, each tool's style, the custom stamps and whether
// the comments panel was closed.

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "look/ascii_text.hpp"
#include "folium/ui/comments/custom_stamps.hpp"
#include "folium/ui/comments/prefs.hpp"
#include "folium/ui/comments/settings.hpp"
#include "folium/ui/shared/settings_registry.hpp"

namespace folium_ui::settings {

namespace {

using nlohmann::json;

json style_rgb(const comments::Rgb& c) { return json::array({c[0], c[1], c[2]}); }

// The first `limit` characters (code points) of UTF-8 text.
std::string first_chars(std::string_view s, std::size_t limit) {
  std::size_t count = 0, i = 0;
  for (; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (count == limit) break;
      ++count;
    }
  }
  return std::string(s.substr(0, i));
}

// Trimmed, at most 200 characters; a blank name keeps the one there is.
void read_author(comments::CommentPrefs& prefs, const Saved& saved) {
  if (auto s = read::string(saved.member("author"))) {
    const std::string_view t = ascii::trim(*s);
    if (!t.empty()) prefs.author = first_chars(t, 200);
  }
}

json write_comment_styles(const comments::CommentPrefs& prefs) {
  json styles = json::array();
  for (const auto& s : prefs.styles) {
    styles.push_back(json{{"tool", s.tool},
                          {"color", style_rgb(s.color)},
                          {"opacity", s.opacity},
                          {"width", s.width},
                          {"fill", s.fill ? style_rgb(*s.fill) : json(nullptr)}});
  }
  return styles;
}

// Element by element, member by member; only tools that have an entry.
void read_comment_styles(comments::CommentPrefs& prefs, const Saved& saved) {
  const json* styles = saved.member("comment_styles");
  if (styles == nullptr || !styles->is_array()) return;
  for (const auto& e : *styles) {
    auto tool = read::string(read::member(e, "tool"));
    if (!tool || std::ranges::find(comments::kToolIds, *tool) == comments::kToolIds.end()) continue;
    comments::ToolStyle* style = prefs.style(*tool);
    if (style == nullptr) continue;
    if (const json* c = read::member(e, "color"))
      if (auto rgb = rgb_triple(*c)) style->color = *rgb;
    if (auto n = read::number(read::member(e, "opacity")); n && !std::isnan(*n))
      style->opacity = std::clamp(*n, 0.1, 1.0);
    // The width a tool already has stays (the text box's default of 0 lies below
    // what a user may set and must come back as written).
    if (auto n = read::number(read::member(e, "width")); n && !std::isnan(*n) && *n != style->width)
      style->width = std::clamp(*n, 0.5, 12.0);
    if (const json* f = read::member(e, "fill")) {
      if (f->is_null()) {
        style->fill.reset();
      } else if (auto rgb = rgb_triple(*f)) {
        style->fill = *rgb;
      }
    }
  }
}

json write_custom_stamps(const CustomStamps& custom) {
  json stamps = json::array();
  for (const auto& s : custom.custom()) stamps.push_back(stamps_ui::to_json(s));
  return stamps;
}

// The stamps' reader sees the text itself: it must judge repeated members, and the stamps'
// bytes need not be parsed twice.
constexpr Key kCommentKeys[] = {
    {.key = "comments_panel_closed", .fresh = "false"},
    {.key = "author", .fresh = ""},
    {.key = "comment_styles", .fresh = ""},
    {.key = "custom_stamps", .fresh = "[]", .from_text = true},
};

}  // namespace

std::span<const Key> comment_keys() { return kCommentKeys; }

void bind_comments(Registry& r, comments::CommentPrefs& prefs, bool& panel_closed,
                   CustomStamps& stamps) {
  bind_flag(r, "comments_panel_closed", panel_closed);
  r.bind(
      "author", [&prefs] { return json(prefs.author); },
      [&prefs](const Saved& s) { read_author(prefs, s); });
  r.bind(
      "comment_styles", [&prefs] { return write_comment_styles(prefs); },
      [&prefs](const Saved& s) { read_comment_styles(prefs, s); });
  // Always assigned.
  r.bind(
      "custom_stamps", [&stamps] { return write_custom_stamps(stamps); },
      [&stamps](const Saved& s) { stamps.set_custom(stamps_ui::decode(s.text())); });
}

}  // namespace folium_ui::settings
