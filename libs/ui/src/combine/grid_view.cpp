// The combine grid: geometry, tiles, output positions, name fitting, the cards with their
// pictures, buttons, tooltip, menu and drags, the drops between cards, the zoom about a
// card, and the page-size control.

#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/combine/grid.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "folium/ui/look/number_text.hpp"
#include "folium/ui/autoscroll.hpp"
#include "folium/ui/i18n/bidi.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/shared/card_grid.hpp"
#include "folium/ui/shared/panel_parts.hpp"
#include "look/gui_names.hpp"
#include "list_view.hpp"
#include "folium/ui/look/regional.hpp"

namespace folium_ui::combine_grid {

// Named, not anonymous: the files of this folder are compiled together in batches.
namespace grid_detail {

using namespace combine_ui;
using i18n::fmt;
using i18n::t;
namespace act = combine_ui::action;

// Turns the list of files into a flat run of tiles, lays them out in rows, draws the rows near the
// view as cards and returns at most one action for the caller to apply. A frame runs in a fixed
// order: tiles, output positions, scrolling, cards, drop, zoom. The cards record their rectangles,
// and both the drop and the zoom search those rectangles, so they must follow the cards. Scroll
// offset, drag and open menu live in the context's memory between frames, while selection,
// expansion and zoom anchor live in the tab.
constexpr theme::Color kGrey{94, 94, 102, 255};
constexpr theme::Color kOrange{230, 134, 25, 255};
// Kept in ascending order, because zoom_larger takes the first step above the present zoom and
// zoom_smaller searches from the other end.
constexpr float kSteps[] = {0.6f, 0.8f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f};

std::string grid_count(std::uint64_t n) { return std::to_string(n); }

// The drag in progress, kept between frames. A card sets it when a drag starts, and grid clears it
// on the frame a mouse button is released.
struct GridPayload {
  std::optional<GridDrag> drag;
};
// Derived from a fixed parent of 0 rather than from a region's id, so the card that starts the
// drag and the grid that ends it reach the same slot.
Id grid_payload_key() { return loom_ui::gui::derive_id(0, "combine-grid-drag"); }

// One state serves the whole grid, so opening the menu on another card replaces the one that was
// open.
struct CardMenuState {
  bool open = false;
  // Widget id of the card the menu belongs to. Only that card draws the menu, so a menu whose card
  // is not drawn does not appear.
  Id card = 0;
  Vec2 at;
  // The frame of the opening click, during which presses outside the menu do not close it.
  std::uint64_t opened_frame = 0;
};
Id card_menu_key() { return loom_ui::gui::derive_id(0, "combine-card-menu"); }

// Distance in points that the grid is scrolled down. GridFrame::place brings it back into range on
// each frame, and a zoom rewrites it for the next one.
struct GridScroll {
  float offset = 0;
};

// Draws through a copy of the painter, since the parameter is const.
void grid_circle(const loom_ui::gui::Painter& p, Vec2 c, float radius, theme::Color fill) {
  auto painter = p;
  painter.circle_filled(c, radius, fill, 24);
}

Rect moved(Rect r, float dx, float dy) { return {r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy}; }
Rect shrunk(Rect r, float by) { return {r.x0 + by, r.y0 + by, r.x1 - by, r.y1 - by}; }

// Uses steps of 1024 with one decimal, so 1536 bytes gives "1.5 KB" before decimals::shown adapts
// the text. Below 1024 the plain byte count is shown.
std::string size_in_units(std::uint64_t n) {
  char buf[32];
  if (n >= 1048576) {
    std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(n) / 1048576.0);
    return folium_ui::decimals::shown(buf);
  }
  if (n >= 1024) {
    std::snprintf(buf, sizeof buf, "%.1f KB", static_cast<double>(n) / 1024.0);
    return folium_ui::decimals::shown(buf);
  }
  return panels::byte_count(n);
}

// The centred text of one line, in visual order.
void centred_line(Ui& ui, float cx, float cy, const theme::FontId& font, theme::Color colour,
                  const std::string& text) {
  // Measures the very string it paints, so a caller must pass text that is already in visual order
  // and already shortened.
  const Vec2 s = theme::text_size(ui.ctx(), font, text);
  theme::paint_text(ui, {cx - s.x / 2, cy - s.y / 2}, font, colour, text);
}

// Rounds a pixel length up to a multiple of 16, at least 16: 264 becomes 272 and 342 becomes 352.
// The cap of 1e9 applies before the conversion, so the sum with 15 still fits the 32-bit result.
std::uint32_t up16(float v) {
  const double c = std::ceil(std::max(static_cast<double>(v), 1.0));
  const auto n = static_cast<std::uint64_t>(std::min(c, 1e9));
  return static_cast<std::uint32_t>((n + 15) / 16 * 16);
}

// Whether the page's size is usable: (w, h) when it is, else none.
std::optional<std::pair<float, float>> usable_size(const CombineFile& file, std::uint64_t page,
                                                   Vec2 box) {
  // The sizes may not be there yet, or may cover fewer pages than asked for. Both cases count as
  // no size.
  if (!file.sizes || page >= file.sizes->size()) return std::nullopt;
  const auto [w, h] = (*file.sizes)[page];
  // Written as a negated comparison so that NaN is refused along with zero and negative lengths.
  if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return std::nullopt;
  // An extremely small page can pass the tests above and still make the scale overflow to
  // infinity, so the scale itself is tested too.
  if (!std::isfinite(std::min(box.x / w, box.y / h))) return std::nullopt;
  return std::pair{w, h};
}

// The menu of a card: its buttons in reverse order, then "Unlock…" for a locked file.
std::optional<CombineAction> card_menu(Context& ctx, const theme::Tokens& tk, Id card,
                                       const std::vector<CardButton>& buttons, bool locked,
                                       std::size_t file_index) {
  // Called for each drawn card on each frame, but it goes on only for the card whose id the shared
  // state holds.
  auto& menu = ctx.memory<CardMenuState>(card_menu_key());
  if (!menu.open || menu.card != card) return std::nullopt;
  struct Row {
    std::string icon, label;
    std::optional<CombineAction> action;
  };
  std::vector<Row> rows;
  // Copies icon, text and action from the button list, so the menu offers exactly what the hover
  // strip offers, in the opposite order.
  for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) rows.push_back({it->icon, it->tip, it->action});
  if (locked)
    rows.push_back({"lock-open", std::string(t("Unlock…")),
                    CombineAction{act::Unlock{file_index, {menu.at.x, menu.at.y}}}});
  const theme::FontId font = theme::proportional(13);
  float width = 180;
  // The 48 points cover the label's start 32 points into the entry, the entry's own inset of 4 on
  // both sides, and 8 points to spare at the end.
  for (const auto& r : rows) width = std::max(width, theme::text_size(ctx, font, r.label).x + 48);
  constexpr float kRow = 28;
  const Rect screen = ctx.content_rect();
  const float height = kRow * static_cast<float>(rows.size()) + 8;
  // Pulls the menu back inside the right edge with 4 points to spare. The inner max keeps the
  // upper bound from falling below the lower one when the menu is wider than the screen, which
  // std::clamp does not allow.
  const float x = std::clamp(menu.at.x, 0.0f, std::max(0.0f, screen.x1 - width - 4));
  const float y = std::clamp(menu.at.y, 0.0f, std::max(0.0f, screen.y1 - height - 4));
  const Rect frame{x, y, x + width, y + height};
  Ui layer = widgets::popup_layer(ctx, tk, "combine-card-menu", frame);
  std::optional<CombineAction> chosen;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const float top = frame.y0 + 4 + kRow * static_cast<float>(i);
    const Rect entry{frame.x0 + 4, top, frame.x1 - 4, top + kRow};
    // Rows are numbered from 1 to give the entries distinct ids, as they all use the same name
    // "entry".
    Ui row = layer.child(static_cast<std::uint64_t>(i + 1), entry);
    loom_ui::gui::WidgetFlags flags;
    flags.clickable = true;
    const Response r = row.interact("entry", entry, Role::MenuItem, rows[i].label, {}, flags);
    if (r.hovered) row.painter().rect_filled(entry, tk.hover, 6);
    icons::paint(row, Rect{entry.x0 + 8, top + 6, entry.x0 + 23, top + 21}, rows[i].icon, 15, tk.text);
    theme::paint_text(row, {entry.x0 + 32, top + 6}, font, tk.text, rows[i].label);
    if (r.clicked) chosen = rows[i].action;
  }
  if (chosen) {
    menu.open = false;
  } else if (ctx.frame_number() != menu.opened_frame) {
    // A press of any button outside the frame closes the menu. The opening frame is left out,
    // since the input that opened the menu may still be in its list of button changes.
    for (auto [button, down] : ctx.frame_input().button_changes)
      if (down && !frame.contains(ctx.mouse())) menu.open = false;
  }
  return chosen;
}

