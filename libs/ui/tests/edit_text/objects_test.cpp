// Several page objects selected together under "Edit text & images": the hit order, the
// limit of 1000, marquees that must be wider and taller than 3 px, moves past 3 px that
// queue one edit, Escape, the pending-typing guard, the inventory cache and re-finding the
// objects after a move.

#include "folium/engine/edit.hpp"
#include "folium/ui/edit_text/objects.hpp"

#include <gtest/gtest.h>

#include "../canvas/surface_fixture.hpp"
#include "folium/engine/session.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/content/on_page.hpp"
#include "folium/ui/edit_text/edit_view.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "loom/ui/gui/cursor_images.hpp"
#include "test_names.hpp"

// Named, not anonymous: the screen tests are compiled in batches.
namespace edit_text_objects_test {

using namespace edit_text_test_names;
using namespace folium_ui::canvas;
using namespace folium_ui::object_ui;

std::string stream(const std::string& extra, const std::string& data) {
  return folium_testing::stream_object(data, "", extra);
}

// `count` pages of 612 × 792 with the same content: a paragraph at (72, 600), a 100 × 50
// picture at (300, 400) and an added text box over (100, 100)–(200, 150).
std::vector<std::uint8_t> pages(int count, const std::string& text =
                                               "BT /F1 12 Tf 72 600 Td (Hello world) Tj ET "
                                               "q 100 0 0 50 300 400 cm /Im0 Do Q") {
  std::string kids;
  for (int i = 0; i < count; ++i) kids += std::to_string(8 + i) + " 0 R ";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      stream(" /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceRGB "
             "/BitsPerComponent 8 /Filter /ASCIIHexDecode",
             "FF0000>"),
      stream("", text),
      stream(" /FLMark /Added /FLAdded << /Kind /Text /Text (Box) /Rect [100 100 200 150] >>",
             "q 1 0 0 1 0 0 cm BT /F1 12 Tf 1 0 0 1 110 120 Tm (Box) Tj ET Q"),
      "<< >>",
  };
  for (int i = 0; i < count; ++i)
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents [5 0 R 6 0 R] "
                      "/Resources << /Font << /F1 3 0 R >> /XObject << /Im0 4 0 R >> >> >>");
  const std::string s = folium_testing::write_pdf(objects);
  return {s.begin(), s.end()};
}

Object object(std::uint8_t kind, std::uint64_t index, std::array<double, 4> rect = {0, 0, 1, 1}) {
  Object o;
  o.kind = kind;
  o.index = index;
  o.rect = rect;
  return o;
}

TEST(ObjectHits, AddedItemsThenBlocksThenImagesLastFirst) {
  // Three overlapping objects of each kind order and two blocks over each other.
  const std::vector<Object> objects = {object(2, 0), object(1, 0), object(1, 1), object(0, 0)};
  const std::vector<Rect> boxes = {{0, 0, 100, 100}, {10, 10, 50, 50}, {20, 20, 60, 60}, {40, 40, 45, 45}};
  const struct {
    Vec2 at;
    std::optional<std::size_t> want;
  } cases[] = {
      {{42, 42}, 3},     // the added item wins over everything under it
      {{30, 30}, 2},     // of two blocks the one listed last
      {{12, 12}, 1},     // a block over the picture
      {{80, 80}, 0},     // only the picture
      {{102, 50}, 0},    // 2 px outside still takes the press
      {{102.5f, 50}, std::nullopt},
      {{47, 40}, 3},     // the added item's slack beats the block under it
  };
  for (const auto& c : cases) EXPECT_EQ(hit(objects, boxes, c.at), c.want) << c.at.x << "," << c.at.y;
}

TEST(ObjectToggles, AtMostAThousand) {
  folium_ui::i18n::set_current(folium_ui::i18n::Lang::english());
  ObjectSelection sel;
  for (std::uint64_t i = 0; i < kMaxSelected; ++i) sel.selected.push_back(object(1, i));
  toggle(sel, object(2, 0));
  EXPECT_EQ(sel.selected.size(), kMaxSelected);
  EXPECT_EQ(sel.notice, std::optional<std::string>("Select at most 1000 objects at a time."));
  // A selected one still goes, and then there is room again.
  toggle(sel, object(1, 5));
  EXPECT_EQ(sel.selected.size(), kMaxSelected - 1);
  toggle(sel, object(2, 0));
  EXPECT_EQ(sel.selected.size(), kMaxSelected);
  EXPECT_EQ(sel.selected.back().kind, 2);
}

