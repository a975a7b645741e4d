// The Set Alternate Text dialog: the preview's scale and tile over page shapes and hostile
// boxes, the label, the edits a walk gives, and the dialog opened by its command over a
// tagged document, walked, saved as one undo step and read back by the session and qpdf.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../dialogs/dialog_screen.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/a11y/alt_text.hpp"
#include "folium/ui/a11y/checker.hpp"
#include "folium/ui/app/families.hpp"
#include "screen_names.hpp"

namespace a11y_alt_text_test {

using folium_a11y::alt::Figure;
using folium_content::Rect;
using folium_cos::object::ObjRef;
using namespace screen_test_names;
using folium_ui::a11y_ui::AltDraft;
using folium_ui::a11y_ui::PreviewTile;
namespace a11y_ui = folium_ui::a11y_ui;

// The same box is passed twice with its corner at the origin, so the whole page is in view. The
// rotation is in degrees clockwise.
PageInfo page(float w, float h, std::uint16_t rotation = 0) {
  return PageInfo::make("1", {0, 0, w, h}, {0, 0, w, h}, rotation, 1);
}

// The preview area is 380 by 220. The scale is the smaller of the two fits times the pixels per
// point, held between 0.05 and 32: for a box of 760 by 440 at one pixel a point it is 380 / 760 =
// 0.5.
TEST(AltPreview, TheScaleFitsTheBoxWithinItsLimitsAndTheTileStaysOnThePage) {
  struct Row {
    const char* what;
    PageInfo page;
    Rect bbox;
    float ppp;
    PreviewTile tile;
  };
  // The box is in page points with y upwards, the tile in pixels with y downwards from the top of
  // the turned page. In the first row 220 / 3 is over 32, so 32 holds and the tile starts at 100 *
  // 32 = 3200 and (792 - 703) * 32 = 2848. Under the quarter turn the page is 792 wide, so the
  // corner box starts at (792 - 100) * 2.2, about 1522.
  const std::vector<Row> rows = {
      {"a tiny box is magnified 32 times", page(612, 792), {100, 700, 103, 703}, 1,
       {32, {3200, 2848, 96, 96}}},
      {"a whole large page is reduced no further than 0.05", page(14400, 14400),
       {0, 0, 14400, 14400}, 1, {0.05f, {0, 0, 720, 720}}},
      {"the box fills the preview", page(760, 440), {0, 0, 760, 440}, 1, {0.5f, {0, 0, 380, 220}}},
      {"two pixels a point double it", page(760, 440), {0, 0, 760, 440}, 2,
       {1, {0, 0, 760, 440}}},
      {"an inverted box is the same box", page(760, 440), {760, 440, 0, 0}, 1,
       {0.5f, {0, 0, 380, 220}}},
      {"a box of a million points is cut to the page", page(760, 440), {-1e6, -1e6, 1e6, 1e6}, 1,
       {0.5f, {0, 0, 380, 220}}},
      {"a box beyond the page keeps one point at its edge", page(612, 792), {5000, 5000, 9000, 9000},
       1, {32, {19584, 0, 1, 32}}},
      {"a quarter turn shows the top left corner at the top right", page(612, 792, 90),
       {0, 692, 100, 792}, 1, {2.2f, {1522, 0, 220, 220}}},
      {"half a turn puts it at the bottom right", page(612, 792, 180), {0, 692, 100, 792}, 1,
       {2.2f, {1126, 1522, 220, 220}}},
  };
  for (const Row& row : rows) {
    const auto tile = a11y_ui::preview_tile(row.page, row.bbox, row.ppp);
    ASSERT_TRUE(tile) << row.what;
    EXPECT_NEAR(tile->scale, row.tile.scale, 1e-4) << row.what;
    // A corner that falls on a whole pixel may round either way.
    EXPECT_NEAR(tile->tile.x, row.tile.tile.x, 1) << row.what;
    EXPECT_NEAR(tile->tile.y, row.tile.tile.y, 1) << row.what;
    EXPECT_NEAR(tile->tile.width, row.tile.tile.width, 1) << row.what;
    EXPECT_NEAR(tile->tile.height, row.tile.tile.height, 1) << row.what;
    // The tile is bounded by the preview area at the largest scale, 12160 by 7040 pixels, even for
    // a box far larger than the page.
    EXPECT_LE(tile->tile.width, 380u * 32) << row.what;
    EXPECT_LE(tile->tile.height, 220u * 32) << row.what;
  }
  // A box with a NaN edge has no size to fit, so it gives no tile.
  EXPECT_FALSE(a11y_ui::preview_tile(page(612, 792), {0, 0, std::nan(""), 10}, 1));
}

// The preview shows the whole figure: the tile starts at or before the region's corner and
// ends at or past its far edge, for boxes off the pixel grid.
TEST(AltPreview, TheTileCoversTheWholeRegion) {
  // Edges off the pixel grid show whether start and end are rounded apart. The first box at scale
  // 32 runs from 3209.6 to 3305.6: a start of 3209 with the plain width of 96 would end at 3305
  // and cut the far edge.
  const std::vector<Rect> boxes = {{100.3, 700.2, 103.3, 703.2}, {10.45, 20.45, 300.45, 120.45},
                                   {0.7, 0.7, 611.3, 791.3}, {318, 638, 482, 782}};
  for (const Rect& box : boxes) {
    const auto tile = a11y_ui::preview_tile(page(612, 792), box, 1);
    ASSERT_TRUE(tile);
    const double s = tile->scale;
    EXPECT_LE(tile->tile.x, box.x0 * s) << box.x0;
    // 792 minus the box's upper edge is its distance from the top of the page, where the tile's y
    // starts.
    EXPECT_LE(tile->tile.y, (792 - box.y1) * s) << box.y1;
    // The slack of 1e-6 absorbs floating-point error where an edge lands on a pixel.
    EXPECT_GE(tile->tile.x + tile->tile.width, box.x1 * s - 1e-6) << box.x1;
    EXPECT_GE(tile->tile.y + tile->tile.height, (792 - box.y0) * s - 1e-6) << box.y0;
  }
}

// num becomes the object number by which the expected edits name the figure. A nullopt alt stands
// for a figure with no alternate text, unlike an empty string.
Figure figure(std::uint32_t num, std::optional<std::size_t> page, std::optional<std::string> alt) {
  Figure f;
  f.id = ObjRef{num, 0};
  f.page = page;
  f.alt = std::move(alt);
  return f;
}

TEST(AltText, TheLabelCountsTheFiguresAndNamesThePage) {
  std::vector<Figure> seven;
  for (std::uint32_t i = 0; i < 7; ++i) seven.push_back(figure(10 + i, i == 2 ? std::optional<std::size_t>(1) : std::nullopt, {}));
  AltDraft d = AltDraft::of(folium_engine::DocId{1}, seven);
  // current and the page index count from 0 and the label from 1, so 2 and page 1 read as figure 3
  // on page 2.
  d.current = 2;
  EXPECT_EQ(a11y_ui::figure_label(d), "Figure 3 of 7 on page 2");
  d.current = 3;
  EXPECT_EQ(a11y_ui::figure_label(d), "Figure 4 of 7");
}

TEST(AltText, TheWalkGivesAnEditOnlyForWhatChanged) {
  const std::vector<Figure> figures = {figure(10, 0, "Logo"), figure(11, 0, std::nullopt),
                                       figure(12, 0, "Chart")};
  struct Row {
    const char* what;
    std::vector<std::string> texts;
    std::vector<bool> decorative;
    std::vector<Edit> edits;
  };
  // Texts are compared with the blanks at both ends ignored, but a changed one is stored as typed,
  // blanks included. A missing text counts as empty, so " " for figure 11 gives no edit, while
  // clearing Logo gives an edit with an empty string.
  const std::vector<Row> rows = {
      {"nothing typed", {"Logo", "", "Chart"}, {false, false, false}, {}},
      {"spaces added at either end", {"  Logo \n", " ", "\tChart"}, {false, false, false}, {}},
      {"a cleared text", {"", "", "Chart"}, {false, false, false},
       {Edit::SetAltText{10, std::string()}}},
      {"a new text kept as typed", {"Logo", " A map ", "Chart"}, {false, false, false},
       {Edit::SetAltText{11, std::string(" A map ")}}},
      {"decorative whatever its text", {"Logo", "Typed", "Chart"}, {false, true, false},
       {Edit::MarkDecorative{11}}},
      {"three changes in listing order", {"Brand", "Map", ""}, {false, false, true},
       {Edit::SetAltText{10, std::string("Brand")}, Edit::SetAltText{11, std::string("Map")},
        Edit::MarkDecorative{12}}},
  };
  for (const Row& row : rows) {
    AltDraft d = AltDraft::of(folium_engine::DocId{1}, figures);
    d.texts = row.texts;
    d.decorative = row.decorative;
    EXPECT_EQ(a11y_ui::alt_edits(d), row.edits) << row.what;
  }
}

// One page drawing two figures (a blue and a red square), tagged with a third figure that
// draws nothing and has no page.
std::string figures_pdf() {
  // Objects are numbered by their place in this list, from 1, so the figures are 7, 8 and 10.
  // StructParents 0 picks the array under key 0 in the parent tree, and each MCID is an index into
  // it: 0 leads to object 7 and 1 to object 8.
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /StructTreeRoot 5 0 R /MarkInfo << /Marked true >> >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /StructParents 0 >>",
       folium_testing::stream_object("/Figure << /MCID 0 >> BDC 0 0 1 rg 100 500 200 100 re f EMC "
                                     "/Figure << /MCID 1 >> BDC 1 0 0 rg 300 100 50 50 re f EMC"),
       "<< /Type /StructTreeRoot /K [6 0 R] /ParentTree 9 0 R >>",
       "<< /S /Document /P 5 0 R /K [7 0 R 8 0 R 10 0 R] >>",
       "<< /S /Figure /P 6 0 R /Pg 3 0 R /K 0 /Alt (Old chart) >>",
       "<< /S /Figure /P 6 0 R /Pg 3 0 R /K 1 >>",
       "<< /Nums [0 [7 0 R 8 0 R]] >>",
       "<< /S /Figure /P 6 0 R >>"});
}