// True when any mouse button went up during this frame, whichever button it was. It is asked only
// while a drag is running.
bool grid_released(Context& ctx) {
  for (auto [button, down] : ctx.frame_input().button_changes)
    if (!down) return true;
  return false;
}

}  // namespace grid_detail
using namespace grid_detail;

// ---- Geometry, tiles and steps ----

float zoom_of(float setting) {
  // std::clamp would hand NaN straight back, so a setting that is not finite becomes 1 before
  // clamping.
  if (!std::isfinite(setting)) return 1.0f;
  return std::clamp(setting, kZoomMin, kZoomMax);
}

// Gives the zoom, the thumbnail box and the cell around it. Only the box scales; the 52 points of
// width and 90 of height for margins and text stay fixed. At zoom 1 the box is 132 by 172 and the
// cell 184 by 262, while at 1.5 they are 198 by 258 and 250 by 348.
Geometry geometry(float setting) {
  const float z = zoom_of(setting);
  return {z, 132 * z, 172 * z, 132 * z + 52, 172 * z + 90};
}

// Keeps 16 points of the width free, so 1000 points with cells of 184 hold floor(984 / 184) = 5
// columns.
unsigned columns_for(float width, float cell_w) {
  const float n = std::floor((width - 16) / cell_w);
  // The negated test also catches NaN. The result is at least 1, which the divisions by the column
  // count depend on.
  if (!(n >= 1)) return 1;
  return static_cast<unsigned>(std::min(n, 100000.0f));
}

// Finds the scroll offset that puts the target tile's row `offset` points below the top of the
// view at zoom z. The columns are counted afresh, because the target may land in another row: tile
// 12 is in row 2 with five columns but in row 3 with four.
float anchored_scroll(std::size_t target, float offset, std::size_t tiles, float viewport_w,
                      float viewport_h, float z) {
  const Geometry g = geometry(z);
  const unsigned cols = columns_for(viewport_w, g.cell_w);
  const auto row = static_cast<float>(target / cols);
  const auto rows = static_cast<float>((tiles + cols - 1) / cols);
  const float content = rows * g.cell_h + kGridTop;
  const float want = row * g.cell_h + kGridTop - offset;
  // Limits the offset to the end of the content first and to zero last, so content shorter than
  // the view gives 0 and not a negative offset.
  return std::max(0.0f, std::min(want, content - viewport_h));
}

// Goes to the next fixed step, so both 1.0 and 1.1 lead to 1.25. The margin of 0.001 keeps a zoom
// that is a rounding error below a step from "growing" to that same step. From the last step on it
// gives the maximum.
float zoom_larger(float z) {
  for (const float s : kSteps)
    if (s > z + 0.001f) return s;
  return kZoomMax;
}

// The mirror of zoom_larger, walking the steps from the largest down: 1.1 leads to 1.0, and 0.6 or
// less to the minimum.
float zoom_smaller(float z) {
  for (auto it = std::rbegin(kSteps); it != std::rend(kSteps); ++it)
    if (*it < z - 0.001f) return *it;
  return kZoomMin;
}

// Gives an expanded file one tile for each page it takes and any other file a single tile, in file
// order. The tiles of one file are therefore adjacent, which the bands, the `first` table and the
// zoom anchor rely on.
std::vector<GridTile> tiles_of(const std::vector<CombineFile>& files, combine_ui::CombineTab& tab) {
  std::vector<GridTile> out;
  out.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (tab.expanded.contains(files[i].id)) {
      // An expanded file whose page list is not available falls through to a single file tile. A
      // list that is there but empty yields no tile at all, so a file may have no first tile.
      if (const auto list = pages_shown(tab.page_lists, files[i]); list && list->taken) {
        const std::uint64_t n = list->taken->size();
        // Stores the position within the taken pages and the page number separately. A file taking
        // pages 5 and 2 (counted from 0) gives positions 0 and 1 with pages 5 and 2.
        for (std::uint64_t p = 0; p < n; ++p)
          out.push_back({TileKind::Page, p, (*list->taken)[p], n, i});
        continue;
      }
    }
    out.push_back({TileKind::File, 0, 0, 0, i});
  }
  return out;
}

// Gives, for each tile, how many output pages come before it, plus one last entry with the total.
// A file tile that takes 3 pages followed by two page tiles gives 0, 3, 4, 5. The extra entry lets
// a gap after the last tile be looked up like the others.
std::vector<std::uint64_t> output_positions(std::vector<CombineFile>& files,
                                            const std::vector<GridTile>& tiles) {
  // A file that is unusable, or whose range fails or takes nothing, keeps the weight 1, so its
  // tile still has a place of its own.
  std::vector<std::uint64_t> weight(files.size(), 1);
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i].usable()) continue;
    const auto check = files[i].checked_range();
    if (check && check->first != 0) weight[i] = check->first;
  }
  std::vector<std::uint64_t> out;
  out.reserve(tiles.size() + 1);
  std::uint64_t sum = 0;
  for (const GridTile& tile : tiles) {
    out.push_back(sum);
    const std::uint64_t add =
        tile.kind == TileKind::Page ? 1 : (tile.file_index < weight.size() ? weight[tile.file_index] : 1);
    // Stops at the largest value instead of wrapping round, so the positions never decrease.
    sum = sum > std::numeric_limits<std::uint64_t>::max() - add ? std::numeric_limits<std::uint64_t>::max()
                                                                 : sum + add;
  }
  out.push_back(sum);
  return out;
}

// Turns a gap between tiles into a place between files, since a dropped file can't split the pages
// of another. A gap past the last tile means the end of the list.
std::size_t file_drop_index(const std::vector<GridTile>& tiles, std::size_t gap, std::size_t files) {
  if (gap >= tiles.size()) return files;
  const GridTile& tile = tiles[gap];
  if (tile.kind == TileKind::Page && tile.position > 0)
    return 2 * tile.position < tile.shown ? tile.file_index : tile.file_index + 1;
  return tile.file_index;
}

