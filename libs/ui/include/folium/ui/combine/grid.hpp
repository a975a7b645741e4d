#pragma once
// The combine workspace's grid view: cards sized from the zoom and laid out in centred
// rows, one per file or one per taken page of an expanded file; what a card draws, its
// buttons, tooltip, menu, click and drag; drops between cards; the zoom kept about one
// card; the page-size control; and the page preview window. The grid never changes the
// list: every gesture becomes one action for the workspace's handler.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/ui/combine/actions.hpp"
#include "folium/ui/combine/thumbs.hpp"
#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::combine_grid {

using loom_ui::gui::Rect;
using loom_ui::gui::Vec2;

// Sizes at one zoom, in points.
struct Geometry {
  float z = 1;
  float box_w = 132;
  float box_h = 172;
  float cell_w = 184;
  float cell_h = 262;
};
inline constexpr float kGridTop = 12;
inline constexpr float kZoomMin = 0.6f;
inline constexpr float kZoomMax = 2.0f;

// The zoom a setting shows at: 1 when not finite, else clamped to 0.6 … 2.0.
float zoom_of(float setting);
Geometry geometry(float setting);
// max(1, floor((width − 16) / cell width)).
unsigned columns_for(float width, float cell_w);
// The scroll offset that keeps tile `target` `offset` below the viewport's top at zoom z.
float anchored_scroll(std::size_t target, float offset, std::size_t tiles, float viewport_w,
                      float viewport_h, float z);
// The page-size steps of the buttons and Ctrl+Plus / Ctrl+Minus.
float zoom_larger(float z);
float zoom_smaller(float z);

enum class TileKind : std::uint8_t { File, Page };

struct GridTile {
  TileKind kind = TileKind::File;
  std::uint64_t position = 0;
  std::uint64_t page = 0;
  std::uint64_t shown = 0;
  std::size_t file_index = 0;
  friend bool operator==(const GridTile&, const GridTile&) = default;
};

// The tiles in display order: a page tile per taken page of an expanded file whose page
// list exists, a file tile for every other file.
std::vector<GridTile> tiles_of(const std::vector<combine_ui::CombineFile>& files,
                               combine_ui::CombineTab& tab);
// The output position of every tile, and the total after the last (tiles + 1 values): a
// file tile counts its file's taken pages (1 when the file is locked, unreadable, its
// range is wrong or takes none), a page tile 1.
std::vector<std::uint64_t> output_positions(std::vector<combine_ui::CombineFile>& files,
                                            const std::vector<GridTile>& tiles);
// The file index a file dropped into tile gap `gap` lands before: inside an expanded file
// before or after the whole file, by the half of its pages.
std::size_t file_drop_index(const std::vector<GridTile>& tiles, std::size_t gap, std::size_t files);

// The name to draw: whole when it fits, else a prefix of its stem, "…" and its extension.
std::string fit_name(std::string_view name, const std::function<bool(std::string_view)>& fits);

// The drag payload of a card.
struct GridDrag {
  TileKind kind = TileKind::File;
  std::uint64_t id = 0;
  std::uint64_t position = 0;
  std::uint64_t revision = 0;
};

// A card's hover button.
struct CardButton {
  std::string tip;
  std::string icon;
  combine_ui::CombineAction action;
};

// One card as `show` draws it.
struct Card {
  TileKind kind = TileKind::File;
  std::uint64_t position = 0;
  std::uint64_t page = 0;
  std::uint64_t shown = 0;
  combine_ui::RangeCheck pages;
  std::size_t file_index = 0;
  Rect rect;
  std::uint64_t revision = 0;
  Vec2 thumb_box;
  float pixels_per_point = 1;
  bool selected = false;
  bool repeated = false;
  // No modal window is open and nothing is being dragged: the buttons may show.
  bool quiet = true;
  // The cell lies in the visible area.
  bool visible = true;
  // Written by `show`: the card's widget id and whether it holds the keyboard focus.
  mutable loom_ui::gui::Id widget = 0;
  mutable bool focused = false;

  // The state overlay's message, or none when the picture (or "No preview") shows.
  std::optional<std::string> overlay(combine_ui::CombineFile& file) const;
  std::vector<CardButton> buttons(const combine_ui::CombineFile& file, bool overlay_shown) const;
  std::optional<combine_ui::CombineAction> show(loom_ui::gui::Ui& ui, const theme::Tokens& tokens,
                                                combine_ui::CombineFile& file, Thumbs& thumbnails) const;
};

// What the page lends the grid for one frame.
struct GridInput {
  std::vector<combine_ui::CombineFile>& files;
  combine_ui::CombineTab& tab;
  const theme::Tokens& tokens;
  const std::vector<combine_ui::RangeCheck>& checks;
  const std::vector<bool>& selected;
  const std::vector<bool>& repeated;
  Thumbs& thumbnails;
  // The combine_zoom setting, rewritten by zooming.
  float& zoom;
  float pixels_per_point = 1;
  bool modal_open = false;
};

// Draws the grid into `area` and gives at most one action.
std::optional<combine_ui::CombineAction> grid(loom_ui::gui::Ui& area, GridInput& in);

// The page preview window of the tab's `preview`; nothing while the palette is open.
void preview(loom_ui::gui::Ui& ui, combine_ui::CombineTab& tab,
             std::vector<combine_ui::CombineFile>& files, const theme::Tokens& tokens,
             Thumbs& thumbnails, bool palette_open, std::uint32_t max_texture_side,
             float pixels_per_point);

}  // namespace folium_ui::combine_grid

namespace folium_ui::combine_ui {
// "Smaller pages", the "Page size" slider, the percentage ("Reset page size") and "Larger
// pages", laid out right to left from the right edge of `region`; clicks leave a request.
void zoom_controls(loom_ui::gui::Ui& region, float zoom, std::optional<float>& pending,
                   std::uint64_t& slider, const theme::Tokens& tokens);
}  // namespace folium_ui::combine_ui
