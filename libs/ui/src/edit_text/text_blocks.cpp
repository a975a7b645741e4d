// The text-block layer of "Edit text & images" on one page, and the host of the open line
// editor over its page. A gesture ends in at most one edit in the tab's queued slot.

#include "folium/ui/edit_text/text_blocks.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "folium/ui/page_pointer.hpp"
#include "folium/engine/document.hpp"
#include "folium/engine/edit.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/page_route.hpp"
#include "folium/ui/edit_text/edit_view.hpp"
#include "folium/ui/look/presses.hpp"
#include "loom/ui/gui/context.hpp"
#include "loom/ui/gui/cursor_images.hpp"

namespace folium_ui::edit_text_ui {
namespace {

namespace gui = loom_ui::gui;
using gui::Color;
using gui::Shape;
using gui::Vec2;

constexpr Color kBlockBlue{20, 115, 230, 255};
constexpr Color kBlockFaint{7, 40, 81, 89};
constexpr Color kHandleFill{255, 255, 255, 255};
constexpr float kBlockRadius = 2;

// A stroke of `width` lying wholly outside the box.
void block_outline(gui::Painter painter, const Rect& box, Color colour, float width) {
  const float h = width / 2;
  painter.rect_stroke({box.x0 - h, box.y0 - h, box.x1 + h, box.y1 + h}, colour, width, kBlockRadius);
}

void block_handles(gui::Painter painter, const Rect& box) {
  for (const Rect& h : edge_handles(box)) {
    painter.rect_filled(h, kHandleFill, kBlockRadius);
    painter.rect_stroke(h, kBlockBlue, 1, kBlockRadius);
  }
}

// The page's blocks for the document state in force, read again only when it moved on.
const std::vector<TextBlock>& page_blocks(const canvas::RouteInput& in, EditView& edit,
                                          std::size_t page) {
  auto& cache = edit.text_blocks.cache;
  auto it = cache.find(page);
  if (it == cache.end() || it->second.first != in.revision) {
    auto listed = in.document != nullptr ? in.document->text_blocks(page) : std::vector<TextBlock>{};
    it = cache.insert_or_assign(page, std::pair{in.revision, std::move(listed)}).first;
  }
  return it->second.second;
}

// The block open in the line editor on this page, if any.
std::optional<std::size_t> open_here(const EditView& edit, std::size_t page) {
  if (edit.line_editor && edit.line_editor->page == page) return edit.line_editor->block;
  return std::nullopt;
}

void open_on(gui::Ui& ui, const canvas::RouteInput& in, const canvas::PageTurn& turn,
             canvas::DocView& view, EditView& edit, std::size_t index, const TextBlock& block,
             const Rect& box) {
  edit.images.pick.reset();
  OpenPlace place;
  place.screen = box;
  place.page_right = turn.xform.rect.x1;
  place.viewport_right = std::isfinite(view.drawn.viewport.x1) ? view.drawn.viewport.x1 : turn.xform.rect.x1;
  std::vector<TextLine> lines;
  SourceFontMap fonts;
  if (in.document != nullptr) {
    lines = in.document->text_lines(turn.page);
    fonts = install_source_fonts(ui.ctx(), *in.document, turn.page);
  }
  edit.line_editor = open_editor(turn.page, index, block, std::move(lines), place, std::move(fonts));
}

}  // namespace

Rect block_screen_box(const canvas::PageXform& xform,
                      const std::vector<folium_render::inspect::PageInfo>& pages, std::size_t page,
                      const TextBlock& block) {
  const auto& b = block.bbox;
  const Rect r = xform.user_rect(pages, page,
                                 {static_cast<float>(b[0]), static_cast<float>(b[1]),
                                  static_cast<float>(b[2]), static_cast<float>(b[3])});
  return {r.x0 - kBlockMargin, r.y0 - kBlockMargin, r.x1 + kBlockMargin, r.y1 + kBlockMargin};
}

Rect dragged_box(const Rect& box, LineGrab grab, float dx, float dy) {
  switch (grab) {
    case LineGrab::Body:
      return {box.x0 + dx, box.y0 + dy, box.x1 + dx, box.y1 + dy};
    case LineGrab::LeftEdge:
      return {std::min(box.x0 + dx, box.x1 - kNarrowestBlock), box.y0, box.x1, box.y1};
    case LineGrab::RightEdge:
      return {box.x0, box.y0, std::max(box.x1 + dx, box.x0 + kNarrowestBlock), box.y1};
  }
  return box;
}

std::array<Rect, 2> edge_handles(const Rect& box) {
  const float h = std::clamp((box.y1 - box.y0) / 2, kHandleMin, kHandleMax);
  const float mid = (box.y0 + box.y1) / 2;
  const float half = kHandleWidth / 2;
  return {Rect{box.x0 - half, mid - h / 2, box.x0 + half, mid + h / 2},
          Rect{box.x1 - half, mid - h / 2, box.x1 + half, mid + h / 2}};
}

bool text_block_layer(gui::Ui& ui, const canvas::RouteInput& in, const canvas::PageTurn& turn,
                      canvas::DocView& view, bool image_grip) {
  if (!in.tool.is(canvas::QuickTool::Kind::EditText) || !in.permissions.may_modify ||
      turn.response == nullptr || in.pages == nullptr || turn.page >= in.pages->size() ||
      in.edit_tools == nullptr)
    return false;
  EditView& tools = *in.edit_tools;
  auto& drag = tools.text_blocks.drag;
  // 1: a drag recorded before the document changed is dropped without an edit; the pointer
  // stays taken for the rest of the gesture's frame.
  if (drag && drag->revision != in.revision) {
    drag.reset();
    return true;
  }
  auto& ctx = ui.ctx();
  const auto& input = ctx.frame_input();
  const auto& r = *turn.response;
  const std::vector<TextBlock> blocks = page_blocks(in, tools, turn.page);
  if (blocks.empty()) return false;
  std::vector<Rect> boxes;
  boxes.reserve(blocks.size());
  for (const auto& b : blocks) boxes.push_back(block_screen_box(turn.xform, *in.pages, turn.page, b));
  const std::optional<std::size_t> editing = open_here(tools, turn.page);
  auto painter = ui.painter();
  for (std::size_t i = 0; i < boxes.size(); ++i)
    if (editing != i) block_outline(painter, boxes[i], kBlockFaint, 0.75f);
  if (image_grip) return false;
  const bool edges = edges_allowed(
      static_cast<std::uint16_t>((*in.pages)[turn.page].rotation + turn.xform.rotation));

  // A drag under way on this page: the new box follows the pointer until the button is up.
  if (drag && drag->page == turn.page) {
    if (drag->block >= blocks.size()) {
      drag.reset();
      return true;
    }
    Vec2 d{0, 0};
    if (input.mouse_known && canvas::known_point(input.mouse))
      d = {input.mouse.x - drag->press.x, input.mouse.y - drag->press.y};
    const Rect old_box = boxes[drag->block];
    const Rect new_box = dragged_box(old_box, drag->grab, d.x, d.y);
    block_outline(painter, new_box, kBlockBlue, 1.5f);
    if (drag->grab != LineGrab::Body) {
      block_handles(painter, new_box);
      gui::set_shape(ctx, Shape::ResizeHorizontal);
    } else {
      gui::set_shape(ctx, Shape::Grabbing);
    }
    if (!r.drag_stopped && (input.buttons[0] || input.buttons[1] || input.buttons[2])) return true;
    const BlockDrag ended = *drag;
    drag.reset();
    if (old_box == new_box) return true;
    const auto a = user_box(turn.xform, *in.pages, turn.page, old_box);
    const auto b = user_box(turn.xform, *in.pages, turn.page, new_box);
    if (auto edit = block_drag_edit(turn.page, ended.block, blocks[ended.block], ended.grab, a, b))
      view.queued_edit = std::move(*edit);
    return true;
  }

  // A drag starting on a block.
  if (!editing && r.drag_started && ctx.drag()) {
    const Vec2 origin = ctx.drag()->origin;
    if (const auto hit = grab_at(boxes, origin.x, origin.y, edges)) {
      drag = BlockDrag{turn.page, hit->first, in.revision, origin, hit->second};
      return true;
    }
  }

  // Hover, and a click opening the editor on the block under the pointer.
  const Vec2 pointer = input.mouse;
  if (!input.mouse_known || !canvas::known_point(pointer) || !canvas::on_rect(turn.xform.rect, pointer))
    return false;
  const auto hit = grab_at(boxes, pointer.x, pointer.y, edges);
  if (!hit) return false;
  const Rect& box = boxes[hit->first];
  if (editing != hit->first) block_outline(painter, box, kBlockBlue, 1.5f);
  if (!editing && edges) block_handles(painter, box);
  gui::set_shape(ctx, !editing && hit->second != LineGrab::Body ? Shape::ResizeHorizontal : Shape::Text);
  if (r.clicked) open_on(ui, in, turn, view, tools, hit->first, blocks[hit->first], box);
  return true;
}

void show_line_editor(gui::Context& ctx, canvas::DocView& view, EditView& edit,
                      const std::vector<folium_render::inspect::PageInfo>& pages, const Rect& pages_area) {
  if (!edit.line_editor) return;
  LineEditor& editor = *edit.line_editor;
  const auto found = std::find_if(view.drawn.page_xforms.begin(), view.drawn.page_xforms.end(),
                                  [&](const auto& entry) { return entry.first == editor.page; });
  // Scrolled out of view: it stays open but is not drawn.
  if (found == view.drawn.page_xforms.end() || editor.page >= pages.size()) return;
  OverlayInput in;
  in.scale = place_editor(editor, found->second, pages);
  in.page_right = std::min(found->second.rect.x1, pages_area.x1);
  // The page shows through once its picture without the paragraph is painted; the outline
  // takes in the bounds the edited text gets on the page.
  in.transparent = background_for(edit.text_background, edit.line_editor, editor.page) != nullptr;
  if (const auto& laid = edit.text_background.layout_rect; laid && edit.text_background.active)
    in.background =
        found->second.user_rect(pages, editor.page,
                                {static_cast<float>((*laid)[0]), static_cast<float>((*laid)[1]),
                                 static_cast<float>((*laid)[2]), static_cast<float>((*laid)[3])});
  const auto& input = ctx.frame_input();
  // A press outside the pages (a panel, the tool bar) keeps the editor open: its controls
  // restyle it.
  const bool pressed = widgets::primary_pressed(ctx);
  in.pressed_outside = pressed && !(input.mouse_known && canvas::on_rect(pages_area, input.mouse));
  // A Shift-click held back for the unapplied text neither applies it nor takes the keyboard.
  in.switching = edit.objects.switching;
  const OverlayAction action = line_overlay(ctx, editor, in);
  close_editor(edit.line_editor, action, view.queued_edit);
}

}  // namespace folium_ui::edit_text_ui