// Returns the name unchanged if it fits, else the longest start of it that fits with an ellipsis
// and the extension. If five characters fit, "annual-report.pdf" becomes "annua….pdf". The caller
// decides what fits, so the function needs no font.
std::string fit_name(std::string_view name, const std::function<bool(std::string_view)>& fits) {
  if (fits(name)) return std::string(name);
  std::string_view stem = name, suffix;
  const auto dot = name.rfind('.');
  // Only an ending of at most 6 bytes, dot included, counts as an extension: ".pdf" is kept and
  // ".backup" is not. A name that merely starts with its dot, like ".profile", is all stem.
  if (dot != std::string_view::npos && dot > 0 && name.size() - dot < 7) {
    stem = name.substr(0, dot);
    suffix = name.substr(dot);
  }
  // Character starts of the stem (UTF-8 lead bytes).
  std::vector<std::size_t> starts;
  // Skips UTF-8 continuation bytes, which have the form 10xxxxxx, so that a cut never falls inside
  // a character.
  for (std::size_t i = 0; i < stem.size(); ++i)
    if ((static_cast<unsigned char>(stem[i]) & 0xC0) != 0x80) starts.push_back(i);
  const auto candidate = [&](std::size_t c) {
    // Character c starts where the first c characters end. With c equal to the number of
    // characters, the whole stem is kept.
    const std::size_t bytes = c < starts.size() ? starts[c] : stem.size();
    return std::string(stem.substr(0, bytes)) + "\u2026" + std::string(suffix);
  };
  // Binary search for the largest count that fits, on the premise that a shorter candidate is
  // never wider. A count of 0 is not tested: if nothing fits, the ellipsis and extension are
  // returned anyway.
  std::size_t lo = 0, hi = starts.size();
  while (lo < hi) {
    // Rounds up so that `lo = mid` makes progress. With lo 4 and hi 5, rounding down would pick 4
    // again and never finish.
    const std::size_t mid = lo + (hi - lo + 1) / 2;
    if (fits(candidate(mid)))
      lo = mid;
    else
      hi = mid - 1;
  }
  return candidate(lo);
}

// ---- The card ----

std::optional<std::string> Card::overlay(CombineFile& file) const {
  // The order decides which message wins: a lock comes before a problem of the file, and that
  // before a range that can't be read.
  if (file.lock == Lock::NeedsPassword) return std::string(t("Password-protected"));
  if (file.lock == Lock::NeedsPermissions)
    return std::string(t("Its security settings don't allow copying pages"));
  if (file.problem) return *file.problem;
  // Only a file card reports a failed range, since page cards exist only where a page list was
  // found.
  if (kind == TileKind::File && !pages) return i18n::describe(pages.error());
  return std::nullopt;
}

// Builds the list that both the hover strip and the context menu use. Preview is left out when an
// overlay stands in place of the picture.
std::vector<CardButton> Card::buttons(const CombineFile& file, bool overlay_shown) const {
  std::vector<CardButton> out;
  if (kind == TileKind::File) {
    // Counts the pages the range takes, and falls back to the whole file when the range failed.
    const std::uint64_t count = pages ? pages->first : file.page_count;
    // Expanding needs a readable range of at least two pages and is limited to kMostShownPages,
    // since the expanded file gets one tile per page.
    if (count >= 2 && count <= combine_ui::kMostShownPages && file.usable() && pages)
      out.push_back({std::string(t("Expand")), "maximize-2", act::Expand{file.id, true}});
    out.push_back({fmt(t("Remove {name}"), {{"name", file.name}}), "trash-2", act::Remove{file.id}});
    if (!overlay_shown) out.push_back({std::string(t("Preview")), "search", act::PreviewFile{file.id}});
  } else {
    out.push_back({std::string(t("Collapse")), "minimize-2", act::Expand{file.id, false}});
    // Names the page by its position among the taken pages, not by its number in the file, so a
    // page that is taken twice can be told apart.
    out.push_back({std::string(t("Remove page")), "trash-2",
                   act::RemovePages{combine_ui::PageKey{file.id, position}}});
    if (!overlay_shown)
      out.push_back({std::string(t("Preview")), "search", act::PreviewPage{file.id, position}});
  }
  return out;
}

namespace grid_detail {

// What a card's thumbnail shows instead of its picture, or over the "No preview" page.
struct Over {
  std::string message;
  std::string_view icon;
  theme::Color colour;
};

// One card while `Card::show` draws it: what its stages share.
struct CardFrame {
  const Card& card;
  const theme::Tokens& tk;
  CombineFile& file;
  Ui& scope;
  const Response& r;
  loom_ui::gui::Painter p;
  const std::string& page_label;
  // Which page shows, its size when usable and the rectangle of its thumbnail.
  std::uint64_t shown_page = 0;
  // Empty when the page's size is unknown or unusable. The w and h below then hold 612 by 792 so
  // that the layout still has a shape to draw.
  std::optional<std::pair<float, float>> size;
  float w = 612, h = 792;
  Vec2 shown;
  float cx = 0, box_top = 0;
  Rect thumb;
  // Set by picture when something replaces the page's image. It also hides the Preview button and
  // adds its message to the tooltip.
  std::optional<Over> over;
  // Marks the "No preview" case, the only overlay that leaves the warning badge visible.
  bool eye_off = false;

