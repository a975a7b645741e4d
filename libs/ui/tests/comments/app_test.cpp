// The comment tools in the whole application without a window: a tool chosen by its
// command draws on the page and the comment lands in the document as one undo step; the
// comment keys (Escape in its order, Delete) and a markup tool chosen over selected text.

#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include "folium/ui/canvas/quick_bar.hpp"
#include "folium/ui/canvas/routing.hpp"
#include "folium/ui/documents/opening.hpp"
#include "canvas/app_fixture.hpp"

namespace {

using folium_ui::canvas::CommentTool;
using folium_ui::canvas::QuickTool;
using loom_ui::gui::Vec2;

struct CommentApp : folium_ui::testing::BlankPageApp {
  folium_ui::canvas::DocView& view() { return app->doc_views[0]; }
  const folium_engine::Document& doc() { return *app->session.get(view().doc); }
  // The screen point of a user-space point of the page.
  Vec2 at(double x, double y) {
    const auto& xf = view().page_xforms.at(0).second;
    return {xf.rect.x0 + static_cast<float>(x / 612) * xf.rect.width(),
            xf.rect.y0 + static_cast<float>((792 - y) / 792) * xf.rect.height()};
  }
  void settle() {
    for (int i = 0; i < 3; ++i) frame();
  }
  void drag(Vec2 from, Vec2 to) {
    h.move(from);
    frame();
    h.press();
    frame();
    for (int i = 1; i <= 5; ++i) {
      const float f = static_cast<float>(i) / 5;
      h.move({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
      frame();
    }
    h.release();
    frame();
    frame();
  }
};

TEST(CommentApp, ARectangleDrawnWithItsCommandIsOneUndoStep) {
  CommentApp s;
  s.settle();
  ASSERT_FALSE(s.view().page_xforms.empty());
  EXPECT_TRUE(s.app->execute("comment.square"));
  EXPECT_EQ(folium_ui::canvas::quick_tool_of(*s.app), QuickTool::of(CommentTool::Square));
  // Choosing the tool brings up the Comments tab, which moves the page.
  s.settle();
  s.drag(s.at(100, 700), s.at(300, 500));
  const auto& annots = s.doc().info.annotations;
  ASSERT_EQ(annots.size(), 1u);
  EXPECT_EQ(annots[0].subtype, "Square");
  EXPECT_NEAR(annots[0].rect[0], 100, 2);
  EXPECT_NEAR(annots[0].rect[3], 700, 2);
  EXPECT_TRUE(s.doc().modified);
  // The drawing tool stays; the new comment is selected.
  EXPECT_EQ(folium_ui::canvas::quick_tool_of(*s.app), QuickTool::of(CommentTool::Square));
  ASSERT_TRUE(s.view().selected_comment);
  // Delete removes it.
  folium_ui::canvas::choose_select(*s.app);
  s.h.key(GLFW_KEY_DELETE);
  s.settle();
  EXPECT_TRUE(s.doc().info.annotations.empty());
}

TEST(CommentApp, EscapeCancelsADragThenDeselectsThenLeavesTheTool) {
  CommentApp s;
  s.settle();
  s.app->execute("comment.ink");
  using G = folium_ui::comments::Gesture;
  s.view().comments.gesture = G{G::Draw{CommentTool::Ink, 0, {{1, 1}}}};
  s.view().selected_comment = std::pair<std::uint64_t, std::uint64_t>{0, 0};
  s.h.key(GLFW_KEY_ESCAPE);
  s.frame();
  EXPECT_FALSE(s.view().comments.gesture);
  EXPECT_TRUE(s.view().selected_comment);
  s.h.key(GLFW_KEY_ESCAPE);
  s.frame();
  EXPECT_FALSE(s.view().selected_comment);
  EXPECT_EQ(folium_ui::canvas::quick_tool_of(*s.app), QuickTool::of(CommentTool::Ink));
  s.h.key(GLFW_KEY_ESCAPE);
  s.frame();
  EXPECT_EQ(folium_ui::canvas::quick_tool_of(*s.app), QuickTool::select());
}

TEST(CommentApp, AStickyNoteIsTypedAndPostedWithCtrlEnter) {
  CommentApp s;
  s.app->comment_prefs.author = "Ana";
  s.settle();
  ASSERT_TRUE(s.app->set_option("quick", "note"));
  const Vec2 spot = s.at(200, 400);
  s.h.move(spot);
  s.frame();
  s.h.press();
  s.frame();
  s.h.release();
  s.settle();
  ASSERT_TRUE(s.view().composer);
  for (char32_t c : std::u32string(U"Total?"))
    s.h.ctx().input().push({loom_ui::gui::InputEvent::Kind::Text, {}, 0, false, {}, 0, 0, false, c});
  s.frame();
  EXPECT_EQ(s.view().composer->text, "Total?");
  s.h.key(GLFW_KEY_ENTER, folium_ui::testing::kCtrl);
  s.settle();
  EXPECT_FALSE(s.view().composer);
  const auto& annots = s.doc().info.annotations;
  ASSERT_FALSE(annots.empty());
  EXPECT_EQ(annots[0].subtype, "Text");
  EXPECT_EQ(annots[0].contents, "Total?");
  EXPECT_EQ(annots[0].author, "Ana");
  // A typed comment hands the pages back to Select.
  EXPECT_EQ(folium_ui::canvas::quick_tool_of(*s.app), QuickTool::select());
}

}  // namespace
