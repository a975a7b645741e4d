// The combine grid: its geometry and zoom steps, tiles and output positions, name fitting,
// what a card offers, and the grid drawn without a window (cards, wants, drags and drops,
// zoom about a card), read through the registry and the actions it gives.

#include "folium/ui/combine/grid.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include <tuple>
#include "folium/ui/app/records.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/combine/model.hpp"
#include "folium/ui/combine/actions.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/icons.hpp"
#include "ui_harness.hpp"

namespace folium_ui::combine_grid {
namespace {

using combine_ui::CombineAction;
using combine_ui::CombineFile;
namespace act = combine_ui::action;

// Checks the combine grid from plain arithmetic up to pointer input: zoom, scrolling, tiles,
// output positions and names first, then a card's buttons and overlay, then the drawn grid. For
// the drawn tests GridBench holds the files, tab state, thumbnails and zoom and hands them to
// grid() in each frame. The grid writes columns, zoom and wanted thumbnails back itself, while
// clicks and drops come out as an optional CombineAction. The tests read that action without
// applying it, so the file list keeps its order.
CombineFile grid_file(std::uint64_t id, std::string name, std::uint64_t pages = 3) {
  CombineFile f;
  f.name = std::move(name);
  f.id = f.source = id;
  f.page_count = pages;
  // Kept apart from the id, so a check on auth can't pass because an id was used in its place.
  f.auth = id + 100;
  // Filler and not a PDF: page count and sizes are set by hand, so nothing here depends on
  // parsing.
  f.bytes = folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(64, 'x'));
  f.sizes = std::make_shared<const std::vector<std::pair<float, float>>>(pages, std::pair{612.f, 792.f});
  return f;
}

TEST(CombineGridGeometry, ZoomAndColumns) {
  EXPECT_EQ(zoom_of(std::nanf("")), 1.0f);
  EXPECT_EQ(zoom_of(0.3f), 0.6f);
  EXPECT_EQ(zoom_of(3.0f), 2.0f);
  // Values that aren't finite fall back to 1 instead of being clamped: 3 gives the upper limit 2,
  // but infinity gives 1.
  EXPECT_EQ(zoom_of(INFINITY), 1.0f);
  const Geometry g = geometry(1);
  EXPECT_EQ(g.cell_w, 184);
  EXPECT_EQ(g.cell_h, 262);
  EXPECT_EQ(columns_for(600, g.cell_w), 3u);  // floor(584 / 184)
  EXPECT_EQ(columns_for(100, g.cell_w), 1u);  // narrower than one cell
  // There is at least one column even at width 0, which keeps divisions by the column count valid.
  EXPECT_EQ(columns_for(0, g.cell_w), 1u);
}

TEST(CombineGridGeometry, PageSizeSteps) {
  struct Case {
    float z, larger, smaller;
  };
  // A zoom between two steps goes to the neighbour on the side asked for: 1.1 gives 1.25 or 1. The
  // value 1.2495 already counts as 1.25, so larger gives 1.5 and smaller gives 1; otherwise a tiny
  // rounding error would use up a whole press. At the ends, 2 and 0.6 stay where they are.
  for (const Case c : {Case{1.0f, 1.25f, 0.8f}, Case{1.1f, 1.25f, 1.0f}, Case{1.2495f, 1.5f, 1.0f},
                       Case{0.9f, 1.0f, 0.8f}, Case{2.0f, 2.0f, 1.75f}, Case{0.6f, 0.8f, 0.6f}}) {
    EXPECT_EQ(zoom_larger(c.z), c.larger) << c.z;
    EXPECT_EQ(zoom_smaller(c.z), c.smaller) << c.z;
  }
}

// The arguments are the tile, its distance from the top of the viewport, the tile count, width,
// viewport height and zoom. Thirty tiles in 3 columns make 10 rows, so the content is 10 × 262 +
// 12 = 2632 high and the scroll ends at 2132. Tile 29 starts at 9 × 262 + 12 = 2370, beyond that
// end, and is held back.
TEST(CombineGridGeometry, AnchoredScrollKeepsTheRowAndStaysInRange) {
  // Tile 9 with 3 columns at zoom 1 is on row 3: 3 × 262 + 12 − 100.
  EXPECT_EQ(anchored_scroll(9, 100, 30, 600, 500, 1), 3 * 262 + 12 - 100);
  // Near the top it never goes below 0, and a short grid scrolls to 0.
  EXPECT_EQ(anchored_scroll(0, 100, 30, 600, 500, 1), 0);
  // Three tiles fill one row, 274 high. Content minus viewport is then negative, and the result
  // has to be 0.
  EXPECT_EQ(anchored_scroll(2, 0, 3, 600, 5000, 1), 0);
  // Near the end it stops at content − viewport.
  EXPECT_EQ(anchored_scroll(29, 0, 30, 600, 500, 1), 10 * 262 + 12 - 500);
}

TEST(CombineGridTiles, ExpandedFilesShowTheirPagesUpToTwoThousand) {
  struct Case {
    std::uint64_t pages;
    std::size_t tiles;
  };
  for (const Case c : {Case{2000, 2000}, Case{2001, 1}, Case{5, 5}, Case{1, 1}}) {
    std::vector<CombineFile> files{grid_file(1, "big.pdf", c.pages)};
    combine_ui::CombineTab tab;
    // The set holds file ids, not positions in the list.
    tab.expanded = {1};
    const auto tiles = tiles_of(files, tab);
    EXPECT_EQ(tiles.size(), c.tiles) << c.pages;
    if (c.tiles > 1) {
      EXPECT_EQ(tiles.back(), (GridTile{TileKind::Page, c.tiles - 1, c.tiles - 1, c.tiles, 0}));
    }
  }
}

TEST(CombineGridTiles, OutputPositionsRunOverPagesAndFiles) {
  std::vector<CombineFile> files{grid_file(1, "a.pdf", 5), grid_file(2, "b.pdf", 4), grid_file(3, "c.pdf", 7)};
  files[1].range = "9-12";  // past the end: counts 1
  combine_ui::CombineTab tab;
  tab.expanded = {1};
  const auto tiles = tiles_of(files, tab);
  ASSERT_EQ(tiles.size(), 7u);
  const auto out = output_positions(files, tiles);
  // One entry for the output position before each tile, and a last one for the total, which a drop
  // after the last card needs.
  ASSERT_EQ(out.size(), 8u);
  EXPECT_EQ(out[0], 0u);
  EXPECT_EQ(out[5], out[0] + 5) << "the tile after five page cards";
  EXPECT_EQ(out[6], 6u) << "the invalid range counted 1";
  // Five pages of a, 1 for b and 7 of c make 13.
  EXPECT_EQ(out[7], 13u);
}

TEST(CombineGridTiles, FileDropsGoBeforeOrAfterAnExpandedFile) {
  std::vector<CombineFile> files{grid_file(1, "a.pdf", 1), grid_file(2, "b.pdf", 4), grid_file(3, "c.pdf", 1)};
  combine_ui::CombineTab tab;
  tab.expanded = {2};
  const auto tiles = tiles_of(files, tab);  // a, b1 b2 b3 b4, c
  ASSERT_EQ(tiles.size(), 6u);
  // The second argument is a gap between tiles, and the result is a gap between files, since a
  // file can't land among another file's pages. The pages of b are tiles 1 to 4, so gap 3 is their
  // middle: gaps 1 and 2 give 1, and gaps 3 and 4 give 2.
  EXPECT_EQ(file_drop_index(tiles, 1, 3), 1u) << "the first page card: before b";
  EXPECT_EQ(file_drop_index(tiles, 2, 3), 1u) << "first half: before b";
  EXPECT_EQ(file_drop_index(tiles, 3, 3), 2u) << "second half: after b";
  EXPECT_EQ(file_drop_index(tiles, 4, 3), 2u);
  EXPECT_EQ(file_drop_index(tiles, 5, 3), 2u) << "before c";
  EXPECT_EQ(file_drop_index(tiles, 6, 3), 3u) << "after the last tile";
}

TEST(CombineGridNames, FitNameKeepsTheExtension) {
  const auto within = [](std::size_t n) {
    return [n](std::string_view s) {
      std::size_t chars = 0;
      // Counts characters by skipping UTF-8 continuation bytes, those of the form 10xxxxxx, so an
      // accented letter of two bytes counts once. The expected names then don't depend on a font.
      for (const char c : s) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      return chars <= n;
    };
  };
  struct Case {
    std::string_view name;
    std::size_t width;
    std::string_view shown;
  };
  // A short extension stays behind the ellipsis: 9 letters, the ellipsis and ".pdf" make exactly
  // 14. A leading dot starts no extension, and ".backup" is too long to be kept as one, so those
  // names are cut at the end. At width 2 the ellipsis and extension come back although they need
  // 5.
  for (const Case c : {Case{"quarterly-report-final.pdf", 14, "quarterly\u2026.pdf"},
                       Case{"short.pdf", 20, "short.pdf"},
                       Case{".profile", 5, ".pro\u2026"},
                       Case{"archive.backup", 11, "archive.ba\u2026"},
                       Case{"report.jpeg", 8, "re\u2026.jpeg"},
                       Case{"name.pdf", 2, "\u2026.pdf"},
                       Case{"\u00e9t\u00e9-r\u00e9sum\u00e9.pdf", 8, "\u00e9t\u00e9\u2026.pdf"}}) {
    EXPECT_EQ(fit_name(c.name, within(c.width)), c.shown) << c.name;
  }
}

TEST(CombineGridCards, ButtonsAndOverlays) {
  const auto tips = [](const std::vector<CardButton>& list) {
    std::vector<std::string> out;
    for (const auto& b : list) out.push_back(b.tip);
    return out;
  };
  i18n::set_current(i18n::Lang::english());
  // One card serves several files, because buttons() and overlay() take the file as an argument.
  // The result of the range check is part of the card, so it is set again when the page count
  // changes.
  Card card;
  {
    CombineFile f = grid_file(1, "one.pdf", 1);
    card.pages = combine_ui::RangeCheck{std::pair<std::uint64_t, std::uint64_t>{1, 0}};
    EXPECT_EQ(tips(card.buttons(f, false)), (std::vector<std::string>{"Remove one.pdf", "Preview"}));
  }
  {
    CombineFile f = grid_file(1, "two.pdf", 2);
    card.pages = combine_ui::RangeCheck{std::pair<std::uint64_t, std::uint64_t>{2, 0}};
    EXPECT_EQ(tips(card.buttons(f, false)), (std::vector<std::string>{"Expand", "Remove two.pdf", "Preview"}));
    f.lock = combine_ui::Lock::NeedsPassword;
    ASSERT_TRUE(card.overlay(f));
    EXPECT_EQ(*card.overlay(f), "Password-protected");
    EXPECT_EQ(tips(card.buttons(f, true)), (std::vector<std::string>{"Remove two.pdf"}));
    f.lock = combine_ui::Lock::NeedsPermissions;
    EXPECT_EQ(*card.overlay(f), "Its security settings don't allow copying pages");
  }
  {
    CombineFile f = grid_file(1, "wide.pdf", 2001);
    card.pages = combine_ui::RangeCheck{std::pair<std::uint64_t, std::uint64_t>{2001, 0}};
    // A file of 2001 pages is past the limit for page tiles, so Expand is not offered.
    EXPECT_EQ(tips(card.buttons(f, false)), (std::vector<std::string>{"Remove wide.pdf", "Preview"}));
    card.pages = std::unexpected(combine_ui::RangeError::no_pages());
    // With no lock on the file, the failed range check supplies the overlay text.
    EXPECT_EQ(*card.overlay(f), "No pages selected");
  }
  Card page;
  page.kind = TileKind::Page;
  // Counts from 0, and the preview action passes it on unchanged: 3 is the fourth page.
  page.position = 3;
  CombineFile f = grid_file(7, "p.pdf", 5);
  const auto list = page.buttons(f, false);
  EXPECT_EQ(tips(list), (std::vector<std::string>{"Collapse", "Remove page", "Preview"}));
  EXPECT_TRUE(std::holds_alternative<act::PreviewPage>(list[2].action));
  EXPECT_EQ(std::get<act::PreviewPage>(list[2].action).position, 3u);
}

// The grid in a window of its own, drawn through the harness.
struct GridBench {
  // Mutable because card() is const but reaches the registry through the harness.
  mutable loom_ui::gui::Harness h{{900, 700}};
  std::vector<CombineFile> files;
  combine_ui::CombineTab tab;
  Thumbs thumbs;
  float zoom = 1;
  bool modal = false;
  double now = 1;
  // Belongs to the most recent frame only: a frame without an action empties it, so it must be
  // read before anything else is drawn.
  std::optional<CombineAction> last;
  GridBench() {
    i18n::set_current(i18n::Lang::english());
    icons::install_decoder(h.ctx());
  }
  // The range checks and selection flags are worked out again for each frame, one entry for each
  // file in list order. Wants are cleared after the frame, so a test that looks at them has to
  // draw its own.
  void draw(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      now += 0.02;
      std::vector<combine_ui::RangeCheck> checks;
      for (auto& f : files) checks.push_back(f.checked_range());
      std::vector<bool> selected, repeated(files.size(), false);
      for (auto& f : files) selected.push_back(tab.selected.contains(f.id));
      testing::frame(h, now, [&](Ui& ui) {
        Ui area = ui.child("grid-area", Rect{0, 0, 900, 700});
        GridInput in{files, tab, theme::Tokens::get(h.ctx()), checks, selected, repeated, thumbs, zoom, 1, modal};
        last = grid(area, in);
      });
      thumbs.wants.clear();
    }
  }
  std::optional<WidgetNode> card(std::string_view label) const {
    for (const auto& n : h.ctx().registry().last_frame())
      if (n.role == Role::Button && n.label == label && n.bounds.width() > 100) return n;
    return std::nullopt;
  }
  static loom_ui::gui::Vec2 centre(const WidgetNode& n) {
    return folium_ui::testing::centre(n.bounds);
  }
  // Drags from the centre of `from` to `to` and releases there; gives the action of the
  // release frame.
  std::optional<CombineAction> drag(loom_ui::gui::Vec2 from, loom_ui::gui::Vec2 to) {
    testing::drag_over_frames(h, testing::straight(from, to), [&] { draw(); });
    return last;
  }
  // The entries of the menu a secondary click on `card` opens.
  std::vector<std::string> card_menu(const WidgetNode& card) {
    testing::click_over_frames(h, centre(card), [&] { draw(); }, 1);
    // One more frame puts the entries of the opened menu into the registry.
    draw();
    std::vector<std::string> entries;
    for (const auto& n : h.ctx().registry().last_frame())
      if (n.role == Role::MenuItem) entries.push_back(n.label);
    return entries;
  }
};

