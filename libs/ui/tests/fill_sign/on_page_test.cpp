// Fill & Sign on the page: the marks each tool's click leaves for the application, the
// cursors and the picture preview, what an existing mark under the pointer takes, the
// text box's host, and the clicks' results taken in order on a document.

#include <algorithm>

#include <gtest/gtest.h>

#include "canvas/surface_fixture.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/comments/geometry.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/fill_sign/fill_sign.hpp"
#include "folium/ui/app/signing.hpp"
#include "folium/ui/fill_sign/on_page.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "loom/ui/gui/cursor_images.hpp"
#include "loom/ui/gui/registry.hpp"
#include "document_fixture.hpp"
#include "test_names.hpp"
#include "ui_harness.hpp"
#include "folium/ui/comments/prefs.hpp"

namespace {

using namespace fill_sign_test_names;
using folium_engine::signature_image::SignatureImage;
using folium_ui::canvas::QuickTool;
using loom_ui::gui::Shape;
using loom_ui::gui::Vec2;
namespace canvas = folium_ui::canvas;
namespace uit = folium_ui::testing;

// One 600 × 400 page drawn at a pixel per point from the top left: the screen point
// (x, y) is the user point (x, 400 − y).
struct FillOnPage {
  // The harness lives as long as the fixture, because clicks, the pointer and the waiting results
  // carry over from one frame to the next.
  uit::Harness h{{1000, 800}};
  uit::ShownPages shown_pages;
  // This reference and the input's one below are other names for parts of the shown pages, which
  // must therefore be declared first.
  std::vector<folium_render::inspect::PageInfo>& pages = shown_pages.pages;
  std::vector<folium_render::inspect::Annotation> annotations;
  canvas::SurfaceInput& in = shown_pages.in;
  canvas::DocView view;
  // The tab's record of the Fill & Sign tools, which the application keeps beside the view.
  fsg::FillSignView fill;
  // Empty until a test fills it. The input holds the address, so a value set after construction is
  // seen by the next frame.
  std::optional<SavedSig> signature;
  std::optional<SavedSig> initials;

  // Wires the input to the fixture's own members by address. The fixture therefore has to stay
  // where it was built: a copy's input would still point at the first one's signature, annotations
  // and tools.
  explicit FillOnPage(FillTool tool, std::int64_t rotate = 0)
      : shown_pages(
            uit::ShownPages::in_a_row({folium_render::inspect::PageInfo::make(
                                          "1", {0, 0, 600, 400}, {0, 0, 600, 400}, rotate, 1)},
                                      0)) {
    in.route.tool = QuickTool::of(tool);
    in.route.author = "Ana";
    in.route.fill_text_size = 12;
    in.route.fill_today = std::string("30.12.2026");
    in.route.fill_signature = &signature;
    in.route.fill_initials = &initials;
    in.route.annotations = &annotations;
    in.route.fill_tools = &fill;
  }
  // One frame of the page surface. What it returns is dropped, since the tests read the results
  // left waiting and the state in the view instead.
  void run() {
    uit::frame(h, 0, [&](loom_ui::gui::Ui& ui) { (void)canvas::page_surface(ui, in, view); });
  }
  // A click takes several frames, and the surface has to run in each of them to see the pointer go
  // down and up.
  void click(Vec2 at) {
    folium_ui::testing::click_over_frames(h, at, [&] { run(); });
  }
  // The results wait under the harness's context and this view, each with its page. Nothing in
  // this fixture takes them, so they pile up from click to click and a test's count covers all its
  // clicks so far.
  std::vector<std::pair<std::uint32_t, fsg::PageInputResult>>& results() {
    return fsg::waiting(h.ctx(), view);
  }
  // The annotation the only waiting result adds.
  const folium_annot::NewAnnotation* added() {
    // Null unless exactly one result waits and it is an edit to apply that adds one annotation. A
    // placed signature or a request for the pad gives null as well, so tests of those read the
    // results directly.
    if (results().size() != 1) return nullptr;
    const auto* apply = std::get_if<fsg::ApplyEdit>(&results()[0].second);
    if (apply == nullptr) return nullptr;
    const auto* add = apply->edit.get_if<folium_engine::Edit::AddAnnotation>();
    return add ? &add->annotation : nullptr;
  }
};

// An opaque black picture. The buffer is filled with 255 and then the first three bytes of each
// pixel are set to 0, which leaves the alpha at 255. The width is widened before multiplying so
// that the size is not worked out in 32 bits.
SignatureImage picture(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 255);
  for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 0;
  auto image = SignatureImage::from_pixels(std::move(rgba), w, h);
  EXPECT_TRUE(image);
  // A failed picture is recorded by the check above; the empty one lets the test end normally.
  return image ? *image : SignatureImage{};
}

