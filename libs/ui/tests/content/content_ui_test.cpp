// Added text boxes and pictures on the screen: the undrawable check, finishing a box into
// an edit, the picture changes, the drag geometry, and the picture file dialogs.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../documents/scripted_pickers.hpp"
#include "folium/ui/app/family_entries.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/page_images.hpp"
#include "folium/engine/session.hpp"
#include "folium/testing/bmp.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/content/content_ui.hpp"
#include "folium/ui/content/family.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/documents/pickers.hpp"
#include "folium/ui/forms/forms_ui.hpp"
#include "folium/ui/i18n/edit_label.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/panels/dock.hpp"

namespace {

namespace cu = folium_ui::content_ui;
namespace E = folium_engine;
namespace pk = folium_ui::pickers;
using folium_edit::added::Added;
using folium_edit::added::Content;
using folium_edit::added::PictureContent;
using folium_edit::added::TextContent;

// The box goes into both the content and the item around it, as the tests below read one or the
// other. The picture flag keeps its default here and is set in picture_item alone.
Added text_item(std::size_t page, std::string text, std::array<double, 4> rect = {0, 0, 100, 20}) {
  TextContent t;
  t.text = std::move(text);
  t.rect = rect;
  Added a;
  a.page = page;
  a.rect = rect;
  a.content = Content{t};
  return a;
}

// The image reference is just a value to carry along: these items are used without a document, so
// nothing has to exist under object 7.
Added picture_item(std::size_t page, std::array<double, 4> rect) {
  PictureContent p;
  p.rect = rect;
  p.image = {7, 0};
  Added a;
  a.page = page;
  a.picture = true;
  a.rect = rect;
  a.content = Content{p};
  return a;
}

TEST(ContentUi, UndrawableCharactersAreNamedAndCached) {
  EXPECT_EQ(cu::undrawable_message(U'\u0394'),
            "The PDF text fonts can't draw “Δ” (U+0394). Choose supported text.");
  EXPECT_NE(cu::undrawable_message(U'\U0001F600').find("(U+1F600)"), std::string::npos);
  EXPECT_NE(cu::undrawable_message(U'\u0e01').find("(U+0E01)"), std::string::npos);

  // With no draft there is nothing to hold back, so a fresh view does not block.
  cu::ContentView view;
  EXPECT_FALSE(view.hold_blocked());
  view.draft = cu::draft_at(0, 10, 700, cu::default_format());
  // Focus is cleared by hand so that the check further down proves a blocked hold puts it back,
  // returning the user to the box with the bad character.
  view.draft->focus = false;
  view.draft->text = "Caf\u00e9  ";
  EXPECT_FALSE(view.hold_blocked());
  view.draft->text = "a \u0394";
  EXPECT_TRUE(view.hold_blocked());
  EXPECT_TRUE(view.draft->focus);
  ASSERT_TRUE(view.undrawable_cache.last);
  EXPECT_EQ(view.undrawable_cache.last->found, U'\u0394');
  // Trailing white space is not part of what is checked, so the cached answer stands.
  auto draft = *view.draft;
  draft.text += "  \n";
  // The cached answer is overwritten with a character that the text does not contain. Getting U'x'
  // back can then come from the cache alone; a new scan would have found U+0394.
  view.undrawable_cache.last->found = U'x';
  EXPECT_EQ(cu::undrawable(draft, view.undrawable_cache), U'x');
}

TEST(ContentUi, FinishingADraftMakesOneEditOrNone) {
  const std::vector<Added> items = {text_item(0, "old"), picture_item(0, {0, 0, 10, 10}),
                                    text_item(1, "other")};
  // The given point becomes the left-top corner of the box: x runs from 72 to 72 + 200 = 272, and
  // y from 720 down to 720 - 14.4 = 705.6.
  cu::TextDraft fresh = cu::draft_at(0, 72, 720, cu::default_format());
  EXPECT_EQ(fresh.rect, (std::array<double, 4>{72, 705.6, 272, 720}));
  struct Case {
    const char* name;
    cu::TextDraft draft;
    std::optional<E::Edit> edit;
  };
  // Each draft is a copy of the fresh one, so it carries the fresh box and format even when it
  // edits an existing item. That lets the table show which parts of a draft reach the edit.
  const auto typed = [&](std::string text, bool editing = false, std::uint32_t index = 0) {
    cu::TextDraft d = fresh;
    d.text = std::move(text);
    d.editing = editing;
    d.index = index;
    return d;
  };
  // Leading spaces belong to the text and stay; just the white space at the end is cut. The box is
  // the draft's own, not refitted to the text.
  TextContent added = cu::default_format();
  added.text = "  Hello";
  added.rect = fresh.rect;
  // The expected content starts from the stored item, so its box is {0, 0, 100, 20} and not the
  // draft's {72, 705.6, 272, 720}. Retyping must not move or restyle an item.
  TextContent retyped = std::get<TextContent>(items[0].content.form);
  retyped.text = "new";
  // An index counts items within one page. Page 0 holds two, so index 1 is the picture and index 5
  // is past the end; both give no edit rather than a failure.
  const std::vector<Case> cases = {
      {"only white space adds nothing", typed(" \n "), std::nullopt},
      {"trailing white space is dropped", typed("  Hello  \n"),
       E::Edit(E::Edit::AddText{0, added})},
      {"an emptied item is deleted", typed("  ", true, 0),
       E::Edit(E::Edit::DeleteContent{{0, 0}})},
      {"unchanged text makes no step", typed("old", true, 0), std::nullopt},
      {"a picture is never retyped", typed("x", true, 1), std::nullopt},
      {"a missing item is left", typed("x", true, 5), std::nullopt},
      {"only the text changes", typed("new", true, 0),
       E::Edit(E::Edit::UpdateContent{{0, 0}, Content{retyped}})},
  };
  // A new view for each case keeps a selection requested by one from reaching the next.
  for (const Case& c : cases) {
    cu::ContentView view;
    EXPECT_EQ(cu::finish(view, c.draft, items), c.edit) << c.name;
  }
  // A new box is selected once it exists: it is the page's third item.
  cu::ContentView view;
  ASSERT_TRUE(cu::finish(view, typed("Hi"), items));
  // The index is the number of items already on page 0, which is two. The list has three entries,
  // but the one on page 1 does not count.
  EXPECT_EQ(view.select_next, (cu::ItemRef{0, 2}));
  // The edit has not been applied yet, so the requested item is not in the list. The request has
  // to survive this call, or the next one would have nothing to select.
  view.revalidate(items);
  EXPECT_FALSE(view.selected);
  auto more = items;
  // The new item is fourth in the list but third on its page, so it answers to {0, 2}.
  more.push_back(text_item(0, "Hi"));
  view.revalidate(more);
  EXPECT_EQ(view.selected, (cu::ItemRef{0, 2}));
  // Once the item is gone again, as after an undo, the selection must be dropped and not left
  // pointing past the end of the page.
  view.revalidate(items);
  EXPECT_FALSE(view.selected);
}

TEST(ContentUi, PictureChangesKeepEverythingElse) {
  Added picture = picture_item(0, {250, 375, 350, 425});  // 100 × 50 centred at (300, 400)
  const auto content_of = [](const E::Edit& edit) {
    return std::get<PictureContent>(edit.get_if<E::Edit::UpdateContent>()->content.form);
  };
  // A quarter turn swaps width and height about the centre: 100 × 50 at (300, 400) becomes 50 ×
  // 100, so x is 300 ± 25 and y is 400 ± 50.
  PictureContent turned = content_of(cu::turned({0, 0}, picture, false));
  EXPECT_EQ(turned.rect, (std::array<double, 4>{275, 350, 325, 450}));
  EXPECT_EQ(turned.quarter_turns, 1);
  // Turning the other way from 0 wraps round to 3, so the count stays within 0 to 3 and does not
  // go negative.
  EXPECT_EQ(content_of(cu::turned({0, 0}, picture, true)).quarter_turns, 3);
  // Three more turns make four, which must restore both the count and the box. Just the content is
  // written back, not the item's own rect, so the turn has to work from the box in the content;
  // from the outer one it would end at 50 × 100.
  for (int i = 0; i < 3; ++i) {
    picture.content = Content{turned};
    turned = content_of(cu::turned({0, 0}, picture, false));
  }
  EXPECT_EQ(turned.quarter_turns, 0);
  EXPECT_EQ(turned.rect, (std::array<double, 4>{250, 375, 350, 425}));
  EXPECT_TRUE(content_of(cu::flipped({0, 0}, picture, true)).flip_h);
  EXPECT_TRUE(content_of(cu::flipped({0, 0}, picture, false)).flip_v);

  // This is a reference into the item, so the assignments to crop below change the picture that is
  // passed on.
  auto& crop = std::get<PictureContent>(picture.content.form).crop;
  // A stored crop is a fraction of the side, while the fields show whole percentages: 0.123 reads
  // as 12.
  crop = {0.123, 0, 0, 0};
  EXPECT_EQ(cu::crop_percent(picture), (std::array<double, 4>{12, 0, 0, 0}));
  // Committing any field writes all four sides as whole percentages.
  const auto changed = cu::cropped({0, 0}, picture, {12, 0, 0, 10});
  ASSERT_TRUE(changed);
  EXPECT_EQ(content_of(*changed).crop, (std::array<double, 4>{0.12, 0, 0, 0.1}));
  crop = {0.12, 0, 0, 0};
  // The stored 0.12 already equals the 12 percent asked for, so there is no edit and no empty undo
  // step.
  EXPECT_FALSE(cu::cropped({0, 0}, picture, {12, 0, 0, 0}));
  // A side is held to 0.45, so asking for 80 percent still makes an edit, with the smaller value.
  const auto capped = cu::cropped({0, 0}, picture, {80, 0, 0, 0});
  EXPECT_EQ(content_of(*capped).crop[0], 0.45);
}

TEST(ContentUi, HitsHandlesAndDrags) {
  const std::vector<Added> items = {text_item(0, "under", {0, 0, 100, 100}),
                                    picture_item(0, {50, 50, 150, 150}),
                                    text_item(1, "other", {0, 0, 100, 100})};
  // The point lies in both boxes of page 0. The later item is drawn over the earlier one, so it
  // wins.
  EXPECT_EQ(cu::hit(items, 0, 75, 75, cu::kHitSlack), 1u);  // the topmost
  EXPECT_EQ(cu::hit(items, 0, 10, 10, cu::kHitSlack), 0u);
  // The right edge is at 150. A point 1.5 outside still hits within the slack, and one 3 outside
  // does not.
  EXPECT_EQ(cu::hit(items, 0, 151.5, 100, cu::kHitSlack), 1u);
  EXPECT_FALSE(cu::hit(items, 0, 153, 100, cu::kHitSlack));
  // The answer is an index within the page: this item is third in the list but first on page 1.
  EXPECT_EQ(cu::hit(items, 1, 10, 10, cu::kHitSlack), 0u);

  // The point is 4 across and 3 down from the left-top corner (0, 100). As the results here show,
  // the second flag of a handle means left and the third means bottom, so {false, true, false} is
  // left-top and {false, false, true} is right-bottom.
  EXPECT_EQ(cu::corner_at({0, 0, 200, 100}, 4, 97, cu::kHandleReach),
            (cu::Handle{false, true, false}));
  EXPECT_FALSE(cu::corner_at({0, 0, 200, 100}, 100, 50, cu::kHandleReach));

  // The left-top corner of a 200 × 100 picture dragged right 50 and down 10.
  EXPECT_DOUBLE_EQ(cu::picture_factor(200, 100, -50, -10), 0.9);
  // Here the ratios are 0.005 and 0.01, and the factor stops at 0.05 so that a picture cannot
  // shrink to nothing or turn inside out.
  EXPECT_DOUBLE_EQ(cu::picture_factor(200, 100, -199, -99), 0.05);
  // A factor of 0.9 makes the picture 180 × 90. The opposite corner (200, 0) stays put, so the
  // left edge moves to 20 and the top to 90. Moving the left edge right is a loss of width, hence
  // the changed sign against the call above.
  const auto shrunk = cu::dragged({0, 0, 200, 100}, {false, true, false}, 50, -10, true);
  const std::array<double, 4> expected{20, 0, 200, 90};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(shrunk[i], expected[i], 1e-9) << i;
  // A text box resizes freely and moves with its height kept.
  EXPECT_EQ(cu::dragged({0, 0, 200, 100}, {false, false, true}, 10, -20, false),
            (std::array<double, 4>{0, -20, 210, 100}));
  // A default handle moves the whole box. The corners are given in reverse order and come back
  // sorted, then shifted by 5 each way.
  EXPECT_EQ(cu::dragged({200, 100, 0, 0}, {}, 5, 5, false),
            (std::array<double, 4>{5, 5, 205, 105}));
}

// A grey BMP at 72 dots per inch, so that a pixel is a point.
std::string bmp(std::uint32_t width, std::uint32_t height) {
  return folium_testing::bmp_of_colour(width, height, 0x80, 0x80, 0x80);
}

// Runs the app with a scripted file dialog. Opening a dialog records the request and takes the
// reply from answer at once, but the reply waits until take_file_dialog_results is called. A test
// therefore sets answer first, and can change the document between the two calls.
struct PictureDialogs : ::testing::Test {
  folium_testing::TempDir dir;
  // Declared after dir, so it is destroyed before it, and the app is gone by the time the folder
  // holding its open files goes.
  std::unique_ptr<folium_ui::FoliumApp> app = folium_ui::FoliumApp::create();
  std::vector<folium_ui::FileDialogRequest> asked;
  std::vector<std::string> answer;

