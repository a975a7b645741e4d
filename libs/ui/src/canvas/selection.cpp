// The text selection's text, rectangles and quadrilaterals, select-all, and the page
// selection's click rules.

#include <algorithm>
#include <limits>

#include "folium/render/text/queries.hpp"
#include "folium/ui/doc_view.hpp"
#include "loom/ui/gui/input.hpp"

namespace folium_ui::canvas {

namespace {

namespace text = folium_render::text;

// The glyph range a Range covers, both ends included: the end grows by one, saturating.
std::pair<std::size_t, std::size_t> covered(const Selection::Range& r) {
  // The anchor is where the selection began and the focus where it was last extended, so a
  // backwards selection has anchor above focus: anchor 7 and focus 3 give {3, 8}.
  const std::size_t lo = std::min(r.anchor, r.focus);
  const std::size_t hi = std::max(r.anchor, r.focus);
  return {lo, hi == std::numeric_limits<std::size_t>::max() ? hi : hi + 1};
}

}  // namespace

// A page with no entry and an entry holding an empty pointer both answer null. The map keeps
// ownership, so the result must not outlive its entry.
const text::PageText* DocView::text_layer(std::uint64_t page) const {
  const auto it = render.text_layers.find(page);
  return it == render.text_layers.end() || !it->second ? nullptr : it->second.get();
}

// The selection stores no page number, so the caller must pass the layer of the page paired with
// it in text_selection; the same glyph indices on another layer would name other text.
std::string Selection::text(const text::PageText& page) const {
  if (const auto* r = std::get_if<Range>(&value)) {
    const auto [lo, hi] = covered(*r);
    return text::text_of(page, lo, hi);
  }
  const auto glyphs = text::glyphs_in(page, std::get<Column>(value).rect);
  return text::column_text(page, glyphs);
}

// Follows the same two branches as text(), but the rectangles stay in view space: painting maps
// them to the screen, and selection_quads maps them to user space.
std::vector<text::Rect> Selection::rects(const text::PageText& page) const {
  if (const auto* r = std::get_if<Range>(&value)) {
    const auto [lo, hi] = covered(*r);
    return text::line_rects(page, lo, hi);
  }
  const auto glyphs = text::glyphs_in(page, std::get<Column>(value).rect);
  return text::glyph_rects(page, glyphs);
}

// No selection, no layer for its page and a selection covering no text all give nullopt, so a
// returned string is never empty.
std::optional<std::string> DocView::selected_text() const {
  if (!text_selection) return std::nullopt;
  const text::PageText* layer = text_layer(text_selection->second);
  if (layer == nullptr) return std::nullopt;
  std::string out = text_selection->first.text(*layer);
  if (out.empty()) return std::nullopt;
  return out;
}

std::optional<std::pair<std::uint64_t, std::vector<Quad>>> DocView::selection_quads(
    const std::vector<folium_render::inspect::PageInfo>& pages) const {
  if (!text_selection) return std::nullopt;
  const std::uint64_t page = text_selection->second;
  const text::PageText* layer = text_layer(page);
  // The page number is stored with the selection and may lie past the list passed in, so it is
  // checked before it indexes pages.
  if (layer == nullptr || page >= pages.size()) return std::nullopt;
  std::vector<Quad> quads;
  for (const auto& r : text_selection->first.rects(*layer))
    quads.push_back(pages[page].view_rect_to_quad(r.x0, r.y0, r.x1, r.y1));
  if (quads.empty()) return std::nullopt;
  return std::pair{page, std::move(quads)};
}

bool DocView::select_all() {
  // In the page grid, select-all means pages, and text_selection is left as it was.
  if (organize_grid) {
    selected_pages.clear();
    for (std::uint64_t p = 0; p < page_count; ++p) selected_pages.push_back(p);
    // The anchor is the current page, not page 0, so a Shift-click after select-all ranges from
    // the current page.
    if (page_count > 0) page_anchor = page;
    return !selected_pages.empty();
  }
  const text::PageText* layer = text_layer(page);
  // An empty layer must leave here: size() - 1 below would wrap round to the largest index.
  if (layer == nullptr || layer->empty()) return false;
  // Range ends are inclusive: 10 glyphs give 0 to 9, which covered() turns into {0, 10}.
  text_selection = std::pair{Selection::range(0, layer->size() - 1), page};
  return true;
}

void DocView::click_page(std::uint64_t index, unsigned mods, bool include_current) {
  using loom_ui::gui::Modifier;
  if (index >= page_count) return;
  // Shift is tested before Control, so holding both selects a range.
  if (mods & static_cast<unsigned>(Modifier::Shift)) {
    // The anchor is read but not moved, so repeated Shift-clicks pivot on one page: with anchor 4,
    // clicking 7 selects 4 to 7, and then clicking 2 selects 2 to 4.
    const std::uint64_t a = page_anchor.value_or(page);
    selected_pages.clear();
    for (std::uint64_t p = std::min(a, index); p <= std::max(a, index); ++p)
      selected_pages.push_back(p);
    return;
  }
  if (mods & static_cast<unsigned>(Modifier::Control)) {
    // Inserting at the lower bound keeps the list ascending, and relies on it being sorted
    // already.
    const auto add = [this](std::uint64_t p) {
      selected_pages.insert(std::lower_bound(selected_pages.begin(), selected_pages.end(), p), p);
    };
    // The first Control-click can take the current page along: on page 2, clicking 5 gives {2, 5}.
    // When the clicked page is the current one this is skipped, or the toggle below would remove
    // it again at once.
    if (include_current && selected_pages.empty() && index != page) add(page);
    if (auto it = std::find(selected_pages.begin(), selected_pages.end(), index);
        it != selected_pages.end())
      selected_pages.erase(it);
    else
      add(index);
    // The anchor moves here even when the click took the page out of the selection.
    page_anchor = index;
    return;
  }
  selected_pages = {index};
  page_anchor = index;
}

// With 5 pages, {4, 1, 9, 1} becomes {1, 4} and page 1 becomes current. If nothing survives, the
// selection is emptied and the current page stays; page_anchor is not touched.
void DocView::select_pages(const std::vector<std::uint64_t>& pages) {
  std::vector<std::uint64_t> kept;
  for (std::uint64_t p : pages)
    if (p < page_count) kept.push_back(p);
  std::sort(kept.begin(), kept.end());
  kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
  selected_pages = std::move(kept);
  if (!selected_pages.empty()) page = selected_pages.front();
}

// Each coordinate is the larger of two corners, so slanted edges still give the outermost value:
// q[0] = (50, 702), q[1] = (100, 700) and q[3] = (102, 690) give (102, 702).
std::pair<double, double> composer_anchor(const Quad& q) {
  return {std::max(q[1].first, q[3].first), std::max(q[0].second, q[1].second)};
}

}  // namespace folium_ui::canvas
