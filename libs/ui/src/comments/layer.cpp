// The comment tools on a page and the marks they paint over it.

#include "folium/ui/comments/layer.hpp"

#include <algorithm>
#include <cmath>

#include "folium/engine/edit.hpp"
#include "folium/ui/page_route.hpp"
#include "folium/ui/comments/erase.hpp"
#include "folium/ui/comments/tools.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/page_pointer.hpp"
#include "loom/ui/gui/cursor_images.hpp"

namespace folium_ui::comments {

namespace {

using canvas::QuickTool;
using folium_render::inspect::Annotation;
using loom_ui::gui::Shape;

// Turns a frame's pointer input into comment gestures, composers and queued edits, and paints
// their previews. `comment_layer` routes by the active tool: comment tools go to `tool_input`,
// while Select and FillSign go to `select_input`. What must last between frames lives in
// `CommentView` (gesture, composer) and `DocView` (selection, queued edit). Points being drawn are
// kept in user space, while most thresholds are in screen pixels and are checked after converting
// back. `comment_overlays` reads the same state without changing it and shares `adjusted_rect`
// with the drop, so the previewed box is the one queued.
constexpr float kInkStep = 1.5f;     // pixels between kept freehand points
constexpr float kCloseReach = 6;     // pixels from the first vertex that close a polygon
constexpr float kVertexSkip = 2;     // pixels from the last vertex a click is ignored within
constexpr double kCalloutMin = 8;    // points a callout drag needs
constexpr float kMoveMin = 2;        // pixels a move needs
constexpr float kResizeMin = 4;      // pixels a resized comment keeps at least

float screen_distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Comments of these subtypes can be selected by a click, but `select_input` does not start a drag
// on them.
bool markup_subtype(std::string_view s) {
  return s == "Highlight" || s == "Underline" || s == "StrikeOut" || s == "Squiggly";
}

// Tools that work from the text selection instead of the pointer.
bool selection_tool(CommentTool t) {
  return t == CommentTool::Highlight || t == CommentTool::Underline ||
         t == CommentTool::StrikeOut || t == CommentTool::Squiggly || t == CommentTool::Replace;
}

// Screen-space pointer facts gathered once by `comment_layer`. `inside` is true only when `at` is
// set, and `origin` is set only while the context has a drag.
struct PagePointer {
  std::optional<Vec2> at;      // the pointer, when known
  std::optional<Vec2> origin;  // where the current drag's press was
  bool inside = false;
};

void finish_draw(const PageCx& cx, canvas::DocView& view, Gesture::Draw draw) {
  // Erasing needs no tool preferences, so it is handled before the `prefs` check that new comments
  // depend on.
  if (draw.tool == CommentTool::Eraser) {
    if (auto edit = erase(cx, draw.points)) view.queued_edit = std::move(*edit);
    return;
  }
  if (cx.prefs == nullptr) return;
  // A drawing too small to be a shape gives nothing here and leaves `queued_edit` as it was.
  if (auto shape = drawn_shape(draw.tool, draw.points))
    view.queued_edit = new_comment(cx.page, *cx.prefs, draw.tool, std::move(*shape), {});
}

Gesture::Draw* draw_on(CommentView& tools, std::size_t page) {
  if (!tools.gesture) return nullptr;
  auto* d = tools.gesture->get<Gesture::Draw>();
  // The gesture is shared between pages, so a page may continue only a drawing that began on it.
  // The pointer leads into `tools.gesture` and dangles once that is reset.
  return d != nullptr && d->page == page ? d : nullptr;
}

// Ends the gesture, handing back the drawing `d` (the gesture's own) it made.
Gesture::Draw end_draw(CommentView& tools, Gesture::Draw& d) {
  // The drawing is moved out before the reset destroys the gesture that owns it. The caller's `d`
  // must not be used afterwards.
  Gesture::Draw done = std::move(d);
  tools.gesture.reset();
  return done;
}

void open_composer(canvas::DocView& view, CommentView& tools, Composer composer) {
  tools.composer = std::move(composer);
  // The composer is for a new comment, so any earlier selection is dropped.
  view.selected_comment.reset();
}

// Step 7: the comment tools.
void tool_input(loom_ui::gui::Ui& ui, const canvas::PageTurn& turn, const PageCx& cx,
                canvas::DocView& view, CommentView& tools, const PagePointer& pp) {
  auto& ctx = ui.ctx();
  const auto& r = *turn.response;
  const CommentTool tool = cx.tool.comment;
  const Rect page_rect = turn.xform.rect;
  const canvas::FrameClicks clicks = canvas::frame_clicks(ctx);
  const bool primary_click = r.clicked && pp.at && pp.inside;
  const bool double_click = r.clicked && clicks.released_count == 2;
  if (pp.inside && !selection_tool(tool)) {
    if (tool == CommentTool::Caret)
      loom_ui::gui::set_shape(ctx, Shape::Text);
    else
      loom_ui::gui::set_shape(ctx, Shape::Crosshair);
  }
  const auto start_draw = [&] {
    // What counts is that the press was on this page; by the time the drag is recognised, the
    // pointer may already have left it.
    if (!r.drag_started || !pp.origin || !canvas::on_rect(page_rect, *pp.origin)) return;
    // The first point is the press, not the current pointer, so the distance covered before the
    // drag was recognised is not lost.
    tools.gesture = Gesture{Gesture::Draw{tool, cx.page, {cx.to_user(*pp.origin)}}};
    view.selected_comment.reset();
  };
  switch (tool) {
    case CommentTool::Ink:
    case CommentTool::Eraser:
    case CommentTool::Line:
    case CommentTool::Arrow:
    case CommentTool::Square:
    case CommentTool::Circle: {
      start_draw();
      // Looked up after `start_draw`, so a drag that starts in this frame also takes its current
      // position in this frame.
      if (auto* d = draw_on(tools, cx.page); d && pp.at) {
        const Vec2 clamped = clamp_to(page_rect, *pp.at);
        if (tool == CommentTool::Ink || tool == CommentTool::Eraser) {
          // Thins the path by distance on screen, so the spacing looks the same at any zoom. After
          // a point at (10, 10), a pointer at (11, 11) is 1.41 pixels away and skipped, while (11,
          // 12) at 2.24 is kept.
          if (d->points.empty() ||
              screen_distance(cx.to_screen(d->points.back()), clamped) >= kInkStep)
            d->points.push_back(cx.to_user(clamped));
        } else {
          // These shapes need just two points: the press stays and the end is replaced each frame.
          d->points.resize(1);
          d->points.push_back(cx.to_user(clamped));
        }
      }
      // Runs after the update above, so the release position is already in the points when the
      // shape is made.
      if (r.drag_stopped)
        if (auto* d = draw_on(tools, cx.page)) finish_draw(cx, view, end_draw(tools, *d));
      break;
    }
    case CommentTool::Polygon:
    case CommentTool::Polyline:
    case CommentTool::Cloud: {
      auto* d = draw_on(tools, cx.page);
      // An unfinished drawing of another tool counts as none here: a click replaces it and Enter
      // does not finish it.
      if (d != nullptr && d->tool != tool) d = nullptr;
      // Enter is consumed only while a drawing of this tool is open, so otherwise the key stays
      // available to the rest of the interface.
      const bool finish_asked =
          r.clicked ? double_click : (d != nullptr && ctx.consume_key(loom_ui::gui::Key::Enter));
      if (primary_click) {
        const UserPoint p = cx.to_user(*pp.at);
        if (d == nullptr) {
          tools.gesture = Gesture{Gesture::Draw{tool, cx.page, {p}}};
          view.selected_comment.reset();
        } else if (d->points.size() >= 3 && tool != CommentTool::Polyline &&
                   screen_distance(cx.to_screen(d->points.front()), *pp.at) <= kCloseReach) {
          // A click near the first vertex closes the shape and adds no vertex of its own.
          // Polylines are excluded because they stay open.
          finish_draw(cx, view, end_draw(tools, *d));
          // Leaves the whole switch: `d` no longer points at a live drawing.
          break;
        } else if (screen_distance(cx.to_screen(d->points.back()), *pp.at) >= kVertexSkip) {
          // The second click of a double click normally lands within `kVertexSkip` of the first,
          // so it finishes the shape without leaving a duplicate vertex.
          d->points.push_back(p);
        }
      }
      // Looked up again because the click above may have created the drawing, in which case `d` is
      // still null. The gesture ends even when there are too few points, and then no comment is
      // made.
      if (finish_asked)
        if (auto* now = draw_on(tools, cx.page); now && now->tool == tool)
          finish_draw(cx, view, end_draw(tools, *now));
      break;
    }
    case CommentTool::Note:
    case CommentTool::FreeText:
      if (primary_click) {
        const UserPoint u = cx.to_user(*pp.at);
        Composer c;
        c.kind = tool == CommentTool::Note ? Composer::Kind::Note : Composer::Kind::TextBox;
        c.page = cx.page;
        c.anchor = {u[0], u[1]};
        open_composer(view, tools, std::move(c));
      }
      break;
    case CommentTool::Caret:
      if (primary_click) {
        UserPoint u = cx.to_user(*pp.at);
        // Used with the bare click position when there is no text layer or `snapped_caret` finds
        // no suitable glyph.
        double height = 8;
        const auto* info = cx.info();
        if (const auto* layer = view.text_layer(cx.page); info != nullptr && layer != nullptr)
          if (auto snap = snapped_caret(*info, *layer, turn.xform.screen_to_view(*pp.at))) {
            u = snap->first;
            height = snap->second;
          }
        Composer c;
        c.kind = Composer::Kind::Insert;
        c.page = cx.page;
        c.anchor = {u[0], u[1]};
        c.height = height;
        open_composer(view, tools, std::move(c));
      }
      break;
    case CommentTool::Attach:
      if (primary_click) {
        // Only the page and place are recorded here; no edit is queued.
        tools.attach_request = std::pair{static_cast<std::uint64_t>(cx.page),
                                                 cx.to_user(*pp.at)};
        view.selected_comment.reset();
      }
      break;
    case CommentTool::Callout: {
      start_draw();
      if (auto* d = draw_on(tools, cx.page); d && pp.at) {
        // As with a line, the press is kept and the other end follows the pointer.
        d->points.resize(1);
        d->points.push_back(cx.to_user(clamp_to(page_rect, *pp.at)));
      }
      if (r.drag_stopped)
        if (auto* d = draw_on(tools, cx.page)) {
          const Gesture::Draw done = end_draw(tools, *d);
          // Measured between user-space points, unlike the pixel thresholds, so the drag needed on
          // screen grows with the zoom. A shorter drag opens no composer.
          if (done.points.size() == 2 &&
              std::hypot(done.points[0][0] - done.points[1][0],
                         done.points[0][1] - done.points[1][1]) >= kCalloutMin) {
            Composer c;
            c.kind = Composer::Kind::Callout;
            c.page = cx.page;
            // The drag runs from the thing pointed at to the text: the press becomes the tip and
            // the release the anchor.
            c.tip = {done.points[0][0], done.points[0][1]};
            c.anchor = {done.points[1][0], done.points[1][1]};
            open_composer(view, tools, std::move(c));
          }
        }
      break;
    }
    default:
      break;
  }
}

// Screen y grows downwards, so equal signs, (-1, -1) or (1, 1), lie on the diagonal from top left
// to bottom right, and unequal signs on the other.
Shape resize_shape(std::pair<int, int> h) {
  if (h.first == 0) return Shape::ResizeVertical;
  if (h.second == 0) return Shape::ResizeHorizontal;
  return h.first == h.second ? Shape::ResizeNwse : Shape::ResizeNesw;
}

// Step 8: selecting, moving and resizing; true when the pointer was used.
bool select_input(loom_ui::gui::Ui& ui, const canvas::PageTurn& turn, const PageCx& cx,
                  canvas::DocView& view, CommentView& tools, const PagePointer& pp) {
  auto& ctx = ui.ctx();
  const auto& r = *turn.response;
  bool used = false;
  const Annotation* selected = nullptr;
  // The selection is stored as page and index and looked up afresh on each call. `selected` stays
  // null when the comment is on another page, hidden or gone.
  if (view.selected_comment && view.selected_comment->first == cx.page && !cx.comments_hidden)
    selected = cx.find(static_cast<std::size_t>(view.selected_comment->second));
  // 1. Hover.
  if (pp.at && pp.inside) {
    // Handles are tested before comment bodies, here and at the drag start, so a handle wins where
    // it overlaps a comment.
    if (const auto h = handle_at(selected, cx, *pp.at)) {
      loom_ui::gui::set_shape(ctx, resize_shape(*h));
    } else if (const Annotation* a = cx.hit(*pp.at)) {
      loom_ui::gui::set_shape(ctx, !cx.may_annotate || markup_subtype(a->subtype)
                                       ? Shape::PointingHand
                                       : Shape::Move);
    }
  }
  // 2. Drag start.
  if (r.drag_started && pp.origin && canvas::on_rect(turn.xform.rect, *pp.origin)) {
    // Tested at the press, since the pointer has moved on by the time the drag starts. `handle_at`
    // returns nothing for a null `selected`, so a handle here means it can be dereferenced.
    if (const auto h = handle_at(selected, cx, *pp.origin)) {
      Gesture::Resize g{h->first, h->second, cx.page, selected->index, *pp.origin, false, 1};
      // Ink made by fill and sign keeps the proportions it has on screen; the height check avoids
      // dividing by zero.
      if (selected->fill_sign && selected->subtype == "Ink" && cx.pages != nullptr) {
        const Rect s = turn.xform.user_rect(
            *cx.pages, cx.page, {selected->rect[0], selected->rect[1], selected->rect[2], selected->rect[3]});
        if (s.height() > 0) {
          g.keep_aspect = true;
          g.aspect = s.width() / s.height();
        }
      }
      // A picture signature keeps its picture's proportions.
      if (const drag_preview::Cache* drag = cx.signature_drag;
          drag != nullptr && !g.keep_aspect && drag->ratio_known && drag->key &&
          drag->key->page == cx.page && drag->key->index == selected->index &&
          std::isfinite(drag->ratio) && drag->ratio > 0) {
        // The cached ratio is taken only when its key names this page and comment, so one left
        // from another comment is ignored.
        g.keep_aspect = true;
        g.aspect = drag->ratio;
      }
      tools.gesture = Gesture{g};
      used = true;
    } else if (const Annotation* a = cx.hit(*pp.origin); a && !markup_subtype(a->subtype)) {
      // The drag selects the comment even when annotating is not allowed; only the move gesture
      // needs that permission.
      view.selected_comment = std::pair<std::uint64_t, std::uint64_t>{a->page, a->index};
      tools.selection_from_page = true;
      tools.reveal_selection = true;
      if (cx.may_annotate)
        tools.gesture = Gesture{Gesture::Move{cx.page, a->index, *pp.origin}};
      used = true;
    }
  }
  // 3. Drag stop.
  if (tools.gesture && !tools.gesture->get<Gesture::Draw>()) {
    // A copy, because `tools.gesture` is reset below while `move` and `resize` still point into
    // the gesture.
    const Gesture g = *tools.gesture;
    const auto* move = g.get<Gesture::Move>();
    const auto* resize = g.get<Gesture::Resize>();
    const std::size_t gpage = move ? move->page : resize->page;
    if (gpage == cx.page) {
      // The pointer counts as used for as long as the gesture belongs to this page, not just in
      // the frame that ends it.
      used = true;
      if (r.drag_stopped && pp.at) {
        tools.gesture.reset();
        if (move != nullptr) {
          // A shorter drag ends the gesture without queueing an edit, so a shaky click does not
          // nudge the comment.
          if (screen_distance(*pp.at, move->start) >= kMoveMin) {
            // The edit wants a user-space offset, so both ends are converted and subtracted. At 2
            // pixels per unit on an unturned page, 20 pixels right and 10 down give {10, -5}.
            const UserPoint a = cx.to_user(move->start);
            const UserPoint b = cx.to_user(*pp.at);
            view.queued_edit = folium_engine::Edit{folium_engine::Edit::MoveAnnotation{
                cx.page, move->index, {b[0] - a[0], b[1] - a[1]}}};
          }
        } else if (const Annotation* entry = cx.find(resize->index)) {
          // No waiting edit is passed, so the result comes from the stored rectangle and this
          // gesture alone.
          const Rect out = cx.adjusted_rect(*entry, &g, *pp.at, nullptr);
          // A box squeezed below 4 pixels on either side is dropped, and the comment keeps its
          // size.
          if (out.width() >= kResizeMin && out.height() >= kResizeMin)
            view.queued_edit = folium_engine::Edit{
                folium_engine::Edit::ResizeAnnotation{cx.page, resize->index, cx.rect_to_user(out)}};
        }
      }
    }
  }
  // 4, 5. Clicks.
  const canvas::FrameClicks clicks = canvas::frame_clicks(ctx);
  if (r.clicked && pp.at && pp.inside) {
    const Annotation* a = cx.hit(*pp.at);
    // A double click on empty page, or without permission to annotate, does nothing and leaves the
    // selection alone.
    if (clicks.released_count == 2) {
      if (a != nullptr && cx.may_annotate) {
        view.selected_comment = std::pair<std::uint64_t, std::uint64_t>{a->page, a->index};
        Composer c;
        c.kind = Composer::Kind::EditText;
        c.page = cx.page;
        c.index = a->index;
        c.text = a->contents.value_or("");
        // The upper right corner of the comment, as user-space y grows upwards.
        c.anchor = {a->rect[2], a->rect[3]};
        // Set directly because `open_composer` would clear the selection made just above.
        tools.composer = std::move(c);
        used = true;
      }
    } else if (a != nullptr) {
      view.selected_comment = std::pair<std::uint64_t, std::uint64_t>{a->page, a->index};
      tools.selection_from_page = true;
      used = true;
    } else if (!view.selected_comment || view.selected_comment->first == cx.page) {
      // A click on empty page clears a selection on this page only; one on another page is kept.
      view.selected_comment.reset();
    }
  }
  return used;
}

loom_ui::gui::Color style_colour(const ToolStyle& s) {
  const auto channel = [](double c) {
    // Clamped before scaling so an out-of-range value cannot wrap in 8 bits: 0.5 becomes 128 and
    // 1.7 becomes 255.
    return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0, 1.0) * 255));
  };
  return {channel(s.color[0]), channel(s.color[1]), channel(s.color[2]), 255};
}

