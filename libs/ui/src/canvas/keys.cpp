// The page view's own keys: the find, view rotation, zoom and fit, find steps, the
// history, clearing, paging and keyboard scrolling.

#include <algorithm>

#include "folium/ui/app/services.hpp"
#include "folium/ui/canvas/document_area.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/canvas/keys.hpp"
#include "loom/ui/gui/context.hpp"
#include "look/gui_names.hpp"
#include "look/modifiers.hpp"

namespace folium_ui::canvas {

namespace {

using loom_ui::gui::Key;
using loom_ui::gui::Modifier;

using modifiers::kControl;
using modifiers::kShift;
constexpr float kArrowStep = 40;    // points an arrow key scrolls
constexpr float kPageOverlap = 40;  // points a page key keeps of the last view

bool take(Context& ctx, std::initializer_list<Key> keys, unsigned mods) {
  bool any = false;
  for (Key k : keys) any = ctx.consume_key_logical(k, mods) || any;
  return any;
}

// A plain key pressed this frame, with any modifiers, not consumed and not taken away. A
// focused list that holds the arrow-key lock (the Tags tab's tree) keeps the arrows and
// Home and End for its own rows.
bool pressed(const Context& ctx, Key key) {
  if (ctx.arrow_keys_locked() && (key == Key::Up || key == Key::Down || key == Key::Left ||
                                  key == Key::Right || key == Key::Home || key == Key::End))
    return false;
  for (const auto& k : ctx.frame_input().keys)
    if (!k.consumed && k.key == key) return true;
  return false;
}

// A text field being typed in keeps the page keys; a focused button does not.
bool keyboard_taken(Context& ctx) {
  if (const auto id = ctx.focused())
    if (const auto node = ctx.registry().node(*id);
        node && node->role == loom_ui::gui::Role::TextField)
      return true;
  return ctx.imgui_wants_text_input();
}

}  // namespace

void DocumentArea::keys(Context& ctx, DocView& view, bool space_tapped) {
  if (take(ctx, {Key::F}, kControl)) view.open_find(false);
  // The match steps work from the find field too, where the user has just typed the text.
  if (view.find || !keyboard_taken(ctx)) {
    if (take(ctx, {Key::G}, kControl | kShift)) view.step_find(false);
    if (take(ctx, {Key::G}, kControl)) view.step_find(true);
  }
  if (keyboard_taken(ctx)) return;

  const auto rotate = [&](std::uint16_t by) {
    view.view_rotation = static_cast<std::uint16_t>((view.view_rotation + by) % 360);
    view.scrolling.scroll_to = ScrollTo{view.page, 0.0f};
  };
  // In organise mode the zoom keys scale the page grid's cards, which the grid keeps.
  const auto grid_zoom = [&](int step) {
    if (stages_.grid_zoom_keys) stages_.grid_zoom_keys(view, step);
  };
  // Ctrl++ and Ctrl+- are typed with Shift on the main keys of a US layout (+ is Shift+=),
  // so there Shift changes nothing and they zoom; the keypad's own + and - turn the view.
  if (take(ctx, {Key::KeypadAdd}, kControl | kShift)) rotate(90);
  if (take(ctx, {Key::KeypadSubtract}, kControl | kShift)) rotate(270);
  if (take(ctx, {Key::KeypadAdd, Key::Equal}, kControl)) {
    if (view.organize_grid)
      grid_zoom(1);
    else
      view.zoom_step(true);
  }
  if (take(ctx, {Key::Minus, Key::KeypadSubtract}, kControl)) {
    if (view.organize_grid)
      grid_zoom(-1);
    else
      view.zoom_step(false);
  }
  if (take(ctx, {Key::Num0, Key::Keypad0}, kControl)) {
    if (view.organize_grid) {
      grid_zoom(0);
    } else {
      view.fit = Fit::Page;
      view.scrolling.scroll_to = ScrollTo{view.page, 0.0f};
    }
  }
  if (take(ctx, {Key::Num1, Key::Keypad1}, kControl)) {
    const Rect v = view.drawn.viewport;
    const bool empty = !(v.x0 < v.x1 && v.y0 < v.y1);
    view.zoom_at(1.0f, empty ? 0.0f : (v.x0 + v.x1) / 2, empty ? 0.0f : (v.y0 + v.y1) / 2);
  }
  if (take(ctx, {Key::Num2, Key::Keypad2}, kControl)) {
    view.fit = Fit::Width;
    view.scrolling.scroll_to = ScrollTo{view.page, 0.0f};
  }
  if (take(ctx, {Key::LeftBracket}, kControl)) view.view_history(false);
  if (take(ctx, {Key::RightBracket}, kControl)) view.view_history(true);

  // What is selected on the pages (fields being prepared, added items, comments) takes
  // its keys first.
  for (const auto& step : stages_.selection_keys) step(ctx, view);
  if (pressed(ctx, Key::Escape)) {
    if (workspace_.page_tool() == PageTool::EnhanceCamera)
      workspace_.set_page_tool(PageTool::None);  // closes the capture
    else if (view.text_selection)
      view.text_selection.reset();
    else if (view.find)
      view.find.reset();
    else if (view.selected_comment)
      view.selected_comment.reset();
    else if (host_.quick_tool().is(QuickTool::Kind::Comment))
      workspace_.choose_select();
  }
  if (pressed(ctx, Key::Home)) view.go_to_page(0);
  if (pressed(ctx, Key::End)) view.go_to_page(view.page_count == 0 ? 0 : view.page_count - 1);

  const bool ctrl = (ctx.frame_input().mods & kControl) != 0;
  const bool down = pressed(ctx, Key::Down);
  const bool up = pressed(ctx, Key::Up);
  // A tap of Space pages down, with Shift up, as in a browser.
  const bool space = space_tapped;
  const bool shifted = (ctx.frame_input().mods & kShift) != 0;
  const bool page_down = pressed(ctx, Key::PageDown) || (space && !shifted);
  const bool page_up = pressed(ctx, Key::PageUp) || (space && shifted);
  if (pressed(ctx, Key::Right) || (page_down && (!view.continuous || ctrl)))
    view.step_page(true);
  if (pressed(ctx, Key::Left)) {
    view.step_page(false);
  } else if (page_up) {
    if (ctrl) {
      view.step_page(false);
      return;
    }
    if (!view.continuous) view.step_page(false);
  }
  if (ctrl) return;

  const float page_step = std::max(view.drawn.viewport_height - kPageOverlap, kPageOverlap);
  if (view.continuous) {
    if (down) view.scrolling.pending_scroll += kArrowStep;
    if (up) view.scrolling.pending_scroll -= kArrowStep;
    if (page_down) view.scrolling.pending_scroll += page_step;
    if (page_up) view.scrolling.pending_scroll -= page_step;
    return;
  }
  const bool at_edge_page =
      !view.scrolling.scroll_to && view.drawn.spread_edge && view.drawn.spread_edge->first == view.page;
  if (down) {
    if (at_edge_page && view.drawn.spread_edge->at_bottom) {
      view.drawn.spread_edge.reset();
      view.step_page(true);
    } else {
      view.scrolling.pending_scroll += kArrowStep;
    }
  }
  if (up) {
    if (!view.scrolling.scroll_to && view.drawn.spread_edge && view.drawn.spread_edge->first == view.page &&
        view.drawn.spread_edge->at_top) {
      view.drawn.spread_edge.reset();
      const std::uint64_t before = view.page;
      view.step_page(false);
      if (view.page != before) view.scrolling.scroll_to = ScrollTo{view.page, 1.0f};
    } else {
      view.scrolling.pending_scroll -= kArrowStep;
    }
  }
}

}  // namespace folium_ui::canvas