TEST(ObjectMarquee, MustBeWiderAndTallerThanThreePixels) {
  const std::vector<Object> objects = {object(1, 0), object(2, 3)};
  const std::vector<Rect> boxes = {{10, 10, 20, 20}, {100, 100, 120, 120}};
  const Rect page{0, 0, 200, 200};
  const struct {
    const char* what;
    Vec2 from, to;
    bool additive;
    std::size_t before, want;
  } cases[] = {
      {"3 × 50 selects nothing", {5, 5}, {8, 55}, false, 0, 0},
      {"an edge that only touches counts", {20, 20}, {40, 40}, false, 0, 1},
      {"cut at the page: nothing left of it", {-50, 5}, {1, 50}, false, 0, 0},
      {"a plain box starts afresh", {90, 90}, {130, 130}, false, 1, 1},
      {"an additive box adds", {90, 90}, {130, 130}, true, 1, 2},
      {"an additive tiny box keeps the selection", {90, 90}, {92, 130}, true, 1, 1},
  };
  for (const auto& c : cases) {
    ObjectSelection sel;
    sel.active = true;
    if (c.before > 0) sel.selected.push_back(objects[0]);
    sel.drag = ObjectDrag{c.from, c.to, true, c.additive};
    release_box(sel, objects, boxes, page);
    EXPECT_EQ(sel.selected.size(), c.want) << c.what;
    EXPECT_EQ(sel.active, c.want > 0) << c.what;
    EXPECT_FALSE(sel.drag) << c.what;
  }
  // Over the limit the selection stays as it was.
  ObjectSelection full;
  full.active = true;
  for (std::uint64_t i = 0; i < kMaxSelected; ++i) full.selected.push_back(object(0, i + 10));
  full.drag = ObjectDrag{{0, 0}, {200, 200}, true, true};
  release_box(full, objects, boxes, page);
  EXPECT_EQ(full.selected.size(), kMaxSelected);
  EXPECT_TRUE(full.notice);
}

// The first page shown at 1 px per point with its top left at (100, 100), under the tool.
struct ObjectTool : ::testing::Test {
  Harness h{{1200, 1000}};
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  Placement placement;
  SurfaceInput in;
  DocView view;
  // The added-content tools' record of the tab, which single-object editing asks about,
  // and the edit tool's own, which the page steps reach through the routing.
  folium_ui::content_ui::ContentView content;
  folium_ui::edit_text_ui::EditView edit_tools;

  void open(std::vector<std::uint8_t> bytes) {
    app->prefs.language = "en";
    folium_ui::i18n::set_current(folium_ui::i18n::Lang::english());
    ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("objects.pdf", std::nullopt, std::move(bytes), true));
    view.doc = app->tabs[*app->active_tab]->view.doc;
    show(1);
  }
  void SetUp() override { open(pages(1)); }
  const folium_engine::Document& doc() { return *app->session.get(view.doc); }
  void show(std::uint64_t revision) {
    placement.rects = {{100, 100, 712, 892}};
    placement.shown = {0};
    in = folium_ui::testing::edit_text_input(placement, doc(), revision);
    in.route.added_items = folium_ui::content_ui::added_items(content);
    in.route.edit_tools = &edit_tools;
  }
  // A user-space point on the screen.
  static Vec2 at(float x, float y) { return {100 + x, 892 - y}; }
  void run() {
    folium_ui::testing::frame(h, 0, [&](loom_ui::gui::Ui& ui) { (void)page_surface(ui, in, view); });
  }
  void press(unsigned mods) {
    h.ctx().input().push({.kind = loom_ui::gui::InputEvent::Kind::MouseButton, .button = 0,
                          .down = true, .mods = mods});
  }
  void drag(Vec2 from, Vec2 to, unsigned mods = 0) {
    h.move(from);
    run();
    press(mods);
    run();
    for (int i = 1; i <= 4; ++i) {
      h.move({from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4});
      run();
    }
    h.release();
    run();
  }
  void click(Vec2 p, unsigned mods) { drag(p, p, mods); }
  static constexpr unsigned kShift = static_cast<unsigned>(loom_ui::gui::Modifier::Shift);
};