  void SetUp() override {
    file_dialogs_of(*app).pickers.show = [this](pk::AskKind, const folium_ui::FileDialogRequest& r) {
      asked.push_back(r);
      return pk::DialogAnswer{pk::DialogAnswer::State::Paths, answer};
    };
    file_dialogs_of(*app).pickers.start = scripted_pickers::in_place();
    const std::string pdf = folium_testing::write_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] >>",
    });
    folium_testing::write_file(dir / "doc.pdf", pdf);
    opener_of(*app).open_path((dir / "doc.pdf").string());
    ASSERT_EQ(app->tabs.size(), 1u);
  }
  // The document is looked up on each call, so a test sees its state after the latest edit.
  const E::Document& doc() const { return *app->session.get(app->tabs[0]->view.doc); }
  std::string file(const std::string& name, const std::string& bytes) {
    folium_testing::write_file(dir / name, bytes);
    return (dir / name).string();
  }
};

TEST_F(PictureDialogs, APictureIsPlacedCentredAndSelected) {
  answer = {file("wide.bmp", bmp(2000, 1000))};
  folium_ui::content_tools_of(*app).add_image_dialog();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, folium_ui::i18n::t("Choose an image"));
  ASSERT_EQ(asked[0].filters.size(), 1u);
  EXPECT_EQ(asked[0].filters[0].first, folium_ui::i18n::t("Images"));
  EXPECT_EQ(asked[0].filters[0].second,
            (std::vector<std::string>{"png", "jpg", "jpeg", "tif", "tiff", "gif", "bmp", "jp2",
                                      "j2k", "jpx"}));
  file_dialogs_of(*app).take_file_dialog_results();
  ASSERT_EQ(doc().added.size(), 1u);
  // The picture is scaled to 480 × 240, which is 80 percent of the 600 wide page with the
  // proportions kept, and centred on (300, 400): x from 60 to 540, y from 280 to 520.
  const auto& r = doc().added[0].rect;
  EXPECT_NEAR(r[0], 60, 1e-9);
  EXPECT_NEAR(r[1], 280, 1e-9);
  EXPECT_NEAR(r[2], 540, 1e-9);
  EXPECT_NEAR(r[3], 520, 1e-9);
  EXPECT_EQ(folium_ui::content_view_of(*app, app->tabs[0]->view.doc).select_next,
            (cu::ItemRef{0, 0}));
  EXPECT_TRUE(dock_of(*app).state().tools_panel_visible);

  // Replacing keeps the box and points the item at the new picture.
  const auto first_image = std::get<PictureContent>(doc().added[0].content.form).image;
  answer = {file("small.bmp", bmp(10, 10))};
  folium_ui::content_tools_of(*app).replace_image_dialog({0, 0});
  file_dialogs_of(*app).take_file_dialog_results();
  ASSERT_EQ(doc().added.size(), 1u);
  EXPECT_NE(std::get<PictureContent>(doc().added[0].content.form).image, first_image);
  EXPECT_NEAR(doc().added[0].rect[0], 60, 1e-9);
  EXPECT_EQ(asked.back().title, folium_ui::i18n::t("Replace image"));
}