// Groups of four vertices painted white with the whole texture: the bounds of each.
std::vector<loom_ui::gui::Rect> whole_pictures(const uit::Painted& painted) {
  std::vector<loom_ui::gui::Rect> out;
  const auto& v = painted.vertices;
  // Goes on in steps of four vertices from the start, and an incomplete group at the end is left
  // out.
  for (std::size_t i = 0; i + 4 <= v.size(); i += 4) {
    loom_ui::gui::Rect r{1e9f, 1e9f, -1e9f, -1e9f};
    // The texture range and the rectangle start inside out, so the first vertex sets them.
    float u0 = 1, u1 = 0;
    bool white = true;
    for (std::size_t k = i; k < i + 4; ++k) {
      white = white && v[k].col == 0xFFFFFFFFu;
      u0 = std::min(u0, v[k].uv.x);
      u1 = std::max(u1, v[k].uv.x);
      r = {std::min(r.x0, v[k].pos.x), std::min(r.y0, v[k].pos.y), std::max(r.x1, v[k].pos.x),
           std::max(r.y1, v[k].pos.y)};
    }
    // The comparison is exact because a whole picture uses the texture's very edges, 0 and 1; a
    // piece cut from a larger texture does not span both.
    if (white && u0 == 0 && u1 == 1) out.push_back(r);
  }
  return out;
}

