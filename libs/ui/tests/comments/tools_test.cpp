// The comment tools' vocabulary: command names, the tool behind a comment, the author from
// the environment, the stored styles in the settings and the edit a finished comment is.

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "folium/engine/edit.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/annot/annot.hpp"
#include "folium/ui/comments/tools.hpp"
#include "folium/ui/comments/prefs.hpp"

namespace {

using namespace folium_ui::comments;
namespace comments = folium_ui::comments;

// The variables are asked in the order USER, USERNAME, LOGNAME, and "Guest" is the last resort. A
// value that is empty, blank or not UTF-8 is passed over. One that is accepted is kept as it
// stands, so " ana " keeps its spaces.
TEST(CommentTools, AuthorComesFromTheFirstUsableVariable) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string author;
  };
  const Case cases[] = {
      {{{"USER", "   "}, {"LOGNAME", "lia"}}, "lia"},
      {{{"USER", " ana "}, {"USERNAME", "bo"}}, " ana "},
      {{{"USERNAME", "bo"}, {"LOGNAME", "lia"}}, "bo"},
      {{{"USER", "\xff\xfe"}, {"LOGNAME", "lia"}}, "lia"},
      {{{"USER", ""}}, "Guest"},
      {{}, "Guest"},
  };
  for (const auto& c : cases) {
    // Stands in for the process environment, so the real one cannot sway the result. As with
    // getenv, an unset name gives null; the other pointers point into the case's own map, which
    // outlives the call.
    const auto env = [&](const char* name) -> const char* {
      const auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(comments::default_author(env), c.author);
  }
}

TEST(CommentTools, CommandsNameExactlyNineteenTools) {
  // Goes through the enum's values 0 to 18, so each tool must have a command that leads back to
  // it.
  for (std::uint8_t i = 0; i < 19; ++i) {
    const auto tool = static_cast<CommentTool>(i);
    EXPECT_EQ(comments::from_command(comments::command(tool)), tool);
  }
  // Ids must match in full: a different case, a trailing space or a lost prefix is refused, and so
  // is a stamp, which has no tool here.
  for (const char* id : {"comment.stamp", "Comment.note", "comment.note ", "note", ""})
    EXPECT_FALSE(comments::from_command(id)) << id;
  // Options use the short name without "comment.", and an unknown one comes back as an error that
  // repeats it.
  EXPECT_EQ(comments::tool_from_option("square").value(), CommentTool::Square);
  EXPECT_EQ(comments::tool_from_option("nope").error().message(), "unknown tool nope");
}

TEST(CommentTools, ToolForReadsSubtypeAndIntent) {
  struct Case {
    std::string subtype;
    std::optional<std::string> intent;
    std::optional<CommentTool> tool;
  };
  // The intent narrows the subtype: FreeText alone is a text box, with the callout intent a
  // Callout, and with the typewriter intent no tool at all, not the text box again.
  const Case cases[] = {
      {"Text", {}, CommentTool::Note},
      {"FreeText", {}, CommentTool::FreeText},
      {"FreeText", "FreeTextCallout", CommentTool::Callout},
      {"FreeText", "FreeTextTypeWriter", std::nullopt},
      {"Polygon", "PolygonCloud", CommentTool::Cloud},
      {"Polygon", {}, CommentTool::Polygon},
      {"Line", {}, CommentTool::Line},
      {"Stamp", {}, std::nullopt},
      {"Popup", {}, std::nullopt},
      {"Link", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    folium_render::inspect::Annotation a;
    a.subtype = c.subtype;
    a.intent = c.intent;
    EXPECT_EQ(comments::tool_for(a), c.tool) << c.subtype;
  }
}

TEST(CommentTools, DefaultStylesFollowTheTable) {
  const CommentPrefs prefs = CommentPrefs::make_default();
  ASSERT_EQ(prefs.styles.size(), 19u);
  // The order of the entries is fixed too, as the settings test below changes the first one and
  // compares whole lists.
  EXPECT_EQ(prefs.styles.front().tool, "comment.eraser");
  EXPECT_EQ(prefs.styles.back().tool, "comment.circle");
  struct Case {
    CommentTool tool;
    Rgb color;
    double width;
  };
  const Case cases[] = {
      {CommentTool::Note, {1, 0.82, 0}, 1},     {CommentTool::Highlight, {1, 0.94, 0}, 1},
      {CommentTool::Square, {0.89, 0.13, 0.13}, 2}, {CommentTool::FreeText, {0, 0, 0}, 0},
      {CommentTool::Ink, {0, 0.4, 0.87}, 2},     {CommentTool::Squiggly, {0.18, 0.62, 0.36}, 1},
  };
  for (const auto& c : cases) {
    const auto s = comments::style_for(prefs, c.tool);
    EXPECT_EQ(s.color, c.color) << comments::command(c.tool);
    EXPECT_EQ(s.width, c.width) << comments::command(c.tool);
    EXPECT_EQ(s.opacity, 1.0);
    EXPECT_FALSE(s.fill);
  }
  // Without an entry a tool takes the fallback style.
  const CommentPrefs bare;
  // A default-constructed CommentPrefs has no styles, unlike make_default(), so this lookup finds
  // no entry for Line.
  const auto fallback = comments::style_for(bare, CommentTool::Line);
  EXPECT_EQ(fallback.color, (Rgb{1, 0.82, 0}));
  EXPECT_EQ(fallback.width, 1.0);
}

TEST(CommentTools, NewCommentCarriesStyleAuthorAndText) {
  CommentPrefs prefs = CommentPrefs::make_default();
  prefs.author = "Ana";
  const auto edit = comments::new_comment(3, prefs, CommentTool::Highlight,
                                          folium_annot::Shape::TextMarkup{}, "");
  // Points into the edit, which must therefore stay alive while it is read.
  const auto* add = edit.get_if<folium_engine::Edit::AddAnnotation>();
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->annotation.color, (Rgb{1, 0.94, 0}));
  EXPECT_EQ(add->annotation.opacity, 1.0);
  EXPECT_EQ(add->annotation.width, 1.0);
  EXPECT_FALSE(add->annotation.fill);
  EXPECT_EQ(add->annotation.author, "Ana");
  EXPECT_EQ(add->annotation.page, 3u);
  EXPECT_EQ(edit.label().text(), "Add highlight");
}

