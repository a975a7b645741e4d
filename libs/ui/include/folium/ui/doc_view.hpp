#pragma once
// A document tab's view core: the document it shows, the layout, zoom and scroll of its
// pages, the page images it holds, the text selection and find, and the history. What one
// family keeps of a tab lives in that family's own per-tab record, never here, so every
// family can read the view without reaching another.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "folium/engine/doc_id.hpp"
#include "folium/render/inspect/doc_info.hpp"
#include "folium/render/raster/request.hpp"
#include "folium/ui/shared/held_edit.hpp"
#include "folium/ui/page_navigation.hpp"
#include "folium/ui/page_view.hpp"
#include "folium/ui/pending_action.hpp"
#include "folium/ui/text_find.hpp"
#include "folium/ui/text_selection.hpp"
#include "folium/ui/view_defaults.hpp"

namespace folium_ui::canvas {

// An image picked on a page for copying: its page, its index among the page's images and
// its rectangle on the page when it was picked.
struct PickedImage {
  std::uint64_t page = 0;
  std::size_t index = 0;
  std::array<double, 4> rect{};
  friend bool operator==(const PickedImage&, const PickedImage&) = default;
};

// Where the last frame drew the pages: the on-screen area in points (empty before the first
// frame) and the page area's screen rectangle (empty before the first), the pages on screen
// with their screen rectangles and transforms, and the spread-edge record of a page-by-page
// display.
struct DrawnPages {
  float viewport_width = 800;
  float viewport_height = 600;
  Rect viewport{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
  std::vector<std::pair<std::uint64_t, Rect>> page_rects;
  std::vector<std::pair<std::uint64_t, PageXform>> page_xforms;
  std::optional<SpreadEdge> spread_edge;
};

// Where the pages scroll: the page brought into view on the next frame, the one-shot scroll
// request, the point a zoom keeps steady and the point a followed destination lands on,
// the scroll still to apply and until when the wheel is held, whether the view has scrolled
// once, the page scroll area's offsets and the wheel's paging between events.
struct ScrollState {
  std::optional<std::uint64_t> scroll_target;
  std::optional<ScrollTo> scroll_to;
  std::optional<ZoomAnchor> zoom_anchor;
  std::optional<DestTarget> dest_target;
  float pending_scroll = 0;
  double wheel_hold_until = 0;
  bool scrolled_once = false;
  Vec2 scroll;
  WheelPaging wheel;
};

// The counting of consecutive primary presses on the pages: how many, when the last came
// (the input clock's seconds) and where it was on the screen.
struct PressCount {
  std::uint32_t count = 0;
  double last_time = -1e9;
  std::optional<Vec2> last_pos;
};

// The view's history: the pages to go back to (the newest last, at most kHistoryLimit) and
// those gone back from.
struct ViewHistory {
  std::vector<std::uint64_t> back;
  std::vector<std::uint64_t> forward;
};

// What a tab's view asks of the renderer and holds from it. The pages drawn and the images
// wanted this frame (emptied as every frame starts, so only this frame's pages are asked
// for); what edits ask to paint again: single pages (sorted) or the whole document, and the
// (field, page) pairs whose values changed, painted over the page until its new image
// arrives; the requests made and the queue sent, the pages on screen and the thumbnails
// wanted (true while on screen); the scale the pages render at, its key, and when a zoom or a
// scroll settles; the page images, tiles, thumbnails, organise cards and print previews held
// with the pages' text; and the pages whose render or text failed, waits, went stale or was
// slow; and the direction the view travels in.
struct RenderCache {
  std::vector<std::uint64_t> drawn_pages;
  std::vector<std::uint64_t> thumbnails_wanted;
  std::vector<std::uint64_t> pages_wanted;
  std::vector<std::uint64_t> changed_pages;
  bool all_changed = false;
  std::vector<std::pair<std::string, std::uint64_t>> changed_values;
  std::vector<folium_render::raster::RenderRequest> requests;
  std::vector<folium_render::raster::RenderRequest> queue;
  std::set<std::uint64_t> visible;
  std::map<std::uint64_t, bool> thumbs_wanted;
  float render_scale = 0;
  std::uint64_t scale_key = 0;
  double zoom_settle_until = 0;
  Vec2 scroll_probe;
  double scroll_settle_until = 0;
  std::map<std::uint64_t, PageTex> textures;
  std::map<TileKey, PageTex> tiles;
  std::map<std::uint64_t, PageTex> thumbs;
  std::map<std::uint64_t, PageTex> grid_images;
  std::map<std::uint64_t, PageTex> print_images;
  std::map<std::uint64_t, folium_render::text::SharedPageText> text_layers;
  std::set<std::uint64_t> text_failed;
  std::map<std::uint64_t, std::string> render_errors;
  std::map<std::uint64_t, double> waiting_since;
  std::set<std::uint64_t> stale_thumbs;
  std::set<TileKey> stale_tiles;
  std::set<std::uint64_t> slow_pages;
  // The current page as the last frame saw it and whether the view last moved back: the
  // page ahead in that direction is rendered before it shows.
  std::uint64_t travel_page = 0;
  bool travel_back = false;
};

// One tab's view: which document, how its pages are laid out and scaled, and where.
// The document area draws from it; the open flow sets it up as a plain record.
struct DocView {
  folium_engine::DocId doc;
  std::uint64_t page_count = 0;
  PageLayout layout = PageLayout::Single;
  bool continuous = true;
  bool first_page_alone = false;
  // None: the zoom factor below holds.
  std::optional<Fit> fit = Fit::Width;
  float zoom = 1.0f;
  std::uint64_t page = 0;
  // Organise mode: the page grid shows instead of the pages (the control channel reports
  // it as "organize"); the grid's own state is the pages family's.
  bool organize_grid = false;
  // Selected pages, 0-based, kept sorted.
  std::vector<std::uint64_t> selected_pages;
  // The find, absent while closed.
  std::optional<Find> find;
  // What the frame's keyboard and tab activity read and set.
  bool autoscrolling = false;
  // Set by the frame while another tab is in front or something modal is open; the page
  // surface then drops its pointer interaction.
  bool inactive = false;
  // At most one text selection, on the page given with it.
  std::optional<std::pair<Selection, std::uint64_t>> text_selection;
  // The selection its actions bar was put away for once it was copied: the bar comes back
  // with the next selection.
  std::optional<std::pair<Selection, std::uint64_t>> copied_selection;
  // The counting of consecutive primary presses on the pages.
  PressCount presses;
  std::optional<PickedImage> picked_image;
  // The annotation selected on the pages (page, index on the page): a comment, a Fill &
  // Sign mark, a measurement; every family that selects one on the page shares it.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> selected_comment;

