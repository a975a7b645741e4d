// The page grid: cell geometry and visible rows, drop gaps and moves, fitted labels, the
// toolbar's texts and scale, the page-range reader, and the grid drawn in the app.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../i18n_test_support.hpp"
#include "ui_harness.hpp"
#include "folium/engine/edit.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/app/family_entries.hpp"
#include "folium/ui/pages/organize.hpp"
#include "folium/ui/pages/page_operations.hpp"
#include "folium/ui/pages/page_selection.hpp"
#include "folium/ui/app/frame.hpp"
#include "folium/engine/signature_image.hpp"

namespace folium_ui::canvas {
namespace {

using folium_engine::Edit;
namespace ps = page_selection_ui;

TEST(OrganizeGrid, CellsColumnsRowsAndTheVisibleRange) {
  EXPECT_EQ(card_cell(1.0f), (Vec2{190, 282}));
  EXPECT_EQ(card_cell(0.5f), (Vec2{117, 185}));
  // Narrower than one cell plus 40: one column, centred (cut equally on both sides).
  const GridLayout narrow = grid_layout(0, 0, 150, 1.0f, 5, 0, 600);
  EXPECT_EQ(narrow.columns, 1u);
  EXPECT_FLOAT_EQ(narrow.left, (150 - 190) / 2.0f);
  // 10 pages in 3 columns: 4 rows, the extent covers them and the top margin.
  const GridLayout g = grid_layout(0, 100, 3 * 190 + 40, 1.0f, 10, 0, 400);
  EXPECT_EQ(g.columns, 3u);
  EXPECT_EQ(g.rows, 4u);
  EXPECT_FLOAT_EQ(g.extent, 20 + 4 * 282);
  EXPECT_EQ(g.cell_rect(9), (Rect{20, 120 + 3 * 282, 210, 120 + 4 * 282}));
  // Visible rows plus one below (none above the first).
  EXPECT_EQ(g.first_row, 0u);
  EXPECT_EQ(g.end_row, 3u);
  const GridLayout scrolled = grid_layout(0, 0, 610, 1.0f, 100, 1000, 1600);
  EXPECT_EQ(scrolled.first_row, 2u);  // floor(980 / 282) - 1
  EXPECT_EQ(scrolled.end_row, 7u);    // ceil(1580 / 282) + 1
  EXPECT_EQ(grid_layout(0, 0, 610, 1.0f, 0, 0, 600).end_row, 0u);
}

TEST(OrganizeGrid, DropGaps) {
  EXPECT_FALSE(drop_gap({}, {0, 0}));
  const std::vector<GridCard> one{{4, {0, 0, 100, 100}}};
  EXPECT_EQ(drop_gap(one, {49, 50}), 4u);
  EXPECT_EQ(drop_gap(one, {50, 50}), 5u);  // the middle exactly gives the gap after
  EXPECT_EQ(drop_gap(one, {500, -50}), 5u);
  // Two cards at the same distance: the earlier one decides.
  const std::vector<GridCard> two{{0, {0, 0, 100, 100}}, {1, {200, 0, 300, 100}}};
  EXPECT_EQ(drop_gap(two, {150, 50}), 1u);
  EXPECT_EQ(drop_gap(two, {160, 50}), 1u);
  EXPECT_EQ(drop_gap(two, {260, 50}), 2u);
  // An empty-sided rectangle is infinitely far.
  const std::vector<GridCard> broken{{0, {10, 10, 0, 0}}, {7, {500, 500, 600, 600}}};
  EXPECT_EQ(drop_gap(broken, {0, 0}), 7u);
}

TEST(OrganizeGrid, TheMoveADropMakes) {
  struct Row {
    std::vector<std::uint64_t> dragged;
    std::uint64_t gap;
    std::optional<std::size_t> to;
  };
  const Row rows[] = {
      {{2, 3}, 6, 4}, {{2, 3}, 2, std::nullopt}, {{2, 3}, 3, std::nullopt},
      {{2, 3}, 4, std::nullopt}, {{1, 3}, 2, 1}, {{0}, 10, 9}, {{5}, 0, 0}, {{}, 3, std::nullopt}};
  for (const Row& r : rows) {
    const auto move = drop_move(r.dragged, r.gap);
    ASSERT_EQ(move.has_value(), r.to.has_value()) << r.gap;
    if (move) {
      EXPECT_EQ(move->to, *r.to);
      EXPECT_EQ(move->pages, (std::vector<std::size_t>(r.dragged.begin(), r.dragged.end())));
    }
  }
}

TEST(OrganizeGrid, LabelsFitWithAnEllipsis) {
  // One point per byte, so "…" (three bytes) is three points wide.
  const auto width = [](std::string_view s) { return static_cast<float>(s.size()); };
  EXPECT_EQ(fit_label("iv", 10, width), "iv");
  EXPECT_EQ(fit_label("abcdefghij", 6, width), "abc\xE2\x80\xA6");
  EXPECT_EQ(fit_label("abcdefghij", 3, width), "\xE2\x80\xA6");
  EXPECT_EQ(fit_label("abcdefghij", 2, width), "");
  EXPECT_EQ(fit_label("abc", 0, width), "");
  EXPECT_EQ(fit_label("abc", std::numeric_limits<float>::infinity(), width), "");
  // Longer than 160 characters: cut even when it would fit.
  const std::string long_label(200, 'x');
  EXPECT_EQ(fit_label(long_label, 1000, width), std::string(160, 'x') + "\xE2\x80\xA6");
  // Multi-byte characters are never split.
  EXPECT_EQ(fit_label("\xC3\xA9\xC3\xA9\xC3\xA9", 4, width), "\xE2\x80\xA6");
  EXPECT_EQ(fit_label("\xC3\xA9\xC3\xA9\xC3\xA9", 5, width), "\xC3\xA9\xE2\x80\xA6");
  EXPECT_EQ(fit_label("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 7, width), "\xC3\xA9\xC3\xA9\xE2\x80\xA6");
}

TEST(OrganizeGrid, ToolbarTextsAndActionPages) {
  EXPECT_EQ(pages_badge(1), "1 page");
  EXPECT_EQ(pages_badge(3), "3 pages");
  EXPECT_EQ(count_label({}, 4, 12), "Page 5 of 12");
  EXPECT_EQ(count_label({2}, 4, 12), "1 page selected");
  EXPECT_EQ(count_label({2, 3}, 4, 12), "2 pages selected");
  // A stale selection is clipped; nothing left falls back to the current page.
  EXPECT_EQ(action_pages({7, 2, 11, 12}, 0, 10), (std::vector<std::uint64_t>{2, 7}));
  EXPECT_EQ(action_pages({10, 11}, 3, 10), (std::vector<std::uint64_t>{3}));
  EXPECT_EQ(action_pages({}, 20, 10), (std::vector<std::uint64_t>{9}));
  EXPECT_TRUE(action_pages({}, 0, 0).empty());
}

TEST(OrganizeGrid, CardScaleClampsAndPercentages) {
  EXPECT_FLOAT_EQ(clamp_grid_scale(1, 1.25f), 1.25f);
  EXPECT_FLOAT_EQ(clamp_grid_scale(1, 2.98f * 1.25f), 3.0f);
  EXPECT_FLOAT_EQ(clamp_grid_scale(1, 0.6f / 1.25f), 0.5f);
  EXPECT_FLOAT_EQ(clamp_grid_scale(1.5f, std::nanf("")), 1.5f);
  EXPECT_FLOAT_EQ(clamp_grid_scale(1.5f, std::numeric_limits<float>::infinity()), 1.5f);
  EXPECT_EQ(scale_percent(1.0f), "100%");
  EXPECT_EQ(scale_percent(1.25f), "125%");
  EXPECT_EQ(scale_percent(1.5625f), "156%");
  EXPECT_EQ(scale_percent(0.625f), "62%");  // half to even
}

TEST(OrganizeGrid, BlankPageTakesTheLastActionPagesBoxUnrotated) {
  std::vector<folium_render::inspect::PageInfo> pages(3);
  pages[1].visible_box = {0, 0, 300, 500};
  pages[1].size = {500, 300};
  pages[1].rotation = 90;
  const auto blank = blank_after({0, 1}, pages);
  EXPECT_EQ(blank.at, 2u);
  EXPECT_DOUBLE_EQ(blank.width, 300);
  EXPECT_DOUBLE_EQ(blank.height, 500);
  pages[2].visible_box = {5, 5, 5, 5};
  const auto tiny = blank_after({2}, pages);
  EXPECT_DOUBLE_EQ(tiny.width, 1);
  EXPECT_DOUBLE_EQ(tiny.height, 1);
}

TEST(OrganizeGrid, StandardThumbnailWidth) {
  // A letter page at one pixel per point with few thumbnails: 240 points wide box.
  EXPECT_EQ(standard_thumb_width(612, 792, 1, 1), 240u);  // ceil(240/612 · 612 − 0.01)
  EXPECT_EQ(standard_thumb_width(0, 0, 1, 0), 240u);
  // Many thumbnails shrink the budget and with it the factor.
  EXPECT_EQ(standard_thumb_width(612, 792, 1, 256), 134u);
}

TEST(PageRange, ReadsAndWritesRanges) {
  struct Row {
    std::string_view text;
    std::uint64_t count;
    std::string result;  // formatted, or the error message
  };
  const Row rows[] = {
      {"3, 1-2", 10, "1-3"},
      {"5, 1-3, 2", 10, "1-3, 5"},
      {"3-1", 10, "1-3"},
      {"10-8", 10, "8-10"},
      {"1;3", 10, "1, 3"},
      {"+4", 10, "4"},
      {"1 - 3", 10, "1-3"},
      {"007", 10, "7"},
      {"   ", 10, ""},
      {"", 10, ""},
      {"2-x", 10, "\"x\" is not a page number or label"},
      {"1, 2,", 10, "\"\" is not a page number or label"},
      {"1,,2", 10, "\"\" is not a page number or label"},
      {"1-2-3", 10, "\"2-3\" is not a page number or label"},
      {"5-", 10, "\"\" is not a page number or label"},
      {"odd", 10, "\"odd\" is not a page number or label"},
      {"+", 10, "\"+\" is not a page number or label"},
      {"99999999999999999999", 10, "\"99999999999999999999\" is not a page number or label"},
      {"0", 10, "page 0 is out of range (1\u201310)"},
      {"11", 10, "page 11 is out of range (1\u201310)"},
      {"1", 0, "page 1 is out of range (1\u20130)"},
  };
  for (const Row& r : rows) {
    const auto read = ps::parse(r.text, r.count);
    const std::string got = read ? ps::formatted(*read) : read.error().message();
    EXPECT_EQ(got, r.result) << r.text;
  }
  EXPECT_EQ(ps::formatted({0, 1, 2, 5}), "1-3, 6");
  EXPECT_EQ(ps::formatted({3, 4}), "4-5");
  EXPECT_EQ(ps::formatted({}), "");
}

TEST(PageRange, RefusesTooLongTextsAndTooManyEntries) {
  const std::string huge(ps::kMaxTextBytes + 1, '1');
  const auto read = ps::parse(huge, 10);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(),
            folium_print::PrintError{folium_print::PrintError::NotAPage{std::string(80, '1')}});
  // 1,000,000 entries pass; one more is refused naming the item.
  EXPECT_TRUE(ps::parse("1-1000000", 1'000'000));
  const auto over = ps::parse("1-1000000, 5", 1'000'000);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message(), "\"5\" is not a page number or label");
}

// ---- In the application ----

struct GridApp {
  i18n_test::EnglishAfter english;
  Harness h;
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  double now = 0;