// A push button whose action imports an icon asks for a picture and makes it the button's
// picture, as one undo step named after the field.
TEST_F(PictureDialogs, AButtonsImportIconActionSetsItsPicture) {
  // Object 4 is both the field and its widget, and it has no /MK entry, so one found at the end
  // must come from the edit. The brackets in the script are escaped because it sits inside a PDF
  // string.
  const std::string form = folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Annots [4 0 R] >>",
      "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (logo) /Rect [100 600 200 650] "
      "/P 3 0 R /F 4 /A << /S /JavaScript /JS (event.target.buttonImportIcon\\(\\);) >> >>",
  });
  opener_of(*app).open_path(file("form.pdf", form));
  ASSERT_EQ(app->tabs.size(), 2u);
  auto& view = app->tabs.back()->view;
  const auto* opened = app->session.get(view.doc);
  ASSERT_NE(opened, nullptr);
  const std::size_t steps = opened->editor->undo.size();
  answer = {file("icon.bmp", bmp(20, 10))};
  auto& filling = folium_ui::form_view_of(*app, view.doc);
  // The action is placed as pending by hand, so the test starts at run_button and does not depend
  // on a click or on the script being run.
  filling.pending_button =
      std::pair{std::string("logo"),
                folium_forms::af::ButtonAction{folium_forms::af::ButtonAction::ImportIcon{}}};
  folium_ui::forms_ui::run_button(*app, view, filling);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, folium_ui::i18n::t("Select Icon"));
  file_dialogs_of(*app).take_file_dialog_results();
  // Fetched again after the edit instead of relying on the earlier pointer.
  const auto* after = app->session.get(view.doc);
  ASSERT_EQ(after->editor->undo.size(), steps + 1);
  EXPECT_EQ(folium_ui::i18n::edit_label(after->editor->undo.back().label), "Set the image of logo");
  // The widget's appearance characteristics now name an image.
  const auto widget = after->editor->store.get(4);
  // The entry may be held directly or as a reference, so it goes through the store to reach the
  // dictionary itself.
  const auto* mk = widget->as_dict()->get("MK");
  ASSERT_NE(mk, nullptr);
  const auto mk_dict = after->editor->store.dict(*mk);
  ASSERT_TRUE(mk_dict);
  EXPECT_TRUE(mk_dict->contains("I"));
}

