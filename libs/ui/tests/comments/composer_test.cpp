// The comment composer: which edits a posted text makes, when Post may be pressed, and the
// window through the registry: its text box, its buttons and its keys.

#include <gtest/gtest.h>

#include "folium/engine/edit.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/comments/composer.hpp"
#include "folium/ui/comments/tools.hpp"
#include "ui_harness.hpp"

namespace {

using folium_ui::comments::Composer;
using folium_ui::comments::CommentPrefs;
namespace comments = folium_ui::comments;
using loom_ui::gui::InputEvent;

// Every composer starts on page 1 with its anchor at user point (100, 500). The edit expected for
// EditText relies on that page number, while the tests that draw the window set the page to 0,
// because their rig has a single page.
Composer composer_of(Composer::Kind kind, std::string text) {
  Composer c;
  c.kind = kind;
  c.page = 1;
  c.anchor = {100, 500};
  c.text = std::move(text);
  return c;
}

TEST(CommentComposer, PostNeedsTextExceptWhenEditing) {
  using K = Composer::Kind;
  struct Case {
    K kind;
    std::string text;
    bool enabled;
  };
  // For a new comment, blanks, tabs and line breaks alone count as no text, but " a" may be posted
  // despite its leading space. EditText may be posted with nothing at all, since emptying an
  // existing comment is a valid change.
  const Case cases[] = {
      {K::Note, "", false},        {K::Note, "  \n\t ", false}, {K::Note, " a", true},
      {K::TextBox, " ", false},    {K::Callout, "x", true},     {K::EditText, "", true},
      {K::EditText, "   ", true},  {K::Replace, "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(comments::post_enabled(composer_of(c.kind, c.text)), c.enabled) << c.text;
}

TEST(CommentComposer, PostedTextLosesOnlyTrailingSpace) {
  CommentPrefs prefs = CommentPrefs::make_default();
  prefs.author = "Ana";
  // Of "  hi\nthere  \n" just the final two spaces and line break go. The two leading spaces and
  // the inner line break are the writer's layout and stay.
  const auto edit = comments::composer_edit(composer_of(Composer::Kind::Note, "  hi\nthere  \n"),
                                            prefs, std::nullopt);
  ASSERT_TRUE(edit);
  const auto* add = edit->get_if<folium_engine::Edit::AddAnnotation>();
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->annotation.contents, "  hi\nthere");
  EXPECT_EQ(add->annotation.author, "Ana");
  // Only the author was set above, so this colour and the icon below come from the defaults;
  // changing those defaults means changing these values too.
  EXPECT_EQ(add->annotation.color, (comments::Rgb{1, 0.82, 0}));
  const auto* note = add->annotation.shape.get<folium_annot::Shape::Note>();
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->at, (folium_annot::Point{100, 500}));
  EXPECT_EQ(note->icon, folium_annot::NoteIcon::Comment);
}

TEST(CommentComposer, EachKindMakesItsEdit) {
  const CommentPrefs prefs = CommentPrefs::make_default();
  // The callout's knee sits halfway between the leader's edge and the tip.
  struct Knee {
    double tip_x;
    double knee_x;
  };
  // The same anchor, text and font size as the callout's give the same box, so its edges can serve
  // as expected values. The size 10 has to match the default that the loop checks through
  // font_size.
  const auto box = comments::text_box_rect({100, 500}, "a", 10);
  const double mid = (box[0] + box[2]) / 2;
  // The leader leaves from the side that faces the tip. A tip at 50 lies left of the box, whose
  // left edge is at 100, so the knee is at (100 + 50) / 2 = 75. A tip one point right of the
  // middle is still over the box, so the leader starts at the middle and the knee is at mid + 0.5.
  // A tip 40 past the right edge puts the knee 20 past it.
  for (const Knee k : {Knee{50, 75}, Knee{mid + 1, mid + 0.5}, Knee{box[2] + 40, box[2] + 20}}) {
    auto c = composer_of(Composer::Kind::Callout, "a");
    c.tip = {k.tip_x, 300};
    const auto edit = comments::composer_edit(c, prefs, std::nullopt);
    const auto* callout = edit->get_if<folium_engine::Edit::AddAnnotation>()
                              ->annotation.shape.get<folium_annot::Shape::Callout>();
    ASSERT_NE(callout, nullptr);
    EXPECT_NEAR(callout->knee[0], k.knee_x, 1e-9) << k.tip_x;
    // The knee stays at the middle height of the box, although the tip is far lower at y 300.
    EXPECT_NEAR(callout->knee[1], (box[1] + box[3]) / 2, 1e-9);
    EXPECT_EQ(callout->ending, folium_annot::LineEnding::OpenArrow);
    EXPECT_EQ(callout->font_size, 10);
  }
  auto insert = composer_of(Composer::Kind::Insert, "new");
  insert.height = 8;
  const auto inserted = comments::composer_edit(insert, prefs, std::nullopt);
  const auto* caret = inserted->get_if<folium_engine::Edit::AddAnnotation>()
                          ->annotation.shape.get<folium_annot::Shape::Caret>();
  ASSERT_NE(caret, nullptr);
  // A height of 8 makes a caret 8 points wide, centred on the anchor's x (100 - 4 to 100 + 4) and
  // hanging down from its y (500 - 8 to 500).
  EXPECT_EQ(caret->rect, (folium_annot::Rect{96, 492, 104, 500}));
  // An empty text still yields an edit here: refusing blank text is the job of post_enabled, not
  // of composer_edit.
  const auto text_box = comments::composer_edit(composer_of(Composer::Kind::TextBox, ""), prefs,
                                                std::nullopt);
  EXPECT_TRUE(text_box->get_if<folium_engine::Edit::AddAnnotation>()
                  ->annotation.shape.get<folium_annot::Shape::TextBox>());
  auto edit_text = composer_of(Composer::Kind::EditText, "");
  edit_text.index = 4;
  const auto set = comments::composer_edit(edit_text, prefs, std::nullopt);
  EXPECT_EQ(*set, folium_engine::Edit(folium_engine::Edit::SetContents{1, 4, ""}));
  // A replacement needs the quads of the text it strikes out; with none given there is no edit,
  // whatever the text.
  EXPECT_FALSE(comments::composer_edit(composer_of(Composer::Kind::Replace, "x"), prefs,
                                       std::nullopt));
  std::vector<folium_ui::canvas::Quad> quads{{{{0, 10}, {5, 10}, {0, 0}, {5, 0}}}};
  const auto replace =
      comments::composer_edit(composer_of(Composer::Kind::Replace, "x"), prefs, quads);
  const auto* r = replace->get_if<folium_engine::Edit::AddTextReplacement>();
  ASSERT_NE(r, nullptr);
  // The four corner points are flattened to x, y pairs in the order they were given.
  EXPECT_EQ(r->quads.front(), (folium_annot::Quad{0, 10, 5, 10, 0, 0, 5, 0}));
  EXPECT_EQ(r->strike_style.color, (comments::Rgb{0.89, 0.13, 0.13}));
  EXPECT_EQ(r->insert_style.color, (comments::Rgb{0, 0.47, 0.84}));
}

// The window on a page at (100, 100), one point per pixel.
struct ComposerRig {
  folium_ui::testing::Harness h{{1000, 800}};
  folium_ui::canvas::DocView view;
  folium_ui::comments::CommentView tools;
  // The braces hold a count, not an element: one default page, which the constructor then fills
  // in.
  std::vector<folium_render::inspect::PageInfo> pages{1};
  CommentPrefs prefs = CommentPrefs::make_default();
  double now = 1;
  ComposerRig() {
    pages[0].visible_box = {0, 0, 300, 300};
    pages[0].size = {300, 300};
    // User y runs up and screen y runs down, so user point (50, 250) lands at (100 + 50, 100 + 300
    // - 250) = (150, 150).
    view.drawn.page_xforms = {{0, {{100, 100, 400, 400}, {300, 300}, 0}}};
    prefs.author = "Ana";
  }
  void draw() {
    now += 0.05;
    folium_ui::testing::frame(h, now, [&](loom_ui::gui::Ui&) {
      comments::show_composer(h.ctx(), view, tools, pages, prefs);
    });
  }
  std::optional<loom_ui::gui::WidgetNode> find(loom_ui::gui::Role role, std::string_view label) {
    return h.ctx().registry().find(role, label);
  }
  // Press and release are both queued at once and take effect in the next draw, so a test has to
  // draw before it checks a key's result.
  void key(loom_ui::gui::Key k, unsigned mods = 0) {
    h.ctx().input().push({InputEvent::Kind::Key, {}, 0, true, {}, k, mods});
    h.ctx().input().push({InputEvent::Kind::Key, {}, 0, false, {}, k, mods});
  }
  void type(std::u32string_view text) {
    for (char32_t c : text) h.ctx().input().push({InputEvent::Kind::Text, {}, 0, false, {}, {}, 0, false, c});
  }
};

TEST(CommentComposer, WindowShowsHintAndButtonsAndTakesTheKeys) {
  ComposerRig rig;
  rig.tools.composer = composer_of(Composer::Kind::Note, "");
  rig.tools.composer->page = 0;
  rig.tools.composer->anchor = {50, 250};
  rig.draw();
  rig.draw();
  using loom_ui::gui::Role;
  const auto field = rig.find(Role::TextField, "Add a comment");
  ASSERT_TRUE(field);
  const auto post = rig.find(Role::Button, "Post");
  ASSERT_TRUE(post);
  EXPECT_TRUE(post->flags.disabled);
  ASSERT_TRUE(rig.find(Role::Button, "Cancel"));
  // The window sits 12 pixels right of the anchor's screen place (150, 150).
  EXPECT_GE(field->bounds.x0, 150 + 12);
  // The text box holds the focus without a click, which is why the characters queued below reach
  // it.
  EXPECT_EQ(rig.h.ctx().focused(), field->id);
  // Typing, Enter a line break, Backspace edits the text only.
  rig.view.selected_comment = std::pair<std::uint64_t, std::uint64_t>{0, 3};
  rig.type(U"hi");
  rig.draw();
  rig.key(loom_ui::gui::Key::Enter);
  rig.draw();
  rig.type(U"yo!");
  rig.draw();
  rig.key(loom_ui::gui::Key::Backspace);
  rig.draw();
  ASSERT_TRUE(rig.tools.composer);
  EXPECT_EQ(rig.tools.composer->text, "hi\nyo");
  EXPECT_TRUE(rig.view.selected_comment);
  // One more frame, so that the button looked up next comes from a frame that began with the text
  // already in place.
  rig.draw();
  EXPECT_FALSE(rig.find(Role::Button, "Post")->flags.disabled);
  // Ctrl+Enter posts.
  rig.key(loom_ui::gui::Key::Enter, folium_ui::testing::kCtrl);
  rig.draw();
  EXPECT_FALSE(rig.tools.composer);
  ASSERT_TRUE(rig.view.queued_edit);
  EXPECT_EQ(rig.view.queued_edit->get_if<folium_engine::Edit::AddAnnotation>()->annotation.contents,
            "hi\nyo");
  // Set for a new comment; the edit of an existing one in the next test leaves it unset.
  EXPECT_TRUE(rig.tools.just_created);
}

TEST(CommentComposer, EscapeCancelsAndEditCommentAlwaysPosts) {
  ComposerRig rig;
  using loom_ui::gui::Role;
  rig.tools.composer = composer_of(Composer::Kind::TextBox, "kept?");
  rig.tools.composer->page = 0;
  rig.draw();
  EXPECT_TRUE(rig.find(Role::TextField, "Type text"));
  rig.key(loom_ui::gui::Key::Escape);
  rig.draw();
  EXPECT_FALSE(rig.tools.composer);
  EXPECT_FALSE(rig.view.queued_edit);

  // The cancelled composer queued nothing, so the same rig can be used again and the edit found
  // below must come from this Post.
  rig.tools.composer = composer_of(Composer::Kind::EditText, "");
  rig.tools.composer->page = 0;
  rig.draw();
  rig.draw();
  const auto post = rig.find(Role::Button, "Post");
  ASSERT_TRUE(post);
  EXPECT_FALSE(post->flags.disabled);
  // The click is addressed to the button's id and waits in the registry until the following frames
  // are drawn.
  rig.h.ctx().registry().queue({post->id, loom_ui::gui::ActionKind::Click, {}});
  rig.draw();
  rig.draw();
  EXPECT_FALSE(rig.tools.composer);
  ASSERT_TRUE(rig.view.queued_edit);
  EXPECT_TRUE(rig.view.queued_edit->get_if<folium_engine::Edit::SetContents>());
  EXPECT_FALSE(rig.tools.just_created);
  // Off screen the composer stays open and is not drawn.
  rig.tools.composer = composer_of(Composer::Kind::Note, "x");
  // The rig has a transform for page 0 alone, so an anchor on page 5 has no place on the screen.
  rig.tools.composer->page = 5;
  rig.draw();
  rig.draw();
  EXPECT_TRUE(rig.tools.composer);
  EXPECT_FALSE(rig.find(Role::TextField, "Add a comment"));
}

}  // namespace