  // Page i is 300 + i points wide, so that the order is read from the widths; the window is
  // `width` points wide, with both side panels open.
  explicit GridApp(int pages, float width = 1400) : h({width, 1000}) {
    app->prefs.language = "en";
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
    std::string kids;
    for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    for (int i = 0; i < pages; ++i)
      objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(300 + i) +
                        " 400] >>");
    const std::string pdf = folium_testing::write_pdf(objects);
    EXPECT_TRUE(
        opener_of(*app).open_bytes_with_focus("a.pdf", std::nullopt, {pdf.begin(), pdf.end()}, true));
    view().organize_grid = true;
    frame();
    frame();
  }
  DocView& view() { return app->tabs.at(0)->view; }
  OrganizeView& grid() { return folium_ui::pages_of(*app).tabs()[view().doc].grid; }
  // The page-range row the pages family keeps for the tab.
  folium_ui::page_selection_ui::PageSelectionInput& range() {
    return folium_ui::page_range_of(*app, view().doc);
  }
  const folium_engine::Document& doc() { return *app->session.get(view().doc); }
  // The pages in their order now, by their original numbers from 1.
  std::vector<int> order() {
    std::vector<int> out;
    for (const auto& p : doc().info.pages) out.push_back(static_cast<int>(p.visible_box[2]) - 299);
    return out;
  }
  void frame() {
    testing::frame(h, now += 0.016, [&](Ui& ui) {
      app->logic(ui.ctx());
      app->ui(ui.ctx());
    });
  }
  std::optional<WidgetNode> find(Role role, std::string_view label) {
    return h.ctx().registry().find(role, label);
  }
  // Presses a widget through the registry; the click lands in the next frame.
  void press(Role role, std::string_view label) {
    folium_ui::testing::click_widget(h, role, label, [&] { frame(); });
  }
};

TEST(OrganizeGridApp, ShowsCardsWithCheckBoxesButtonsAndTheToolbar) {
  GridApp g(10);
  for (int p = 1; p <= 10; ++p) {
    EXPECT_TRUE(g.find(Role::Button, "Page " + std::to_string(p))) << p;
    EXPECT_TRUE(g.find(Role::CheckBox, "Select page " + std::to_string(p))) << p;
  }
  // Nothing selected: the current page's card shows its buttons.
  EXPECT_TRUE(g.find(Role::Button, "Rotate page 1 clockwise"));
  EXPECT_TRUE(g.find(Role::Label, "Page 1 of 10"));
  for (const char* label : {"Delete pages (Delete)", "Move earlier", "Move later", "Select pages",
                            "Smaller pages", "Larger pages", "Reset page size", "Close",
                            "Save pages", "Apply", "Insert a file before page 3",
                            "Insert a file at the end"})
    EXPECT_TRUE(g.find(Role::Button, label)) << label;
  EXPECT_TRUE(g.find(Role::TextField, "Selected pages"));
  // "Save pages" waits for the first change; "Move earlier" for a page after the first.
  EXPECT_TRUE(g.find(Role::Button, "Save pages")->flags.disabled);
  EXPECT_TRUE(g.find(Role::Button, "Move earlier")->flags.disabled);
}

TEST(OrganizeGridApp, CheckBoxesAndClicksSelectAndTheCountFollows) {
  GridApp g(10);
  g.press(Role::CheckBox, "Select page 3");
  g.press(Role::CheckBox, "Select page 7");
  EXPECT_EQ(g.view().selected_pages, (std::vector<std::uint64_t>{2, 6}));
  g.frame();
  EXPECT_TRUE(g.find(Role::Label, "2 pages selected"));
  EXPECT_EQ(g.range().text, "3, 7");
  // A card's rotate button acts on its own page only.
  g.press(Role::Button, "Rotate page 3 clockwise");
  EXPECT_EQ(g.doc().info.pages[2].rotation, 90);
  EXPECT_EQ(g.doc().info.pages[6].rotation, 0);
  // "Move later" and "Move earlier" with pages 3 and 7.
  g.press(Role::Button, "Move later");
  EXPECT_EQ(g.order(), (std::vector<int>{1, 2, 4, 3, 7, 5, 6, 8, 9, 10}));
  g.app->undo();
  g.frame();
  g.view().select_pages({2, 6});
  g.frame();
  g.press(Role::Button, "Move earlier");
  EXPECT_EQ(g.order(), (std::vector<int>{1, 3, 7, 2, 4, 5, 6, 8, 9, 10}));
}

TEST(OrganizeGridApp, AStaleSelectionActsOnThePagesThatExist) {
  GridApp g(4);
  g.view().selected_pages = {1, 9, 12};
  g.h.key(loom_ui::gui::Key::Delete);
  g.frame();
  EXPECT_EQ(g.order(), (std::vector<int>{1, 3, 4}));
}

TEST(OrganizeGridApp, DeleteWithEverythingSelectedDoesNothing) {
  GridApp g(3);
  g.view().select_pages({0, 1, 2});
  g.frame();
  EXPECT_TRUE(g.find(Role::Button, "Delete pages (Delete)")->flags.disabled);
  g.h.key(loom_ui::gui::Key::Delete);
  g.frame();
  EXPECT_EQ(g.doc().info.pages.size(), 3u);
  g.view().select_pages({1});
  g.h.key(loom_ui::gui::Key::Backspace);
  g.frame();
  EXPECT_EQ(g.order(), (std::vector<int>{1, 3}));
}

TEST(OrganizeGridApp, AOnePageDocumentCannotLoseItsPage) {
  GridApp g(1);
  EXPECT_TRUE(g.find(Role::Button, "Delete page 1")->flags.disabled);
  EXPECT_TRUE(g.find(Role::Button, "Delete pages (Delete)")->flags.disabled);
}

TEST(OrganizeGridApp, ScaleButtonsClampAndDoubleClickGoesBack) {
  GridApp g(4);
  g.press(Role::Button, "Larger pages");
  g.frame();
  EXPECT_FLOAT_EQ(g.grid().grid_zoom, 1.25f);
  g.grid().grid_zoom = 2.98f;
  g.frame();
  g.press(Role::Button, "Larger pages");
  EXPECT_FLOAT_EQ(g.grid().grid_zoom, 3.0f);
  g.frame();
  EXPECT_TRUE(g.find(Role::Button, "Larger pages")->flags.disabled);
  g.press(Role::Button, "Reset page size");
  EXPECT_FLOAT_EQ(g.grid().grid_zoom, 1.0f);
  g.press(Role::CheckBox, "Select page 3");
  g.press(Role::Button, "Close");
  EXPECT_FALSE(g.view().organize_grid);
  EXPECT_EQ(g.view().page, 2u);
  g.frame();
  g.frame();
  EXPECT_EQ(g.view().page, 2u);
  EXPECT_EQ(g.view().drawn.page_rects.front().first, 2u);
}

TEST(OrganizeGridApp, TypedRangesSelectAndErrorsStayUnderTheField) {
  GridApp g(10);
  const auto field = g.find(Role::TextField, "Selected pages");
  ASSERT_TRUE(field);
  g.h.ctx().registry().queue({field->id, ActionKind::SetValue, "2-x"});
  g.frame();
  g.press(Role::Button, "Apply");
  g.frame();
  EXPECT_TRUE(g.view().selected_pages.empty());
  EXPECT_TRUE(g.find(Role::Label, "\"x\" is not a page number or label"));
  EXPECT_EQ(g.range().text, "2-x");
  g.h.ctx().registry().queue({field->id, ActionKind::SetValue, "5, 1-3, 2"});
  g.frame();
  g.press(Role::Button, "Apply");
  EXPECT_EQ(g.view().selected_pages, (std::vector<std::uint64_t>{0, 1, 2, 4}));
  EXPECT_EQ(g.range().text, "1-3, 5");
  EXPECT_FALSE(g.range().message);
}

TEST(OrganizeGridApp, SelectPagesMenuFilters) {
  GridApp g(5);
  g.press(Role::Button, "Select pages");
  g.frame();
  g.press(Role::MenuItem, "Odd pages");
  EXPECT_EQ(g.view().selected_pages, (std::vector<std::uint64_t>{0, 2, 4}));
  g.press(Role::Button, "Select pages");
  g.frame();
  g.press(Role::MenuItem, "Landscape pages");
  EXPECT_TRUE(g.view().selected_pages.empty());
}

}  // namespace
}  // namespace folium_ui::canvas