TEST_F(PictureDialogs, StaleAnswersAndLargeFilesChangeNothing) {
  answer = {file("small.bmp", bmp(10, 10))};
  folium_ui::content_tools_of(*app).add_image_dialog();
  // The document changes while the dialog is open.
  TextContent t = cu::default_format();
  t.text = "Hello";
  t.rect = {72, 700, 272, 720};
  ASSERT_TRUE(app->apply_edit(E::Edit(E::Edit::AddText{0, t})));
  file_dialogs_of(*app).take_file_dialog_results();
  // The one item is the text box added above; the chosen picture was dropped.
  EXPECT_EQ(doc().added.size(), 1u);
  EXPECT_EQ(app->notice.text,
            folium_ui::i18n::t(
                "The document changed while you were choosing a file, so nothing was changed."));

  // A file past the bound is refused before it is read.
  const auto big = dir / "big.png";
  { std::ofstream(big.string()) << "x"; }
  // The file is grown to one byte over the bound. Its content is no picture at all, so a message
  // about the size rather than the format shows that the size is checked first.
  std::filesystem::resize_file(big, cu::kMaxPictureBytes + 1);
  answer = {big.string()};
  folium_ui::content_tools_of(*app).add_image_dialog();
  file_dialogs_of(*app).take_file_dialog_results();
  EXPECT_EQ(doc().added.size(), 1u);
  EXPECT_EQ(app->notice.text, "Couldn't read " + big.string() + ": the file is larger than 64 MiB");
}

