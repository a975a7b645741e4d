// The text-selection actions: where the popup goes, copying under the document's
// permissions, the composer record and the queued markup edit.

#include <gtest/gtest.h>

#include <algorithm>

#include "folium/ui/comments/state.hpp"
#include "folium/ui/app/family_entries.hpp"
#include "folium/engine/edit.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/annot/annot.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/canvas/floating.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/comments/prefs.hpp"

namespace {

using namespace folium_ui::canvas;
using folium_ui::comments::Composer;
namespace text = folium_render::text;

// Expected positions come from the last selected line's box in a 1000 by 800 area. Below, y is the
// line's bottom plus 6: 220 + 6 = 226. Near the bottom it is the line's top minus 44: 740 - 44 =
// 696. When neither side fits, y is held 6 points under the area's top. An x of -20 moves in to 8,
// and an x of 900 moves back to 480. A line wholly outside the area gets no popup.
TEST(SelectionPopup, BelowTheLineUnlessNearTheBottomAndKeptInside) {
  const Rect area{0, 0, 1000, 800};
  struct Case {
    const char* name;
    Rect last;
    std::optional<Vec2> at;
  };
  for (const Case& c : std::vector<Case>{
           {"below", {100, 200, 300, 220}, Vec2{100, 226}},
           {"near the bottom: above", {100, 740, 300, 760}, Vec2{100, 696}},
           {"near the top and bottom", {100, 20, 300, 770}, Vec2{100, 6}},
           {"near the right edge", {900, 200, 990, 220}, Vec2{480, 226}},
           {"left of the area", {-300, 200, -10, 220}, std::nullopt},
           {"below the area", {100, 820, 300, 840}, std::nullopt},
           {"left edge", {-20, 200, 50, 220}, Vec2{8, 226}},
       }) {
    const auto at = selection_popup_at(c.last, area);
    EXPECT_EQ(at.has_value(), c.at.has_value()) << c.name;
    // Reads the coordinates only when both sides hold a position; a mismatch was already reported
    // by the has_value check above.
    if (at && c.at) {
      EXPECT_FLOAT_EQ(at->x, c.at->x) << c.name;
      EXPECT_FLOAT_EQ(at->y, c.at->y) << c.name;
    }
  }
}

// Holds one application with its own list of copied texts, apart from the fixture, so that a test
// can run a second, independent document beside the first.
struct Opened {
  std::unique_ptr<folium_ui::FoliumApp> app = folium_ui::FoliumApp::create();
  std::vector<std::string> copied;

  // Opens the bytes and then puts a made-up text layer and selection over page 0, so the actions
  // don't depend on fonts or text extraction. The ASSERT only leaves this function; the calling
  // test goes on.
  void open(const std::string& bytes) {
    ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("doc.pdf", std::nullopt,
                                                   {bytes.begin(), bytes.end()}, true));
    // Records copied text here instead of passing it on. The callback holds `this`, so the object
    // must stay where it is while the application can copy.
    app->shell.copy_text = [this](const std::string& t) { copied.push_back(t); };
    auto layer = std::make_shared<text::PageText>();
    // Four glyphs, each 10 wide, side by side: "w" at x 100..110 up to "d" at 130..140, all at y
    // 92..100.
    for (std::size_t i = 0; i < 4; ++i) {
      text::TextGlyph g;
      g.text = std::string(1, "word"[i]);
      g.rect = {100 + 10.0f * static_cast<float>(i), 92, 110 + 10.0f * static_cast<float>(i), 100};
      layer->push(g, 0, false);
    }
    view().render.text_layers[0] = layer;
    // The range includes both ends: glyphs 0 to 3 are the whole of "word".
    view().text_selection = {Selection::range(0, 3), 0};
  }
  DocView& view() { return app->tabs[0]->view; }
  folium_ui::comments::CommentView& comments() { return folium_ui::comment_tools_of(*app, view().doc); }
  // Looks the document up again on each call, so a check made after an edit reads the session's
  // current state. It needs an open document.
  const folium_engine::Document& doc() { return *app->session.get(view().doc); }
};

// The page is 800 points high, which the expected composer anchor below relies on.
struct Actions : ::testing::Test, Opened {
  static std::string plain() {
    return folium_testing::write_pdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] >>"});
  }
};

