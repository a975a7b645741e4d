// The pictures of a page under "Edit text & images": the geometry of resizing and carrying a
// box, the outlines, selecting, moving, resizing past the page edge and deleting, and the
// requests of the picture menu (saving, copying) with their messages.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "../i18n_test_support.hpp"
#include "../documents/scripted_pickers.hpp"
#include "../canvas/surface_fixture.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/run_edit_features.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/edit_text/images.hpp"
#include "folium/ui/edit_text/edit_view.hpp"
#include "folium/ui/edit_text/family.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "picture_pdf.hpp"
#include "test_names.hpp"

// Named, not anonymous: the screen tests are compiled in batches.
namespace edit_images_test {

using namespace edit_text_test_names;
using namespace folium_ui::canvas;
using namespace folium_ui::edit_text_ui;

constexpr loom_ui::gui::Color kBlue35{7, 40, 81, 89};
constexpr loom_ui::gui::Color kBlue{20, 115, 230, 255};

TEST(ImageGeometry, ResizeIsProportionalAboutTheAnchor) {
  const Rect box{100, 100, 200, 150};  // 100 × 50
  const struct {
    const char* what;
    Vec2 anchor, press, pointer;
    Rect want;
  } cases[] = {
      {"bottom-right outward", {100, 100}, {200, 150}, {250, 150}, {100, 100, 250, 175}},
      {"the vertical change wins a tie", {100, 100}, {200, 150}, {250, 175}, {100, 100, 250, 175}},
      {"the larger change wins", {100, 100}, {200, 150}, {210, 200}, {100, 100, 300, 200}},
      {"top-left grows up and left", {200, 150}, {100, 100}, {50, 100}, {50, 75, 200, 150}},
      {"never below 5 %", {100, 100}, {200, 150}, {-500, -500}, {100, 100, 105, 102.5f}},
  };
  for (const auto& c : cases) {
    const Rect got = resized(box, c.anchor, c.press, c.pointer);
    EXPECT_NEAR(got.x0, c.want.x0, 1e-3) << c.what;
    EXPECT_NEAR(got.y0, c.want.y0, 1e-3) << c.what;
    EXPECT_NEAR(got.x1, c.want.x1, 1e-3) << c.what;
    EXPECT_NEAR(got.y1, c.want.y1, 1e-3) << c.what;
  }
  // The placement box goes through the change of the visible box.
  const Rect placed = carried({90, 100, 210, 150}, box, {200, 200, 400, 300});
  EXPECT_NEAR(placed.x0, 180, 1e-3);
  EXPECT_NEAR(placed.x1, 420, 1e-3);
  EXPECT_NEAR(placed.y1, 300, 1e-3);
  // A box without width keeps its scale.
  EXPECT_NEAR(carried({0, 0, 0, 10}, {0, 0, 0, 10}, {5, 0, 5, 20}).y1, 20, 1e-3);
  EXPECT_EQ(grabbed_corner(box, {105, 104}), 0U);
  EXPECT_EQ(grabbed_corner(box, {195, 155}), 3U);
  EXPECT_EQ(grabbed_corner(box, {150, 125}), std::nullopt);
  EXPECT_EQ(saved_image_name(2, 1, "jpg"), "Image page 3 #2.jpg");
}

// One 300 × 300 point page shown 300 × 300 px at 100 100, under the edit tool, with the
// pictures given (user space, y up).
struct Pictures : folium_ui::testing::ShownPages {
  std::vector<folium_engine::PageImage> images;
  std::uint64_t revision = 1;
  // The tab's record the edit tool keeps, which the page steps reach through the routing.
  folium_ui::edit_text_ui::EditView edit;