TEST_F(ObjectTool, MarqueeThenMoveQueuesOneEdit) {
  // A marquee from empty space over the paragraph, the picture and the added box.
  drag(at(20, 780), at(450, 50));
  ASSERT_TRUE(edit_tools.objects.active);
  ASSERT_EQ(edit_tools.objects.selected.size(), 3U);
  EXPECT_EQ(edit_tools.objects.selected[0].kind, 0);
  EXPECT_EQ(edit_tools.objects.selected[2].kind, 2);
  EXPECT_FALSE(view.queued_edit);
  EXPECT_EQ(hint_lines(edit_tools.objects).front(), "3 objects selected");

  // Over the selection the pointer is an open hand.
  h.move(at(350, 425));
  run();
  EXPECT_EQ(loom_ui::gui::shown_shape(h.ctx()), loom_ui::gui::Shape::OpenHand);

  // 3 px is no move; 3.1 px is.
  drag(at(350, 425), at(353, 425));
  EXPECT_FALSE(view.queued_edit);
  EXPECT_EQ(edit_tools.objects.selected.size(), 3U);
  drag(at(350, 425), at(353.1f, 425));
  ASSERT_TRUE(view.queued_edit);
  view.queued_edit.reset();

  const auto before = edit_tools.objects.selected;
  drag(at(350, 425), at(370, 415));
  ASSERT_TRUE(view.queued_edit);
  const auto* move = view.queued_edit->get_if<Edit::MoveObjects>();
  ASSERT_TRUE(move);
  EXPECT_EQ(view.queued_edit->label().text(), "Move objects");
  EXPECT_EQ(move->objects.size(), 3U);
  EXPECT_NEAR(move->offset[0], 20, 1e-3);
  EXPECT_NEAR(move->offset[1], -10, 1e-3);

  // Applied, the same objects are found again at their new places.
  ASSERT_TRUE(app->session.apply(view.doc, *view.queued_edit));
  view.queued_edit.reset();
  show(2);
  run();
  ASSERT_EQ(edit_tools.objects.selected.size(), 3U);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(edit_tools.objects.selected[i].target(), before[i].target());
    EXPECT_NEAR(edit_tools.objects.selected[i].rect[0], before[i].rect[0] + 20, 0.01);
    EXPECT_NEAR(edit_tools.objects.selected[i].rect[3], before[i].rect[3] - 10, 0.01);
  }
  EXPECT_FALSE(edit_tools.objects.moved);

  // Escape ends the selection.
  h.key(loom_ui::gui::Key::Escape);
  run();
  EXPECT_FALSE(edit_tools.objects.active);
  EXPECT_TRUE(edit_tools.objects.selected.empty());
}

TEST_F(ObjectTool, FramesAroundTheSelectionAndTheGroup) {
  constexpr loom_ui::gui::Color kHoverBlue{14, 81, 161, 179};
  constexpr loom_ui::gui::Color kSelectionBlue{20, 115, 230, 255};
  const auto painted = [&] {
    folium_ui::testing::Painted shown;
    folium_ui::testing::frame(h, 0, [&](loom_ui::gui::Ui& ui) {
      shown = folium_ui::testing::painted_by(ui, [&] { (void)page_surface(ui, in, view); });
    });
    return shown;
  };
  drag(at(20, 780), at(450, 50));
  ASSERT_EQ(edit_tools.objects.selected.size(), 3U);
  h.move(at(580, 30));
  run();
  auto shown = painted();
  ASSERT_TRUE(shown.has(kHoverBlue));
  // The group frame lies 4 px outside the union of the three frames, its 1 px stroke outside.
  const Rect group = shown.bounds_of(kHoverBlue);
  // The picture reaches furthest right, to x = 400 on the page (500 on the screen).
  EXPECT_NEAR(group.x1, 500 + 5, 1.5);
  EXPECT_TRUE(shown.has(kSelectionBlue));
  // One object has its frame but no group frame.
  edit_tools.objects.selected.resize(1);
  EXPECT_FALSE(painted().has(kHoverBlue));
  EXPECT_TRUE(painted().has(kSelectionBlue));
}