  void paper();
  void picture(Thumbs& thumbnails);
  void labels();
  bool button_strip(const std::vector<CardButton>& list, const Rect& hit,
                    std::optional<CombineAction>& result);
  void tooltip(const std::string& caption);
};

// The background, the page's place and size, the paper stack, the shadow and the paper.
void CardFrame::paper() {
  const Rect& rect = card.rect;
  const Vec2 thumb_box = card.thumb_box;
  // 3. Background.
  const Rect back = shrunk(rect, 6);
  if (card.selected) {
    p.rect_filled(back, tk.selection, 8);
    p.rect_stroke(back, tk.accent, 1.5f, 8);
  } else if (r.hovered) {
    p.rect_filled(back, tk.hover, 8);
  }
  // 4. Which page and how large.
  // A file card whose range failed shows its overlay, below.
  shown_page = card.page;
  // A file card shows the page its range check names, while a page card shows its own page.
  if (card.kind == TileKind::File && card.pages) shown_page = card.pages->second;
  size = usable_size(file, shown_page, thumb_box);
  w = size ? size->first : 612;
  h = size ? size->second : 792;
  // The smaller ratio makes the whole page fit. A page of 612 by 792 in a box of 132 by 172 gives
  // min(0.2157, 0.2172), so it is drawn about 132 by 170.8.
  const float s = std::min(thumb_box.x / w, thumb_box.y / h);
  shown = std::isfinite(s) ? Vec2{w * s, h * s} : thumb_box;
  // 5. The thumbnail rectangle, standing on the bottom of the box.
  cx = (rect.x0 + rect.x1) / 2;
  box_top = rect.y0 + 32;
  // Shifts the paper 3 points to the left, half of the 6 points by which the stack sticks out on
  // the right, so that paper and stack together are centred.
  const float left = cx - shown.x / 2 - 3;
  // Sets the paper on the bottom edge of the box, so pages of different heights in one row share a
  // base line and the name stays at the same height.
  const float top = box_top + thumb_box.y - shown.y;
  thumb = Rect{left, top, left + shown.x, top + shown.y};
  // 6. The paper stack.
  if (card.kind == TileKind::File) {
    const std::uint64_t count = card.pages ? card.pages->first : file.page_count;
    if (count >= 2)
      for (const float d : {6.0f, 3.0f}) {
        // The sheet furthest out is drawn first, so the nearer one and then the paper itself cover
        // it.
        const Rect sheet = moved(thumb, d, -d);
        p.rect_filled(sheet, theme::kWhite);
        p.rect_stroke(sheet, tk.border, 1);
      }
  }
  // 7. Shadow and paper.
  p.rect_filled(moved(thumb, 0, 1.5f), tk.shadow, 1);
  p.rect_filled(thumb, theme::kWhite);
}

// 8. The overlay or the picture, then 9. the outline and 10. the warning badge.
void CardFrame::picture(Thumbs& thumbnails) {
  // An overlay comes before any look at the thumbnails, so no picture is asked for while a file is
  // locked or has a problem.
  if (auto message = card.overlay(file)) {
    const bool locked = file.lock != Lock::None;
    over = Over{std::move(*message), locked ? "lock" : "circle-x", locked ? kGrey : combine_ui::kProblemRed};
  } else if (shown_page >= file.page_count || !size) {
    over = Over{std::string(t("No preview")), "eye-off", kGrey};
    eye_off = true;
  } else {
    const float ppp = card.pixels_per_point;
    // Pixels per page unit: the size on screen times the display's scale, limited so that the
    // longer side has at most 768 pixels. At 2 pixels per point, a 612 by 792 page drawn 132 wide
    // gives about 0.431, which is 264 by 342 pixels.
    const float rs = std::min({shown.x * ppp / w, shown.y * ppp / h, 768 / std::max(w, h)});
    // Describes the picture wanted: bytes, authorisation, page and size. The size is rounded up to
    // steps of 16, here to 272 by 352, so small changes of zoom often ask for the same picture.
    const ThumbIdent ident{data_of(file.bytes), file.auth, shown_page, {up16(w * rs), up16(h * rs)}};
    const ThumbKey key{file.source, shown_page};
    const Look seen = thumbnails.look(key, ident);
    if (const auto* ready = std::get_if<look::Ready>(&seen)) {
      p.image(ready->texture, thumb);
    } else if (const auto* failed = std::get_if<look::Failed>(&seen)) {
      over = Over{fmt(t("Preview unavailable: {e}"), {{"e", failed->message}}), "triangle-alert", kOrange};
    } else {
      const auto& waiting = std::get<look::Waiting>(seen);
      // Draws the older picture, if there is one, stretched to the present rectangle, so the card
      // need not go blank while a new size is on its way.
      if (waiting.older) p.image(*waiting.older, thumb);
      // Repeated on each frame the card is drawn and still waiting. The request carries whether
      // the card is really in view, as cards in the spare rows above and below are drawn too.
      thumbnails.want(file, key, ident, rs, card.visible);
    }
  }
  if (over) {
    const float ox = (thumb.x0 + thumb.x1) / 2, oy = (thumb.y0 + thumb.y1) / 2;
    icons::paint(scope, Rect{ox - 14, oy - 14, ox + 14, oy + 14}, over->icon, 28, over->colour);
  }
  // 9. Outline.
  p.rect_stroke(thumb, tk.border, 1);
  // 10. Warning badge.
  if (card.kind == TileKind::File && (!file.warnings.empty() || card.repeated) && (!over || eye_off)) {
    // Stands on the thumbnail's top right corner when a file has warnings or was added more than
    // once. Overlays other than "No preview" suppress it.
    const Vec2 c{thumb.x1 - 2, thumb.y0 + 2};
    grid_circle(p, c, 10, tk.surface);
    icons::paint(scope, Rect{c.x - 9, c.y - 9, c.x + 9, c.y + 9}, "triangle-alert", 15, kOrange);
  }
}

// 11. The name and the page line under the thumbnail.
void CardFrame::labels() {
  Context& ctx = scope.ctx();
  const float line1 = box_top + card.thumb_box.y + 16;
  const float line2 = line1 + 17;
  // Leaves 10 points free on either side of the cell, so the names of neighbouring cards don't
  // touch.
  const float limit = card.rect.width() - 20;
  const auto elided = [&](const theme::FontId& font) {
    return fit_name(file.name, [&](std::string_view candidate) {
      // Measures the candidate in visual order, the form in which it is drawn, as reordering may
      // change the width.
      return theme::text_size(ctx, font, std::string(bidi::visual(candidate).view())).x <= limit;
    });
  };
  if (card.kind == TileKind::Page) {
    centred_line(scope, cx, line1, theme::semibold(12.5f), tk.text, std::string(bidi::visual(page_label).view()));
    const theme::FontId font = theme::proportional(11.5f);
    centred_line(scope, cx, line2, font, tk.text_muted, std::string(bidi::visual(elided(font)).view()));
  } else {
    const theme::FontId font = theme::medium(12.5f);
    centred_line(scope, cx, line1, font, tk.text, std::string(bidi::visual(elided(font)).view()));
    // A range of only spaces, tabs and commas counts as none, as does an empty one. The card then
    // has no second line.
    const bool blank = std::all_of(file.range.begin(), file.range.end(),
                                   [](char c) { return c == ' ' || c == '\t' || c == ','; });
    if (!blank) {
      const theme::FontId small = theme::proportional(11.5f);
      if (card.pages)
        centred_line(scope, cx, line2, small, tk.text_muted,
                     fmt(t("Pages: {k} of {n}"), {{"k", grid_count(card.pages->first)}, {"n", grid_count(file.page_count)}}));
      else
        centred_line(scope, cx, line2, small, combine_ui::kProblemRed, std::string(t("Check the pages")));
    }
  }
}

// 12. The buttons over the thumbnail while the pointer is on a quiet card; true when the
// pointer is over their strip.
bool CardFrame::button_strip(const std::vector<CardButton>& list, const Rect& hit,
                             std::optional<CombineAction>& result) {
  Context& ctx = scope.ctx();
  bool over_strip = false;
  // Tests the pointer against the card's whole hit area, since the strip lies above the thumbnail
  // and would be out of reach if only the picture counted.
  const bool pointer_in = ctx.frame_input().mouse_known && hit.contains(ctx.mouse());
  if (card.quiet && pointer_in && !list.empty()) {
    const auto n = static_cast<float>(list.size());
    // Buttons 26 wide with gaps of 2: three of them take 78 + 4 = 82, and the strip adds 4 at each
    // end to make 90.
    const float bw = 26 * n + 2 * (n - 1);
    // The strip reaches 25.5 points above the thumbnail. The thumbnail starts at least 32 below
    // the card's top and the hit area starts 4 below it, so the strip's top stays inside the hit
    // area.
    const float scx = (thumb.x0 + thumb.x1) / 2, scy = thumb.y0 - 8.5f;
    const Rect strip{scx - (bw + 8) / 2, scy - 17, scx + (bw + 8) / 2, scy + 17};
    // Reported to the caller, which then leaves out the card's tooltip in favour of the buttons'
    // own.
    over_strip = strip.contains(ctx.mouse());
    Ui bar = scope.child("buttons", strip);
    bar.painter().rect_filled(strip, tk.surface, 8);
    bar.painter().rect_stroke(strip, tk.border, 1, 8);
    float x = strip.x0 + 4;
    for (const CardButton& b : list) {
      if (icons::button(bar, {x, strip.y0 + 4}, b.icon, 26, false, b.tip).clicked) result = b.action;
      // A button's width of 26 plus the gap of 2, matching the width worked out above.
      x += 28;
    }
  }
  return over_strip;
}

// 13. The tooltip: the name, the pages or page, the size, the state and the warnings.
void CardFrame::tooltip(const std::string& caption) {
  // Has to run after picture, because it repeats the overlay's message. The name is given in full
  // here, while the label under the card may be shortened.
  std::string tip = file.name + "\n";
  if (card.kind == TileKind::Page) {
    tip += page_label;
  } else {
    // A file whose bytes are not held counts as 0 bytes.
    tip += caption + " \u00b7 " + size_in_units(file.bytes ? file.bytes->size() : 0);
  }
  if (over) tip += "\n" + over->message;
  for (const auto& warning : file.warnings) tip += "\n" + warning;
  if (card.repeated) tip += "\n" + std::string(t("Added more than once"));
  if (card.kind == TileKind::File && !card.pages) tip += "\n" + std::string(t("Switch to List view to change the pages it takes."));
  widgets::hover_text(scope, r, tip);
}

}  // namespace grid_detail