  explicit Pictures(std::vector<folium_engine::PageImage> list)
      : ShownPages({{100, 100, 400, 400}}, 300, 300), images(std::move(list)) {
    in.route.tool.kind = QuickTool::Kind::EditText;
    in.route.page_images = [this](std::size_t) { return images; };
    in.route.revision = revision;
    in.route.edit_tools = &edit;
  }
  // With `with_field`, a text field is drawn beside the pages.
  bool with_field = false;
  loom_ui::gui::Id field = 0;
  void run(Harness& h, DocView& view) {
    folium_ui::testing::frame(h, 0, [&](loom_ui::gui::Ui& ui) {
      if (with_field)
        field = ui.interact("field", {900, 700, 990, 720}, loom_ui::gui::Role::TextField, "field").id;
      (void)page_surface(ui, in, view);
    });
  }
  folium_ui::testing::Painted painted(Harness& h, DocView& view) {
    folium_ui::testing::Painted shown;
    folium_ui::testing::frame(h, 0, [&](loom_ui::gui::Ui& ui) {
      shown = folium_ui::testing::painted_by(ui, [&] { page_surface(ui, in, view); });
    });
    return shown;
  }
};

folium_engine::PageImage picture(double x0, double y0, double x1, double y1) {
  folium_engine::PageImage p;
  p.bbox = {x0, y0, x1, y1};
  p.placement = p.bbox;
  p.object = folium_cos::object::ObjRef{4, 0};
  return p;
}

void drag(Harness& h, Pictures& s, DocView& view, Vec2 from, Vec2 to) {
  folium_ui::testing::drag_over_frames(h, folium_ui::testing::straight(from, to),
                                       [&] { s.run(h, view); });
}

void click(Harness& h, Pictures& s, DocView& view, Vec2 at) {
  folium_ui::testing::click_over_frames(h, at, [&] { s.run(h, view); });
}

std::optional<folium_engine::Edit::EditImage> queued(const DocView& view) {
  if (!view.queued_edit) return std::nullopt;
  const auto* e = view.queued_edit->get_if<folium_engine::Edit::EditImage>();
  return e ? std::optional(*e) : std::nullopt;
}

TEST(ImageLayer, OutlinesEveryPictureUpTo250) {
  for (const std::size_t count : {std::size_t{250}, std::size_t{251}}) {
    std::vector<folium_engine::PageImage> list;
    for (std::size_t i = 0; i < count; ++i) {
      const double x = static_cast<double>(i % 25) * 12, y = static_cast<double>(i / 25) * 12;
      list.push_back(picture(x, y, x + 10, y + 10));
    }
    Harness h;
    Pictures s(std::move(list));
    DocView view;
    h.move({50, 50});  // off the page
    s.run(h, view);
    const bool outlined = s.painted(h, view).has(kBlue35);
    EXPECT_EQ(outlined, count == 250) << count;
    if (count == 250) continue;
    // Hovered, a picture gets its outline even among many.
    h.move({105, 395});  // the first picture, at the page's lower left
    s.run(h, view);
    const Rect hover = s.painted(h, view).bounds_of(kBlue35);
    EXPECT_NEAR(hover.y1 - hover.y0, 11.5, 1.5) << count;
  }
}

TEST(ImageLayer, SelectMoveResizeAndDelete) {
  Harness h;
  Pictures s({picture(100, 100, 200, 150)});  // on screen 200 250 300 300
  DocView view;
  click(h, s, view, {250, 275});
  ASSERT_TRUE(s.edit.images.pick);
  EXPECT_EQ(s.edit.images.pick->index, 0U);
  EXPECT_TRUE(s.painted(h, view).has(kBlue));
  // A drag released where it started makes no edit.
  drag(h, s, view, {250, 275}, {250, 275});
  EXPECT_FALSE(view.queued_edit);
  // Moving 50 right and 20 up on screen.
  drag(h, s, view, {250, 275}, {300, 255});
  auto moved = queued(view);
  ASSERT_TRUE(moved);
  EXPECT_EQ(view.queued_edit->label().text(), "Move image");
  const auto& rect = std::get<folium_engine::ImageEdit::Move>(moved->change.value).rect;
  EXPECT_NEAR(rect[0], 150, 1e-3);
  EXPECT_NEAR(rect[1], 120, 1e-3);
  EXPECT_NEAR(rect[2], 250, 1e-3);
  EXPECT_NEAR(rect[3], 170, 1e-3);
  view.queued_edit.reset();
  EXPECT_EQ(s.edit.images.pick->mode, ImagePick::Mode::Selected);
  // A resize from the bottom-right corner dragged far past the page's edge: the whole new
  // box goes into the edit.
  drag(h, s, view, {300, 300}, {700, 300});
  auto resized_edit = queued(view);
  ASSERT_TRUE(resized_edit);
  const auto& grown = std::get<folium_engine::ImageEdit::Move>(resized_edit->change.value).rect;
  EXPECT_NEAR(grown[0], 100, 1e-3);
  EXPECT_NEAR(grown[2], 600, 1e-3);  // 5 times as wide, beyond the 300-point page
  EXPECT_NEAR(grown[3], 150, 1e-3);  // the top stays where the anchor is
  EXPECT_NEAR(grown[1], -100, 1e-3);
  view.queued_edit.reset();
  // Delete while a text field has the keyboard: nothing is deleted.
  s.with_field = true;
  s.run(h, view);
  h.ctx().request_focus(s.field);
  s.run(h, view);
  s.run(h, view);
  ASSERT_EQ(h.ctx().focused(), s.field);
  h.key(loom_ui::gui::Key::Delete);
  s.run(h, view);
  EXPECT_FALSE(view.queued_edit);
  h.ctx().surrender_focus();
  s.run(h, view);
  s.run(h, view);
  h.key(loom_ui::gui::Key::Delete);
  s.run(h, view);
  auto deleted = queued(view);
  ASSERT_TRUE(deleted);
  EXPECT_EQ(view.queued_edit->label().text(), "Delete image");
  EXPECT_FALSE(s.edit.images.pick);
}

TEST(ImageLayer, OnlyTheEditToolWithChangesAllowedTakesPictures) {
  Harness h;
  Pictures s({picture(100, 100, 200, 150)});
  DocView view;
  s.in.route.permissions.may_modify = false;
  click(h, s, view, {250, 275});
  EXPECT_FALSE(s.edit.images.pick);
  s.in.route.permissions.may_modify = true;
  s.in.route.tool.kind = QuickTool::Kind::Select;
  click(h, s, view, {250, 275});
  EXPECT_FALSE(s.edit.images.pick);
  // A picture that shows nothing is never hit.
  s.images[0].visible = false;
  s.in.route.tool.kind = QuickTool::Kind::EditText;
  s.in.route.revision = 2;
  click(h, s, view, {250, 275});
  EXPECT_FALSE(s.edit.images.pick);
}

// ---- Requests ----

struct RequestRig {
  i18n_test::EnglishAfter english;
  std::unique_ptr<folium_ui::FoliumApp> app = folium_ui::FoliumApp::create();
  std::deque<folium_ui::pickers::DialogAnswer> answers;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> copied;