// Settings: the author is cut to 200 characters, style values are clamped, elements that
// cannot be read change nothing, and the defaults come back as they were written.
TEST(CommentTools, SettingsClampAndIgnore) {
  using nlohmann::json;
  auto app = folium_ui::FoliumApp::create();
  // A copy, not a reference: it keeps the untouched defaults for the comparison at the end of the
  // test.
  const CommentPrefs before = comment_prefs_of(*app);
  app->restore(json{{"author", std::string(300, 'a')}}.dump());
  EXPECT_EQ(comment_prefs_of(*app).author, std::string(200, 'a'));
  app->restore(R"({"author":"   "})");
  // A blank author is ignored and the one restored before stays.
  EXPECT_EQ(comment_prefs_of(*app).author, std::string(200, 'a'));
  app->restore(R"({"comment_styles":[
      {"tool":"comment.ink","opacity":0,"width":40},
      {"tool":"comment.stamp","width":3},
      {"tool":"comment.square","fill":[2,-1,0.5]},
      {"tool":"comment.circle","fill":"red","color":[1,2]},
      7]})");
  const auto ink = comments::style_for(comment_prefs_of(*app), CommentTool::Ink);
  // Opacity is raised from 0 to its lower limit 0.1, and the width of 40 is cut to 12.
  EXPECT_EQ(ink.opacity, 0.1);
  EXPECT_EQ(ink.width, 12.0);
  // Each channel is clamped by itself: 2 becomes 1, -1 becomes 0, and 0.5 stays.
  EXPECT_EQ(comments::style_for(comment_prefs_of(*app), CommentTool::Square).fill, (Rgb{1, 0, 0.5}));
  const auto circle = comments::style_for(comment_prefs_of(*app), CommentTool::Circle);
  // A colour that is no array, or has two channels, loses just that field; circle keeps its
  // default red and no fill.
  EXPECT_FALSE(circle.fill);
  EXPECT_EQ(circle.color, (Rgb{0.89, 0.13, 0.13}));
  // Restored entries are merged by tool: the unknown stamp and the bare 7 add nothing, and tools
  // not mentioned stay.
  EXPECT_EQ(comment_prefs_of(*app).styles.size(), 19u);

  auto fresh = folium_ui::FoliumApp::create();
  const std::string saved = fresh->persist();
  auto back = folium_ui::FoliumApp::create();
  // Moved off its default first, so the comparison below fails if restore() does nothing.
  comment_prefs_of(*back).styles.front().width = 9;
  back->restore(saved);
  EXPECT_EQ(comment_prefs_of(*back).styles, before.styles);
}

}  // namespace