  // ---- The page view (canvas/view.cpp, canvas/render.cpp, canvas/document_area.cpp) ----
  // Each page's displayed height in points.
  std::vector<float> page_heights;
  std::uint16_t view_rotation = 0;
  bool highlight_fields = false;
  std::string page_box_text = "1";
  // The pages gone back from and forward to.
  ViewHistory history;
  std::optional<std::uint64_t> page_anchor;
  // A rectangle to point out with a fading frame once its page is painted.
  std::optional<DestFlash> dest_flash;
  // What code running while the window is drawn leaves for the frame's queue step: one
  // edit (a newer one replaces one still waiting) and one action.
  HeldEdit queued_edit;
  std::optional<editing::PendingAction> pending_action;
  // Where the last frame drew the pages, and where the next ones scroll to.
  DrawnPages drawn;
  ScrollState scrolling;
  // What the view asks of the renderer and the images and text it holds.
  RenderCache render;

  static DocView make(folium_engine::DocId id, const folium_render::inspect::DocInfo& info,
                      const ViewDefaults& defaults);
  // A new reading of the same file: the view state that survives a reload is kept.
  static void document_replaced(DocView& view, const folium_render::inspect::DocInfo& info);
  void document_changed(const folium_render::inspect::DocInfo& info);
  void set_display(PageLayout new_layout, bool new_continuous);
  // Sets the zoom factor kept steady at the anchor point; any fit stops.
  void zoom_at(float factor, float anchor_x, float anchor_y);
  void set_zoom(float factor);
  void zoom_step(bool up);
  void zoom_to_rect(Rect marquee);
  // Render requests and caches.
  std::vector<folium_render::raster::RenderRequest> prepare_render_queue(
      const std::vector<folium_render::inspect::PageInfo>& pages, float pixels_per_point,
      RasterBudget budget = {});
  void need_thumbnail(std::uint64_t page, bool on_screen);
  void page_changed(std::uint64_t page);
  void invalidate_content();
  RasterMemory raster_memory() const;
  std::vector<std::pair<std::uint64_t, std::string>> page_errors() const;
  void begin_frame();

  // ---- Navigation (canvas/navigate.cpp) ----
  // Goes to the page (clamped to the last), entering the history when the page changes;
  // always scrolls to the page's top.
  void go_to_page(std::uint64_t index);
  // Goes to the page and shows the destination's view of it, turned by the page's and
  // the view's rotation.
  void go_to_dest(std::uint64_t index, const folium_render::inspect::DestView& dest,
                  const std::vector<folium_render::inspect::PageInfo>& pages);
  // The page-number box's text: a page label first (ignoring ASCII case), else a page
  // number with an optional "+". False when it names no page.
  bool go_to_typed(std::string_view text, const std::vector<std::string>& labels);
  bool view_history(bool forward);
  // One page, or one spread in two-page display.
  void step_page(bool forward);
  // Turns pages with the wheel in a page-by-page display; true when the page changed.
  bool single_page_wheel(PagingEvent event, double time, bool allowed);

  // ---- Selection (canvas/selection.cpp) ----
  // The text of `page` once it has arrived.
  const folium_render::text::PageText* text_layer(std::uint64_t page) const;
  // The selected text when the page's text is loaded and the text is not empty.
  std::optional<std::string> selected_text() const;
  // The selection's rectangles as user-space quadrilaterals of its page.
  std::optional<std::pair<std::uint64_t, std::vector<Quad>>> selection_quads(
      const std::vector<folium_render::inspect::PageInfo>& pages) const;
  // Every page in organise mode, else every glyph of the current page; true when
  // something is now selected.
  bool select_all();
  // A click on a page with the modifier bits (loom_ui::gui::Modifier) held: Shift takes
  // the range from the anchor, Ctrl toggles the page, else the page alone.
  void click_page(std::uint64_t index, unsigned mods, bool include_current);
  // The listed pages that exist replace the page selection; the smallest becomes current.
  void select_pages(const std::vector<std::uint64_t>& pages);

  // ---- Find (canvas/find.cpp) ----
  // Opens the find (a closed one starts empty) and gives its box the focus.
  void open_find(bool in_panel);
  // Searches every loaded text layer again for the query.
  void rerun_find();
  // Merges a page whose text layer arrived (or, with `failed`, whose text failed).
  void refresh_find_page(std::uint64_t page, bool failed = false);
  // The next or previous match, wrapping; nothing without matches.
  void step_find(bool next);
  // Scrolls to the current match, which lies on `page`.
  void flash_match(std::uint64_t page);
};

}  // namespace folium_ui::canvas