  explicit RequestRig(const std::string& pdf) {
    app->prefs.language = "en";
    EXPECT_TRUE(opener_of(*app).open_bytes_with_focus("a.pdf", std::nullopt, {pdf.begin(), pdf.end()}, true));
    scripted_pickers::answer_from(file_dialogs_of(*app).pickers, answers);
    app->shell.copy_image = [this](std::uint32_t w, std::uint32_t h,
                                   std::vector<std::uint8_t> rgba)
        -> std::expected<void, folium_ui::ClipboardError> {
      EXPECT_EQ(rgba.size(), std::size_t{w} * h * 4);
      copied = std::pair{w, h};
      return {};
    };
  }
  DocView& view() { return app->tabs.front()->view; }
  std::string note() const { return app->notice.text.value_or(""); }
};

TEST(ImageRequests, CopyShowsTheSizeAndRefusesWhatIsTooLarge) {
  RequestRig rig(picture_pdf(1200, 800));
  folium_ui::text_editing_of(*rig.app).carry_out_request(rig.view(), {ImageRequest::Kind::Copy, 0, 0});
  ASSERT_TRUE(rig.copied);
  EXPECT_EQ(*rig.copied, (std::pair<std::uint32_t, std::uint32_t>{1200, 800}));
  EXPECT_EQ(rig.note(), "The image has been copied (1200 \u00d7 800 pixels)");
  // The clipboard's own refusal is shown with its reason, the display's name as it is.
  rig.app->shell.copy_image = [](std::uint32_t, std::uint32_t, std::vector<std::uint8_t>) {
    return std::expected<void, folium_ui::ClipboardError>(
        std::unexpected(folium_ui::ClipboardError::display_unreachable(":9 {display}")));
  };
  folium_ui::text_editing_of(*rig.app).carry_out_request(rig.view(), {ImageRequest::Kind::Copy, 0, 0});
  EXPECT_EQ(rig.note(), "Couldn't copy the image: the X display :9 {display} can't be reached");

  RequestRig huge(picture_pdf(0, 0, true));
  folium_ui::text_editing_of(*huge.app).carry_out_request(huge.view(), {ImageRequest::Kind::Copy, 0, 0});
  EXPECT_FALSE(huge.copied);
  EXPECT_EQ(huge.note(),
            "Couldn't copy the image: the image is too large to copy (9000 \u00d7 9000 pixels); use "
            "Save Image As");
}

TEST(ImageRequests, SaveAsProposesThePicturesNameAndWaitsForAnOpenDialog) {
  RequestRig rig(picture_pdf(4, 2));
  const folium_testing::TempDir dir;
  rig.answers.push_back({folium_ui::pickers::DialogAnswer::State::Paths, {dir.path().string()}});
  folium_ui::text_editing_of(*rig.app).carry_out_request(rig.view(), {ImageRequest::Kind::SaveAs, 0, 0});
  file_dialogs_of(*rig.app).take_file_dialog_results();
  const auto saved = dir / "Image page 1 #1.png";
  ASSERT_TRUE(std::filesystem::exists(saved)) << rig.note();
  EXPECT_EQ(folium_testing::read_file(saved).substr(1, 3), "PNG");
  // No such picture: nothing at all.
  rig.app->notice.text.reset();
  folium_ui::text_editing_of(*rig.app).carry_out_request(rig.view(), {ImageRequest::Kind::SaveAs, 0, 3});
  EXPECT_FALSE(rig.app->notice.text);
  // Another dialog still open: the second waits its turn.
  file_dialogs_of(*rig.app).pickers.busy->store(true);
  folium_ui::text_editing_of(*rig.app).carry_out_request(rig.view(), {ImageRequest::Kind::SaveAs, 0, 0});
  EXPECT_EQ(rig.note(), "Another file dialog is still open. Finish with it first.");
  file_dialogs_of(*rig.app).pickers.busy->store(false);
}

}  // namespace edit_images_test