// The screen's y runs down and the page's y runs up, but a click at height 200 of a 400 point page
// is at 200 either way, so the upright rows read the same in both.
TEST(FillSignOnPage, EachToolsClickLeavesItsMarkAtTheUserPoint) {
  using folium_annot::MarkKind;
  const struct {
    FillTool tool;
    std::int64_t rotate;
    Vec2 click;
    MarkKind kind;
    folium_annot::Rect rect;
  } rows[] = {
      {FillTool::Check, 0, {100, 200}, MarkKind::Check, {94, 194, 106, 206}},
      {FillTool::Cross, 0, {100, 200}, MarkKind::Cross, {94, 194, 106, 206}},
      {FillTool::Dot, 0, {100, 200}, MarkKind::Dot, {94, 194, 106, 206}},
      {FillTool::Line, 0, {100, 200}, MarkKind::Line, {82, 198, 118, 202}},
      // A page turned by 90 shows 400 × 600; its centre on the screen is user (300, 200).
      {FillTool::Line, 90, {200, 300}, MarkKind::Line, {282, 198, 318, 202}},
      {FillTool::Check, 90, {200, 300}, MarkKind::Check, {294, 194, 306, 206}},
  };
  for (const auto& row : rows) {
    FillOnPage p(row.tool, row.rotate);
    p.h.move(row.click);
    // The cursor is checked after a frame with the pointer only resting there, before any click.
    p.run();
    EXPECT_EQ(loom_ui::gui::shown_shape(p.h.ctx()), Shape::Crosshair);
    p.click(row.click);
    const auto* a = p.added();
    ASSERT_NE(a, nullptr) << static_cast<int>(row.tool) << " " << row.rotate;
    const auto* mark = a->shape.get<folium_annot::shapes::FillSignMark>();
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->kind, row.kind);
    // The click went through screen coordinates held as floats, so the sides are compared with a
    // small tolerance.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(mark->rect[i], row.rect[i], 1e-3) << i;
    EXPECT_EQ(a->author, "Ana");
    EXPECT_EQ(a->page, 0u);
  }

  // The date is typed text of the text size; a date that cannot be written is a message.
  FillOnPage date(FillTool::Date);
  date.click({100, 200});
  ASSERT_NE(date.added(), nullptr);
  EXPECT_EQ(date.added()->contents, "30.12.2026");
  const auto* typed = date.added()->shape.get<folium_annot::shapes::Typewriter>();
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->font_size, 12);
  FillOnPage no_date(FillTool::Date);
  // Replaced after construction, and still in time: the input is read when a frame runs.
  no_date.in.route.fill_today = std::unexpected(folium_engine::dates::DateError(folium_engine::dates::DateErrorKind::NoDateCode));
  no_date.click({100, 200});
  ASSERT_EQ(no_date.results().size(), 1u);
  const auto* refused = std::get_if<fsg::DateRefused>(&no_date.results()[0].second);
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->error, folium_engine::dates::DateError(folium_engine::dates::DateErrorKind::NoDateCode));

  // Without the comment permission no tool does anything.
  FillOnPage locked(FillTool::Check);
  locked.in.route.permissions.may_annotate = false;
  // Without the permission the pointer must not promise a mark either, so the cursor is checked as
  // well as the click.
  locked.h.move({100, 200});
  locked.run();
  EXPECT_NE(loom_ui::gui::shown_shape(locked.h.ctx()), Shape::Crosshair);
  locked.click({100, 200});
  EXPECT_TRUE(locked.results().empty());
}

// The box lives in the tab's record and not in the results, so a test can write into it between
// clicks as if the user had typed.
TEST(FillSignOnPage, TextClicksOpenBoxesAndOnlyTypedTextBecomesAMark) {
  FillOnPage p(FillTool::Text);
  p.h.move({50, 100});
  p.run();
  EXPECT_EQ(loom_ui::gui::shown_shape(p.h.ctx()), Shape::Text);
  p.click({50, 100});
  ASSERT_TRUE(p.fill.type_box);
  EXPECT_EQ(p.fill.type_box->page, 0u);
  EXPECT_EQ(p.fill.type_box->size, 12);
  // Two clicks without typing, then spaces only: nothing is placed.
  p.click({60, 120});
  EXPECT_TRUE(p.results().empty());
  p.fill.type_box->text = "   ";
  p.click({70, 140});
  EXPECT_TRUE(p.results().empty());
  p.fill.type_box->text = " Jo ";
  p.click({80, 160});
  // Only the click after " Jo " left a result, so it is the single one waiting, with its text
  // trimmed.
  ASSERT_NE(p.added(), nullptr);
  EXPECT_EQ(p.added()->contents, "Jo");
  // The click that finished the text also opened the next box, which starts empty.
  ASSERT_TRUE(p.fill.type_box);
  EXPECT_TRUE(p.fill.type_box->text.empty());
}

TEST(FillSignOnPage, AMarkUnderThePointerIsLeftToItsHandles) {
  FillOnPage p(FillTool::Check);
  folium_render::inspect::Annotation mark;
  mark.subtype = "Square";
  mark.page = 0;
  mark.index = 0;
  // Ten points to each side of user (100, 200), which is where the first click lands.
  mark.rect = {90, 190, 110, 210};
  mark.fill_sign = true;
  p.annotations.push_back(mark);
  p.click({100, 200});
  EXPECT_TRUE(p.results().empty());
  // Beside it the tool places as usual.
  p.click({300, 300});
  EXPECT_EQ(p.results().size(), 1u);
}