namespace folium_ui::canvas {
namespace {

// The grid-image requests handed to the tab's render pool.
std::size_t grid_requests(GridApp& g, std::optional<std::uint64_t> page = std::nullopt) {
  std::size_t n = 0;
  for (const auto& r : g.app->tabs.at(0)->render->handed())
    if ((r.generation & kGridKey) && r.generation < kTextKey && (!page || r.page == *page)) ++n;
  return n;
}

TEST(OrganizeGridApp, PicturesUseThumbnailsUntilTheCardsNeedMore) {
  GridApp g(6);
  // The smallest cards are served by the standard thumbnails.
  g.grid().grid_zoom = 0.5f;
  g.frame();
  g.frame();
  EXPECT_EQ(grid_requests(g), 0u);
  EXPECT_TRUE(g.view().render.grid_images.empty());
  EXPECT_FALSE(g.view().render.thumbs_wanted.empty());
  // The largest ask for grid images of the visible cards, never of a page that failed.
  g.grid().grid_zoom = 3.0f;
  g.view().render.render_errors[1] = "broken";
  g.frame();
  EXPECT_GT(grid_requests(g, 0), 0u);
  EXPECT_EQ(grid_requests(g, 1), 0u);
  for (const auto& r : g.app->tabs.at(0)->render->handed())
    if (r.generation == kGridKey) {
      EXPECT_TRUE(r.interpreter_switch);
      EXPECT_FALSE(r.tile);
    }
}

TEST(OrganizeGridApp, DraggingACardMovesItsPage) {
  GridApp g(6);
  const auto first = g.find(Role::Button, "Page 1");
  const auto fourth = g.find(Role::Button, "Page 4");
  ASSERT_TRUE(first && fourth);
  g.h.move(folium_ui::testing::centre(first->bounds));
  g.frame();
  g.h.press();
  g.frame();
  for (int i = 1; i <= 10; ++i) {
    const auto a = folium_ui::testing::centre(first->bounds);
    const auto b =
        loom_ui::gui::Vec2{fourth->bounds.x1 - 20, folium_ui::testing::centre(fourth->bounds).y};
    g.h.move({a.x + (b.x - a.x) * i / 10, a.y + (b.y - a.y) * i / 10});
    g.frame();
  }
  ASSERT_TRUE(g.grid().dragged_pages);
  EXPECT_EQ(*g.grid().dragged_pages, (std::vector<std::uint64_t>{0}));
  EXPECT_TRUE(g.find(Role::Button, "Page 1"));
  g.h.release();
  g.frame();
  EXPECT_FALSE(g.grid().dragged_pages);
  EXPECT_EQ(g.order(), (std::vector<int>{2, 3, 4, 1, 5, 6}));
  EXPECT_EQ(g.view().selected_pages, (std::vector<std::uint64_t>{3}));
}

// A file dropped from outside with its name and bytes, as the window shell hands it over;
// `bytes` none is a file that cannot be read.
folium_ui::DroppedFile dropped(std::string name, std::optional<std::vector<std::uint8_t>> bytes) {
  folium_ui::DroppedFile f;
  f.name = std::move(name);
  f.bytes = [bytes]() -> std::expected<std::vector<std::uint8_t>, folium_ui::files::ReadFailure> {
    if (!bytes) return std::unexpected(folium_ui::files::ReadFailure::reason("the disk is gone"));
    return *bytes;
  };
  return f;
}

std::vector<std::uint8_t> one_page_pdf(int width) {
  const std::string pdf = folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " 400] >>"});
  return {pdf.begin(), pdf.end()};
}