Rect grown(Rect r, float by) { return {r.x0 - by, r.y0 - by, r.x1 + by, r.y1 + by}; }

// A link of the page under a screen point: the link step, before this layer, takes
// clicks and drags there.
bool link_under(const canvas::RouteInput& in, const canvas::PageTurn& turn, Vec2 p) {
  if (in.links == nullptr || in.pages == nullptr) return false;
  for (const auto& link : *in.links) {
    if (link.page != turn.page) continue;
    const Rect r = turn.xform.user_rect(*in.pages, turn.page,
                                        {link.rect[0], link.rect[1], link.rect[2], link.rect[3]});
    if (canvas::on_rect(r, p)) return true;
  }
  return false;
}

}  // namespace

bool comment_layer(loom_ui::gui::Ui& ui, const canvas::RouteInput& in,
                   const canvas::PageTurn& turn, const PageCx& cx, canvas::DocView& view,
                   CommentView& tools) {
  auto& ctx = ui.ctx();
  const auto& input = ctx.frame_input();
  const auto& r = *turn.response;
  PagePointer pp;
  // `at` stays empty when the mouse position is unknown, so the steps that test it are skipped.
  if (input.mouse_known && canvas::known_point(input.mouse)) pp.at = input.mouse;
  if (ctx.drag()) pp.origin = ctx.drag()->origin;
  pp.inside = pp.at && canvas::on_rect(turn.xform.rect, *pp.at);
  // After a cancel, the layer takes no input at all, not even the secondary click below.
  if (tools.cancelled) return false;
  // The secondary click's place and the comment under it, whatever the tool.
  if (r.secondary_clicked && pp.at && pp.inside) {
    // Kept in user space, so the place still means the same spot if the page is scrolled or
    // zoomed.
    tools.menu_anchor = std::pair{static_cast<std::uint64_t>(cx.page), cx.to_user(*pp.at)};
    if (const Annotation* a = cx.hit(*pp.at))
      view.selected_comment = std::pair<std::uint64_t, std::uint64_t>{a->page, a->index};
    else
      view.selected_comment.reset();
  }
  if (in.tool.is(QuickTool::Kind::Comment)) {
    if (!cx.may_annotate) return false;
    tool_input(ui, turn, cx, view, tools, pp);
    // Text markup tools leave the pointer unclaimed so that text can still be selected. The other
    // comment tools claim it even when nothing was drawn.
    return !selection_tool(in.tool.comment);
  }
  if (in.tool.is(QuickTool::Kind::Select) && !in.preparing) {
    const bool pressed_on_link = pp.origin && link_under(in, turn, *pp.origin);
    const bool on_link = pp.at && link_under(in, turn, *pp.at);
    // A click is judged by where the pointer is, a drag by where it was pressed. Either one on a
    // link belongs to the link, even with a comment beneath it.
    if ((r.clicked && on_link) || (r.drag_started && pressed_on_link)) return false;
    return select_input(ui, turn, cx, view, tools, pp);
  }
  if (in.tool.is(QuickTool::Kind::FillSign)) {
    const Gesture* g = tools.gesture ? &*tools.gesture : nullptr;
    // While the button is held, the press position decides, so a drag that began elsewhere is not
    // taken over when it passes across a signature.
    const std::optional<Vec2> place = input.buttons[0] && pp.origin ? pp.origin : pp.at;
    // When nothing is grabbed, the layer reports the pointer as unused.
    if (fill_grabs(cx, g, view.selected_comment, place))
      return select_input(ui, turn, cx, view, tools, pp);
  }
  return false;
}