TEST(FillSignOnPage, SignaturesAskForThePadOrShowTheirPictureWhereTheyGo) {
  for (FillTool tool : {FillTool::Signature, FillTool::Initials}) {
    FillOnPage p(tool);
    // Nothing is saved, so the click asks for the pad that fits the tool.
    p.click({100, 200});
    ASSERT_EQ(p.results().size(), 1u);
    if (tool == FillTool::Signature)
      EXPECT_TRUE(std::holds_alternative<fsg::NeedSignature>(p.results()[0].second));
    else
      EXPECT_TRUE(std::holds_alternative<fsg::NeedInitials>(p.results()[0].second));
  }
  // A drawn signature keeps the crosshair and has no preview.
  FillOnPage drawn(FillTool::Signature);
  // The input already holds this member's address, so filling it now is enough for the tool to
  // find it.
  drawn.signature = SavedSig(fsg::Drawn{{{{0, 0}, {0.5f, 0.1f}}}});
  drawn.h.move({100, 200});
  drawn.run();
  EXPECT_EQ(loom_ui::gui::shown_shape(drawn.h.ctx()), Shape::Crosshair);
  drawn.click({100, 200});
  ASSERT_EQ(drawn.results().size(), 1u);
  // A signature comes as a placed edit, the kind after which the application goes back to the
  // selection tool.
  EXPECT_TRUE(std::holds_alternative<fsg::PlacedEdit>(drawn.results()[0].second));

  FillOnPage shown(FillTool::Signature);
  const SignatureImage image = picture(300, 60);
  shown.signature = SavedSig(fsg::Image{image});
  shown.h.move({100, 200});
  // Overwritten in each of the two frames, so the comparison below uses what the second one
  // painted.
  std::vector<loom_ui::gui::Rect> pictures;
  for (int i = 0; i < 2; ++i)
    uit::frame(shown.h, 0, [&](loom_ui::gui::Ui& ui) {
      pictures = whole_pictures(uit::painted_by(ui, [&] { (void)canvas::page_surface(ui, shown.in, shown.view); }));
    });
  // The preview takes the place of the cursor, which is hidden while the picture is shown.
  EXPECT_EQ(loom_ui::gui::shown_shape(shown.h.ctx()), Shape::Hidden);
  // The picture's own placing rule gives the expected rectangle for this point, so the preview is
  // held to the place where the picture would go.
  const auto where = image.rect(shown.pages[0], 100, 200, false);
  ASSERT_TRUE(where);
  // Turned from page to screen: the upper edge of the page rectangle becomes the smaller y, 400
  // minus its top.
  const loom_ui::gui::Rect expected{static_cast<float>((*where)[0]), static_cast<float>(400 - (*where)[3]),
                                    static_cast<float>((*where)[2]), static_cast<float>(400 - (*where)[1])};
  bool found = false;
  // Other white quads may be painted too, so it is enough that one of them matches to within half
  // a pixel.
  for (const auto& r : pictures)
    found = found || (std::abs(r.x0 - expected.x0) < 0.5f && std::abs(r.y0 - expected.y0) < 0.5f &&
                      std::abs(r.x1 - expected.x1) < 0.5f && std::abs(r.y1 - expected.y1) < 0.5f);
  EXPECT_TRUE(found) << pictures.size();
}

// The width is size × characters × 0.6 × scale, kept between 60 and 600. Ten characters at 12 make
// 72 and eight at 10 with scale 2 make 96; three make 21.6 and are raised to 60; 200 make 1440 and
// are cut to 600. The last row overflows to infinity and must still give 600.
TEST(FillSignOnPage, TheTextBoxWidensWithItsTextWithinLimits) {
  const struct {
    double size;
    std::size_t chars;
    double scale;
    float width;
  } rows[] = {{12, 3, 1, 60}, {12, 200, 1, 600}, {12, 10, 1, 72}, {10, 8, 2, 96},
              {12, 0, 1, 60}, {1e308, 10, 1e10, 600}};
  for (const auto& row : rows)
    EXPECT_FLOAT_EQ(fsg::box_width(row.size, row.chars, row.scale), row.width)
        << row.size << " " << row.chars << " " << row.scale;
}