// Draws one card and reports what the user did to it. It returns at most one action: a choice from
// the menu replaces one from the strip, and a plain click counts only when neither gave anything.
// It also stores the widget id and the focus in the card for the grid to read.
std::optional<CombineAction> Card::show(Ui& ui, const theme::Tokens& tk, CombineFile& file,
                                        Thumbs& thumbnails) const {
  Context& ctx = ui.ctx();
  std::optional<CombineAction> result;
  // 1. Identity and interaction.
  std::string salt = "combine-card-" + std::to_string(file.id);
  if (kind == TileKind::Page) salt += "-" + std::to_string(position);
  Ui scope = ui.child(salt.c_str(), rect);
  // Set in by 4 points, so neighbouring cards leave a gap of 8 between their hit areas.
  const Rect hit = shrunk(rect, 4);
  // 2. Labels.
  const std::string page_label =
      kind == TileKind::Page ? fmt(t("Page {label}"), {{"label", grid_count(page + 1)}}) : std::string();
  const std::string caption =
      kind == TileKind::Page
          ? fmt(t("Page {p} of {n}"), {{"p", grid_count(page + 1)}, {"n", grid_count(file.page_count)}})
          : (file.page_count == 1 ? std::string(t("1 page"))
                                  : fmt(t("{n} pages"), {{"n", grid_count(file.page_count)}}));
  // Page cards add the file's name to the accessible name, since "Page 1" may occur once per
  // expanded file.
  const std::string access = kind == TileKind::Page ? page_label + " \u00b7 " + file.name : file.name;
  loom_ui::gui::WidgetFlags flags;
  flags.selected = selected;
  flags.focusable = true;
  flags.clickable = true;
  const Response r = scope.interact("card", hit, Role::Button, access, loom_ui::gui::Sense{true, true, true}, flags);
  widget = r.id;
  focused = r.has_focus;
  CardFrame card{.card = *this,
                 .tk = tk,
                 .file = file,
                 .scope = scope,
                 .r = r,
                 .p = scope.painter(),
                 .page_label = page_label};
  card.paper();
  card.picture(thumbnails);
  card.labels();
  // 12. Buttons.
  const std::vector<CardButton> list = buttons(file, card.over.has_value());
  const bool over_strip = card.button_strip(list, hit, result);
  // 13. Tooltip.
  if (!over_strip) card.tooltip(caption);
  // Adds the overlay's message to the description, because otherwise it would show only as an icon
  // and in the tooltip.
  ctx.registry().describe(r.id, card.over ? caption + ". " + card.over->message : caption);
  // 14. The context menu.
  if (r.secondary_clicked) {
    auto& menu = ctx.memory<CardMenuState>(card_menu_key());
    // Stored before card_menu runs below, so the menu appears in the same frame as the click.
    menu = CardMenuState{true, r.id, ctx.mouse(), ctx.frame_number()};
  }
  if (auto chosen = card_menu(ctx, tk, r.id, list, file.lock != Lock::None, file_index)) result = chosen;
  // 15. A drag.
  if (r.drag_started)
    ctx.memory<GridPayload>(grid_payload_key()).drag =
        GridDrag{kind, file.id, kind == TileKind::Page ? position : 0, revision};
  // 16. A click.
  if (r.clicked && !result) {
    // Shift and Control are passed on with the click, and what they do to the selection is left to
    // whoever handles the action.
    const unsigned mods = ctx.frame_input().mods;
    const combine_ui::Modifiers m{(mods & static_cast<unsigned>(loom_ui::gui::Modifier::Shift)) != 0,
                                  (mods & static_cast<unsigned>(loom_ui::gui::Modifier::Control)) != 0};
    if (kind == TileKind::File)
      result = act::ClickFile{file_index, m};
    else
      result = act::ClickPage{m, file.id, position};
  }
  return result;
}

// ---- The grid ----

namespace grid_detail {

// The grid while `grid` draws it: its tiles, this frame's layout and what the cards give.
struct GridFrame {
  Context& ctx;
  GridInput& in;
  const Rect view;
  const std::vector<GridTile> tiles;
  // The first tile of every file.
  std::vector<std::optional<std::size_t>> first;
  // Has one entry more than `tiles`, so a gap after the last tile is a valid index.
  std::vector<std::uint64_t> outputs;
  Geometry g;
  // This frame's copy of the drag, taken before the cards are drawn. A drag that a card starts now
  // therefore takes effect on the next frame.
  std::optional<GridDrag> drag;
  bool released = false;
  // The pointer is over the grid.
  bool over = false;
  // Points into the context's memory, so changes made here last into the next frame.
  GridScroll* scroll = nullptr;
  unsigned columns = 1;
  std::size_t rows = 0;
  float content = 0, left = 0, origin_y = 0;
  // The drawn cards with their tile indexes, in tile order. Only the visible rows and their spare
  // neighbours are here, so a drop or a zoom sees no others.
  std::vector<canvas::GridCard> slots;
  std::optional<CombineAction> action;
  // The focused card's widget and page key. A file card has position 0 in its key.
  std::optional<std::pair<Id, combine_ui::PageKey>> focus;

