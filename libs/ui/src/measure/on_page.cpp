// Measuring on a page: the pointer placed in the page's user space, snapped to the
// drawing and held to 45-degree steps, the clicks and keys that place, remove and finish
// points, the live reading and the preview drawn over the page.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "folium/ui/page_pointer.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/render/inspect/page_info.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/page_route.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/measure/measure_ui.hpp"
#include "folium/ui/look/regional.hpp"
#include "loom/ui/gui/cursor_images.hpp"
#include "loom/ui/gui/keys.hpp"

namespace folium_ui::measure_ui {

namespace {

namespace gui = loom_ui::gui;
using folium_measure::Point;
using folium_render::inspect::PageInfo;

constexpr gui::Color kBlue{0, 120, 214, 255};
constexpr gui::Color kGreen{46, 158, 92, 255};
// Once this many points are placed, page_step ignores further clicks as new points; finishing and
// Backspace still work.
constexpr std::size_t kMaxPoints = 2048;
// A distance in user space. A click nearer than this to the last point adds no point, so the
// second click of a double-click on one spot leaves no zero-length side.
constexpr double kSamePoint = 1e-6;
// In screen units, unlike kSamePoint, so the target for closing an area stays the same size at any
// zoom.
constexpr float kCloseArea = 6;

// The page's screen rectangle, displayed size and box, as one mapping between the screen
// and the page's user space in double precision.
struct Mapping {
  // Both members are references: a Mapping must not outlive the page turn and the page list it was
  // made from.
  const canvas::PageXform& xf;
  const PageInfo& info;