TEST(CombineGridView, CardsCaptionsAndWants) {
  GridBench b;
  b.files = {grid_file(1, "one.pdf", 1), grid_file(2, "locked.pdf", 3), grid_file(3, "sizeless.pdf", 2)};
  b.files[1].lock = combine_ui::Lock::NeedsPassword;
  b.files[1].warnings = {"a warning"};
  b.files[2].sizes = std::make_shared<const std::vector<std::pair<float, float>>>(2, std::pair{0.f, 0.f});
  // Both the locked file and this one carry a warning, yet their descriptions give the lock and
  // the missing preview instead.
  b.files[2].warnings = {"a warning"};
  b.draw(2);
  const auto one = b.card("one.pdf");
  ASSERT_TRUE(one);
  EXPECT_EQ(one->description, "1 page");
  const auto locked = b.card("locked.pdf");
  ASSERT_TRUE(locked);
  EXPECT_EQ(locked->description, "3 pages. Password-protected");
  const auto sizeless = b.card("sizeless.pdf");
  ASSERT_TRUE(sizeless);
  EXPECT_EQ(sizeless->description, "2 pages. No preview");
  // (900 - 16) / 184 is about 4.8, which gives 4 columns.
  EXPECT_EQ(b.tab.columns, 4u);
  EXPECT_EQ(b.tab.cell_files, (std::vector<std::size_t>{0, 1, 2}));
  // Only the one-page file can be pictured: one want, visible, 768 px at most.
  b.h.move({-100, -100});
  std::vector<Want> wants;
  {
    std::vector<combine_ui::RangeCheck> checks;
    for (auto& f : b.files) checks.push_back(f.checked_range());
    std::vector<bool> flags(3, false);
    // This frame is built by hand because draw() would clear the wants before they could be read.
    testing::frame(b.h, b.now += 0.02, [&](Ui& ui) {
      Ui area = ui.child("grid-area", Rect{0, 0, 900, 700});
      GridInput in{b.files, b.tab, theme::Tokens::get(b.h.ctx()), checks, flags, flags, b.thumbs, b.zoom, 1, false};
      (void)grid(area, in);
    });
    wants = std::move(b.thumbs.wants);
  }
  ASSERT_EQ(wants.size(), 1u);
  EXPECT_EQ(wants[0].key, (ThumbKey{1, 0}));
  EXPECT_TRUE(wants[0].visible);
  // Sizes in steps of 16 let zooms that differ only slightly ask for the same picture.
  EXPECT_EQ(wants[0].ident.size.first % 16, 0u);
  EXPECT_EQ(wants[0].ident.size.second % 16, 0u);
  EXPECT_EQ(wants[0].ident.auth, b.files[0].auth);
  // Hovering the locked card shows only its remove button; the one-page card has no Expand.
  b.h.move(GridBench::centre(*locked));
  b.draw(2);
  EXPECT_TRUE(b.h.ctx().registry().find(Role::Button, "Remove locked.pdf"));
  EXPECT_FALSE(b.h.ctx().registry().find(Role::Button, "Preview"));
  EXPECT_FALSE(b.h.ctx().registry().find(Role::Button, "Expand"));
  b.h.move(GridBench::centre(*one));
  b.draw(2);
  EXPECT_TRUE(b.h.ctx().registry().find(Role::Button, "Preview"));
  EXPECT_FALSE(b.h.ctx().registry().find(Role::Button, "Expand"));
  // A click selects through the action.
  b.h.press();
  b.draw();
  b.h.release();
  b.draw();
  ASSERT_TRUE(b.last && std::holds_alternative<act::ClickFile>(*b.last));
  EXPECT_EQ(std::get<act::ClickFile>(*b.last).index, 0u);
}