void comment_overlays(loom_ui::gui::Ui& ui, const PageCx& cx, const canvas::DocView& view,
                      const CommentView& tools, std::optional<Vec2> pointer) {
  auto painter = ui.painter();
  // The handles and the shapes being drawn keep to the clip the layer has, not the page's.
  auto unclipped = painter.in_current_clip();
  const canvas::PageXform& xf = cx.xform;
  // A quarter turn swaps the sides, so the width on screen then comes from the page's height. `s`
  // is pixels per page unit: 600 units shown 900 pixels wide gives 1.5.
  const float shown_w = xf.rotation % 180 ? xf.size.y : xf.size.x;
  const float s = xf.rect.width() / std::max(shown_w, 1.0f);
  const Gesture* gesture = tools.gesture ? &*tools.gesture : nullptr;
  // 1. The hover frame, 2 points outside each of the comment's rectangles.
  if (gesture == nullptr && pointer)
    if (const Annotation* a = cx.hit(*pointer)) {
      // Shows the frame only where a click could select: any comment under Select, but only fill
      // and sign comments under FillSign.
      const bool tool_ok = cx.tool.is(QuickTool::Kind::Select) ||
                           (cx.tool.is(QuickTool::Kind::FillSign) && a->fill_sign);
      const bool is_selected = view.selected_comment && view.selected_comment->first == a->page &&
                               view.selected_comment->second == a->index;
      if (tool_ok && !is_selected)
        for (const Rect& rect : cx.screen_rects(*a))
          painter.rect_stroke(grown(rect, 2 + 1), kHoverBlue, 1, 2);
    }
  // 2. The selection frame and its handles.
  if (view.selected_comment && view.selected_comment->first == cx.page && cx.annotations &&
      !cx.annotations->empty() && !cx.comments_hidden)
    if (const Annotation* a = cx.find(static_cast<std::size_t>(view.selected_comment->second))) {
      // Text markup is framed quad by quad and gets no handles.
      if (markup_subtype(a->subtype) && !a->quad_points.empty()) {
        for (const Rect& rect : cx.screen_rects(*a))
          painter.rect_stroke(grown(rect, 2 + 0.5f), kSelectionBlue, 1);
      } else {
        // Passing the queued edit keeps the frame at the dropped position while that edit waits.
        const folium_engine::Edit* waiting = view.queued_edit ? &*view.queued_edit : nullptr;
        const Rect frame = grown(cx.adjusted_rect(*a, gesture, pointer, waiting), 2);
        painter.rect_stroke(grown(frame, 0.5f), kSelectionBlue, 1);
        if (cx.may_annotate && resizable(*a))
          for (const auto& h : kHandles) {
            const Vec2 c = handle_point(frame, h);
            unclipped.circle_filled(c, 4.5f, {255, 255, 255, 255}, 16);
            unclipped.circle_stroke(c, 4.5f, kSelectionBlue, 1, 16);
          }
      }
    }
  // 3. The shape being drawn.
  const auto* draw = gesture ? gesture->get<Gesture::Draw>() : nullptr;
  if (draw == nullptr || draw->page != cx.page) return;
  std::vector<Vec2> at;
  at.reserve(draw->points.size() + 1);
  for (const auto& p : draw->points) at.push_back(cx.to_screen(p));
  loom_ui::gui::Color colour = kNoStyleColour;
  double w = 1;
  if (cx.prefs != nullptr)
    for (const auto& st : cx.prefs->styles)
      if (st.tool == command(draw->tool)) {
        colour = style_colour(st);
        w = st.width;
        break;
      }
  // Scales with the zoom, but never thinner than one pixel.
  const float width = std::max(static_cast<float>(w) * s, 1.0f);
  // Two-point shapes are skipped while only the press is known, which also keeps `at[1]` in
  // bounds.
  const bool two = at.size() == 2;
  switch (draw->tool) {
    case CommentTool::Ink:
      unclipped.polyline(at, colour, width);
      break;
    case CommentTool::Line:
      if (two) painter.line(at[0], at[1], colour, width);
      break;
    case CommentTool::Arrow:
      if (two) {
        painter.line(at[0], at[1], colour, width);
        // Unit vector from the tip, `at[1]`, back to the start. Each barb is this vector turned
        // 0.52 radians, about 30 degrees, to one side. A zero length stays a zero vector instead
        // of dividing by zero.
        float dx = at[0].x - at[1].x, dy = at[0].y - at[1].y;
        const float len = std::hypot(dx, dy);
        if (len > 0) {
          dx /= len;
          dy /= len;
        }
        // With a line width of 2 and a scale of 1.5, each barb is (6 + 6) * 1.5 = 18 pixels long.
        const float head = (3 * static_cast<float>(w) + 6) * s;
        for (const float angle : {0.52f, -0.52f}) {
          const float rx = dx * std::cos(angle) - dy * std::sin(angle);
          const float ry = dx * std::sin(angle) + dy * std::cos(angle);
          painter.line(at[1], {at[1].x + head * rx, at[1].y + head * ry}, colour, width);
        }
      }
      break;
    case CommentTool::Square:
      if (two) {
        const Rect box{std::min(at[0].x, at[1].x), std::min(at[0].y, at[1].y),
                       std::max(at[0].x, at[1].x), std::max(at[0].y, at[1].y)};
        // Inside the outline: Dear ImGui centres the stroke half a point inside its rectangle.
        painter.rect_stroke(grown(box, 0.5f - width / 2), colour, width);
      }
      break;
    case CommentTool::Circle:
      if (two) {
        const Vec2 mid{(at[0].x + at[1].x) / 2, (at[0].y + at[1].y) / 2};
        const float rx = std::abs(at[1].x - at[0].x) / 2, ry = std::abs(at[1].y - at[0].y) / 2;
        std::vector<Vec2> ring;
        constexpr int kSteps = 48;
        // Stops one step short of the full turn, so the first point is not repeated and the
        // outline has to be closed by the last argument below.
        for (int i = 0; i < kSteps; ++i) {
          const float t = 6.2831853f * static_cast<float>(i) / kSteps;
          ring.push_back({mid.x + rx * std::cos(t), mid.y + ry * std::sin(t)});
        }
        unclipped.polyline(ring, colour, width, true);
      }
      break;
    case CommentTool::Polygon:
    case CommentTool::Polyline:
    case CommentTool::Cloud: {
      std::vector<Vec2> path = at;
      // Previews the next edge up to the pointer. It goes into a copy, so `at` still counts only
      // the vertices already placed.
      if (pointer) path.push_back(*pointer);
      unclipped.polyline(path, colour, width);
      // The ring marks the first vertex once there are three, the same condition under which
      // `tool_input` lets a click there close the shape.
      if (draw->tool != CommentTool::Polyline && at.size() >= 3)
        unclipped.circle_stroke(at[0], 5, kSelectionBlue, 1, 20);
      break;
    }
    case CommentTool::Callout:
      if (two) {
        painter.line(at[0], at[1], colour, width);
        // A placeholder of 160 by 40 page units, right of and below the drag's end, as there is no
        // text to measure yet.
        const Rect box{at[1].x, at[1].y, at[1].x + 160 * s, at[1].y + 40 * s};
        painter.rect_stroke(grown(box, 0.5f - width / 2), colour, width);
      }
      break;
    case CommentTool::Eraser:
      // 12 pixels wide, so the trail reaches 6 pixels to each side, the distance `erase_tolerance`
      // starts from.
      unclipped.polyline(at, kEraserGrey, 12);
      break;
    default:
      break;
  }
}

}  // namespace folium_ui::comments

namespace folium_ui::canvas {

const Gesture* RouteInput::live_comment_gesture() const {
  // The pointer leads into `comment_tools` and is valid only until that gesture is replaced or
  // reset.
  return comment_tools != nullptr && comment_tools->gesture ? &*comment_tools->gesture : nullptr;
}

}  // namespace folium_ui::canvas
