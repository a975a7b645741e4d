// The Set Page Boxes dialog without a window: the margins read from the current page,
// the units, the pages a range gives, the edit OK makes of the draft, and OK cropping
// the chosen pages as one undo step.

#include <gtest/gtest.h>

#include "folium/engine/edit.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include <tuple>
#include "folium/ui/doc_view.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/pages/page_boxes.hpp"
#include "dialogs/dialog_screen.hpp"
#include "screen_names.hpp"

namespace page_boxes_tests {

using namespace screen_test_names;
using namespace folium_ui::pageboxes;
namespace pb = folium_ui::pageboxes;
namespace units = folium_ui::units;

// `count` Letter pages; the second has a crop box inset by 36.004 points on the left and
// lying outside the media box at the top.
std::string boxes_pdf(int count) {
  // Object numbers are positions plus one: the catalog is 1, the page tree 2 and page i is 3 + i.
  // The page tree stays empty until its list of kids is known.
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  for (int i = 0; i < count; ++i) {
    kids += std::to_string(3 + i) + " 0 R ";
    objects.push_back(i == 1 ? "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                               "/CropBox [36.004 72 540 800] >>"
                             : "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>";
  return folium_testing::write_pdf(objects);
}

// The stored state is a BoxesDialog, which holds the draft beside the boxes it has read. draft()
// returns the draft alone and hides the base template, so a test that needs the rest calls the
// base one by its qualified name.
struct Rig : folium_ui::testing::DialogScreen {
  explicit Rig(int pages) { open(boxes_pdf(pages)); }
  BoxesDraft& draft() {
    return DialogScreen::draft<folium_ui::pageboxes::BoxesDialog>(DialogId{"PageBoxes"})->draft;
  }
};

// Margins are in points, in the order left, bottom, right, top, each measured inwards from the
// media box. The crop box gives 36.004 rounded to 36, then 72, then 612 - 540 = 72, and at the top
// 792 - 800 = -8, which becomes 0.
TEST(PageBoxMargins, Rows) {
  folium_organize::boxes::PageBoxes boxes;
  boxes.media = {0, 0, 612, 792};
  boxes.crop = {36.004, 72, 540, 800};
  boxes.trim = {10.005, 10, 602, 782};
  EXPECT_EQ(pb::margins_of(boxes, 0), (std::array<double, 4>{0, 0, 0, 0})) << "the media box";
  EXPECT_EQ(pb::margins_of(boxes, 1), (std::array<double, 4>{36, 72, 72, 0}))
      << "hundredths, and 0 for a side outside the media box";
  EXPECT_EQ(pb::margins_of(boxes, 3)[0], 10.01) << "half away from zero";
  // A point is 1/72 inch, so 36 points show as 0.5 and 72 points as 25.4 mm.
  EXPECT_EQ(pb::shown_margin(36, units::Unit::Inches), "0.5");
  EXPECT_EQ(pb::shown_margin(72, units::Unit::Millimetres), "25.4");
  EXPECT_EQ(pb::shown_margin(0, units::Unit::Points), "0");
  // A comma works as the decimal sign and spaces around the number are ignored. Text with a unit
  // in it, or no text, gives no value instead of zero, so a caller can tell it from a typed 0.
  EXPECT_EQ(pb::typed_margin("0,5", units::Unit::Inches), 36.0);
  EXPECT_EQ(pb::typed_margin(" 2.54 ", units::Unit::Centimetres), 72.0);
  EXPECT_FALSE(pb::typed_margin("1 cm", units::Unit::Points));
  EXPECT_FALSE(pb::typed_margin("", units::Unit::Points));
}

TEST(PageBoxRange, PagesOfEveryChoice) {
  using S = PageRange::Scope;
  struct Case {
    // The span's ends count from 1 and include both pages, while the current page and the
    // resulting pages count from 0.
    PageRange range;
    std::size_t current;
    std::vector<std::size_t> pages;
  };
  // Against five pages a start of 0 becomes page 1 and an end of 40 becomes page 5. A reversed
  // span gives no pages here: putting the ends in order is left to the dialog's fields.
  const Case cases[] = {
      {{S::All, 1, 1}, 2, {0, 1, 2, 3, 4}},
      {{S::Current, 1, 1}, 4, {4}},
      {{S::Current, 1, 1}, 9, {4}},  // beyond the end: the last page
      {{S::Span, 2, 4}, 0, {1, 2, 3}},
      {{S::Span, 0, 2}, 0, {0, 1}},
      {{S::Span, 4, 40}, 0, {3, 4}},
      {{S::Span, 4, 2}, 0, {}},
      {{S::Span, 1, 0}, 0, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.range.pages(c.current, 5), c.pages);
  // In an empty document there is no last page to fall back on, so the current page gives nothing.
  EXPECT_TRUE((PageRange{S::Current, 1, 1}).pages(0, 0).empty());
}

TEST(PageBoxEdit, MarginsOrTheBoxRemoved) {
  // A fresh draft has zero margins and covers the whole document, which is why three pages give 0,
  // 1 and 2.
  BoxesDraft draft;
  draft.kind = 1;
  const auto removal = pb::edit_of(draft, 0, 3);
  ASSERT_TRUE(removal);
  const auto* set = removal->get_if<Edit::SetPageBox>();
  ASSERT_TRUE(set);
  EXPECT_EQ(set->pages, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_TRUE(std::holds_alternative<Edit::BoxSetting::Remove>(set->setting.value))
      << "all zero: the crop box goes";
  // The same zero margins now give a margins setting: what they mean depends on the kind of box.
  draft.kind = 0;
  const auto media = pb::edit_of(draft, 0, 3);
  EXPECT_TRUE(std::holds_alternative<Edit::BoxSetting::Margins>(
      media->get_if<Edit::SetPageBox>()->setting.value))
      << "the media box is never removed";
  draft.kind = 3;
  draft.margins = {0, 0, 0, 9};
  const auto trim = pb::edit_of(draft, 0, 3);
  EXPECT_EQ(trim->get_if<Edit::SetPageBox>()->box, Edit::BoxKind::TrimBox);
  EXPECT_EQ(std::get<Edit::BoxSetting::Margins>(trim->get_if<Edit::SetPageBox>()->setting.value),
            (Edit::BoxSetting::Margins{0, 0, 0, 9}));
  // The span starts past the third and last page, so it is empty and there is no edit at all,
  // rather than an edit with no pages.
  draft.range = {PageRange::Scope::Span, 4, 9};
  EXPECT_FALSE(pb::edit_of(draft, 0, 3)) << "no page chosen";
}

TEST(PageBoxesDialog, OpensOnTheCurrentPageInThePreferredUnit) {
  Rig rig(3);
  // The unit is taken when the dialog opens, so the preference has to be set before the command
  // runs.
  rig.app->prefs.units = units::Unit::Inches;
  // Index 1 is the page with its own crop box, the one page whose margins aren't all zero.
  rig.app->tabs[0]->view.page = 1;
  ASSERT_TRUE(rig.app->execute("page.boxes"));
  EXPECT_EQ(rig.app->dialog, Dialog{"PageBoxes"});
  rig.draw();
  // The draft keeps margins in points whatever the unit. Only the shown text is converted, 36 / 72
  // = 0.5 inch.
  EXPECT_EQ(rig.draft().margins, (std::array<double, 4>{36, 72, 72, 0}));
  EXPECT_EQ(rig.draft().shown[0], "0.5");
  EXPECT_TRUE(rig.has(Role::Label, "Set Page Boxes"));
  EXPECT_TRUE(rig.has(Role::Label, "Page 2"));
  for (const char* field : {"Top", "Bottom", "Left", "Right"}) EXPECT_TRUE(rig.has(Role::TextField, field));
  // MediaBox shows four zero margins; back on the crop box they are read again.
  rig.act(Role::Button, "Box", ActionKind::Click);
  rig.act(Role::MenuItem, "MediaBox", ActionKind::Click);
  rig.draw();
  EXPECT_EQ(rig.draft().margins, (std::array<double, 4>{0, 0, 0, 0}));
  rig.act(Role::Button, "Box", ActionKind::Click);
  rig.act(Role::MenuItem, "CropBox", ActionKind::Click);
  rig.draw();
  EXPECT_EQ(rig.draft().margins[1], 72);
  // Another unit shows the same margins in it; reopening takes the preference again.
  rig.act(Role::Button, "Units", ActionKind::Click);
  rig.act(Role::MenuItem, "pt", ActionKind::Click);
  EXPECT_EQ(rig.draft().shown[1], "72");
  rig.act(Role::Button, "Cancel", ActionKind::Click);
  rig.app->prefs.units = units::Unit::Millimetres;
  ASSERT_TRUE(rig.app->execute("page.boxes"));
  rig.draw();
  EXPECT_EQ(rig.draft().unit, units::Unit::Millimetres);
  EXPECT_EQ(rig.draft().shown[1], "25.4");
  // Zero in all four fields; for a crop box, OK would turn that into removing the box.
  rig.act(Role::Button, "Set to zero", ActionKind::Click);
  EXPECT_EQ(rig.draft().margins, (std::array<double, 4>{0, 0, 0, 0}));
}

TEST(PageBoxesDialog, OkCropsTheChosenPagesAsOneUndoStep) {
  Rig rig(4);
  rig.app->tabs[0]->view.page = 0;
  ASSERT_TRUE(rig.app->execute("page.boxes"));
  rig.draw();
  // Numbers typed the wrong way round make the span from the smaller.
  rig.act(Role::TextField, "From", ActionKind::SetValue, "3");
  rig.act(Role::TextField, "to", ActionKind::SetValue, "2");
  EXPECT_EQ(rig.draft().range, (PageRange{PageRange::Scope::Span, 2, 3}));
  // The numbers are inches here: 1 puts the left edge at 72, and 0.5 brings the top down to 792 -
  // 36 = 756.
  rig.act(Role::TextField, "Left", ActionKind::SetValue, "1");
  rig.act(Role::TextField, "Top", ActionKind::SetValue, "0.5");
  rig.act(Role::Button, "OK", ActionKind::Click);
  EXPECT_FALSE(rig.app->dialog);
  ASSERT_EQ(rig.doc().editor->undo.size(), 1u);
  const auto boxes = rig.doc().page_boxes();
  ASSERT_EQ(boxes.size(), 4u);
  // A page without a crop box reports its media box, so pages 1 and 4 show the full 612 by 792.
  EXPECT_EQ(boxes[0].crop, (folium_organize::boxes::Rect{0, 0, 612, 792}));
  EXPECT_EQ(boxes[2].crop, (folium_organize::boxes::Rect{72, 0, 612, 756}));
  EXPECT_EQ(boxes[3].crop, (folium_organize::boxes::Rect{0, 0, 612, 792}));
  // The draft outlives the dialog. Forgetting which box was read keeps the next opening from
  // showing margins from before the crop.
  EXPECT_EQ(rig.draft().cached_box, pb::kNothingRead) << "read back from the changed pages";
}

TEST(PageBoxesDialog, CurrentPageChoiceCropsThePageTheViewShows) {
  Rig rig(6);
  rig.app->tabs[0]->view.page = 4;
  ASSERT_TRUE(rig.app->execute("page.boxes"));
  rig.draw();
  EXPECT_TRUE(rig.has(Role::CheckBox, "All"));
  EXPECT_EQ(rig.node(Role::TextField, "to").value, "6") << "the span shows 1 to the page count";
  // The label counts from 1, so the view's page 4 is shown as 5.
  rig.act(Role::CheckBox, "Current page (5)", ActionKind::Click);
  EXPECT_EQ(rig.draft().range.scope, PageRange::Scope::Current);
  rig.act(Role::TextField, "Left", ActionKind::SetValue, "1");
  rig.act(Role::Button, "OK", ActionKind::Click);
  // The boxes come back unrounded: the 36.004 of page 2 is compared exactly, as rounding to
  // hundredths belongs to the margins alone.
  const auto boxes = rig.doc().page_boxes();
  // The second page keeps the crop box it came with.
  for (std::size_t p = 0; p < boxes.size(); ++p)
    EXPECT_EQ(boxes[p].crop[0], p == 4 ? 72 : p == 1 ? 36.004 : 0) << "page " << p + 1;
}

TEST(PageBoxesDialog, ReadsTheBoxesOnlyWhenTheDocumentChanges) {
  Rig rig(3);
  rig.app->tabs[0]->view.page = 0;
  ASSERT_TRUE(rig.app->execute("page.boxes"));
  rig.settle();
  rig.settle();
  // Held by reference over the edit below, so the counter and boxes seen later are the dialog's
  // own, not a copy taken now.
  auto& read =
      rig.DialogScreen::draft<folium_ui::pageboxes::BoxesDialog>(DialogId{"PageBoxes"})->read;
  EXPECT_EQ(read.reads, 1u) << "six frames, one read";
  // An edit made while the dialog is open is read.
  Edit::SetPageBox set;
  set.pages = {0};
  set.box = Edit::BoxKind::CropBox;
  set.setting.value = Edit::BoxSetting::Margins{18, 0, 0, 0};
  // Applied through the app and not through the dialog, which has to notice by itself that what it
  // read is out of date.
  ASSERT_TRUE(rig.app->apply_edit(Edit{std::move(set)}));
  rig.settle();
  // Again several frames but a single further read.
  EXPECT_EQ(read.reads, 2u);
  ASSERT_EQ(read.boxes.size(), 3u);
  EXPECT_EQ(read.boxes[0].crop[0], 18);
}

}  // namespace page_boxes_tests