TEST(CombineGridView, TheCardMenuListsTheButtonsBackwardsThenUnlock) {
  GridBench b;
  b.files = {grid_file(1, "two.pdf", 2), grid_file(2, "locked.pdf", 3)};
  b.files[1].lock = combine_ui::Lock::NeedsPassword;
  b.draw(2);
  const auto two = b.card("two.pdf");
  ASSERT_TRUE(two);
  EXPECT_EQ(b.card_menu(*two), (std::vector<std::string>{"Preview", "Remove two.pdf", "Expand"}));
  const auto locked = b.card("locked.pdf");
  ASSERT_TRUE(locked);
  // Unlock is no card button: the menu adds it after the reversed buttons, and here only for the
  // locked file.
  EXPECT_EQ(b.card_menu(*locked), (std::vector<std::string>{"Remove locked.pdf", "Unlock\u2026"}));
  const auto unlock = b.h.ctx().registry().find(Role::MenuItem, "Unlock\u2026");
  ASSERT_TRUE(unlock);
  b.h.ctx().registry().queue({unlock->id, loom_ui::gui::ActionKind::Click, {}});
  b.draw();
  ASSERT_TRUE(b.last && std::holds_alternative<act::Unlock>(*b.last));
  // The row is the position in the list, 1, and not the file's id, 2.
  EXPECT_EQ(std::get<act::Unlock>(*b.last).row, 1u);
}