  // Depends on the columns, left edge and origin that place sets. With five columns, tile 12 is in
  // column 2 of row 2.
  Rect cell_of(std::size_t t) const {
    const auto c = static_cast<float>(t % columns), rr = static_cast<float>(t / columns);
    const float x = left + c * g.cell_w, y = origin_y + rr * g.cell_h;
    return Rect{x, y, x + g.cell_w, y + g.cell_h};
  }
  void place(std::optional<std::uint64_t> scroll_to);
  void cards(Ui& body);
  void drop(Ui& body);
  void drop_pages(loom_ui::gui::Painter& p, std::optional<std::uint64_t> gap, std::string& badge);
  void drop_files(loom_ui::gui::Painter& p, std::optional<std::uint64_t> gap, std::string& badge);
  void zoom();
  std::optional<std::size_t> zoom_target(float& offset) const;
};

// The scrolling, the columns and the place of the rows.
void GridFrame::place(std::optional<std::uint64_t> scroll_to) {
  const auto& input = ctx.frame_input();
  auto& files = in.files;
  GridScroll& s = *scroll;
  // With Control or Super held the wheel does not scroll the grid, which keeps it from moving
  // under a zoom gesture.
  const bool ctrl = (input.mods & (static_cast<unsigned>(loom_ui::gui::Modifier::Control) |
                                   static_cast<unsigned>(loom_ui::gui::Modifier::Super))) != 0;
  if (over && !ctrl && !in.modal_open) s.offset -= ctx.wheel_points().y;
  // Body 1. Auto-scroll while dragging near an edge.
  if (drag && over) {
    // Within 40 points of the top or bottom edge a drag scrolls by 12 points a frame. The repaint
    // request keeps that going while the pointer rests there and sends no input.
    if (input.mouse.y < view.y0 + 40) {
      s.offset -= 12;
      ctx.request_repaint();
    } else if (input.mouse.y > view.y1 - 40) {
      s.offset += 12;
      ctx.request_repaint();
    }
  }
  // Body 2, 3.
  columns = columns_for(view.width(), g.cell_w);
  // Published in the tab, so code outside the drawing can tell which card lies above or below
  // another.
  in.tab.columns = columns;
  // Rounds up, so a partly filled last row counts: 11 tiles in 5 columns make 3 rows.
  rows = (tiles.size() + columns - 1) / columns;
  content = static_cast<float>(rows) * g.cell_h + kGridTop;
  // Centres the columns in the space they leave over, and starts at the left edge when a cell is
  // wider than the view.
  left = view.x0 + std::max(0.0f, (view.width() - static_cast<float>(columns) * g.cell_w) / 2);
  // Body 4. A file asked to be in view.
  if (scroll_to)
    for (std::size_t i = 0; i < files.size(); ++i)
      if (files[i].id == *scroll_to && first[i]) {
        // Needs the column count worked out above. The offset then changes only as far as it must,
        // so a card already in full view does not move.
        const float top = kGridTop + static_cast<float>(*first[i] / columns) * g.cell_h;
        if (top < s.offset) s.offset = top;
        if (top + g.cell_h > s.offset + view.height()) s.offset = top + g.cell_h - view.height();
      }
  // Must come before the clamp, which would let NaN through.
  if (!std::isfinite(s.offset)) s.offset = 0;
  // Runs after the wheel, the drag and the scroll request, so whatever they did, the offset ends
  // within the content. Content shorter than the view leaves 0 as the only value.
  s.offset = std::clamp(s.offset, 0.0f, std::max(0.0f, content - view.height()));
  // Taken from the final offset, as cell_of places the cards by it in this same frame.
  origin_y = view.y0 + kGridTop - s.offset;
}

// The visible rows, one more above and below: the bands of page runs, then the cards.
void GridFrame::cards(Ui& body) {
  auto& files = in.files;
  auto& tab = in.tab;
  const auto& tk = in.tokens;
  // Body 5. Visible rows, one more above and below.
  const float vis_top = scroll->offset, vis_bottom = scroll->offset + view.height();
  const auto first_row = static_cast<std::size_t>(std::floor(std::max(0.0f, vis_top - kGridTop) / g.cell_h));
  const std::size_t last_row = std::min(
      rows, static_cast<std::size_t>(std::ceil(std::max(0.0f, vis_bottom - kGridTop) / g.cell_h)) + 1);
  // While a window is open over the grid or something is being dragged, the cards keep their
  // button strips hidden.
  const bool quiet = !in.modal_open && !drag;
  const theme::Color band{static_cast<std::uint8_t>(std::lround(tk.selection.r * 0.45f)),
                          static_cast<std::uint8_t>(std::lround(tk.selection.g * 0.45f)),
                          static_cast<std::uint8_t>(std::lround(tk.selection.b * 0.45f)),
                          static_cast<std::uint8_t>(std::lround(tk.selection.a * 0.45f))};
  // Starts one row early, unless the view is at the top. The bands of a row are painted before its
  // cards, so they lie behind them.
  for (std::size_t row = first_row > 0 ? first_row - 1 : 0; row < last_row; ++row) {
    const std::size_t begin = row * columns, end = std::min(tiles.size(), begin + columns);
    // Body 6. The bands of page runs.
    for (std::size_t t0 = begin; t0 < end;) {
      if (tiles[t0].kind != TileKind::Page) {
        ++t0;
        continue;
      }
      std::size_t t1 = t0;
      // A run ends at the end of the row or where another file begins, so an expanded file that
      // wraps gets one band per row.
      while (t1 + 1 < end && tiles[t1 + 1].kind == TileKind::Page && tiles[t1 + 1].file_index == tiles[t0].file_index)
        ++t1;
      const Rect a = cell_of(t0), b = cell_of(t1);
      body.painter().rect_filled(Rect{a.x0 + 2, a.y0 + 4, b.x1 - 2, b.y1 - 4}, band, 10);
      t0 = t1 + 1;
    }
    // Body 7. The cards.
    for (std::size_t ti = begin; ti < end; ++ti) {
      const GridTile& tile = tiles[ti];
      if (tile.file_index >= files.size()) break;
      CombineFile& file = files[tile.file_index];
      const Rect cell = cell_of(ti);
      // Stores the tile's index with its rectangle. zoom_target later reads it back from the
      // slot's `page` member.
      slots.push_back({static_cast<std::uint64_t>(ti), cell});
      Card card;
      card.kind = tile.kind;
      card.position = tile.position;
      card.page = tile.page;
      card.shown = tile.shown;
      // Without a check for this file, the card counts as taking the whole file, starting at page
      // 0.
      card.pages = tile.file_index < in.checks.size()
                       ? in.checks[tile.file_index]
                       : combine_ui::RangeCheck{std::pair<std::uint64_t, std::uint64_t>{file.page_count, 0}};
      card.file_index = tile.file_index;
      card.rect = cell;
      card.revision = tab.revision;
      card.thumb_box = {g.box_w, g.box_h};
      card.pixels_per_point = in.pixels_per_point;
      // File cards look up their selection by index, and page cards by file id and position.
      card.selected = tile.kind == TileKind::File
                          ? (tile.file_index < in.selected.size() && in.selected[tile.file_index])
                          : tab.selected_pages.contains({file.id, tile.position});
      card.repeated = tile.file_index < in.repeated.size() && in.repeated[tile.file_index];
      card.quiet = quiet;
      // False for cards that lie entirely in the spare rows, which the thumbnail request is told.
      card.visible = cell.y1 > view.y0 && cell.y0 < view.y1;
      // If several cards report an action in one frame, the last one drawn wins.
      if (auto a = card.show(body, tk, file, in.thumbnails)) action = std::move(a);
      if (card.focused)
        focus = std::pair{card.widget, combine_ui::PageKey{file.id, tile.kind == TileKind::Page ? tile.position : 0}};
    }
  }
}

// Body 8. Dropping: the insertion line, the badge by the pointer and, on release, the move.
void GridFrame::drop(Ui& body) {
  const auto& input = ctx.frame_input();
  // Without a known pointer position nothing is drawn or dropped. The grid still ends the drag
  // when a button was released.
  if (!drag || !input.mouse_known) return;
  const Vec2 m = input.mouse;
  // The gap counts tiles, not files or pages. The two functions below translate it into the unit
  // that their action needs.
  const auto gap = canvas::drop_gap(slots, m);
  auto p = body.painter();
  std::string badge;
  if (drag->kind == TileKind::Page)
    drop_pages(p, gap, badge);
  else
    drop_files(p, gap, badge);
  Ui layer = ctx.layer_ui("combine-grid-badge", Rect{m.x + 14, m.y + 14, m.x + 300, m.y + 40});
  // Raised on each frame of the drag, so the badge stays above layers that were opened or raised
  // earlier.
  ctx.raise_layer(layer.id());
  theme::paint_text(layer, {m.x + 14, m.y + 14}, theme::medium(12), in.tokens.accent_text, badge);
}

void GridFrame::drop_pages(loom_ui::gui::Painter& p, std::optional<std::uint64_t> gap,
                           std::string& badge) {
  const Vec2 m = ctx.frame_input().mouse;
  auto& tab = in.tab;
  if (!slots.empty()) {
    const canvas::GridCard* nearest = nullptr;
    float best = 0;
    for (const auto& s : slots) {
      const Rect& r = s.rect;
      // The distance along one axis is 0 while the pointer lies between the card's edges, so a
      // card under the pointer has distance 0. Squares are enough for comparing, and on a tie the
      // earlier card stays.
      const float dx = m.x < r.x0 ? r.x0 - m.x : m.x > r.x1 ? m.x - r.x1 : 0;
      const float dy = m.y < r.y0 ? r.y0 - m.y : m.y > r.y1 ? m.y - r.y1 : 0;
      const float d = dx * dx + dy * dy;
      if (nearest == nullptr || d < best) {
        nearest = &s;
        best = d;
      }
    }
    const Rect& r = nearest->rect;
    // The line stands at the side of the card whose half the pointer is in.
    const float x = m.x < (r.x0 + r.x1) / 2 ? r.x0 + 2 : r.x1 - 2;
    p.line({x, r.y0 + 10}, {x, r.y1 - 30}, in.tokens.accent, 3);
  }
  // Dragging a selected page takes the whole page selection along, while an unselected one goes
  // alone. The badge shows that number.
  const std::size_t n = tab.selected_pages.contains({drag->id, drag->position}) ? tab.selected_pages.size() : 1;
  badge = n == 1 ? std::string(t("1 page")) : fmt(t("{n} pages"), {{"n", grid_count(n)}});
  // A release outside the grid gives no action, so the drag simply ends.
  const bool inside = m.x >= view.x0 && m.x <= view.x1 && m.y >= view.y0 && m.y <= view.y1;
  if (released && inside && gap)
    action = act::MovePages{drag->revision, static_cast<std::size_t>(outputs[std::min<std::size_t>(*gap, tiles.size())]),
                            drag->id, drag->position};
}

void GridFrame::drop_files(loom_ui::gui::Painter& p, std::optional<std::uint64_t> gap,
                           std::string& badge) {
  const Vec2 m = ctx.frame_input().mouse;
  auto& files = in.files;
  const auto& tk = in.tokens;
  if (gap) {
    // The line below marks this place between files and not the raw gap, so within an expanded
    // file it jumps to the nearer end.
    const std::size_t n_target = file_drop_index(tiles, static_cast<std::size_t>(*gap), files.size());
    std::optional<Vec2> a, b;
    const auto row_mid = [&](const Rect& r) { return (r.y0 + r.y1) / 2; };
    // The tile just before the insertion place. For the end of the list it is the last tile, and
    // before the very first tile there is none.
    std::optional<std::size_t> before;
    if (n_target >= files.size())
      before = tiles.empty() ? std::nullopt : std::optional<std::size_t>(tiles.size() - 1);
    else if (n_target > 0 && first[n_target] && *first[n_target] > 0)
      before = *first[n_target] - 1;
    std::optional<Rect> ra, rb;
    if (before) {
      ra = cell_of(*before);
      a = Vec2{ra->x1 - 2, row_mid(*ra)};
    }
    if (n_target < files.size() && first[n_target]) {
      rb = cell_of(*first[n_target]);
      b = Vec2{rb->x0 + 2, row_mid(*rb)};
    }
    const auto dist = [&](Vec2 q) { return (q.x - m.x) * (q.x - m.x) + (q.y - m.y) * (q.y - m.y); };
    // The place between two files may have one neighbour at the end of a row and the other at the
    // start of the next. The line goes to the side nearer to the pointer, and on a tie to the
    // earlier tile.
    const bool use_a = a && (!b || dist(*a) <= dist(*b));
    if (use_a)
      p.line({a->x, ra->y0 + 10}, {a->x, ra->y1 - 30}, tk.accent, 3);
    else if (b)
      p.line({b->x, rb->y0 + 10}, {b->x, rb->y1 - 30}, tk.accent, 3);
    const bool inside = m.x >= view.x0 && m.x <= view.x1 && m.y >= view.y0 && m.y <= view.y1;
    // Carries the revision of the tab from when the drag began, so the handler can tell whether
    // the list has changed since.
    if (released && inside) action = act::DropAtGap{drag->id, drag->revision, n_target};
  }
  std::size_t n = 1;
  // Dragging a selected file takes the whole file selection along, and the badge counts it.
  if (in.tab.selected.contains(drag->id)) n = in.tab.selected.size();
  badge = n == 1 ? std::string(t("1 file")) : fmt(t("{n} files"), {{"n", grid_count(n)}});
}

// The tile a zoom keeps in place and its offset from the top: the anchor of a zoom just
// before, else the card under the pointer, else the first card in view.
std::optional<std::size_t> GridFrame::zoom_target(float& offset) const {
  auto& files = in.files;
  const auto& anchor = in.tab.zoom_anchor;
  std::optional<std::size_t> target;
  // Within half a second of the last zoom the same card stays the target. Choosing anew at each
  // step of a gesture could pick another card, because the rows reflow and the clamped offset may
  // have moved the first one.
  if (anchor.valid && ctx.time() - anchor.time < 0.5) {
    for (std::size_t i = 0; i < files.size(); ++i)
      if (files[i].id == anchor.id && first[i]) {
        // Finds the page from its file's first tile, limited to the last tile in case there are
        // fewer tiles now.
        target = std::min<std::size_t>(*first[i] + anchor.position, tiles.size() - 1);
        offset = anchor.offset;
      }
  }
  if (!target) {
    const canvas::GridCard* slot = nullptr;
    if (over)
      for (const auto& s : slots)
        if (s.rect.contains(ctx.frame_input().mouse)) {
          slot = &s;
          break;
        }
    if (slot == nullptr)
      for (const auto& s : slots)
        if (s.rect.y1 > view.y0) {
          slot = &s;
          break;
        }
    if (slot != nullptr) {
      // In these slots `page` holds the tile's index, as cards stored it, not a page number.
      target = static_cast<std::size_t>(slot->page);
      offset = slot->rect.y0 - view.y0;
    }
  }
  return target;
}

// Zoom: by the pointer's gesture over the grid or as the toolbar asked, about a card.
void GridFrame::zoom() {
  auto& files = in.files;
  auto& tab = in.tab;
  // A factor, where 1 means that nothing was zoomed. The tolerance below keeps tiny deviations
  // from counting as a gesture.
  const float d = motion::zoom_delta(ctx);
  std::optional<float> asked;
  if (std::abs(d - 1) > 0.001f && over && !in.modal_open)
    asked = g.z * d;
  else
    asked = tab.pending_zoom;
  // Cleared even when the gesture took precedence or a drag prevents the zoom, so an old request
  // can't take effect later.
  tab.pending_zoom.reset();
  if (!asked || drag || !std::isfinite(*asked)) return;
  in.zoom = std::clamp(*asked, kZoomMin, kZoomMax);
  // Stops here when the limits leave the zoom unchanged, for example when enlarging at the
  // maximum, so neither the scrolling nor the anchor is touched.
  if (in.zoom == g.z) return;
  float offset = 0;
  const std::optional<std::size_t> target = zoom_target(offset);
  auto& anchor = tab.zoom_anchor;
  if (!target) {
    anchor = {};
    ctx.request_repaint();
  } else {
    const GridTile& tile = tiles[*target];
    const bool exists = tile.file_index < files.size();
    // Written again on each zoom with the present time, so a continuing gesture keeps extending
    // the half second during which the card stays the target.
    anchor = combine_ui::ZoomAnchor{exists, exists ? files[tile.file_index].id : 0,
                                    tile.kind == TileKind::Page ? tile.position : 0, offset, ctx.time()};
    // This frame is already drawn at the old zoom. The new offset is worked out for the new zoom,
    // and the repaint shows the two together.
    scroll->offset = anchored_scroll(*target, offset, tiles.size(), view.width(), view.height(), in.zoom);
    ctx.request_repaint();
  }
}

}  // namespace grid_detail