// The pointer left of the third card's middle, over the gap before page 3 (gap 2).
void point_at_the_third_gap(GridApp& g) {
  const auto third = g.find(Role::Button, "Page 3");
  ASSERT_TRUE(third);
  g.h.move({third->bounds.x0 + 8, folium_ui::testing::centre(third->bounds).y});
  g.frame();
  EXPECT_EQ(g.grid().file_drop_gap, std::optional<std::uint64_t>(2));
}

TEST(OrganizeGridApp, FilesDroppedOnTheGridGoInAtTheGapUnderThePointerAsOneStep) {
  GridApp g(4);
  point_at_the_third_gap(g);
  const std::size_t steps = g.doc().editor->undo.size();
  const std::size_t tabs = g.app->tabs.size();
  std::vector<std::uint8_t> rgba(std::size_t{40} * 20 * 4, 0);
  g.app->dropped_files.push_back(dropped("b.pdf", one_page_pdf(500)));
  g.app->dropped_files.push_back(
      dropped("c.png", *folium_engine::signature_image::encode_rgba_png(rgba, 40, 20)));
  for (int i = 0; i < 3; ++i) g.frame();
  EXPECT_EQ(g.app->tabs.size(), tabs);
  ASSERT_EQ(g.doc().info.pages.size(), 6u);
  const auto order = g.order();
  EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 3), (std::vector<int>{1, 2, 201}));
  EXPECT_EQ(std::vector<int>(order.begin() + 4, order.end()), (std::vector<int>{3, 4}));
  EXPECT_EQ(g.view().selected_pages, (std::vector<std::uint64_t>{2, 3}));
  EXPECT_EQ(g.doc().editor->undo.size(), steps + 1);
  g.app->undo();
  for (int i = 0; i < 2; ++i) g.frame();
  EXPECT_EQ(g.order(), (std::vector<int>{1, 2, 3, 4}));
}

