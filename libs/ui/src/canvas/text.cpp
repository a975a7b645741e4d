#include "folium/ui/canvas/text.hpp"
#include "folium/engine/edit.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "folium/render/text/queries.hpp"
#include "folium/ui/canvas/marks.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/page_pointer.hpp"
#include "loom/ui/gui/cursor_images.hpp"
#include "loom/ui/gui/window_metrics.hpp"

namespace folium_ui::canvas {

namespace {

namespace text = folium_render::text;
using loom_ui::gui::Modifier;

constexpr loom_ui::gui::Id kClicksKey = 0x7001'57a7'e000'0002ULL;
// Dear ImGui's defaults, for a frame drawn without its context.
constexpr double kDefaultDelay = 0.30;
constexpr float kDefaultDistance = 6.0f;

struct ClickCounter {
  std::uint64_t frame = std::numeric_limits<std::uint64_t>::max();
  FrameClicks clicks;
  std::uint32_t count = 0;
  double last_time = -1e9;
  Vec2 last_pos{-1e30f, -1e30f};
};

float distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

std::uint32_t plus_one(std::uint32_t n) {
  return n == std::numeric_limits<std::uint32_t>::max() ? n : n + 1;
}

bool in_unit(const text::PageText& page, Vec2 p) {
  for (const auto& g : page.glyphs())
    if (p.x >= g.rect.x0 && p.x <= g.rect.x1 && p.y >= g.rect.y0 && p.y <= g.rect.y1) return true;
  return false;
}

bool over_link(const RouteInput& in, const PageTurn& turn, Vec2 pointer) {
  if (in.links == nullptr || in.pages == nullptr) return false;
  for (const auto& link : *in.links) {
    if (link.page != turn.page) continue;
    const Rect r = turn.xform.user_rect(*in.pages, turn.page,
                                        {link.rect[0], link.rect[1], link.rect[2], link.rect[3]});
    if (on_rect(r, pointer)) return true;
  }
  return false;
}

// The word, line or page selection of a multi-click at view point `p`; none when the
// count asks for nothing there.
std::optional<Selection> multi_click(const text::PageText& page, Vec2 p, std::uint32_t count,
                                     bool select_tool) {
  if (count < 2 || (count >= 3 && !select_tool)) return std::nullopt;
  const auto i = text::nearest(page, p.x, p.y);
  if (!i) return std::nullopt;
  if (count == 2) {
    const auto word = text::word_at(page, *i);
    if (!word) return std::nullopt;
    return Selection::range(word->first, word->second);
  }
  if (count == 3) {
    const auto line = line_around(page, *i);
    if (!line) return std::nullopt;
    return Selection::range(line->first, line->second);
  }
  if (page.empty()) return std::nullopt;
  return Selection::range(0, page.size() - 1);
}

void fill(loom_ui::gui::Painter& painter, Rect r, loom_ui::gui::Color c, float rounding) {
  painter.rect_filled(r, c, rounding);
}

// The text-markup comment kind of a tool (0 highlight, 1 underline, 2 strike-out,
// 3 squiggly); none for the other tools.
std::optional<std::uint8_t> markup_kind(const QuickTool& tool) {
  if (!tool.is(QuickTool::Kind::Comment)) return std::nullopt;
  return markup_kind_of(tool.comment);
}

}  // namespace

double double_click_delay() {
  return loom_ui::gui::double_click_time().value_or(kDefaultDelay);
}

float double_click_distance() {
  return loom_ui::gui::double_click_distance().value_or(kDefaultDistance);
}

FrameClicks frame_clicks(loom_ui::gui::Context& ctx) {
  auto& c = ctx.memory<ClickCounter>(kClicksKey);
  if (c.frame == ctx.frame_number()) return c.clicks;
  c.frame = ctx.frame_number();
  c.clicks = {};
  const auto& input = ctx.frame_input();
  const Vec2 p = input.mouse;
  for (auto [button, down] : input.button_changes) {
    if (button != 0) continue;
    if (down) {
      const bool near = input.mouse_known && known_point(p) && known_point(c.last_pos) &&
                        distance(p, c.last_pos) <= double_click_distance();
      c.count = ctx.time() - c.last_time <= double_click_delay() && near ? plus_one(c.count) : 1;
      c.last_time = ctx.time();
      c.last_pos = p;
      c.clicks.pressed = true;
    } else if (c.count > 0) {
      c.clicks.released_count = c.count;
    }
  }
  return c.clicks;
}

Rect view_to_screen(const PageXform& xf, const text::Rect& r) {
  const Vec2 a = xf.place(PageXform::turn({r.x0 / xf.size.x, r.y0 / xf.size.y}, xf.rotation));
  const Vec2 b = xf.place(PageXform::turn({r.x1 / xf.size.x, r.y1 / xf.size.y}, xf.rotation));
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

std::optional<std::pair<std::size_t, std::size_t>> line_around(const text::PageText& page,
                                                               std::size_t i) {
  const auto lines = page.lines();
  if (i >= lines.size()) return std::nullopt;
  std::size_t first = i, last = i;
  while (first > 0 && lines[first - 1] == lines[i]) --first;
  while (last + 1 < lines.size() && lines[last + 1] == lines[i]) ++last;
  return std::pair{first, last};
}

namespace {

// One page's text layer in one frame: what its stages read.
struct TextPass {
  loom_ui::gui::Context& ctx;
  const RouteInput& in;
  const PageTurn& turn;
  const loom_ui::gui::Response& r;
  const PageXform& xf;
  std::size_t page;
  loom_ui::gui::Painter painter;
  DocView& view;
  Vec2 pointer;
  bool pointer_in;
  FrameClicks clicks;
  bool select_tool;

  void paint_marks(const text::PageText& layer);
  void select(const text::PageText& layer);
  void pick_image(bool free);
  void hand_over(const canvas::PageCx& cx, const UseFlags& used);
};

// Find matches: the current one darker, each 1 point larger than its line piece; then the
// selection, and while a rectangle is dragged its edge.
void TextPass::paint_marks(const text::PageText& layer) {
  if (view.find) {
    // The matches are ordered by page: only this page's run is visited.
    const auto& matches = view.find->matches;
    const auto first =
        std::lower_bound(matches.begin(), matches.end(), page,
                         [](const FindMatch& a, std::size_t p) { return a.page < p; });
    for (auto m = static_cast<std::size_t>(first - matches.begin());
         m < matches.size() && matches[m].page == page; ++m) {
      const bool current = view.find->current && *view.find->current == m;
      for (const auto& lr : text::line_rects(layer, matches[m].start, matches[m].end)) {
        Rect s = view_to_screen(xf, lr);
        s = {s.x0 - 1, s.y0 - 1, s.x1 + 1, s.y1 + 1};
        fill(painter, s, current ? kCurrentMatchFill : kMatchFill, 2);
      }
    }
  }
  const bool on_page = view.text_selection && view.text_selection->second == page;
  if (on_page) {
    const Selection& sel = view.text_selection->first;
    for (const auto& sr : sel.rects(layer))
      fill(painter, view_to_screen(xf, sr), kSelectionFill, 1);
    if (const auto* col = std::get_if<Selection::Column>(&sel.value); col && r.dragged) {
      const Rect e = view_to_screen(xf, col->rect);
      // Dear ImGui strokes half a point inside what it is given: grow by that so the
      // line is centred on the edge.
      painter.rect_stroke({e.x0 - 0.5f, e.y0 - 0.5f, e.x1 + 0.5f, e.y1 + 0.5f}, kSelectionEdge,
                          1);
    }
  }
}

// Selecting text with the pointer: the shape over text, presses counted into words, lines
// and the page, drags and releases.
void TextPass::select(const text::PageText& layer) {
  const auto& input = ctx.frame_input();
  const bool shift = (input.mods & static_cast<unsigned>(Modifier::Shift)) != 0;
  const Vec2 p = xf.screen_to_view(pointer);
  const bool on_text = in_unit(layer, p);
  const bool link = over_link(in, turn, pointer);
  const bool rectangle = (input.mods & static_cast<unsigned>(Modifier::Alt)) != 0 ||
                         in.tool.is(QuickTool::Kind::ColumnSelect);
  if (!link && rectangle)
    loom_ui::gui::set_shape(ctx, loom_ui::gui::Shape::Crosshair);
  else if (!link && on_text)
    loom_ui::gui::set_shape(ctx, loom_ui::gui::Shape::Text);
  // Press counting; a second, third or fourth press selects a word, line or the page.
  if (clicks.pressed && !link) {
    const double now = ctx.time();
    if (now - view.presses.last_time <= double_click_delay() && view.presses.last_pos &&
        distance(*view.presses.last_pos, pointer) <= double_click_distance())
      view.presses.count = plus_one(view.presses.count);
    else
      view.presses.count = 1;
    view.presses.last_time = now;
    view.presses.last_pos = pointer;
    if (on_text)
      if (auto sel = multi_click(layer, p, view.presses.count, select_tool))
        view.text_selection = std::pair{*sel, static_cast<std::uint64_t>(page)};
  }
  // Drags start at the unit nearest the press; a word or line the presses made stays.
  const auto origin = ctx.drag() ? std::optional<Vec2>(ctx.drag()->origin) : std::nullopt;
  const Vec2 start = origin.value_or(pointer);
  if (r.drag_started && !link && on_rect(xf.rect, start) && view.presses.count < 2) {
    const Vec2 q = xf.screen_to_view(start);
    if (rectangle) {
      view.text_selection =
          std::pair{Selection::column({q.x, q.y, q.x, q.y}), static_cast<std::uint64_t>(page)};
    } else if (const auto i = text::nearest(layer, q.x, q.y)) {
      view.text_selection =
          std::pair{Selection::range(*i, *i), static_cast<std::uint64_t>(page)};
    } else {
      view.text_selection.reset();
    }
  }
  const bool here = view.text_selection && view.text_selection->second == page;
  if (r.dragged && here) {
    auto& value = view.text_selection->first.value;
    if (auto* col = std::get_if<Selection::Column>(&value)) {
      col->rect.x1 = p.x;
      col->rect.y1 = p.y;
    } else if (const auto i = text::nearest(layer, p.x, p.y)) {
      std::get<Selection::Range>(value).focus = *i;
    }
  }
  if (r.drag_stopped && here && view.text_selection->first.text(layer).empty())
    view.text_selection.reset();
  // Releases: a double or triple click that selected nothing on its press does it now;
  // a plain click extends with Shift and otherwise clears.
  if (r.clicked) {
    bool raised = false;
    if (clicks.released_count == 3) {
      view.presses.count = view.presses.count < 3 ? 3 : plus_one(view.presses.count);
      raised = true;
    } else if (clicks.released_count == 2) {
      view.presses.count = std::max<std::uint32_t>(view.presses.count, 2);
      raised = true;
    }
    if (raised && view.presses.count >= 2 && on_text && (view.presses.count < 3 || select_tool)) {
      if (!view.text_selection)
        if (auto sel = multi_click(layer, p, view.presses.count, select_tool))
          view.text_selection = std::pair{*sel, static_cast<std::uint64_t>(page)};
    } else if (!raised && view.presses.count < 2 && !link) {
      const bool range_here =
          view.text_selection && view.text_selection->second == page &&
          std::holds_alternative<Selection::Range>(view.text_selection->first.value);
      const auto i = range_here && shift ? text::nearest(layer, p.x, p.y) : std::nullopt;
      if (i)
        std::get<Selection::Range>(view.text_selection->first.value).focus = *i;
      else
        view.text_selection.reset();
    }
  }
}

// The page picture under a click, with Select, and its mark.
void TextPass::pick_image(bool free) {
  // A plain click: the keyboard's or the registry's, or a completed primary click.
  const bool plain_click = r.clicked && clicks.released_count < 2;
  if (select_tool && free && pointer_in) {
    if (r.drag_started || (r.clicked && clicks.released_count >= 2)) view.picked_image.reset();
    if (plain_click && in.pages != nullptr && page < in.pages->size()) {
      const auto [x, y] = screen_to_user(xf, (*in.pages)[page], pointer);
      const auto hit = in.image_at ? in.image_at(page, x, y) : std::nullopt;
      if (hit)
        view.picked_image = PickedImage{page, hit->first, hit->second};
      else
        view.picked_image.reset();
    }
  }
  if (view.picked_image && view.picked_image->page == page && in.pages != nullptr) {
    const auto& u = view.picked_image->rect;
    if (std::all_of(u.begin(), u.end(), [](double d) { return std::isfinite(d); })) {
      const Rect s = xf.user_rect(*in.pages, page,
                                  {static_cast<float>(u[0]), static_cast<float>(u[1]),
                                   static_cast<float>(u[2]), static_cast<float>(u[3])});
      painter.rect_filled(s, kPictureFill);
      // Two points outside: the stroke is centred half a point inside what it is given.
      painter.rect_stroke({s.x0 - 1.5f, s.y0 - 1.5f, s.x1 + 1.5f, s.y1 + 1.5f}, kSelectionEdge, 2);
    }
  }
}

// The selection handed to the tools that work on selected text. A gesture the area
// drag owns (it ends on this page this frame, or still runs on another) hands over
// nothing, so that a selection left from before is not marked with it.
void TextPass::hand_over(const canvas::PageCx& cx, const UseFlags& used) {
  const bool double_click = r.clicked && clicks.released_count == 2;
  const bool finished = r.drag_stopped || double_click;
  if (!finished || in.pages == nullptr) return;
  auto& state = tool_state(ctx, view);
  if (used.area || state.area_drag) return;
  const auto take = [&]() -> std::optional<std::vector<Quad>> {
    auto quads = view.selection_quads(*in.pages);
    if (!quads || quads->first != page) return std::nullopt;
    view.text_selection.reset();
    return std::move(quads->second);
  };
  const PageSteps* steps = in.steps;
  if (const auto kind = markup_kind(in.tool); kind && in.permissions.may_annotate) {
    if (steps != nullptr && steps->markup)
      if (auto quads = take())
        view.queued_edit = folium_engine::Edit{folium_engine::Edit::AddAnnotation{steps->markup(
            cx.page, *quads, *kind, cx.prefs, tool_info(cx.tool.comment).command)}};
  } else if (in.tool.is_comment(CommentTool::Replace) && in.permissions.may_annotate) {
    if (in.comment_tools != nullptr && steps != nullptr && steps->replace_text)
      if (auto quads = take()) steps->replace_text(in, page, std::move(*quads));
  } else if (in.tool.is(QuickTool::Kind::Redact) && in.permissions.may_modify) {
    if (auto quads = take()) {
      PendingMarkup marks{page, {}};
      for (const Quad& q : *quads)
        marks.quads.push_back({q[0].first, q[0].second, q[1].first, q[1].second, q[2].first,
                               q[2].second, q[3].first, q[3].second});
      state.pending_markup = std::move(marks);
    }
  }
}

}  // namespace

void text_layer(loom_ui::gui::Ui& ui, const RouteInput& in, const PageTurn& turn,
                const canvas::PageCx& cx, const UseFlags& used, DocView& view) {
  auto& ctx = ui.ctx();
  const auto& input = ctx.frame_input();
  const PageXform& xf = turn.xform;
  const std::size_t page = turn.page;
  const text::PageText* layer = view.text_layer(page);
  const Vec2 pointer = input.mouse;
  const bool free = !used.before_comments() && !used.comments;
  TextPass pass{.ctx = ctx,
                .in = in,
                .turn = turn,
                .r = *turn.response,
                .xf = xf,
                .page = page,
                .painter = ui.painter(),
                .view = view,
                .pointer = pointer,
                .pointer_in = input.mouse_known && known_point(pointer) && on_rect(xf.rect, pointer),
                .clicks = frame_clicks(ctx),
                .select_tool = in.tool.is(QuickTool::Kind::Select)};
  if (layer != nullptr) {
    pass.paint_marks(*layer);
    if (free && selects_text(in) && pass.pointer_in) pass.select(*layer);
  }
  pass.pick_image(free);
  pass.hand_over(cx, used);
}

}  // namespace folium_ui::canvas