// A drag that would take the paragraph past the page's left edge is shortened for the whole
// group: the paragraph, the added box and the picture all move by the same offset, and the
// group's left edge stops on the page's.
TEST_F(ObjectTool, GroupMoveStopsAtThePageEdgeAsOne) {
  drag(at(20, 780), at(450, 50));
  ASSERT_EQ(edit_tools.objects.selected.size(), 3U);
  const auto before = edit_tools.objects.selected;
  double left = before[0].rect[0];
  for (const auto& o : before) left = std::min(left, o.rect[0]);
  ASSERT_GT(left, 1);
  ASSERT_LT(left, 106);
  drag(at(350, 425), at(350 - 106, 425 - 85));
  ASSERT_TRUE(view.queued_edit);
  const auto* move = view.queued_edit->get_if<Edit::MoveObjects>();
  ASSERT_TRUE(move);
  EXPECT_NEAR(move->offset[0], -left, 1e-3);
  EXPECT_NEAR(move->offset[1], -85, 1e-3);
  ASSERT_TRUE(app->session.apply(view.doc, *view.queued_edit));
  view.queued_edit.reset();
  show(2);
  run();
  ASSERT_EQ(edit_tools.objects.selected.size(), 3U);
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t k = 0; k < 4; ++k)
      EXPECT_NEAR(edit_tools.objects.selected[i].rect[k] - before[i].rect[k], k % 2 == 0 ? -left : -85, 0.01)
          << "object " << i << " coordinate " << k;

  // A group already at the edge does not move further out, yet still moves down.
  drag(at(350 - left, 425 - 85), at(350 - left - 30, 425 - 85 - 10));
  ASSERT_TRUE(view.queued_edit);
  move = view.queued_edit->get_if<Edit::MoveObjects>();
  ASSERT_TRUE(move);
  EXPECT_EQ(move->offset[0], 0);
  EXPECT_NEAR(move->offset[1], -10, 1e-3);
}

TEST_F(ObjectTool, DoubleClickInsideGoesBackToOneObject) {
  drag(at(20, 780), at(450, 50));
  ASSERT_EQ(edit_tools.objects.selected.size(), 3U);
  click(at(80, 604), 0);
  click(at(80, 604), 0);
  EXPECT_FALSE(edit_tools.objects.active);
  EXPECT_FALSE(view.queued_edit);
  EXPECT_TRUE(edit_tools.line_editor);
}

TEST_F(ObjectTool, MovesThatCannotBeMade) {
  ObjectSelection sel;
  sel.active = true;
  sel.page = 0;
  sel.selected = {object(2, 0, {300, 400, 400, 450})};
  PageXform xform;
  xform.rect = {100, 100, 712, 892};
  // Another edit waiting: nothing, not even a notice.
  sel.drag = ObjectDrag{{0, 0}, {10, 0}, false, false};
  EXPECT_FALSE(release_move(sel, doc(), xform, {10, 0}, true));
  EXPECT_FALSE(sel.notice);
  EXPECT_FALSE(sel.drag);
  // A page that is gone cannot take the offset.
  sel.page = 5;
  sel.drag = ObjectDrag{{0, 0}, {10, 0}, false, false};
  EXPECT_FALSE(release_move(sel, doc(), xform, {10, 0}, false));
  EXPECT_EQ(sel.notice, std::optional<std::string>(
                            "These objects could not be moved. Select them again and try a smaller move."));
  EXPECT_FALSE(sel.moved);
  EXPECT_EQ(sel.selected.size(), 1U);
}