  // The page-view point (points from the displayed page's top-left) under a screen point.
  Point view_of(gui::Vec2 s) const {
    // The floor of 0.001 keeps the division defined for a page drawn with no width or height.
    // Without rotation, a pointer 50 into a rectangle 200 wide gives the fraction 0.25, and 150 on
    // a page 600 points wide.
    const double w = std::max<double>(xf.rect.x1 - xf.rect.x0, 0.001);
    const double h = std::max<double>(xf.rect.y1 - xf.rect.y0, 0.001);
    const auto [fx, fy] = folium_render::inspect::unturned_fraction((s.x - xf.rect.x0) / w,
                                                                    (s.y - xf.rect.y0) / h,
                                                                    xf.rotation);
    return {fx * xf.size.x, fy * xf.size.y};
  }
  // Undoes the page's own rotation, where view_of undid the rotation of the view. User space
  // counts y upwards, so y is taken down from the top of the visible box: on an unrotated 612 by
  // 792 page with its box at the origin, view point (306, 198) gives fractions 0.5 and 0.25 and
  // user point (306, 594).
  Point user_of_view(Point p) const {
    const auto [ux, uy] = folium_render::inspect::unturned_fraction(
        p[0] / std::max<double>(info.size[0], 0.001), p[1] / std::max<double>(info.size[1], 0.001),
        info.rotation);
    const auto& b = info.visible_box;
    return {b[0] + ux * (double(b[2]) - b[0]), b[3] - uy * (double(b[3]) - b[1])};
  }
  // The way back through both steps, in reverse order: first the page's rotation, then the view's.
  // Values stay double until the last line, so rounding to float doesn't reach the measured
  // points.
  gui::Vec2 screen_of(Point user) const {
    const auto& b = info.visible_box;
    const double bw = double(b[2]) - b[0];
    const double bh = double(b[3]) - b[1];
    // A box without width or height would divide by zero; its points are put at the start of that
    // axis instead.
    const double ux = bw != 0 ? (user[0] - b[0]) / bw : 0;
    const double uy = bh != 0 ? (b[3] - user[1]) / bh : 0;
    const auto [px, py] = folium_render::inspect::turned_fraction(ux, uy, info.rotation);
    const double vx = px * info.size[0] / std::max<double>(xf.size.x, 0.001);
    const double vy = py * info.size[1] / std::max<double>(xf.size.y, 0.001);
    const auto [fx, fy] = folium_render::inspect::turned_fraction(vx, vy, xf.rotation);
    return {static_cast<float>(xf.rect.x0 + fx * (xf.rect.x1 - xf.rect.x0)),
            static_cast<float>(xf.rect.y0 + fy * (xf.rect.y1 - xf.rect.y0))};
  }
};

// Whether a text field has the keyboard: then the page keys are the field's.
bool typing(gui::Context& ctx) {
  // Focus held by a text field of the context counts, and so does text input wanted by ImGui
  // itself; either one keeps Enter, Backspace and Escape from acting on the points.
  if (const auto id = ctx.focused())
    if (const auto node = ctx.registry().node(*id); node && node->role == gui::Role::TextField)
      return true;
  return ctx.imgui_wants_text_input();
}

double apart(Point a, Point b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

}  // namespace

std::string shown_reading(std::string_view value_text) {
  std::string out = folium_ui::decimals::shown(std::string(value_text));
  // Only a "^2" that ends a unit: after a letter, at the end of the text or before a blank.
  // "²" takes two bytes, as "^2" did.
  for (std::size_t at = out.find("^2"); at != std::string::npos; at = out.find("^2", at + 2)) {
    // In "5 m^2" the mark is found at 3, 3 + 2 is the length and the character before it is "m",
    // so it is replaced. In "m^23" a digit follows and the text stays as it is.
    const bool ends = at + 2 == out.size() || out[at + 2] == ' ';
    if (ends && at > 0 && out[at - 1] != ' ') out.replace(at, 2, "\u00b2");
  }
  return out;
}

namespace {

std::string_view snap_label(folium_measure::snap::SnapKind kind) {
  using K = folium_measure::snap::SnapKind;
  switch (kind) {
    case K::Endpoint:
      return i18n::t("Endpoint");
    case K::Midpoint:
      return i18n::t("Midpoint");
    case K::Intersection:
      return i18n::t("Intersection");
    case K::Path:
      return i18n::t("Path");
  }
  // Reached for a value outside the listed kinds; the caller then paints an empty label.
  return {};
}

// The snapped candidate and its kind; the notices of the page's geometry go to the view.
std::optional<folium_measure::snap::SnapKind> snap_candidate(
    MeasureView& view, const canvas::RouteInput& in, const Mapping& map, std::size_t page,
    Point view_point, Point& candidate) {
  // Dereferenced without a test: page_step has returned already when there is no document.
  const folium_engine::Document& doc = *in.document;
  if (!view.snap_cache || view.snap_cache->page != page ||
      view.snap_cache->generation != doc.generation) {
    // Built once per page and document generation, within the library's limits.
    auto built = doc.measurement_paths(page);
    // A failed build is cached as well, as the error in place of the geometry, so it isn't tried
    // again on each frame but after an edit or a change of page. One page is held at a time.
    MeasureView::SnapCache cache{page, doc.generation, folium_measure::snap::Geometry{}};
    if (built)
      cache.geometry = std::move(*built);
    else
      cache.geometry = std::move(built.error());
    view.snap_cache = std::move(cache);
  }
  // Null when the cache holds the error; the message is then set and the candidate stays where the
  // pointer is.
  const auto* geometry = std::get_if<folium_measure::snap::Geometry>(&view.snap_cache->geometry);
  if (geometry == nullptr) {
    view.message = i18n::describe(std::get<folium_engine::EditError>(view.snap_cache->geometry));
    return std::nullopt;
  }
  if (geometry->truncated)
    view.message =
        std::string(i18n::t("This drawing exceeds the snapping limit; only the first paths are used."));
  else if (geometry->skipped > 0)
    view.message = std::string(i18n::t("Some page content couldn't be read; snapping uses the rest."));
  // The view rotation turns the page on the screen: across the screen is down the page then.
  const bool turned = map.xf.rotation == 90 || map.xf.rotation == 270;
  const double shown_width = turned ? map.xf.size.y : map.xf.size.x;
  // Screen units per displayed page point. A page 600 points wide drawn 1200 wide gives 2, and a
  // sensitivity of 8 then reaches 4 points, so the pull feels the same at each zoom. The floor
  // keeps the next division defined.
  const double per_point = std::max((map.xf.rect.x1 - map.xf.rect.x0) / std::max(shown_width, 0.001), 1e-6);
  const double reach = view.sensitivity / per_point;
  // The geometry is in user space, so the reach is converted by moving the view point sideways by
  // it and measuring how far the user point moved. This needs the candidate still unsnapped. If
  // the conversion fails, the reach in page points serves as it is.
  double tolerance = reach;
  if (auto shifted = doc.measurement_to_user(page, {{view_point[0] + reach, view_point[1]}});
      shifted && shifted->size() == 1)
    tolerance = apart((*shifted)[0], candidate);
  if (view.snap_options.intersections && geometry->intersection_limited(candidate, tolerance))
    view.message = std::string(
        i18n::t("This area has too many overlapping paths; intersection snapping is limited."));
  // A failure and no match within the tolerance are treated alike: the candidate is left unchanged
  // and no kind is returned.
  auto found = geometry->snap(candidate, tolerance, view.snap_options);
  if (!found || !*found) return std::nullopt;
  candidate = (*found)->point;
  return (*found)->kind;
}

}  // namespace

// Handles one page in a fixed order: keys that cancel, the candidate under the pointer, the click,
// the keys that finish or remove, then the drawing. The drawing comes last so that it shows the
// points as the click and keys left them. The result is true when the measuring tool applies and
// the pointer is on this page.
bool page_step(loom_ui::gui::Ui& ui, const canvas::RouteInput& in, const canvas::PageTurn& turn,
               canvas::DocView& dv) {
  if (!in.tool.is(canvas::QuickTool::Kind::Measure)) return false;
  const auto tool = Tool::from_name(in.tool.sub);
  if (!tool || in.document == nullptr || !in.document->editor || !in.permissions.may_annotate ||
      in.pages == nullptr || turn.page >= in.pages->size())
    return false;
  const folium_engine::Document& doc = *in.document;
  if (in.measure_tools == nullptr) return false;
  MeasureView& view = *in.measure_tools;
  auto& ctx = ui.ctx();
  const std::size_t page = turn.page;
  // Points placed with one tool mean nothing to another, so a change of tool drops them before any
  // input is handled.
  if (view.points_tool != tool) {
    view.cancel();
    view.points_tool = tool;
  }
  // Asked once and used for all three keys, so Backspace in the label field doesn't remove a
  // point. Escape is handled before the pointer is looked at and works with the pointer off the
  // page.
  const bool keys_free = !typing(ctx);
  if (keys_free && ctx.consume_key(gui::Key::Escape)) view.cancel();

  const Mapping map{turn.xform, (*in.pages)[page]};
  const auto& input = ctx.frame_input();
  const gui::Vec2 pointer = input.mouse;
  const bool over = input.mouse_known && canvas::known_point(pointer) &&
                    canvas::on_rect(turn.xform.rect, pointer);
  Point candidate{};
  std::optional<folium_measure::snap::SnapKind> snapped;
  if (over) {
    gui::set_shape(ctx, gui::Shape::Crosshair);
    const Point vp = map.view_of(pointer);
    candidate = map.user_of_view(vp);
    // Snapping moves the candidate first and Shift constrains it afterwards, so the 45-degree step
    // holds even where that takes the point off the snapped place.
    if (view.snap) snapped = snap_candidate(view, in, map, page, vp, candidate);
    // The constraint needs a previous point on this same page; back() on an empty list would be
    // undefined.
    const bool drawing_here = view.page == page && !view.points.empty();
    if (drawing_here && (input.mods & static_cast<unsigned>(gui::Modifier::Shift)) != 0)
      candidate = folium_measure::snap::constrain(view.points.back(), candidate);
  }

  // A finished measurement replaces the waiting edit; until then what waits stays.
  const auto end = [&] {
    std::optional<folium_engine::Edit> slot;
    finish(view, slot, doc, page, *tool, in.author);
    if (slot) dv.queued_edit = std::move(*slot);
  };
  if (over && turn.response->clicked) {
    // The points belong to one page. A click on another page drops them and begins there.
    if (view.page != page) {
      view.cancel();
      view.page = page;
    }
    bool place = true;
    // The scale is looked up at the first point and kept for the whole measurement, even if later
    // points fall in another viewport. If it can't be had, the message says why and no point is
    // placed.
    if (view.points.empty()) {
      auto scale = doc.measurement_scale_or(page, candidate, default_scale(in.units));
      if (!scale) {
        view.message = i18n::describe(scale.error());
        place = false;
      } else {
        view.scale = std::move(*scale);
        view.message.reset();
      }
    }
    // Three points are needed before there is an area to close. The pointer itself is compared,
    // not the snapped candidate: 3 across and 4 down from the first point is 5 away, within 6, and
    // closes it. Clearing `place` keeps this click from also adding a point.
    if (place && tool->value == Tool::Area && view.points.size() >= 3) {
      const gui::Vec2 first = map.screen_of(view.points.front());
      if (std::hypot(first.x - pointer.x, first.y - pointer.y) <= kCloseArea) {
        end();
        place = false;
      }
    }
    if (place && view.page == page &&
        (view.points.empty() || apart(view.points.back(), candidate) >= kSamePoint) &&
        view.points.size() < kMaxPoints) {
      view.points.push_back(candidate);
      // These two tools are complete with their second point and need no key or double-click.
      if ((tool->value == Tool::Distance || tool->value == Tool::Calibrate) &&
          view.points.size() == 2)
        end();
    }
  }
  if (view.page == page && !view.points.empty()) {
    const bool finishes = tool->value == Tool::Perimeter || tool->value == Tool::Area;
    // The click of this frame has been handled above, so its point is included. Enter is consumed
    // just for the tools that it finishes; for the others it is left for other users of the key.
    if (finishes && ((over && turn.response->double_clicked) ||
                     (keys_free && ctx.consume_key(gui::Key::Enter))))
      end();
    // The points are tested again because end() has had the view in between, and pop_back on an
    // empty list is undefined.
    if (keys_free && !view.points.empty() && ctx.consume_key(gui::Key::Backspace))
      view.points.pop_back();
  }
  auto painter = ui.painter();
  const bool drawing = view.page == page && !view.points.empty();
  if (drawing) {
    // The preview: the placed points and, while the pointer is on the page, the point it
    // would place.
    std::vector<Point> drawn = view.points;
    // The hovered point goes into the copy, never into the view's points, so moving the pointer
    // leaves nothing behind.
    if (over && apart(view.points.back(), candidate) > kSamePoint) drawn.push_back(candidate);
    if (view.scale) {
      // The result is stored in the view, where the panel reads it too; on an error the last good
      // reading stays and the message changes.
      if (auto r = folium_measure::reading(tool->kind(), drawn, *view.scale))
        view.reading = std::move(*r);
      else
        view.message = i18n::describe(r.error());
    }
    std::vector<gui::Vec2> screen;
    screen.reserve(drawn.size());
    for (const Point& p : drawn) screen.push_back(map.screen_of(p));
    for (std::size_t i = 0; i + 1 < screen.size(); ++i)
      painter.line(screen[i], screen[i + 1], kBlue, 1.5f);
    // With two points the closing side would lie on the one side already drawn, so it starts at
    // three.
    if (tool->value == Tool::Area && screen.size() > 2)
      painter.line(screen.front(), screen.back(), kBlue, 1.5f);
    for (const gui::Vec2& s : screen) painter.circle_filled(s, 3, kBlue);
  }
  if (over) {
    // Mapped back from the candidate and not taken from the pointer, so snapping and the Shift
    // constraint are visible before the click.
    const gui::Vec2 at = map.screen_of(candidate);
    // The ring shows where a click would land, the first point's too.
    if (snapped) {
      painter.circle_stroke(at, 6, kGreen, 1);
      const theme::FontId font = theme::proportional(11);
      const std::string_view label = snap_label(*snapped);
      const float h = theme::text_size(ctx, font, label).y;
      theme::paint_text(ui, {at.x + 10, at.y - 10 - h}, font, kBlue, label);
    }
    if (drawing && view.reading)
      theme::paint_text(ui, {at.x + 12, at.y + 12}, theme::semibold(12), kBlue,
                        shown_reading(view.reading->value_text));
  }
  return over;
}

}  // namespace folium_ui::measure_ui