TEST(CombineGridView, FileAndPageDrops) {
  GridBench b;
  b.files = {grid_file(1, "a.pdf", 1), grid_file(2, "b.pdf", 4), grid_file(3, "c.pdf", 1)};
  // The tiles are now a, four pages of b, and c. Four columns put a and pages 1 to 3 of b in the
  // first row, and page 4 and c in the second.
  b.tab.expanded = {2};
  b.tab.revision = 9;
  b.draw(2);
  const auto a = b.card("a.pdf");
  const auto b3 = b.card("Page 3 \u00b7 b.pdf");
  const auto b2 = b.card("Page 2 \u00b7 b.pdf");
  const auto c = b.card("c.pdf");
  ASSERT_TRUE(a && b3 && b2 && c);
  // A file dropped on the second half of b's pages goes after b.
  auto got = b.drag(GridBench::centre(*a), {b3->bounds.x0 + 10, GridBench::centre(*b3).y});
  ASSERT_TRUE(got && std::holds_alternative<act::DropAtGap>(*got));
  // The left part of page 3's card means the gap in front of it, tile gap 3. That is in the second
  // half of b and becomes file gap 2.
  EXPECT_EQ(std::get<act::DropAtGap>(*got).gap, 2u);
  // The action carries the revision the grid was drawn with, so whoever applies it can tell
  // whether the list has changed since.
  EXPECT_EQ(std::get<act::DropAtGap>(*got).revision, 9u);
  // On the first half, before it.
  got = b.drag(GridBench::centre(*a), {b2->bounds.x0 + 10, GridBench::centre(*b2).y});
  ASSERT_TRUE(got && std::holds_alternative<act::DropAtGap>(*got));
  EXPECT_EQ(std::get<act::DropAtGap>(*got).gap, 1u);
  // A page dropped past the last card: the total output position.
  got = b.drag(GridBench::centre(*b2), {c->bounds.x1 - 5, GridBench::centre(*c).y});
  ASSERT_TRUE(got && std::holds_alternative<act::MovePages>(*got));
  // The output has 1 + 4 + 1 = 6 pages. The position below is 1 for the second page of b.
  EXPECT_EQ(std::get<act::MovePages>(*got).gap, 6u);
  EXPECT_EQ(std::get<act::MovePages>(*got).position, 1u);
  // Released outside the grid: nothing.
  got = b.drag(GridBench::centre(*b2), {950, 350});
  // The grid ends at x 900, so 950 is beyond its right edge.
  EXPECT_FALSE(got);
}