// Runs one frame of the grid and returns what the user asked for, if anything. It writes the
// column count, the tile-to-file table, the focus and the zoom anchor into the tab, and a new zoom
// into the input.
std::optional<CombineAction> grid(Ui& area, GridInput& in) {
  Context& ctx = area.ctx();
  auto& files = in.files;
  auto& tab = in.tab;
  const auto& tk = in.tokens;
  const Rect view = area.rect();
  // 1, 2. Tiles and the first tile of every file.
  GridFrame f{.ctx = ctx, .in = in, .view = view, .tiles = tiles_of(files, tab)};
  const std::vector<GridTile>& tiles = f.tiles;
  f.first.resize(files.size());
  // Rebuilt from this frame's tiles, so `cell_files` gives for a tile's index the index of its
  // file.
  tab.cell_files.clear();
  tab.cell_files.reserve(tiles.size());
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    tab.cell_files.push_back(tiles[i].file_index);
    // Keeps only the first tile found for a file. A file with no tiles stays empty, which users of
    // `first` have to test for.
    if (tiles[i].file_index < f.first.size() && !f.first[tiles[i].file_index]) f.first[tiles[i].file_index] = i;
  }
  // 3. Output positions.
  f.outputs = output_positions(files, tiles);
  // 4. The scroll request and the sizes.
  const auto scroll_to = std::exchange(tab.scroll_to, std::nullopt);
  f.g = geometry(in.zoom);
  // 5. The drag.
  auto& payload = ctx.memory<GridPayload>(grid_payload_key());
  f.drag = payload.drag;
  // A release counts only while a drag is running, so ordinary clicks don't set it.
  f.released = f.drag && grid_released(ctx);
  const auto& input = ctx.frame_input();
  f.over = input.mouse_known && view.contains(input.mouse);
  // The body: scrolling first.
  auto& scroll = ctx.memory<GridScroll>(loom_ui::gui::derive_id(area.id(), "combine-grid"));
  f.scroll = &scroll;
  f.place(scroll_to);
  Ui body = area.child("combine-grid", view);
  (void)body.interact("scroll", view, Role::Group, std::string(),
                      loom_ui::gui::Sense{false, false, false}, {},
                      std::to_string(static_cast<long long>(scroll.offset)) + "/" +
                          std::to_string(static_cast<long long>(f.content)));
  f.cards(body);
  f.drop(body);
  // Cleared after drop has used the frame's own copy. This happens wherever the pointer is, so a
  // drag can't outlive its button.
  if (f.released) payload.drag.reset();
  // The scroll bar.
  if (f.content > view.height()) {
    // The bar takes the share of the view that the view takes of the content: 600 of 1500 points
    // gives a bar of 240. At offset 450 of at most 900 it starts halfway down the remaining 360,
    // at 180. The test above keeps both divisors above zero.
    const float hgt = view.height() * view.height() / f.content;
    const float y = view.y0 + (view.height() - hgt) * (scroll.offset / (f.content - view.height()));
    body.painter().rect_filled({view.x1 - 6, y, view.x1 - 2, y + hgt}, tk.border_strong, 2);
  }
  // Focus.
  if (f.focus) {
    tab.focused_page = f.focus->second;
    tab.focused_card = f.focus->first;
  } else {
    // Clears the focus when no drawn card has it, which includes a focused card that was scrolled
    // out of the drawn rows.
    tab.focused_page.reset();
    tab.focused_card = 0;
  }
  // Comes last, because it searches the rectangles of the drawn cards and changes the offset and
  // zoom only for the next frame.
  f.zoom();
  return f.action;
}

}  // namespace folium_ui::combine_grid