// "Replace Image…" of a picture the page itself draws: the chosen file takes its place.
TEST_F(PictureDialogs, APagePictureIsReplacedWhereItStands) {
  // The length is given because the second byte is zero, which would otherwise end the string
  // after one byte.
  const std::string pixels("\xff\x00\x00", 3);
  // The matrix stretches the unit square of the image to 100 × 50 with its left-bottom corner at
  // (20, 20), so the picture covers {20, 20, 120, 70}.
  const std::string content = "q 100 0 0 50 20 20 cm /Im0 Do Q";
  folium_testing::write_file(
      dir / "picture.pdf",
      folium_testing::write_pdf({
          "<< /Type /Catalog /Pages 2 0 R >>",
          "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /Im0 4 "
          "0 R >> >> /Contents 5 0 R >>",
          "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceRGB "
          "/BitsPerComponent 8 /Length 3 >>\nstream\n" + pixels + "\nendstream",
          folium_testing::stream_object(content),
      }));
  opener_of(*app).open_path((dir / "picture.pdf").string());
  ASSERT_EQ(app->tabs.size(), 2u);
  const E::Document& shown = *app->session.get(app->tabs[1]->view.doc);
  // The list is taken before the replacement, to compare the object number and the box afterwards.
  const auto before = E::page_images(shown, 0);
  ASSERT_EQ(before.size(), 1u);

  answer = {file("small.bmp", bmp(10, 10))};
  folium_ui::content_tools_of(*app).replace_page_image_dialog(0, 0);
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back().title, folium_ui::i18n::t("Replace image"));
  file_dialogs_of(*app).take_file_dialog_results();
  const E::Document& after_doc = *app->session.get(app->tabs[1]->view.doc);
  const auto after = E::page_images(after_doc, 0);
  ASSERT_EQ(after.size(), 1u);
  // An image may have no object of its own, so both are checked before their numbers are read.
  ASSERT_TRUE(after[0].object && before[0].object);
  EXPECT_NE(after[0].object->num, before[0].object->num);
  // The new picture is square, 10 × 10, yet it fills the same 100 × 50 box: its own proportions do
  // not change where the page draws it.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(after[0].bbox[i], before[0].bbox[i], 1e-6) << i;
  ASSERT_TRUE(after_doc.editor && !after_doc.editor->undo.empty());
  EXPECT_EQ(after_doc.editor->undo.back().label.text(), "Replace image");
}

}  // namespace