TEST_F(Actions, CopyKeepsTheSelectionAndIsRefusedWhereCopyingIsForbidden) {
  open(plain());
  selection_action(*app, view(), doc(), SelectionAction::Copy);
  EXPECT_EQ(copied, (std::vector<std::string>{"word"}));
  EXPECT_TRUE(view().text_selection);
  // The same file protected against copying.
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "plain.pdf", plain());
  // --extract=n takes away the permission to extract text, which is the one the Copy action has to
  // respect.
  const auto r =
      folium_testing::run_tool({"qpdf", "--encrypt", "", "owner", "256", "--extract=n", "--",
                                (dir / "plain.pdf").string(), (dir / "locked.pdf").string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // A separate application with an empty list: the "word" copied above can't be mistaken for a
  // copy from the protected file.
  Opened locked;
  // open() plants the same glyphs and selection again, so the permission is what makes the outcome
  // differ.
  locked.open(folium_testing::read_file(dir / "locked.pdf"));
  selection_action(*locked.app, locked.view(), locked.doc(), SelectionAction::Copy);
  EXPECT_TRUE(locked.copied.empty());
  EXPECT_EQ(locked.app->notice.text,
            "The document's security settings don't allow copying text and images");
}

TEST_F(Actions, CommentsStartAComposerAndMarkupQueuesOneEdit) {
  open(plain());
  selection_action(*app, view(), doc(), SelectionAction::AddComment);
  // Starting the comment used up the selection, which is why each later action in this test sets
  // it anew.
  EXPECT_FALSE(view().text_selection);
  ASSERT_TRUE(comments().composer);
  EXPECT_EQ(comments().composer->kind, Composer::Kind::Note);
  // The top-right corner of "word" (view x 100..140, y 92..100) on an 800-point page.
  EXPECT_EQ(comments().composer->anchor, (std::pair<double, double>{140, 708}));
  view().text_selection = {Selection::range(0, 3), 0};
  selection_action(*app, view(), doc(), SelectionAction::ReplaceText);
  EXPECT_EQ(comments().composer->kind, Composer::Kind::Replace);
  ASSERT_TRUE(comments().replace_quads);
  // The four glyphs share one line and are covered by a single quad, not one for each glyph.
  EXPECT_EQ(comments().replace_quads->size(), 1u);
  // A markup tool without a saved style marks in yellow.
  comment_prefs_of(*app).styles.clear();
  view().text_selection = {Selection::range(0, 3), 0};
  selection_action(*app, view(), doc(), SelectionAction::Underline);
  ASSERT_TRUE(view().queued_edit);
  // Points into the queued edit, so everything read through it is checked before
  // process_pending_edits() empties the queue.
  const auto* add = view().queued_edit->get_if<folium_engine::Edit::AddAnnotation>();
  ASSERT_TRUE(add);
  const auto* markup = add->annotation.shape.get<folium_annot::Shape::TextMarkup>();
  ASSERT_TRUE(markup);
  EXPECT_EQ(markup->kind, folium_annot::MarkupKind::Underline);
  EXPECT_EQ(add->annotation.color, (std::array<double, 3>{1.0, 0.82, 0.0}));
  EXPECT_EQ(markup->quads.size(), 1u);
  // The next frame's edit step applies it: the page holds the underline.
  app->process_pending_edits();
  EXPECT_FALSE(view().queued_edit);
  // The notice may be absent or say something harmless; only a text with "failed" in it breaks the
  // test.
  EXPECT_EQ(app->notice.text.value_or("").find("failed"), std::string::npos)
      << app->notice.text.value_or("");
  const auto& comments = doc().info.annotations;
  EXPECT_TRUE(std::any_of(comments.begin(), comments.end(),
                          [](const auto& c) { return c.subtype == "Underline"; }));
  // Without the page's text nothing happens.
  view().render.text_layers.clear();
  view().text_selection = {Selection::range(0, 3), 0};
  selection_action(*app, view(), doc(), SelectionAction::Highlight);
  // The selection survives because the action stopped before using it up, unlike the successful
  // ones above.
  EXPECT_TRUE(view().text_selection);
  EXPECT_FALSE(view().queued_edit);
}

}  // namespace