// ---- On a document ----

struct FillOnDocument : FillSignDocument {
  FillOnDocument() : FillSignDocument("Ada") {}
  uit::Harness h{{1000, 900}};
  // One pixel per point with the page at the top left, so the user height is 792 minus the screen
  // height.
  canvas::PageXform xform{{0, 0, 612, 792}, {612, 792}, 0};

  void SetUp() override {
    FillSignDocument::SetUp();
    // A failed assertion in the base only leaves the base's own set-up. Without this return the
    // next line would look for the view of a tab that may not have opened.
    if (HasFatalFailure()) return;
    // The text box is shown only for a page whose place on the screen is recorded in the view, so
    // the record is written by hand.
    view().drawn.page_xforms = {{0, xform}};
  }
  void host() {
    uit::frame(h, 0, [&](loom_ui::gui::Ui& ui) { fsg::text_box(ui.ctx(), *app, view(), doc().info.pages); });
  }
  std::optional<loom_ui::gui::WidgetNode> field() {
    // Found by role and label. Anything but exactly one match counts as no field, which is also
    // how the tests see that the box is gone.
    auto found = uit::widgets_of(h, folium_ui::Role::TextField, "Type text");
    if (found.size() != 1) return std::nullopt;
    return found[0];
  }
  void type(const std::string& text) {
    const auto f = field();
    ASSERT_TRUE(f);
    // The whole value is replaced, not added to, and the request waits until the next frame of the
    // box takes it.
    h.ctx().registry().queue({f->id, loom_ui::gui::ActionKind::SetValue, text});
    host();
  }
  void open_box() {
    // The box asks for the keyboard. The tests that follow end the typing by taking the focus
    // away, so the field has to be up and hosted before they go on.
    type_box() = fsg::TypeBox{"", 0, {100, 700}, 12, true};
    host();
    host();
    ASSERT_TRUE(field());
  }
};

TEST_F(FillOnDocument, TwoClicksInOneFrameKeepBothMarksAndTheEditWaitingBefore) {
  // An edit already waits in the view when the clicks come; its left edge at 10 marks it out
  // later.
  view().queued_edit = fsg::new_mark(
      0, folium_annot::Shape(folium_annot::shapes::FillSignMark{folium_annot::MarkKind::Dot, {10, 10, 22, 22}}),
      "", "Ada");
  // Both the route and the page's context get the address of this empty list, so it is a variable
  // that outlives the frame.
  const std::vector<folium_render::inspect::Annotation> none;
  canvas::RouteInput route;
  route.tool = QuickTool::of(FillTool::Check);
  route.permissions = {true, true, true, true};
  route.pages = &doc().info.pages;
  route.annotations = &none;
  route.author = "Ada";
  const folium_ui::comments::PageCx cx{route.tool, 0, xform, route.pages, nullptr, true, false, &none};
  h.move({100, 92});  // user (100, 700)
  uit::frame(h, 0, [](loom_ui::gui::Ui&) {});
  uit::frame(h, 0, [&](loom_ui::gui::Ui& ui) {
    // The click is made by hand, so that two steps can both see one within a single frame.
    loom_ui::gui::Response clicked;
    clicked.hovered = clicked.clicked = true;
    const canvas::PageTurn turn{0, xform, &clicked, true};
    EXPECT_TRUE(fsg::page_step(ui, route, turn, cx, view()));
    // The second step uses another tool on the same spot. Its result has to join the first one's
    // and not replace it.
    route.tool = QuickTool::of(FillTool::Cross);
    EXPECT_TRUE(fsg::page_step(ui, route, turn, cx, view()));
    // Taken once, after both steps, so the edit waiting before and the two results all go in
    // during this one frame.
    fsg::take_waiting(*app, ui.ctx(), view());
  });
  ASSERT_EQ(doc().info.annotations.size(), 3u);
  EXPECT_FALSE(view().queued_edit);
  EXPECT_TRUE(fsg::waiting(h.ctx(), view()).empty());
  // The waiting dot first, then the two clicks in their order.
  std::vector<std::pair<std::size_t, double>> order;
  // Sorted by index, so the comparison does not depend on the order in which the document lists
  // them. The dot starts at 10, and each click's mark at 100 − 6 = 94.
  for (const auto& a : doc().info.annotations) order.emplace_back(a.index, a.rect[0]);
  std::sort(order.begin(), order.end());
  EXPECT_EQ(order, (std::vector<std::pair<std::size_t, double>>{{0, 10}, {1, 94}, {2, 94}}));
  EXPECT_EQ(doc().info.annotations.size(), 3u);
}