TEST_F(ObjectTool, ModifiedClicksToggleAndLeaveSingleEditing) {
  edit_tools.images.pick = folium_ui::edit_text_ui::ImagePick{0, 0};
  // Shift-click on the paragraph while the picture is selected: both are selected.
  click(at(80, 604), kShift);
  ASSERT_EQ(edit_tools.objects.selected.size(), 2U);
  EXPECT_EQ(edit_tools.objects.selected[0].kind, 2);
  EXPECT_EQ(edit_tools.objects.selected[1].kind, 1);
  EXPECT_FALSE(edit_tools.images.pick);
  // The same click again takes the paragraph out.
  click(at(80, 604), kShift);
  ASSERT_EQ(edit_tools.objects.selected.size(), 1U);
  EXPECT_EQ(hint_lines(edit_tools.objects).front(), "1 object selected");
  // A plain press on empty space ends the selection and starts a plain marquee, drawn with
  // the crosshair.
  h.move(at(20, 780));
  run();
  press(0);
  run();
  h.move(at(60, 700));
  run();
  EXPECT_TRUE(edit_tools.objects.selected.empty());
  ASSERT_TRUE(edit_tools.objects.drag);
  EXPECT_TRUE(edit_tools.objects.drag->box);
  EXPECT_EQ(loom_ui::gui::shown_shape(h.ctx()), loom_ui::gui::Shape::Crosshair);
  h.release();
  run();
  EXPECT_FALSE(edit_tools.objects.active);
}

TEST_F(ObjectTool, PendingTypingHoldsModifiedPressesBack) {
  content.draft = folium_ui::content_ui::TextDraft{};
  click(at(80, 604), kShift);
  EXPECT_TRUE(edit_tools.objects.selected.empty());
  EXPECT_EQ(edit_tools.objects.notice,
            std::optional<std::string>(
                "Finish or discard the text being edited before selecting several objects."));
  EXPECT_TRUE(content.draft);
}

TEST_F(ObjectTool, UnappliedLineEditsKeepTheEditorOpen) {
  // A plain click opens the line editor on the paragraph; typing leaves a change.
  click(at(80, 604), 0);
  ASSERT_TRUE(edit_tools.line_editor);
  edit_tools.line_editor->text += "!";
  click(at(300, 425), kShift);
  EXPECT_TRUE(edit_tools.objects.selected.empty());
  EXPECT_TRUE(edit_tools.line_editor);
  EXPECT_TRUE(edit_tools.objects.notice);
  // Without changes the same click leaves the editor for a selection of both.
  edit_tools.line_editor->text = edit_tools.line_editor->applied_text;
  edit_tools.objects.notice.reset();
  click(at(300, 425), kShift);
  EXPECT_FALSE(edit_tools.line_editor);
  ASSERT_EQ(edit_tools.objects.selected.size(), 2U);
  EXPECT_EQ(edit_tools.objects.selected[0].kind, 1);
  EXPECT_EQ(edit_tools.objects.selected[1].kind, 2);
  EXPECT_FALSE(edit_tools.objects.notice);
}

TEST_F(ObjectTool, NoticesAreToldOnce) {
  auto& tab_edit = folium_ui::edit_view_of(*app, app->tabs[*app->active_tab]->view.doc);
  tab_edit.objects.notice = "Select at most 1000 objects at a time.";
  (void)app->process_pending_edits();
  EXPECT_EQ(app->notice.text, std::optional<std::string>("Select at most 1000 objects at a time."));
  EXPECT_FALSE(tab_edit.objects.notice);
}

TEST_F(ObjectTool, UnlistablePageRefusesModifiedPresses) {
  std::string nested;
  for (int i = 0; i < 1025; ++i) nested += "q ";
  open(pages(1, nested));
  click(at(80, 604), kShift);
  EXPECT_TRUE(edit_tools.objects.selected.empty());
  EXPECT_EQ(edit_tools.objects.notice,
            std::optional<std::string>("This page contains objects that cannot be selected together."));
}

TEST_F(ObjectTool, NinthPageEmptiesTheCache) {
  open(pages(10));
  ObjectSelection sel;
  for (std::size_t p = 0; p < 8; ++p) ASSERT_TRUE(inventory(sel, doc(), p));
  EXPECT_EQ(sel.cache.size(), 8U);
  ASSERT_TRUE(inventory(sel, doc(), 3));
  EXPECT_EQ(sel.cache.size(), 8U);
  const auto ninth = inventory(sel, doc(), 8);
  ASSERT_TRUE(ninth);
  EXPECT_EQ(ninth->size(), 3U);
  EXPECT_EQ(sel.cache.size(), 1U);
  ASSERT_TRUE(inventory(sel, doc(), 0));
  EXPECT_EQ(sel.cache.size(), 2U);
}

}  // namespace edit_text_objects_test