namespace folium_ui::combine_ui {

// Lays out four controls from the right edge inwards, 218 points wide with their gaps. It does not
// change the zoom itself but writes the wanted value to `pending`, and hands back the slider's
// widget id through `slider`.
void zoom_controls(loom_ui::gui::Ui& region, float zoom, std::optional<float>& pending,
                   std::uint64_t& slider, const theme::Tokens& tk) {
  using namespace combine_grid;
  Context& ctx = region.ctx();
  const Rect r = region.rect();
  // The limits below compare against the clamped value, so a setting out of range behaves like the
  // nearest limit.
  const float z = zoom_of(zoom);
  const float cy = (r.y0 + r.y1) / 2;
  float right = r.x1;
  constexpr float kGap = 6;
  // 1. Larger pages.
  right -= 30;
  {
    Ui scope = region.child("combine-zoom-in", Rect{right, cy - 15, right + 30, cy + 15});
    scope.set_enabled(z < kZoomMax);
    if (icons::button(scope, {right, cy - 15}, "zoom-in", 30, false, t("Larger pages")).clicked && z < kZoomMax)
      pending = zoom_larger(z);
  }
  right -= kGap + 44;
  // 2. The percentage.
  {
    const Rect box{right, cy - 15, right + 44, cy + 15};
    loom_ui::gui::WidgetFlags f;
    f.clickable = true;
    f.focusable = true;
    // The nearest whole percentage, so 1.25 reads "125%". It serves both as the visible text and
    // as the value given to the widget.
    const std::string text = std::to_string(static_cast<int>(std::lround(100 * z))) + "%";
    const Response resp = region.interact("combine-zoom-reset", box, Role::Button, std::string(t("Reset page size")), {}, f, text);
    if (resp.hovered) region.painter().rect_filled(box, tk.hover, 6);
    const theme::FontId font = theme::medium(12);
    const Vec2 ts = theme::text_size(ctx, font, text);
    theme::paint_text(region, {box.x0 + (44 - ts.x) / 2, box.y0 + (30 - ts.y) / 2}, font, tk.text_muted, text);
    widgets::hover_text(region, resp, t("Reset page size"));
    if (resp.clicked) pending = 1.0f;
  }
  right -= kGap + 96;
  // 3. The slider.
  {
    const Rect box{right, cy - 10, right + 96, cy + 10};
    const std::string value = std::to_string(static_cast<int>(std::lround(100 * z)));
    const Response resp = region.interact("combine-zoom-slider", box, Role::Slider, std::string(t("Page size")),
                                          loom_ui::gui::Sense{true, true, true}, {}, value);
    slider = resp.id;
    // Starts from the present zoom and lets the pointer, a typed value and key steps change it in
    // that order. A typed value replaces the pointer's, while steps are added to whatever stands.
    float v = z;
    if (resp.pointer_down && box.width() > 12) {
      // The track is inset by 6 points at both ends to leave room for the knob, so 84 of the 96
      // points count. A pointer 48 points from the box's left gives (48 - 6) / 84 = 0.5, midway
      // between the limits.
      const float f = std::clamp((ctx.mouse().x - box.x0 - 6) / (box.width() - 12), 0.0f, 1.0f);
      v = kZoomMin + f * (kZoomMax - kZoomMin);
    }
    if (resp.value_set)
      if (const auto typed = number_text::typed_number(*resp.value_set))
        v = static_cast<float>(std::clamp(*typed / 100.0, double{kZoomMin}, double{kZoomMax}));
    // One step is 5 percentage points, so two steps up from 1.0 ask for 1.1.
    if (resp.steps != 0) v = std::clamp(v + 0.05f * static_cast<float>(resp.steps), kZoomMin, kZoomMax);
    auto p = region.painter();
    p.rect_filled(Rect{box.x0 + 6, cy - 2, box.x1 - 6, cy + 2}, tk.border, 2);
    // The inverse of the pointer's formula, but taken from the present zoom. The knob therefore
    // follows once the requested zoom has been applied.
    const float knob = box.x0 + 6 + (box.width() - 12) * (z - kZoomMin) / (kZoomMax - kZoomMin);
    p.rect_filled(Rect{box.x0 + 6, cy - 2, knob, cy + 2}, tk.accent, 2);
    grid_circle(p, {knob, cy}, 6, tk.accent);
    widgets::hover_text(region, resp, t("Page size"));
    // Written only on a change, so an idle slider does not overwrite what another control has just
    // asked for.
    if (v != z) pending = v;
  }
  right -= kGap + 30;
  // 4. Smaller pages.
  {
    Ui scope = region.child("combine-zoom-out", Rect{right, cy - 15, right + 30, cy + 15});
    // Disabled at the minimum, and the click is tested against the same limit again before it asks
    // for anything.
    scope.set_enabled(z > kZoomMin);
    if (icons::button(scope, {right, cy - 15}, "zoom-out", 30, false, t("Smaller pages")).clicked && z > kZoomMin)
      pending = zoom_smaller(z);
  }
}

}  // namespace folium_ui::combine_ui