struct Screen : folium_ui::testing::DialogScreen {
  folium_ui::Accessibility& a11y() { return folium_ui::accessibility_of(*app); }
  std::vector<std::string> steps() {
    std::vector<std::string> out;
    for (const auto& step : doc().editor->undo) out.push_back(step.label.text());
    return out;
  }
  std::optional<std::string> alt_of(std::uint32_t num) {
    for (const Figure& f : doc().figures())
      if (f.id.num == num) return f.alt;
    // A text of its own, because nullopt already means a figure without alternate text.
    return "(not a figure)";
  }
};

TEST(AltTextDialog, WithoutFiguresItOffersOnlyClose) {
  Screen s;
  s.open(folium_testing::blank_pdf());
  s.command("a11y.alt_text");
  ASSERT_TRUE(s.app->dialog);
  EXPECT_EQ(s.app->dialog->kind, folium_ui::DialogId{"AltText"});
  EXPECT_TRUE(s.shows("Set Alternate Text"));
  EXPECT_TRUE(s.shows("This document has no tagged figures."));
  EXPECT_TRUE(s.has(Role::Button, "Close"));
  EXPECT_FALSE(s.has(Role::Button, "Save & Close"));
  EXPECT_FALSE(s.has(Role::TextField, "Alternate text"));
  s.click(Role::Button, "Close");
  EXPECT_FALSE(s.app->dialog);
  EXPECT_TRUE(s.steps().empty());
}

