// The text selection's text and quadrilaterals, select-all and the page-click rules.

#include <gtest/gtest.h>

#include <memory>

#include "folium/ui/doc_view.hpp"
#include "loom/ui/gui/input.hpp"

namespace {

using namespace folium_ui::canvas;
namespace text = folium_render::text;
using loom_ui::gui::Modifier;

constexpr unsigned kShiftBit = static_cast<unsigned>(Modifier::Shift);
constexpr unsigned kCtrlBit = static_cast<unsigned>(Modifier::Control);

// One glyph per character, 10 points wide; a new line every `per_line` glyphs.
std::shared_ptr<text::PageText> glyph_layer(std::string_view chars, std::size_t per_line = 100) {
  auto page = std::make_shared<text::PageText>();
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const auto line = static_cast<std::uint32_t>(i / per_line);
    const float x = static_cast<float>(i % per_line) * 10;
    const float y = 100 + static_cast<float>(line) * 20;
    text::TextGlyph g;
    g.text = std::string(1, chars[i]);
    g.rect = {x, y, x + 10, y + 12};
    page->push(g, line, false);
  }
  return page;
}

DocView selection_view(std::uint64_t pages) {
  DocView v;
  v.page_count = pages;
  return v;
}

TEST(Selection, ARangeCoversBothEndsWhicheverCameFirst) {
  const auto page = glyph_layer("abcdefghijklmnop", 8);
  EXPECT_EQ(Selection::range(10, 4).text(*page), "efgh\nijk");
  EXPECT_EQ(Selection::range(4, 10).text(*page), "efgh\nijk");
  // A range across two lines gives one rectangle per line piece.
  const auto rects = Selection::range(10, 4).rects(*page);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_FLOAT_EQ(rects[0].x0, 40);
  EXPECT_FLOAT_EQ(rects[1].x1, 30);
  // The end saturates instead of wrapping to an empty range.
  EXPECT_EQ(Selection::range(SIZE_MAX, 14).text(*page), "op");
  // A column takes the glyphs whose centres lie in the rectangle, row by row.
  const auto col = Selection::column({0, 95, 24, 135});
  EXPECT_EQ(col.text(*page), "ab\nij");
  EXPECT_EQ(col.rects(*page).size(), 2u);
}

TEST(Selection, SelectedTextNeedsTheLayerAndSomeText) {
  DocView v = selection_view(3);
  v.text_selection = {Selection::range(0, 2), 1};
  EXPECT_FALSE(v.selected_text());  // not loaded yet
  v.render.text_layers[1] = glyph_layer("xyz");
  EXPECT_EQ(v.selected_text(), "xyz");
  v.text_selection = {Selection::column({500, 500, 600, 600}), 1};
  EXPECT_FALSE(v.selected_text());  // nothing inside
}

TEST(Selection, QuadsAreUserSpaceCornersOfEachRectangle) {
  DocView v = selection_view(1);
  v.render.text_layers[0] = glyph_layer("ab");
  std::vector<folium_render::inspect::PageInfo> pages{
      folium_render::inspect::PageInfo::make("", {0, 0, 200, 300}, {0, 0, 200, 300}, 0, 1)};
  EXPECT_FALSE(v.selection_quads(pages));
  v.text_selection = {Selection::range(0, 1), 0};
  const auto quads = v.selection_quads(pages);
  ASSERT_TRUE(quads);
  EXPECT_EQ(quads->first, 0u);
  ASSERT_EQ(quads->second.size(), 1u);
  // View y 100..112 from the top of a 300-point page is user y 200..188.
  const Quad& q = quads->second[0];
  EXPECT_DOUBLE_EQ(q[0].first, 0);
  EXPECT_DOUBLE_EQ(q[0].second, 200);
  EXPECT_DOUBLE_EQ(q[3].first, 20);
  EXPECT_DOUBLE_EQ(q[3].second, 188);
  // A page the list does not hold gives nothing.
  v.text_selection = {Selection::range(0, 1), 4};
  v.render.text_layers[4] = glyph_layer("ab");
  EXPECT_FALSE(v.selection_quads(pages));
}

TEST(Selection, SelectAllTakesPagesInOrganiseModeAndGlyphsOtherwise) {
  DocView v = selection_view(3);
  v.page = 1;
  EXPECT_FALSE(v.select_all());  // no text layer
  v.render.text_layers[1] = glyph_layer("hello");
  EXPECT_TRUE(v.select_all());
  EXPECT_EQ(v.text_selection, (std::pair{Selection::range(0, 4), std::uint64_t{1}}));
  v.organize_grid = true;
  EXPECT_TRUE(v.select_all());
  EXPECT_EQ(v.selected_pages, (std::vector<std::uint64_t>{0, 1, 2}));
  EXPECT_EQ(v.page_anchor, 1u);
  DocView empty = selection_view(0);
  empty.organize_grid = true;
  EXPECT_FALSE(empty.select_all());
  EXPECT_FALSE(empty.page_anchor);
}

TEST(PageSelection, ShiftCtrlAndPlainClicks) {
  DocView v = selection_view(10);
  v.page_anchor = 3;
  v.click_page(7, kShiftBit, false);
  EXPECT_EQ(v.selected_pages, (std::vector<std::uint64_t>{3, 4, 5, 6, 7}));
  v.click_page(1, kShiftBit, false);
  EXPECT_EQ(v.selected_pages, (std::vector<std::uint64_t>{1, 2, 3}));
  EXPECT_EQ(v.page_anchor, 3u);
  // Ctrl on the only selected page empties the set and keeps the anchor there.
  v.click_page(5, 0, false);
  v.click_page(5, kCtrlBit, false);
  EXPECT_TRUE(v.selected_pages.empty());
  EXPECT_EQ(v.page_anchor, 5u);
  // The thumbnails' Ctrl-click on an empty set takes the current page along.
  v.page = 2;
  v.click_page(8, kCtrlBit, true);
  EXPECT_EQ(v.selected_pages, (std::vector<std::uint64_t>{2, 8}));
  v.click_page(10, 0, false);  // no such page
  EXPECT_EQ(v.selected_pages, (std::vector<std::uint64_t>{2, 8}));
}

TEST(PageSelection, SelectPagesKeepsExistingPagesSortedOnce) {
  DocView v = selection_view(10);
  v.page = 6;
  v.page_anchor = 6;
  v.select_pages({9, 2, 2, 40});
  EXPECT_EQ(v.selected_pages, (std::vector<std::uint64_t>{2, 9}));
  EXPECT_EQ(v.page, 2u);
  EXPECT_EQ(v.page_anchor, 6u);
  EXPECT_TRUE(v.history.back.empty());  // no history entry
  v.select_pages({40});
  EXPECT_TRUE(v.selected_pages.empty());
  EXPECT_EQ(v.page, 2u);
}

}  // namespace