TEST_F(FillOnDocument, LosingTheFocusCommitsTheTrimmedTextAndBlankTextIsDropped) {
  open_box();
  EXPECT_FLOAT_EQ(field()->bounds.width(), 60);  // 12 pt × 8 × 0.6 at scale 1, then clamped
  type(" Jo ");
  host();
  ASSERT_TRUE(type_box());
  // While typing goes on the spaces are kept; they are trimmed only when the text is committed.
  EXPECT_EQ(type_box()->text, " Jo ");
  // The field is near screen (100, 92) and 60 wide, so a press here falls outside it and takes its
  // focus.
  h.move({500, 500});
  uit::press_and_release(h, [&] { host(); });
  host();
  EXPECT_FALSE(type_box());
  // The text box leaves its mark as the view's queued edit and does not put it in the document
  // itself.
  ASSERT_TRUE(view().queued_edit);
  const auto* add = view().queued_edit->get_if<folium_engine::Edit::AddAnnotation>();
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->annotation.contents, "Jo");
  EXPECT_EQ(add->annotation.author, "Ada");
  const auto* typed = add->annotation.shape.get<folium_annot::shapes::Typewriter>();
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->font_size, 12);
  // The mark's left and top are the corner the box was opened at.
  EXPECT_EQ(typed->rect[0], 100);
  EXPECT_EQ(typed->rect[3], 700);
  // Cleared so that the blank round below starts without an edit, and one found at its end could
  // only come from that round.
  view().queued_edit.reset();

  open_box();
  type("   ");
  // The pointer is still where the first round left it, outside the field, so this press takes the
  // focus again.
  uit::press_and_release(h, [&] { host(); });
  host();
  EXPECT_FALSE(type_box());
  EXPECT_FALSE(view().queued_edit);
}

TEST_F(FillOnDocument, EscapeDiscardsTheTextThoughTheFieldThenLosesFocus) {
  open_box();
  type("abc");
  h.key(loom_ui::gui::Key::Escape);
  // Several frames follow the key, because the loss of focus that comes after it must not commit
  // "abc" either.
  host();
  host();
  host();
  EXPECT_FALSE(type_box());
  EXPECT_FALSE(view().queued_edit);
  EXPECT_FALSE(field());

  // A box on a page not on screen is not drawn and stays.
  view().drawn.page_xforms.clear();
  type_box() = fsg::TypeBox{"kept", 0, {100, 700}, 12, true};
  host();
  host();
  EXPECT_FALSE(field());
  ASSERT_TRUE(type_box());
  EXPECT_EQ(type_box()->text, "kept");
  // 200 characters reach the widest box.
  view().drawn.page_xforms = {{0, xform}};
  type_box()->text = std::string(200, 'a');
  host();
  ASSERT_TRUE(field());
  EXPECT_FLOAT_EQ(field()->bounds.width(), 600);
}

}  // namespace