TEST(OrganizeGridApp, AnUnreadableFileDroppedOnTheGridIsNamedAndNothingGoesIn) {
  GridApp g(4);
  point_at_the_third_gap(g);
  const std::size_t steps = g.doc().editor->undo.size();
  g.app->dropped_files.push_back(dropped("b.pdf", one_page_pdf(500)));
  g.app->dropped_files.push_back(dropped("gone.pdf", std::nullopt));
  for (int i = 0; i < 3; ++i) g.frame();
  EXPECT_EQ(g.order(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(g.doc().editor->undo.size(), steps);
  ASSERT_TRUE(g.app->notice.text);
  EXPECT_NE(g.app->notice.text->find("gone.pdf"), std::string::npos) << *g.app->notice.text;
  // A file that reads but holds no pages is refused by its name too.
  g.app->dropped_files.push_back(dropped("b.pdf", one_page_pdf(500)));
  g.app->dropped_files.push_back(dropped("junk.pdf", std::vector<std::uint8_t>{'x', 'y'}));
  for (int i = 0; i < 3; ++i) g.frame();
  EXPECT_EQ(g.order(), (std::vector<int>{1, 2, 3, 4}));
  ASSERT_TRUE(g.app->notice.text);
  EXPECT_NE(g.app->notice.text->find("junk.pdf"), std::string::npos) << *g.app->notice.text;
}

// The command row's controls never share a pixel: beside the page commands when the view is
// wide, on a line of their own below them when it is not (the default window with both side
// panels open).
TEST(OrganizeGridApp, TheToolbarsControlsNeverOverlap) {
  const char* labels[] = {"Rotate counterclockwise", "Rotate clockwise", "Delete pages (Delete)",
                          "Insert a blank page after the selection", "Insert pages from a file\u2026",
                          "Replace pages\u2026", "Extract pages to a new document", "Split into files\u2026",
                          "Select pages", "Move earlier", "Move later", "Smaller pages",
                          "Reset page size", "Larger pages", "Save pages", "Close"};
  for (const float width : {1440.0f, 1100.0f, 2400.0f}) {
    SCOPED_TRACE(width);
    GridApp g(4, width);
    g.frame();
    std::vector<std::pair<std::string, Rect>> shown;
    for (const auto& n : g.h.ctx().registry().last_frame())
      for (const char* label : labels)
        if ((n.label == label || n.description == label) && n.role == Role::Button &&
            std::ranges::none_of(shown, [&](const auto& s) { return s.first == label; }))
          shown.emplace_back(label, n.bounds);
    ASSERT_EQ(shown.size(), std::size(labels));
    for (std::size_t i = 0; i < shown.size(); ++i)
      for (std::size_t j = i + 1; j < shown.size(); ++j) {
        const Rect& a = shown[i].second;
        const Rect& b = shown[j].second;
        EXPECT_FALSE(a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1)
            << shown[i].first << " and " << shown[j].first;
      }
  }
}

TEST(OrganizeGridApp, TheCardMenuFollowsTheSelection) {
  GridApp g(6);
  g.view().select_pages({0, 1, 2});
  g.frame();
  const auto fifth = g.find(Role::Button, "Page 5");
  ASSERT_TRUE(fifth);
  g.h.move({fifth->bounds.x0 + 60, fifth->bounds.y0 + 60});
  g.frame();
  g.h.click({fifth->bounds.x0 + 60, fifth->bounds.y0 + 60}, 1);
  g.frame();
  g.frame();
  EXPECT_EQ(g.view().selected_pages, (std::vector<std::uint64_t>{4}));
  EXPECT_EQ(g.view().page, 4u);
  g.press(Role::MenuItem, "Copy");
  ASSERT_TRUE(g.find(Role::Button, "Page 5"));
  // Inside the selection the selection stays.
  g.view().select_pages({1, 2});
  g.frame();
  const auto second = g.find(Role::Button, "Page 2");
  g.h.click({second->bounds.x0 + 60, second->bounds.y0 + 60}, 1);
  g.frame();
  g.frame();
  EXPECT_EQ(g.view().selected_pages, (std::vector<std::uint64_t>{1, 2}));
  EXPECT_TRUE(g.find(Role::MenuItem, "Cut"));
  EXPECT_TRUE(g.find(Role::MenuItem, "Extract pages"));
}

}  // namespace
}  // namespace folium_ui::canvas