TEST(AltTextDialog, TheWalkIsSavedAsOneStepThatQpdfReads) {
  Screen s;
  s.open(figures_pdf());
  s.command("a11y.alt_text");
  EXPECT_TRUE(s.shows("Figure 1 of 3 on page 1"));
  EXPECT_EQ(s.node(Role::TextField, "Alternate text").value, "Old chart");
  EXPECT_FALSE(s.shows("No preview"));
  ASSERT_TRUE(s.a11y().alt.preview);
  EXPECT_EQ(s.a11y().alt.preview->figure, 0u);
  // The preview is made once for its figure: later frames draw the same texture.
  void* const made = s.a11y().alt.preview->texture;
  s.settle();
  ASSERT_TRUE(s.a11y().alt.preview);
  EXPECT_EQ(s.a11y().alt.preview->texture, made);
  // The walk doesn't wrap round: the first figure has no previous, and the third below has no
  // next.
  EXPECT_TRUE(s.node(Role::Button, "Previous figure").flags.disabled);
  EXPECT_FALSE(s.node(Role::Button, "Next figure").flags.disabled);
  s.act(Role::TextField, "Alternate text", ActionKind::SetValue, "Sales by month");
  s.click(Role::Button, "Next figure");
  EXPECT_TRUE(s.shows("Figure 2 of 3 on page 1"));
  EXPECT_EQ(s.a11y().alt.preview->figure, 1u);
  s.act(Role::TextField, "Alternate text", ActionKind::SetValue, "Company logo");
  s.click(Role::Button, "Next figure");
  // The third draws nothing and has no page.
  EXPECT_TRUE(s.shows("Figure 3 of 3"));
  EXPECT_TRUE(s.shows("No preview"));
  EXPECT_TRUE(s.node(Role::Button, "Next figure").flags.disabled);
  s.click(Role::CheckBox, "Decorative figure");
  EXPECT_TRUE(s.node(Role::TextField, "Alternate text").flags.disabled);
  // The typed texts stay while the walk moves back.
  s.click(Role::Button, "Previous figure");
  EXPECT_EQ(s.node(Role::TextField, "Alternate text").value, "Company logo");
  s.click(Role::Button, "Save & Close");
  EXPECT_FALSE(s.app->dialog);
  // Two texts and one decorative mark make a single step, so one undo takes back the whole walk.
  EXPECT_EQ(s.steps(), std::vector<std::string>{"Set alternate text"});
  EXPECT_EQ(s.alt_of(7), "Sales by month");
  EXPECT_EQ(s.alt_of(8), "Company logo");
  // A figure marked decorative drops out of the document's figures, so alt_of falls through to its
  // fixed text.
  EXPECT_EQ(s.alt_of(10), "(not a figure)");
  EXPECT_FALSE(s.a11y().alt.doc);

  // The skip stands after the checks on the session, so these run also where qpdf isn't installed.
  if (!folium_testing::have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  folium_testing::TempDir dir;
  const auto path = dir / "saved.pdf";
  ASSERT_TRUE(s.save_first_tab(path));
  const auto shown = folium_ui::testing::qpdf_json(path);
  // qpdf writes a text string in its JSON as u: followed by the decoded text.
  EXPECT_NE(shown.out.find("\"/Alt\": \"u:Company logo\""), std::string::npos) << shown.out;
  // qpdf --check exits with 3 for warnings alone, so 0 means neither errors nor warnings.
  EXPECT_EQ(folium_testing::run_tool({"qpdf", "--check", path.string()}).exit_code, 0);
}

// Figure 8 had no text, and spaces alone count as none, so there is no edit to apply; the notice
// is what tells the user that the typing was dropped.
TEST(AltTextDialog, SpacesAloneAreNotSavedAndTheUserIsTold) {
  Screen s;
  s.open(figures_pdf());
  s.command("a11y.alt_text");
  s.click(Role::Button, "Next figure");
  EXPECT_TRUE(s.shows("Figure 2 of 3 on page 1"));
  s.act(Role::TextField, "Alternate text", ActionKind::SetValue, "   ");
  s.click(Role::Button, "Save & Close");
  EXPECT_FALSE(s.app->dialog);
  EXPECT_TRUE(s.steps().empty());
  EXPECT_EQ(s.alt_of(8), std::nullopt);
  EXPECT_EQ(s.app->notice.text.value_or(""), "Alternate text made only of spaces was not saved");
}

TEST(AltTextDialog, SavingWithoutChangesOrCancellingAppliesNothing) {
  // Save & Close has to behave like Cancel here because the typed text differs from the stored one
  // only in its outer spaces. Each button gets a fresh Screen, so neither run sees the other's
  // state.
  for (const char* button : {"Save & Close", "Cancel"}) {
    SCOPED_TRACE(button);
    Screen s;
    s.open(figures_pdf());
    s.command("a11y.alt_text");
    s.act(Role::TextField, "Alternate text", ActionKind::SetValue, "  Old chart ");
    s.click(Role::Button, button);
    EXPECT_FALSE(s.app->dialog);
    EXPECT_TRUE(s.steps().empty());
    EXPECT_EQ(s.alt_of(7), "Old chart");
  }
}

}  // namespace a11y_alt_text_test