TEST(CombineGridView, ZoomKeepsTheAnchoredRowAndWaitsForDrags) {
  GridBench b;
  // Forty cards in 4 columns make 10 rows of 262, far more than the viewport of 700, which leaves
  // room to scroll.
  for (std::uint64_t i = 0; i < 40; ++i) b.files.push_back(grid_file(i + 1, "f" + std::to_string(i) + ".pdf", 1));
  b.draw(2);
  // Scroll down a little, then zoom with the pointer over a card of a lower row.
  b.h.move({500, 400});
  b.h.ctx().input().push({loom_ui::gui::InputEvent::Kind::Wheel, {}, 0, false, {0, -5}});
  b.draw(2);
  const auto before = b.h.ctx().registry().last_frame();
  std::optional<WidgetNode> under;
  // The left and top edges count and the right and bottom ones don't, so two cards that touch
  // can't both match.
  for (const auto& n : before)
    if (n.role == Role::Button && n.bounds.width() > 100 && n.bounds.x0 <= 500 && n.bounds.x1 > 500 &&
        n.bounds.y0 <= 400 && n.bounds.y1 > 400)
      under = n;
  ASSERT_TRUE(under);
  b.tab.pending_zoom = 1.25f;
  b.draw(2);
  EXPECT_EQ(b.zoom, 1.25f);
  EXPECT_TRUE(b.tab.zoom_anchor.valid);
  // The card is looked up again by its label, because larger cells can change the column count and
  // move it to another row. The scroll has to follow that new row.
  const auto after = b.card(under->label);
  ASSERT_TRUE(after);
  EXPECT_NEAR(after->bounds.y0, under->bounds.y0, 1.0f) << "the anchored card keeps its height";
  // During a drag a zoom request changes nothing.
  const auto first = b.card("f0.pdf");
  b.h.move({GridBench::centre(*after).x, GridBench::centre(*after).y});
  b.draw();
  b.h.press();
  b.draw();
  // Moving 40 units with the button held turns the press into a drag.
  b.h.move({GridBench::centre(*after).x + 40, GridBench::centre(*after).y});
  b.draw(2);
  b.tab.pending_zoom = 2.0f;
  b.draw();
  EXPECT_EQ(b.zoom, 1.25f);
  // The request is used up and not kept for later, so none is left to apply once the drag ends.
  EXPECT_FALSE(b.tab.pending_zoom);
  b.h.release();
  b.draw();
  (void)first;
}

}  // namespace
}  // namespace folium_ui::combine_grid