namespace folium_ui::canvas {
namespace {

TEST(OrganizeGridApp, TheEndButtonNeedsTheLastCardLaidOut) {
  GridApp g(60);
  EXPECT_TRUE(g.find(Role::Button, "Insert a file before page 1"));
  EXPECT_FALSE(g.find(Role::Button, "Insert a file at the end"));
  EXPECT_FALSE(g.find(Role::Button, "Page 60"));
  g.grid().grid_scroll = 1e9f;
  g.frame();
  g.frame();
  EXPECT_TRUE(g.find(Role::Button, "Page 60"));
  EXPECT_TRUE(g.find(Role::Button, "Insert a file at the end"));
  EXPECT_FALSE(g.find(Role::Button, "Page 1"));
}

TEST(OrganizeGridApp, ScalingKeepsTheCardUnderThePointerInPlace) {
  GridApp g(60);
  g.grid().grid_scroll = 900;
  g.frame();
  // The card under the middle of the grid.
  const Rect area = g.view().drawn.viewport;
  const loom_ui::gui::Vec2 middle = folium_ui::testing::centre(area);
  std::string label;
  std::optional<WidgetNode> card;
  for (int p = 1; p <= 60 && !card; ++p) {
    label = "Page " + std::to_string(p);
    if (auto c = g.find(Role::Button, label); c && c->bounds.contains(middle)) card = c;
  }
  ASSERT_TRUE(card);
  const float offset = card->bounds.y0 - area.y0;
  g.h.move(middle);
  g.frame();
  g.grid().organize_scale_request = 1.5f;
  g.frame();
  g.frame();
  EXPECT_FLOAT_EQ(g.grid().grid_zoom, 1.5f);
  const auto after = g.find(Role::Button, label);
  ASSERT_TRUE(after);
  EXPECT_NEAR(after->bounds.y0 - g.view().drawn.viewport.y0, offset, 0.5f);
  // A request beyond the limits stores the limit; one that is not a number changes nothing.
  g.grid().organize_scale_request = 0.1f;
  g.frame();
  EXPECT_FLOAT_EQ(g.grid().grid_zoom, 0.5f);
  g.grid().organize_scale_request = std::nanf("");
  g.frame();
  EXPECT_FLOAT_EQ(g.grid().grid_zoom, 0.5f);
}

// Focuses the "Selected pages" field and types `text` into it.
void type_into_selected_pages(GridApp& g, const std::string& text) {
  const auto field = g.find(Role::TextField, "Selected pages");
  ASSERT_TRUE(field);
  g.h.ctx().registry().queue({field->id, ActionKind::Focus, {}});
  g.frame();
  g.h.ctx().registry().queue({field->id, ActionKind::SetValue, text});
  g.frame();
}

TEST(OrganizeGridApp, EscapeInTheFieldGoesBackToTheSelection) {
  GridApp g(10);
  g.view().select_pages({1, 2});
  g.frame();
  EXPECT_EQ(g.range().text, "2-3");
  type_into_selected_pages(g, "7");
  EXPECT_EQ(g.range().text, "7");
  g.h.key(loom_ui::gui::Key::Escape);
  g.frame();
  EXPECT_EQ(g.range().text, "2-3");
  // The field's Escape is not the grid's: the selection stays.
  EXPECT_EQ(g.view().selected_pages, (std::vector<std::uint64_t>{1, 2}));
  // With the focus elsewhere Escape empties the selection, which rewrites the field.
  g.frame();
  g.h.key(loom_ui::gui::Key::Escape);
  g.frame();
  g.frame();
  EXPECT_TRUE(g.view().selected_pages.empty());
  EXPECT_EQ(g.range().text, "");
}

// Escape leaves the field and applies nothing, not even in the frames after it: the
// current page stays where the user left it (an apply would send it to the first page of
// the selection). Typing again and Enter then select what was typed.
TEST(OrganizeGridApp, AfterEscapeTheFieldAppliesNothingAndTypesAgain) {
  GridApp g(10);
  g.view().select_pages({1, 2});
  g.view().page = 6;
  g.frame();
  ASSERT_EQ(g.view().page, 6u);
  type_into_selected_pages(g, "7");
  g.h.key(loom_ui::gui::Key::Escape);
  g.frame();
  for (int i = 0; i < 3; ++i) g.frame();
  EXPECT_FALSE(g.h.ctx().focused());
  EXPECT_EQ(g.range().text, "2-3");
  EXPECT_EQ(g.view().selected_pages, (std::vector<std::uint64_t>{1, 2}));
  EXPECT_EQ(g.view().page, 6u) << "Escape applied the field";
  type_into_selected_pages(g, "5");
  g.h.key(loom_ui::gui::Key::Enter);
  g.frame();
  g.frame();
  EXPECT_EQ(g.view().selected_pages, (std::vector<std::uint64_t>{4}));
  EXPECT_EQ(g.range().text, "5");
}

// A grid image of `width` pixels held for the page, with a texture the renderer knows.
void hold_grid_image(GridApp& g, std::uint64_t page, int width) {
  const std::string name = "grid-test-" + std::to_string(page);
  loom_ui::gui::Image image{width, width, std::vector<std::uint8_t>(std::size_t(width) * width * 4, 255)};
  void* handle = g.h.ctx().textures().put(name, image);
  g.view().render.grid_images[page] = PageTex{name, width, width, handle, kGridKey};
}

TEST(OrganizeGridApp, GridImagesLiveWhileTheirCardsNeedThem) {
  GridApp g(60);
  g.grid().grid_zoom = 3.0f;
  g.frame();
  // At scale 3 page 1 (300 × 400 points) needs 422 pixels: a fitting image is kept and not
  // asked for again; one far below the visible rows goes in the same frame.
  hold_grid_image(g, 0, 422);
  hold_grid_image(g, 55, 422);
  g.frame();
  EXPECT_TRUE(g.view().render.grid_images.contains(0));
  EXPECT_FALSE(g.view().render.grid_images.contains(55));
  EXPECT_EQ(grid_requests(g, 0), 0u);
  // One 1.7 times too wide is asked for anew and stays on screen meanwhile.
  hold_grid_image(g, 0, 717);
  g.frame();
  EXPECT_TRUE(g.view().render.grid_images.contains(0));
  EXPECT_EQ(grid_requests(g, 0), 1u);
  // Cards shrunk to the smallest scale need no more than the thumbnails: the image goes.
  g.grid().grid_zoom = 0.5f;
  g.frame();
  EXPECT_FALSE(g.view().render.grid_images.contains(0));
}

TEST(OrganizeGridApp, AutoScrollTakesTheClicksButKeepsTheLook) {
  GridApp g(6);
  const auto card = g.find(Role::Button, "Page 2");
  ASSERT_TRUE(card);
  const loom_ui::gui::Vec2 at{card->bounds.x0 + 60, card->bounds.y0 + 60};
  g.h.move(at);
  g.frame();
  g.h.press(2);
  g.frame();
  g.h.move({at.x, at.y + 40});
  g.frame();
  EXPECT_TRUE(g.find(Role::Button, "Page 2")->flags.disabled);
  EXPECT_FALSE(g.find(Role::Button, "Insert a file before page 2"));
  g.h.release(2);
  g.frame();
  g.frame();
  EXPECT_FALSE(g.find(Role::Button, "Page 2")->flags.disabled);
  EXPECT_TRUE(g.find(Role::Button, "Insert a file before page 2"));
}

TEST(OrganizeGridApp, ADocumentThatForbidsPageChangesKeepsTheLookAndTheRangeField) {
  GridApp g(3);
  // The grid drawn as for a document whose security forbids assembling it.
  const auto draw = [&](Ui& ui) {
    const auto* doc = g.app->session.get(g.view().doc);
    organize_area(doc, g.view(), g.grid(), g.range(), doc->info, false, true, ui, ui.rect());
  };
  testing::settle(g.h, g.now += 0.016, draw);
  for (const char* off : {"Rotate clockwise", "Delete pages (Delete)", "Select pages",
                          "Insert a blank page after the selection", "Rotate page 1 clockwise"})
    EXPECT_TRUE(g.find(Role::Button, off)->flags.disabled) << off;
  for (const char* on : {"Larger pages", "Smaller pages", "Reset page size", "Close"})
    EXPECT_FALSE(g.find(Role::Button, on)->flags.disabled) << on;
  EXPECT_FALSE(g.find(Role::TextField, "Selected pages")->flags.disabled);
  EXPECT_FALSE(g.find(Role::Button, "Insert a file before page 1"));
  // The card menu offers only what leaves the document alone.
  const auto card = g.find(Role::Button, "Page 2");
  g.h.click({card->bounds.x0 + 60, card->bounds.y0 + 60}, 1);
  testing::frame(g.h, g.now += 0.016, draw);
  testing::frame(g.h, g.now += 0.016, draw);
  for (const char* on : {"Extract pages", "Copy"})
    EXPECT_FALSE(g.find(Role::MenuItem, on)->flags.disabled) << on;
  for (const char* off : {"Replace pages…", "Cut", "Paste after"})
    EXPECT_TRUE(g.find(Role::MenuItem, off)->flags.disabled) << off;
  g.h.key(loom_ui::gui::Key::Escape);
  g.h.click({5, 5});
  testing::frame(g.h, g.now += 0.016, draw);
  // The Delete key is not the grid's either.
  g.h.key(loom_ui::gui::Key::Delete);
  testing::frame(g.h, g.now += 0.016, draw);
  EXPECT_FALSE(g.view().queued_edit);
  // While a dialog is in front the range field takes no input.
  const auto busy = [&](Ui& ui) {
    const auto* doc = g.app->session.get(g.view().doc);
    organize_area(doc, g.view(), g.grid(), g.range(), doc->info, true, false, ui, ui.rect());
  };
  testing::settle(g.h, g.now += 0.016, busy);
  EXPECT_TRUE(g.find(Role::TextField, "Selected pages")->flags.disabled);
  EXPECT_FALSE(g.find(Role::Button, "Rotate clockwise")->flags.disabled);
}

}  // namespace
}  // namespace folium_ui::canvas
