// Organise mode's document area: the toolbar, the keys, and the scrolling grid of page
// cards with their pictures, check boxes, buttons, drag and drop, insertion buttons and
// card menu. Nothing here changes the document: one edit or one page action is queued
// in the view for the frame's pending-edits step.

#include <algorithm>
#include <cmath>

#include "folium/engine/combine.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/render/raster/request.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/autoscroll.hpp"
#include "folium/ui/pages/organize.hpp"
#include "folium/ui/page_route.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/bar.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/shared/panel_parts.hpp"
#include "look/modifiers.hpp"

namespace folium_ui::canvas {

namespace {

namespace gui = loom_ui::gui;
using folium_engine::Edit;
using editing::PendingAction;
using namespace gui;
using theme::Color;

using modifiers::kShift;
using modifiers::kControl;

// What the cards report while they are drawn. organize_area makes one for each frame and acts on
// it once all cards are done, so nothing changes the grid halfway through the loop.
struct GridFrame {
  // The cards laid out this frame in ascending page order, spare rows outside the view included.
  std::vector<GridCard> cards;
  // Page and needed picture width in pixels, for visible cards whose thumbnail is missing or too
  // small.
  std::vector<std::pair<std::uint64_t, float>> wanted;
  // Held back here until filter_grid_images has decided which pages really need a grid image.
  std::vector<folium_render::raster::RenderRequest> new_requests;
  std::optional<std::uint64_t> open_page;
  // Set by the dragged card itself or by the release of the primary button, whichever is noticed.
  bool drop_now = false;
};

// A circle clipped to the painter's clip.
void circle(gui::Painter& p, Vec2 c, float radius, Color fill, std::optional<Color> outline) {
  p.circle_filled(c, radius, fill, 24);
  if (outline) p.circle_stroke(c, radius, *outline, 1, 24);
}

void plus(gui::Painter& p, Vec2 c, Color colour) {
  p.line({c.x - 4, c.y}, {c.x + 4, c.y}, colour, 1.5f);
  p.line({c.x, c.y - 4}, {c.x, c.y + 4}, colour, 1.5f);
}

// Whether a text field holds the keyboard (its typing is not the grid's).
bool text_focus(gui::Context& ctx) {
  const auto focus = ctx.focused();
  if (!focus) return false;
  // The focused widget may have no node in the registry; that counts as no text field.
  const auto node = ctx.registry().node(*focus);
  return node && node->role == Role::TextField;
}

// Looks at the frame's raw button changes, not at a card. The card where a drag began may have
// scrolled out of the laid-out rows, and then no card is there to report the end of the drag.
bool released(gui::Context& ctx) {
  for (const auto& [button, down] : ctx.frame_input().button_changes)
    if (button == 0 && !down) return true;
  return false;
}

// The picture of one card (thumbnail, grid image or none) and its grid-image wishes.
void* card_picture(DocView& view, std::uint64_t page, float need, float page_w, bool visible,
                   GridFrame& frame) {
  // A thumbnail with at least 90% of the needed width is enough: for 300 pixels, one of 270
  // serves. Otherwise a grid image is used, and until there is one the small thumbnail stands in.
  // Null means there is no picture yet.
  const auto thumb = view.render.thumbs.find(page);
  void* thumb_tex = thumb != view.render.thumbs.end() ? thumb->second.texture : nullptr;
  if (thumb_tex != nullptr && static_cast<float>(thumb->second.width) >= 0.9f * need)
    return thumb_tex;
  const auto held = view.render.grid_images.find(page);
  // Cards outside the view are not recorded, so filter_grid_images drops their requests and their
  // held images.
  if (visible) frame.wanted.emplace_back(page, need);
  // A page with a recorded render error is not asked for again, which would otherwise happen on
  // every frame.
  const bool failed = view.render.render_errors.contains(page);
  const auto request = [&] {
    if (failed) return;
    folium_render::raster::RenderRequest r;
    r.page = static_cast<std::size_t>(page);
    r.kind = folium_render::raster::RequestKind::Raster;
    // Pixels per page unit, so that the rendered image comes out need pixels wide.
    r.scale = need / std::max(page_w, 1.0f);
    r.generation = kGridKey;
    r.interpreter_switch = true;
    frame.new_requests.push_back(r);
  };
  // A need of 0 or less is caught here because the ratio below divides by it; filter_grid_images
  // then drops such a request.
  if (held == view.render.grid_images.end() || need <= 0) {
    request();
    return held != view.render.grid_images.end() ? held->second.texture : thumb_tex;
  }
  const float ratio = static_cast<float>(held->second.width) / need;
  // An image from 0.9 to 1.6 times the needed width is kept: for 400 pixels, 360 to 640. Outside
  // that a new one is requested while the old one stays on show. The negated test also requests
  // one if the ratio is not a number.
  if (!(ratio >= 0.9f && ratio <= 1.6f)) request();
  return held->second.texture;
}

// Trims the grid images to the cards that still need them and hands the requests on.
void filter_grid_images(DocView& view, const folium_render::inspect::DocInfo& info, float ppp,
                        GridFrame& frame) {
  // A page is kept when even its standard thumbnail would fail the 0.9 test in card_picture. With
  // thumbnails 240 wide, a need of 260 asks for 234 and can wait for the thumbnail; a need of 280
  // asks for 252 and needs a grid image.
  std::vector<std::uint64_t> keep;
  for (const auto& [page, need] : frame.wanted) {
    if (page >= info.pages.size()) continue;
    const auto& size = info.pages[page].size;
    if (0.9f * need > static_cast<float>(standard_thumb_width(size[0], size[1], ppp,
                                                              view.render.thumbs_wanted.size())))
      keep.push_back(page);
  }
  // Sorted for the binary search that both the requests and the held images go through.
  std::sort(keep.begin(), keep.end());
  const auto kept = [&](std::uint64_t p) { return std::binary_search(keep.begin(), keep.end(), p); };
  for (auto& r : frame.new_requests)
    if (kept(r.page)) view.render.requests.push_back(r);
  std::erase_if(view.render.grid_images, [&](const auto& e) { return !kept(e.first); });
}

// The round insertion button at a gap; true when clicked.
bool gap_button(gui::Ui& ui, std::uint64_t salt, Vec2 c, float bar, std::string_view tip,
                const theme::Tokens& t) {
  // The salt is the number of the page after the gap, or the page count for the gap at the end, so
  // it differs for each button.
  gui::Ui scope = ui.child(salt, ui.rect());
  // The clickable square is 22 points wide, slightly larger than the circle of radius 9 drawn in
  // it.
  const Rect r{c.x - 11, c.y - 11, c.x + 11, c.y + 11};
  gui::WidgetFlags flags;
  flags.focusable = true;
  flags.clickable = true;
  const gui::Response resp = scope.interact("gap", r, Role::Button, std::string(tip), {}, flags);
  gui::Painter p = scope.painter();
  if (resp.hovered) {
    p.line({c.x, c.y - bar / 2}, {c.x, c.y + bar / 2}, t.accent, 3);
    circle(p, c, 9, t.accent, t.accent);
    plus(p, c, theme::kWhite);
    scope.ctx().set_cursor(gui::Cursor::PointingHand);
  } else {
    circle(p, c, 9, t.surface, t.border);
    plus(p, c, t.text_muted);
  }
  widgets::hover_text(scope, resp, tip);
  return resp.clicked;
}

// The insertion bar before gap `g` (after the last card when g has no card).
void insertion_bar(gui::Painter& p, const std::vector<GridCard>& cards, std::uint64_t g,
                   Color colour) {
  // The fallback below reads the last card, so an empty list must leave here.
  if (cards.empty()) return;
  // The bar stands just inside the left edge of the card after the gap. If that card is not laid
  // out, it stands inside the right edge of the last card that is.
  const auto at = std::find_if(cards.begin(), cards.end(), [&](const GridCard& c) { return c.page == g; });
  if (at != cards.end())
    p.line({at->rect.x0 + 3, at->rect.y0 + 10}, {at->rect.x0 + 3, at->rect.y1 - 10}, colour, 3);
  else
    p.line({cards.back().rect.x1 - 3, cards.back().rect.y0 + 10},
           {cards.back().rect.x1 - 3, cards.back().rect.y1 - 10}, colour, 3);
}

// A plain icon button that may be drawn disabled.
bool icon_button(gui::Ui& ui, Vec2 at, std::string_view icon, float size, bool enabled,
                 std::string_view tip) {
  // Icon and tip together make the salt, so two buttons in one parent with the same icon need
  // different tips. The cards' tips carry the page label.
  gui::Ui scope = ui.child(widgets::Salt("org-icon", icon, tip).c_str(), ui.rect());
  scope.set_enabled(enabled);
  const gui::Response r = icons::button(scope, at, icon, size, false, tip);
  return r.clicked && enabled;
}

// The card's menu: the selection follows the card, then the five entries.
void card_menu(DocView& view, std::uint64_t page, bool can_organise, const theme::Tokens& tokens,
               gui::Context& ctx, const gui::Response& card) {
  // Whether the menu is open, and where, is remembered under the card's own id, so it lasts from
  // frame to frame without a place in the view. The position is the pointer's at the click and
  // does not follow it later.
  bool& open = ctx.memory<bool>(gui::derive_id(card.id, "menu"));
  Vec2& at = ctx.memory<Vec2>(gui::derive_id(card.id, "menu-at"));
  if (card.secondary_clicked) {
    open = true;
    at = ctx.mouse();
  }
  if (!open) return;
  // A menu opened on a card outside the selection makes that card the selection, so the entries
  // act on what was clicked; one opened inside the selection keeps all of it. The binary search
  // needs selected_pages in ascending order.
  if (!std::binary_search(view.selected_pages.begin(), view.selected_pages.end(), page)) {
    view.selected_pages = {page};
    view.page = page;
  }
  struct Entry {
    std::string_view label;
    bool enabled;
    std::optional<PendingAction> action;
  };
  // The index row_menu returns is used on this array, so the rows shown must match it one for one,
  // the separator included. The separator has an empty label and no action.
  const Entry entries[] = {
      {i18n::en("Extract pages"), true, PendingAction{PendingAction::Kind::Extract}},
      {i18n::en("Replace pages…"), can_organise, PendingAction{PendingAction::Kind::ReplacePages}},
      {"", false, std::nullopt},
      {i18n::en("Cut"), can_organise, PendingAction{PendingAction::Kind::CopyPages, true}},
      {i18n::en("Copy"), true, PendingAction{PendingAction::Kind::CopyPages, false}},
      {i18n::en("Paste after"), can_organise, PendingAction{PendingAction::Kind::PastePages}}};
  std::vector<panels::RowMenuEntry> shown;
  for (const auto& e : entries)
    shown.push_back({e.label.empty() ? std::string_view() : i18n::t(e.label), e.enabled});
  const auto chosen = panels::row_menu(ctx, tokens, "org-menu:" + std::to_string(page), at, shown,
                                       open, card.secondary_clicked);
  // Only queued here, like every other page action of the grid.
  if (chosen && entries[*chosen].action) view.pending_action = entries[*chosen].action;
}

// One card: its widget, look, picture, label, check box, buttons and clicks.
void card(gui::Ui& grid, DocView& view, OrganizeView& kept, const folium_render::inspect::DocInfo& info,
          std::uint64_t page, Rect cell, bool can_organise, bool engaged, const theme::Tokens& t,
          float ppp, GridFrame& frame) {
  // Cards are drawn from the laid-out rows, some of which lie outside the view, so visibility is
  // worked out separately from being drawn.
  gui::Context& ctx = grid.ctx();
  const auto& pinfo = info.pages[page];
  const float W = cell.width();
  const float H = cell.height();
  const float cx = (cell.x0 + cell.x1) / 2;
  const Rect clip = grid.clip();
  const bool visible = cell.x1 > clip.x0 && cell.x0 < clip.x1 && cell.y1 > clip.y0 && cell.y0 < clip.y1;
  // Called for cards out of view too, with the flag telling which kind this is.
  view.need_thumbnail(page, visible);
  const bool in_selection =
      std::binary_search(view.selected_pages.begin(), view.selected_pages.end(), page);
  gui::WidgetFlags flags;
  flags.selected = in_selection;
  flags.focusable = true;
  flags.clickable = true;
  gui::Ui scope = grid.child(page, cell);
  // While the middle-button scroll is active the card is disabled, so that the clicks which steer
  // or end the scroll do not select pages.
  if (engaged) scope.set_enabled(false);
  const gui::Response resp =
      scope.interact("card", cell, Role::Button,
                     i18n::fmt(i18n::t("Page {label}"), {{"label", pinfo.label}}),
                     gui::Sense{true, can_organise, true}, flags);
  // Recorded before any of the clicks are handled, because the gap under the pointer, the
  // insertion bar and the zoom anchor are all found from this list.
  frame.cards.push_back({page, cell});
  if (resp.drag_started) {
    // Dragging a card outside the selection first makes it the selection; dragging a selected one
    // takes the whole selection along.
    if (!in_selection) {
      view.selected_pages = {page};
      view.page_anchor = page;
    }
    // action_pages returns the pages in ascending order, which drop_move relies on to recognise an
    // unbroken run.
    kept.dragged_pages = action_pages(view.selected_pages, view.page, info.pages.size());
  }
  if (resp.drag_stopped) frame.drop_now = true;
  // With nothing selected the current page is tinted as well, since action_pages makes it the page
  // that commands act on. The outline is kept for pages really selected.
  const bool counts = in_selection || (view.selected_pages.empty() && page == view.page);
  gui::Painter p = scope.painter();
  const Rect body{cell.x0 + 6, cell.y0 + 6, cell.x1 - 6, cell.y1 - 6};
  if (counts || resp.hovered) p.rect_filled(body, counts ? t.accent_tint : t.hover, 8);
  if (in_selection) p.rect_stroke(body, t.accent, 1.5f, 8);
  // The page in its box, top edge 16 points down, centred.
  const float w = std::max(pinfo.size[0], 1.0f);
  const float h = std::max(pinfo.size[1], 1.0f);
  // The largest scale that fits both ways. In a 190 by 282 cell a 612 by 792 page is limited by
  // its width: 130 / 612 gives a picture of about 130 by 168. The 88 is the fixed height in
  // card_cell: 16 above the picture and 72 below for the label and the buttons.
  const float k = std::min((W - 60) / w, (H - 88) / h);
  const Rect shape{cx - k * w / 2, cell.y0 + 16, cx + k * w / 2, cell.y0 + 16 + k * h};
  // The shadow is the sheet's shape moved down 1.5 points, so it must be painted before the white
  // sheet that covers most of it.
  p.rect_filled({shape.x0, shape.y0 + 1.5f, shape.x1, shape.y1 + 1.5f}, t.shadow, 1);
  p.rect_filled(shape, theme::kWhite);
  // The width asked for is in device pixels. Without a picture the white sheet just painted stays
  // as it is.
  if (void* tex = card_picture(view, page, k * w * ppp, w, visible, frame)) p.image(tex, shape);
  p.rect_stroke(shape, t.border, 1);
  // The label, fitted and clipped to its band.
  const theme::FontId font = theme::medium(12);
  // Measured with the font it is painted in, against the width of the band below, so that the
  // shortened text and the band agree.
  const std::string label = fit_label(pinfo.label, std::max(W - 12, 0.0f), [&](std::string_view s) {
    return theme::text_size(ctx, font, s).x;
  });
  if (!label.empty()) {
    const Vec2 ts = theme::text_size(ctx, font, label);
    gui::Ui band = scope.child("label", {cx - (W - 12) / 2, cell.y1 - 57, cx + (W - 12) / 2, cell.y1 - 39});
    theme::paint_text(band, {cx - ts.x / 2, cell.y1 - 48 - ts.y / 2}, font, t.text_muted, label);
  }
  // The check box.
  {
    gui::Ui check = scope.child(widgets::Salt("org-check", std::to_string(page)).c_str(), cell);
    const Rect box{cell.x0 + 8, cell.y0 + 8, cell.x0 + 28, cell.y0 + 28};
    const std::string text = i18n::fmt(i18n::t("Select page {label}"), {{"label", pinfo.label}});
    gui::WidgetFlags cf;
    cf.toggled = in_selection;
    cf.selected = in_selection;
    cf.focusable = true;
    cf.clickable = true;
    const gui::Response cr =
        check.interact("box", box, Role::CheckBox, text, {}, cf, in_selection ? "true" : "false");
    gui::Painter cp = check.painter();
    const Rect inner{box.x0 + 2, box.y0 + 2, box.x1 - 2, box.y1 - 2};
    cp.rect_filled(inner, in_selection ? t.accent : t.field, 4);
    cp.rect_stroke(inner, in_selection ? t.accent : cr.hovered ? t.text_muted : t.border_strong, 1, 4);
    if (in_selection) {
      cp.line({inner.x0 + 3.5f, inner.y0 + 8.5f}, {inner.x0 + 6.5f, inner.y0 + 11.5f}, theme::kWhite, 2);
      cp.line({inner.x0 + 6.5f, inner.y0 + 11.5f}, {inner.x0 + 12.5f, inner.y0 + 4.5f}, theme::kWhite, 2);
    }
    widgets::hover_text(check, cr, text);
    if (cr.clicked) {
      // Passes Control whatever keys are held, so the box acts as a Control-click on the card
      // does.
      view.click_page(page, kControl, false);
      view.page = page;
    }
  }
  // The card's own buttons.
  if (counts || resp.hovered || resp.has_focus ||
      (ctx.frame_input().mouse_known && cell.contains(ctx.mouse()))) {
    // The row is also shown while the pointer is anywhere in the cell, so it does not depend on
    // the card itself counting as hovered when the pointer is on one of the buttons.
    const float y = cell.y1 - 37;
    // Three buttons of 26 in steps of 29 take 84 points, so starting 42 left of the centre centres
    // the row.
    float x = cx - 42;
    const std::string ccw =
        i18n::fmt(i18n::t("Rotate page {label} counterclockwise"), {{"label", pinfo.label}});
    const std::string cw = i18n::fmt(i18n::t("Rotate page {label} clockwise"), {{"label", pinfo.label}});
    const std::string del = i18n::fmt(i18n::t("Delete page {label}"), {{"label", pinfo.label}});
    // These three buttons act on this card's page alone, even when it is part of a larger
    // selection; the toolbar's buttons act on the selection.
    if (icon_button(scope, {x, y}, "rotate-ccw", 26, can_organise, ccw))
      view.queued_edit = Edit{Edit::RotatePages{{static_cast<std::size_t>(page)}, -90}};
    x += 29;
    if (icon_button(scope, {x, y}, "rotate-cw", 26, can_organise, cw))
      view.queued_edit = Edit{Edit::RotatePages{{static_cast<std::size_t>(page)}, 90}};
    x += 29;
    // Disabled for a document's only page, so that at least one page is left.
    if (icon_button(scope, {x, y}, "trash-2", 26, can_organise && info.pages.size() > 1, del))
      view.queued_edit = Edit{Edit::DeletePages{{static_cast<std::size_t>(page)}}};
  }
  if (resp.hovered) ctx.set_cursor(gui::Cursor::PointingHand);
  // The click that completes a double-click is left out here, so it does not change the selection
  // again before the page opens.
  if (resp.clicked && !resp.double_clicked) {
    view.click_page(page, ctx.frame_input().mods, false);
    view.page = page;
  }
  // Only noted; organize_area leaves the grid after everything in this frame has been drawn.
  if (resp.double_clicked) frame.open_page = page;
  card_menu(view, page, can_organise, t, ctx, resp);
}

// The grid's keys.
void grid_keys(gui::Context& ctx, DocView& view, std::uint64_t page_count) {
  // Worked out before Escape is handled, so the keys of this frame act on the selection as it
  // stood.
  const std::vector<std::uint64_t> pages = action_pages(view.selected_pages, view.page, page_count);
  bool remove = false;
  // Only presses without modifiers count. If Delete is consumed, Backspace is not looked at.
  for (unsigned mods : {0u})
    remove = ctx.consume_key(gui::Key::Delete, mods) || ctx.consume_key(gui::Key::Backspace, mods);
  // Deleting every page is refused, as by the toolbar's button; the key press is used up all the
  // same.
  if (remove && pages.size() < page_count)
    view.queued_edit = Edit{Edit::DeletePages{{pages.begin(), pages.end()}}};
  if (ctx.consume_key(gui::Key::Escape)) view.selected_pages.clear();
  const bool copy = ctx.key_pending_logical(gui::Key::C, kControl);
  const bool cut = ctx.key_pending_logical(gui::Key::X, kControl);
  const bool paste = ctx.key_pending_logical(gui::Key::V, kControl);
  // Cut and copy are one kind of action, told apart by its flag. There is room for one pending
  // action, so a paste in the same frame would replace it.
  if (copy || cut) view.pending_action = PendingAction{PendingAction::Kind::CopyPages, cut};
  if (paste) view.pending_action = PendingAction{PendingAction::Kind::PastePages};
}

// The toolbar's Select menu: all, odd, even, landscape or portrait pages, or none.
void select_menu(gui::Context& ctx, const theme::Tokens& t, DocView& view,
                 const folium_render::inspect::DocInfo& info, Vec2 menu_at, bool& menu_open,
                 bool opening) {
  const std::uint64_t count = info.pages.size();
  using folium_engine::PageOrientation;
  using folium_engine::PageParity;
  struct Entry {
    std::string_view label;
    // No filter stands for the None entry: the list of picked pages stays empty, and selecting it
    // clears the selection.
    std::optional<std::pair<PageParity, PageOrientation>> filter;
  };
  const Entry entries[] = {{i18n::en("All pages"), std::pair{PageParity::All, PageOrientation::Any}},
                           {i18n::en("Odd pages"), std::pair{PageParity::Odd, PageOrientation::Any}},
                           {i18n::en("Even pages"), std::pair{PageParity::Even, PageOrientation::Any}},
                           {i18n::en("Landscape pages"), std::pair{PageParity::All, PageOrientation::Landscape}},
                           {i18n::en("Portrait pages"), std::pair{PageParity::All, PageOrientation::Portrait}},
                           {i18n::en("None"), std::nullopt}};
  // Built in the order of entries, because the chosen index is used on that array.
  std::vector<panels::RowMenuEntry> shown_entries;
  for (const auto& e : entries) shown_entries.push_back({i18n::t(e.label), true});
  const auto chosen = panels::row_menu(ctx, t, "org-select-menu", menu_at, shown_entries, menu_open, opening);
  if (chosen) {
    std::vector<std::uint64_t> picked;
    if (const auto& f = entries[*chosen].filter) {
      // The filter works on a given list of pages, so it gets every index from 0 to count - 1.
      std::vector<std::size_t> all(count);
      for (std::size_t i = 0; i < count; ++i) all[i] = i;
      for (std::size_t p : folium_engine::filter_pages(info, all, f->first, f->second)) picked.push_back(p);
    }
    view.select_pages(picked);
    menu_open = false;
  }
}

// The toolbar's right-hand group, from the right edge: Close, Save pages and the page size.
// The width the right-hand group takes from the row's right edge, its margin included.
float right_group_width(gui::Context& ctx) {
  // Must add up to the steps right_group takes, in the same order: margin, Close, gap, Save pages,
  // gap, larger, percentage, smaller. A control added or resized there has to be counted here too,
  // or organize_toolbar will choose the wrong layout.
  const float close = theme::text_size(ctx, theme::medium(13), i18n::t("Close")).x + 38;
  const float save = widgets::pill_size(theme::text_size(ctx, theme::medium(12.5f), i18n::t("Save pages")).x).x;
  return 16 + close + 4 + save + 12 + 30 + 48 + 34;
}

void right_group(gui::Ui& bar, DocView& view, OrganizeView& grid, const Rect& row, float y,
                 bool modified, const theme::Tokens& t) {
  gui::Context& ctx = bar.ctx();
  using K = PendingAction::Kind;
  // Runs leftwards: each control first subtracts its own width and is then placed at the new
  // value. This lets the translated captions be of any width without moving the right edge.
  float right = row.x1 - 16;
  {
    const theme::FontId font = theme::medium(13);
    const std::string_view close = i18n::t("Close");
    const float w = theme::text_size(ctx, font, close).x + 38;
    right -= w;
    const gui::Response r = widgets::ghost_button_sized(bar, {right, y}, "x", close, 30);
    widgets::hover_text(bar, r, i18n::t("Back to the document"));
    // The page view comes back at the current page, which clicks in the grid may have
    // changed without scrolling it.
    if (r.clicked) {
      view.organize_grid = false;
      view.scrolling.scroll_target = view.page;
    }
    right -= 4;
  }
  {
    const std::string_view save = i18n::t("Save pages");
    const Vec2 size = widgets::pill_size(theme::text_size(ctx, theme::medium(12.5f), save).x);
    right -= size.x;
    gui::Ui s = bar.child("save-pages", row);
    s.set_enabled(modified);
    const gui::Response r = widgets::pill_button(s, {right, y}, save, true);
    // The pill has no disabled look of its own: without changes it is washed out.
    if (!modified) {
      // The wash is the bar's own colour with its channels multiplied by the alpha: at 150, a
      // channel of 255 becomes 150. It is painted after the pill so that it lies over it.
      const Color c = t.surface;
      constexpr std::uint8_t a = 150;
      s.painter().rect_filled({right, y, right + size.x, y + size.y},
                              {static_cast<std::uint8_t>(c.r * a / 255),
                               static_cast<std::uint8_t>(c.g * a / 255),
                               static_cast<std::uint8_t>(c.b * a / 255), a},
                              14);
    }
    widgets::hover_text(s, r, modified ? i18n::t("Save these pages as one PDF") : i18n::t("No changes to save"));
    if (r.clicked && modified) view.pending_action = PendingAction{K::Save};
    right -= 12;
  }
  {
    right -= 30;
    // Disabled at the largest scale, as the button for smaller pages is at the smallest.
    if (icon_button(bar, {right, y}, "zoom-in", 30, grid.grid_zoom < kGridMaxScale, i18n::t("Larger pages")))
      ask_grid_zoom(grid, 1);
    // The percentage is 44 points wide in a step of 48, which leaves 4 before the next button.
    right -= 48;
    gui::Ui pct = bar.child("size-percent", row);
    const Rect r{right, y, right + 44, y + 30};
    gui::WidgetFlags f;
    f.clickable = true;
    f.focusable = true;
    const gui::Response resp = pct.interact("reset", r, Role::Button, std::string(i18n::t("Reset page size")), {}, f);
    const std::string text = scale_percent(grid.grid_zoom);
    const theme::FontId font = theme::medium(12);
    const Vec2 ts = theme::text_size(ctx, font, text);
    if (resp.hovered) pct.painter().rect_filled(r, t.hover, 6);
    theme::paint_text(pct, {r.x0 + (44 - ts.x) / 2, r.y0 + (30 - ts.y) / 2}, font, t.text_muted, text);
    widgets::hover_text(pct, resp, i18n::t("Reset page size"));
    // A step of 0 asks for scale 1, shown as 100%.
    if (resp.clicked) ask_grid_zoom(grid, 0);
    right -= 34;
    if (icon_button(bar, {right, y}, "zoom-out", 30, grid.grid_zoom > kGridMinScale, i18n::t("Smaller pages")))
      ask_grid_zoom(grid, -1);
  }
}

// ---- The toolbar ----

float organize_toolbar(gui::Ui& region, DocView& view, OrganizeView& grid,
                       page_selection_ui::PageSelectionInput& range,
                       const folium_render::inspect::DocInfo& info,
                       bool can_organise, bool input_free, bool modified, Rect area,
                       const theme::Tokens& t) {
  // Draws the page-range band and the command row below it, and returns their height together;
  // organize_area takes that off the top of the grid's area.
  gui::Context& ctx = region.ctx();
  const std::uint64_t count = info.pages.size();
  // The page-range band.
  gui::Ui band = region.child("org-range", area);
  // The range field depends on input being free, not on whether the pages may be changed, since it
  // only selects.
  band.set_enabled(input_free);
  const float band_top = area.y0 + 4;
  // The fill goes first, as high as the row and the message it showed last frame.
  band.painter().rect_filled(
      {area.x0, area.y0, area.x1, area.y0 + 36 + (range.message ? 20.0f : 0.0f)},
      t.surface);
  auto shown =
      range.show(band, area.x0 + 16, band_top, area.width() - 32, view.selected_pages, count);
  const float band_h = shown.height + 8;
  // A range typed this frame is selected before the pages are worked out, so the count and all
  // buttons below already use the new selection.
  if (shown.pages) view.select_pages(*shown.pages);
  const std::vector<std::uint64_t> pages = action_pages(view.selected_pages, view.page, count);
  const float top = area.y0 + band_h;
  // Where the page commands end: the count's box and eleven buttons with the gap before the
  // moves. When the right-hand group does not fit beside them (a narrow view, both side
  // panels open) it goes on a line of its own below, so that no two controls overlap.
  constexpr float kLeftWidth = 16 + 154 + 11 * 34 + 8;
  // The commands take 16 + 154 + 374 + 8 = 552 points and 8 more are kept free. With a right-hand
  // group of 330 the row wraps when it is narrower than 890.
  const bool wrapped = area.x0 + kLeftWidth + 8 > area.x1 - right_group_width(ctx);
  // The second line adds 38 points, the same step by which right_group is moved down below.
  const Rect row{area.x0, top, area.x1, top + (wrapped ? 84.0f : 46.0f)};
  gui::Ui bar = region.child("org-commands", row);
  widgets::bar_background(bar.painter(), row, t.surface, t.border);
  const float y = top + 8;
  float x = area.x0 + 16;
  {
    const theme::FontId font = theme::medium(13);
    const std::string label = count_label(view.selected_pages, view.page, count);
    const Vec2 ts = theme::text_size(ctx, font, label);
    theme::paint_text(bar, {x + (150 - ts.x) / 2, y + 15 - ts.y / 2}, font, t.text_muted, label);
    // The count is painted as plain text and not by a widget, so its entry in the registry is made
    // by hand.
    ctx.registry().record({gui::derive_id(bar.id(), "count"), bar.id(), Role::Label, label, {}, {},
                           {x, y, x + 150, y + 30}, {}});
    x += 154;
  }
  gui::Ui group = bar.child("page-commands", row);
  // Switches off the page commands together. The right-hand group hangs from the bar instead, so
  // the page size and Close do not depend on this.
  group.set_enabled(can_organise);
  // Each call draws at x and moves it on, enabled or not, so the order of the calls is the order
  // on screen and disabled buttons keep their place.
  const auto button = [&](std::string_view icon, std::string_view tip, bool enabled) {
    const bool clicked = icon_button(group, {x, y}, icon, 30, enabled, tip);
    x += 34;
    return clicked;
  };
  using K = PendingAction::Kind;
  if (button("rotate-ccw", i18n::t("Rotate counterclockwise"), true))
    view.queued_edit = Edit{Edit::RotatePages{{pages.begin(), pages.end()}, -90}};
  if (button("rotate-cw", i18n::t("Rotate clockwise"), true))
    view.queued_edit = Edit{Edit::RotatePages{{pages.begin(), pages.end()}, 90}};
  // Not offered when it would take every page, the same rule as for the Delete key.
  if (button("trash-2", i18n::t("Delete pages (Delete)"), pages.size() < count))
    view.queued_edit = Edit{Edit::DeletePages{{pages.begin(), pages.end()}}};
  if (button("file-plus", i18n::t("Insert a blank page after the selection"), true))
    view.queued_edit = Edit{blank_after(pages, info.pages)};
  if (button("file-input", i18n::t("Insert pages from a file…"), true))
    view.pending_action = PendingAction{K::InsertFromFile};
  if (button("replace", i18n::t("Replace pages…"), true))
    view.pending_action = PendingAction{K::ReplacePages};
  if (button("file-output", i18n::t("Extract pages to a new document"), true))
    view.pending_action = PendingAction{K::Extract};
  if (button("scissors", i18n::t("Split into files…"), true))
    view.pending_action = PendingAction{K::Split};
  // Taken before the list button moves x on, so the menu opens under that button.
  const Vec2 menu_at{x, y + 34};
  bool& menu_open = ctx.memory<bool>(gui::derive_id(group.id(), "select-menu"));
  const bool opening = button("list", i18n::t("Select pages"), true);
  // A second press closes the menu again.
  if (opening) menu_open = !menu_open;
  x += 8;
  // The target index counts the pages left once the moved ones are taken out. Pages 3 and 4 move
  // earlier with target 2 and later with target 4. A scattered selection is gathered into one run
  // on the way.
  if (button("chevron-left", i18n::t("Move earlier"), !pages.empty() && pages.front() > 0))
    view.queued_edit = Edit{Edit::MovePages{{pages.begin(), pages.end()}, static_cast<std::size_t>(pages.front() - 1)}};
  if (button("chevron-right", i18n::t("Move later"), !pages.empty() && pages.back() + 1 < count))
    view.queued_edit = Edit{Edit::MovePages{{pages.begin(), pages.end()}, static_cast<std::size_t>(pages.front() + 1)}};
  // When the commands are disabled the stored state is cleared as well, so the menu does not come
  // back by itself when they are enabled again.
  if (menu_open && group.enabled())
    select_menu(ctx, t, view, info, menu_at, menu_open, opening);
  else
    menu_open = false;
  // The right-hand group, from the right edge.
  right_group(bar, view, grid, row, wrapped ? y + 38 : y, modified, t);
  return band_h + row.height();
}

}  // namespace

// Draws one frame of organise mode. The toolbar comes first because it may change the selection
// that the keys and the cards then use, and its height decides where the grid starts. The view has
// one slot for an edit and one for an action, so a later write in the same frame replaces an
// earlier one.
void organize_area(const folium_engine::Document* doc, DocView& view, OrganizeView& kept,
                   page_selection_ui::PageSelectionInput& range,
                   const folium_render::inspect::DocInfo& info, bool can_organise,
                   bool input_free, gui::Ui& region, Rect area) {
  gui::Context& ctx = region.ctx();
  const theme::Tokens t = theme::Tokens::get(ctx);
  const std::uint64_t count = info.pages.size();
  // There may be no document object; then nothing counts as changed and Save pages stays disabled.
  const bool modified = doc != nullptr && doc->modified;
  // 1. and 2. The toolbar.
  area.y0 = std::min(area.y1, area.y0 + organize_toolbar(region, view, kept, range, info, can_organise,
                                                         input_free, modified, area, t));
  // 3. Keys.
  if (can_organise && input_free && !text_focus(ctx)) grid_keys(ctx, view, count);
  // 4. The grid's rectangle and the middle-button scroll.
  view.drawn.viewport = area;
  // Kept with the tool state between frames. It is reset whenever input is not free, so that a
  // scroll begun earlier does not go on behind whatever holds the input.
  AutoScroll& autoscroll = tool_state(ctx, view).autoscroll;
  Vec2 pan;
  if (input_free)
    pan = autoscroll.update(region, area);
  else
    autoscroll.reset();
  const bool engaged = autoscroll.active;
  GridFrame frame;
  // 5. A page drag ends with the release of the primary button.
  if (kept.dragged_pages && released(ctx)) frame.drop_now = true;
  // 6. The scroll area and the body.
  const auto& input = ctx.frame_input();
  const bool over = input_free && input.mouse_known && area.contains(input.mouse);
  // With Control or Super held the wheel does not scroll; a change of scale is read separately at
  // the end of the frame.
  const bool ctrl = (input.mods & (kControl | static_cast<unsigned>(Modifier::Super))) != 0;
  if (over && !ctrl) kept.grid_scroll -= ctx.wheel_points().y;
  kept.grid_scroll -= pan.y;
  const float ppp = loom_ui::gui::window_pixels_per_point();
  const float width = std::max(area.width(), 64.0f);
  // The first pass is for the columns, the cell size and the extent, which do not depend on the
  // scroll position. They are needed to place and clamp the scroll before the second pass can tell
  // which rows are in view.
  GridLayout g = grid_layout(area.x0, area.y0, width, kept.grid_zoom, count, 0, 0);
  // The card that was under the pointer before the scale changed keeps its distance from
  // the grid's top.
  if (const auto anchor = std::exchange(kept.organize_anchor, std::nullopt); anchor && anchor->first < count)
    kept.grid_scroll = kGridTopMargin + static_cast<float>(anchor->first / g.columns) * g.cell.y -
                       anchor->second;
  const float max_scroll = std::max(0.0f, g.extent - area.height());
  // Checked before the clamp, because a value that is not a number would pass through it
  // unchanged.
  if (!std::isfinite(kept.grid_scroll)) kept.grid_scroll = 0;
  // Comes after the wheel, the pan and the anchor, so it limits all three, and also a position
  // left over from a longer document or a larger scale.
  kept.grid_scroll = std::clamp(kept.grid_scroll, 0.0f, max_scroll);
  // The content's top is moved up by the scroll, so cell_rect now gives positions on screen, while
  // the visible range is still measured from the top of the content.
  g = grid_layout(area.x0, area.y0 - kept.grid_scroll, width, kept.grid_zoom, count,
                  kept.grid_scroll, kept.grid_scroll + area.height());
  gui::Ui grid = region.child("page-grid", area);
  (void)grid.interact("scroll", area, Role::Group, std::string(i18n::t("Pages")),
                      gui::Sense{false, false, false}, {},
                      std::to_string(static_cast<long long>(kept.grid_scroll)) + "/" +
                          std::to_string(static_cast<long long>(g.extent)));
  // The subtraction cannot wrap, since grid_layout keeps first_row at or below end_row.
  frame.cards.reserve(static_cast<std::size_t>((g.end_row - g.first_row) * g.columns));
  for (std::uint64_t r = g.first_row; r < g.end_row; ++r)
    for (std::uint64_t c = 0; c < g.columns; ++c) {
      const std::uint64_t page = r * g.columns + c;
      // The last row may be shorter than the others.
      if (page >= count) break;
      card(grid, view, kept, info, page, g.cell_rect(page), can_organise, engaged, t, ppp, frame);
    }
  gui::Painter gp = grid.painter();
  // The insertion buttons give way to the insertion bar while pages are dragged. A drag started by
  // a card in the loop above counts already in this frame.
  if (!kept.dragged_pages) {
    if (can_organise && !engaged) {
      std::optional<std::uint64_t> gap;
      for (const GridCard& c : frame.cards) {
        // The middle of the picture's space, 16 below the cell's top and the cell height less 88
        // high. In a 282-high cell that is 113 down.
        const float cy = c.rect.y0 + 16 + (c.rect.height() - 88) / 2;
        const std::string tip = i18n::fmt(i18n::t("Insert a file before page {label}"),
                                          {{"label", info.pages[c.page].label}});
        if (gap_button(grid, c.page, {c.rect.x0, cy}, c.rect.height() - 88, tip, t)) gap = c.page;
      }
      // Only when the document's last page is laid out; otherwise the last card here is not the
      // end of the document.
      if (!frame.cards.empty() && frame.cards.back().page + 1 == count) {
        const Rect& last = frame.cards.back().rect;
        if (gap_button(grid, count, {last.x1, last.y0 + 16 + (last.height() - 88) / 2},
                       last.height() - 88, i18n::t("Insert a file at the end"), t))
          gap = count;
      }
      if (gap) view.pending_action = PendingAction{PendingAction::Kind::InsertFromFileAt, false, *gap};
    }
  } else {
    const std::size_t n = kept.dragged_pages->size();
    std::optional<std::uint64_t> gap;
    // Without a known pointer there is no gap, and a drop then moves nothing.
    if (input.mouse_known) gap = drop_gap(frame.cards, input.mouse);
    if (gap) {
      insertion_bar(gp, frame.cards, *gap, t.accent);
      theme::paint_text(grid, {input.mouse.x + 14, input.mouse.y + 14}, theme::medium(12),
                        t.accent_text, pages_badge(n));
    }
    if (frame.drop_now) {
      // The drag is ended before the target is looked at, so a drop outside any gap, or one that
      // changes nothing, still ends it.
      const std::vector<std::uint64_t> dragged = std::move(*kept.dragged_pages);
      kept.dragged_pages.reset();
      if (gap)
        if (auto move = drop_move(dragged, *gap)) {
          // The selection follows the pages to their new places: two pages moved to 3 are selected
          // as 3 and 4. This is done before the move is handed over to the edit.
          view.selected_pages.clear();
          for (std::size_t i = 0; i < dragged.size(); ++i) view.selected_pages.push_back(move->to + i);
          view.queued_edit = Edit{std::move(*move)};
        }
    }
  }
  // 7. Files from outside: the window shell reports them only at the drop.
  kept.file_drop_gap.reset();
  // Found again on each frame, so the gap is already there when a drop is reported. A drag of
  // pages within the grid leaves it empty.
  if (can_organise && !kept.dragged_pages && input.mouse_known && area.contains(input.mouse))
    kept.file_drop_gap = drop_gap(frame.cards, input.mouse);
  // Scroll bar.
  if (max_scroll > 0) {
    // The bar's length is the visible share of the content. With an area of 600 and an extent of
    // 2400 it is 150 long, and at scroll 900 of 1800 it starts 225 down. The extent cannot be 0
    // here, as there is something to scroll.
    const float h = area.height() * area.height() / g.extent;
    const float y = area.y0 + (area.height() - h) * (kept.grid_scroll / max_scroll);
    gp.rect_filled({area.x1 - 6, y, area.x1 - 2, y + h}, t.border_strong, 2);
  }
  // 8. The auto-scroll marker and the card scale.
  autoscroll.paint(region);
  {
    const float old = kept.grid_zoom;
    std::optional<float> asked;
    const float d = motion::zoom_delta(ctx);
    // A zoom gesture over the grid goes before a button's request and discards it, so the two are
    // not applied one after the other. Changes of 0.001 or less are ignored.
    if (over && std::abs(d - 1) > 0.001f && !engaged) {
      asked = d * old;
      kept.organize_scale_request.reset();
    } else if (kept.organize_scale_request) {
      asked = *std::exchange(kept.organize_scale_request, std::nullopt);
    }
    if (asked) {
      // The cards of this frame are already drawn at the old scale. The new one takes effect in
      // the next frame, which is why a repaint is requested.
      kept.grid_zoom = clamp_grid_scale(old, *asked);
      if (kept.grid_zoom != old) {
        // The card under the pointer is held in place; with none there, the first card whose lower
        // edge is below the top of the area.
        const GridCard* anchor = nullptr;
        for (const GridCard& c : frame.cards)
          if (over && c.rect.contains(input.mouse)) anchor = &c;
        if (anchor == nullptr)
          for (const GridCard& c : frame.cards)
            if (c.rect.y1 > area.y0) {
              anchor = &c;
              break;
            }
        // Stores how far the card's top lies below the area's top. If that is 120 now, the next
        // frame sets the scroll so that the card's row is again 120 down, as far as the scroll
        // limits allow, even if the number of columns has changed.
        if (anchor != nullptr)
          kept.organize_anchor = std::pair{anchor->page, anchor->rect.y0 - area.y0};
        else
          kept.organize_anchor.reset();
        ctx.request_repaint();
      }
    }
  }
  // 9. Grid images.
  filter_grid_images(view, info, ppp, frame);
  // 10. A double-click goes back to the page.
  if (frame.open_page) {
    // Left until the end because the cards, the image filter and the zoom above all work on the
    // grid as it was at the start of the frame.
    view.organize_grid = false;
    view.go_to_page(*frame.open_page);
  }
}

}  // namespace folium_ui::canvas
