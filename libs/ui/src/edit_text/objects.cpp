// Several page objects of one page selected together and moved with one drag. The page's
// objects are listed once per page and document state; no document access happens while a
// gesture runs, and a move ends in one edit in the tab's queued slot.

#include "folium/ui/edit_text/objects.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "folium/ui/page_pointer.hpp"
#include "folium/engine/document.hpp"
#include "folium/engine/edit.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/page_route.hpp"
#include "folium/ui/edit_text/edit_view.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "loom/ui/gui/context.hpp"
#include "loom/ui/gui/cursor_images.hpp"

namespace folium_ui::object_ui {
namespace {

namespace gui = loom_ui::gui;
using gui::Color;
using gui::Shape;

// Lets a set of page objects be picked by modified clicks or by a dragged band, then moved as a
// group. page_step is the driver: in each frame it reads the pointer and either changes the shared
// ObjectSelection or returns false to leave the input to others. Clicks and bands are tested
// against screen boxes built from the cached inventory, and a finished move becomes a MoveObjects
// edit placed in the view's queue. When the document revision changes, prepare must run before the
// inventory is read again, because it empties the cache and finds the moved objects in the new
// listing. page_overlay and hint_lines only read the selection to show it.
constexpr Color kSelectionBlue{20, 115, 230, 255};
constexpr Color kHoverBlue{14, 81, 161, 179};
constexpr Color kBandFill{2, 9, 18, 20};
constexpr Color kObjectFill{1, 6, 12, 13};

// Identity is kind plus index within one listing; the rectangle and text are ignored, so an object
// that moved still counts as the same one while its index holds.
bool same(const Object& a, const Object& b) { return a.kind == b.kind && a.index == b.index; }

bool contains(const std::vector<Object>& list, const Object& o) {
  return std::any_of(list.begin(), list.end(), [&](const Object& s) { return same(s, o); });
}

bool inside(const Rect& r, Vec2 p) { return p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1; }

// Touching edges count as overlap, so a band that just reaches an object's border selects it.
bool touches(const Rect& a, const Rect& b) {
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

Rect grown(const Rect& r, float by) { return {r.x0 - by, r.y0 - by, r.x1 + by, r.y1 + by}; }

Rect moved_by(const Rect& r, Vec2 d) { return {r.x0 + d.x, r.y0 + d.y, r.x1 + d.x, r.y1 + d.y}; }

// A stroke of `width` lying wholly outside the rectangle.
void outline(gui::Painter painter, const Rect& r, Color colour, float width) {
  // Growing by half the width puts the stroke's centre line outside: with width 2, an edge at 10
  // is stroked along 9 and covers 8 to 10, leaving the object's own area uncovered.
  painter.rect_stroke(grown(r, width / 2), colour, width, 0);
}

void set_notice(ObjectSelection& selection, std::string_view english) {
  selection.notice = std::string(i18n::t(english));
}

// Whether typing waits to be finished: an added text box being typed, or a line editor
// with changes not yet applied.
bool typing_pending(const canvas::RouteInput& in, const edit_text_ui::EditView& edit) {
  // The callbacks in added_items may be unset, so each is tested before it is called.
  return (in.added_items.typing && in.added_items.typing()) ||
         (edit.line_editor && edit.line_editor->has_changes());
}

// The object single-object editing holds on this page: the selected added item, else the
// selected picture, else the line editor's block.
std::optional<Object> single_object(const canvas::RouteInput& in,
                                    const edit_text_ui::EditView& edit, std::size_t page,
                                    const std::vector<Object>& objects) {
  // The pair is kind and index in the numbering of the inventory: 0 for an added item, 1 for a
  // text block, 2 for a picture.
  std::optional<std::pair<std::uint8_t, std::uint64_t>> want;
  const auto added = in.added_items.selected ? in.added_items.selected() : std::nullopt;
  if (added && added->first == page)
    want = std::pair<std::uint8_t, std::uint64_t>{0, added->second};
  else if (edit.images.pick && edit.images.pick->page == page)
    want = std::pair<std::uint8_t, std::uint64_t>{2, edit.images.pick->index};
  else if (edit.line_editor && edit.line_editor->page == page)
    want = std::pair<std::uint8_t, std::uint64_t>{1, edit.line_editor->block};
  // Whatever is being edited must also appear in the listing, otherwise there is no Object to
  // carry over and the group starts without it.
  if (!want) return std::nullopt;
  for (const auto& o : objects)
    if (o.kind == want->first && o.index == want->second) return o;
  return std::nullopt;
}

// True only in a frame where button 0 went down, unlike input.buttons[0], which stays true while
// it is held. Gestures start on this and continue on the other.
bool primary_pressed(const gui::FrameInput& input) {
  return std::any_of(input.button_changes.begin(), input.button_changes.end(),
                     [](const auto& change) { return change.first == 0 && change.second; });
}

}  // namespace

// Ends the selection together with any drag, expected move or held-back press. The notice, the
// cached listings and the generation stay, so a message set just before is still shown and the
// page need not be listed again.
void clear(ObjectSelection& selection) {
  selection.active = false;
  selection.selected.clear();
  selection.drag.reset();
  selection.moved.reset();
  selection.pending_modifier_press.reset();
  selection.pending_press_down = false;
}

// Lists a page on first use and answers from the cache afterwards. A listing that failed is cached
// too, so a page without one is not tried again until prepare empties the cache.
Inventory inventory(ObjectSelection& selection, const folium_engine::Document& doc,
                    std::size_t page) {
  auto it = selection.cache.find(page);
  if (it == selection.cache.end()) {
    // A full cache is dropped whole rather than entry by entry; pages still in use are simply
    // listed again on their next lookup.
    if (selection.cache.size() >= kCachedPages) selection.cache.clear();
    it = selection.cache.emplace(page, doc.editable_objects(page)).first;
  }
  return it->second;
}

bool modified(const gui::FrameInput& input) {
  const gui::Mods mods = input.mods;
  return (mods & gui::Modifier::Shift) || (mods & gui::Modifier::Control) ||
         (mods & gui::Modifier::Super);
}

// The result runs parallel to objects, box i belonging to object i. hit and release_box depend on
// that pairing.
std::vector<Rect> screen_boxes(const canvas::PageXform& xform,
                               const std::vector<folium_render::inspect::PageInfo>& pages,
                               std::size_t page, const std::vector<Object>& objects) {
  std::vector<Rect> out;
  out.reserve(objects.size());
  for (const auto& o : objects)
    out.push_back(xform.user_rect(pages, page,
                                  {static_cast<float>(o.rect[0]), static_cast<float>(o.rect[1]),
                                   static_cast<float>(o.rect[2]), static_cast<float>(o.rect[3])}));
  return out;
}

// Searches kind 0 first, then 1, then 2, and within a kind from the end of the list. If a picture
// at position 5 and a text block at position 3 both lie under the pointer, 3 is returned, because
// kind 1 is tried before kind 2.
std::optional<std::size_t> hit(const std::vector<Object>& objects, const std::vector<Rect>& boxes,
                               Vec2 at) {
  for (std::uint8_t kind = 0; kind <= 2; ++kind)
    for (std::size_t i = std::min(objects.size(), boxes.size()); i-- > 0;)
      if (objects[i].kind == kind && inside(grown(boxes[i], kHitSlack), at)) return i;
  return std::nullopt;
}

Rect bounds(const std::vector<Rect>& boxes) {
  // Starting from an inverted infinite rectangle lets the first box set all four sides. An empty
  // list returns that rectangle, which contains no point.
  constexpr float inf = std::numeric_limits<float>::infinity();
  Rect out{inf, inf, -inf, -inf};
  for (const auto& b : boxes)
    out = {std::min(out.x0, b.x0), std::min(out.y0, b.y0), std::max(out.x1, b.x1),
           std::max(out.y1, b.y1)};
  return out;
}

void toggle(ObjectSelection& selection, const Object& object) {
  auto& list = selection.selected;
  const auto found =
      std::find_if(list.begin(), list.end(), [&](const Object& s) { return same(s, object); });
  // Removal is tried before the limit is checked, so an object can still be taken out of a full
  // selection.
  if (found != list.end()) {
    list.erase(found);
  } else if (list.size() >= kMaxSelected) {
    set_notice(selection, i18n::en("Select at most 1000 objects at a time."));
  } else {
    list.push_back(object);
  }
}

void release_box(ObjectSelection& selection, const std::vector<Object>& objects,
                 const std::vector<Rect>& boxes, const Rect& page_rect) {
  if (!selection.drag) return;
  const ObjectDrag drag = *selection.drag;
  // The drag is copied and then reset, so the gesture is over on every path below, including those
  // that select nothing.
  selection.drag.reset();
  Rect band{std::min(drag.start.x, drag.current.x), std::min(drag.start.y, drag.current.y),
            std::max(drag.start.x, drag.current.x), std::max(drag.start.y, drag.current.y)};
  // The band is cut to the page after its corners are put in order. A drag lying wholly outside
  // the page gives a negative width or height, which fails the threshold test below.
  band = {std::max(band.x0, page_rect.x0), std::max(band.y0, page_rect.y0),
          std::min(band.x1, page_rect.x1), std::min(band.y1, page_rect.y1)};
  // A plain band replaces the selection even when it is too small to select anything, so a simple
  // click on empty space deselects.
  if (!drag.additive) selection.selected.clear();
  if (band.x1 - band.x0 > kDragThreshold && band.y1 - band.y0 > kDragThreshold) {
    // Works on a copy so that a band exceeding the limit adds nothing at all, instead of an
    // arbitrary first part of what it touched.
    std::vector<Object> grown_list = selection.selected;
    for (std::size_t i = 0; i < std::min(objects.size(), boxes.size()); ++i)
      if (touches(boxes[i], band) && !contains(grown_list, objects[i]))
        grown_list.push_back(objects[i]);
    if (grown_list.size() > kMaxSelected)
      set_notice(selection, i18n::en("Select at most 1000 objects at a time."));
    else
      selection.selected = std::move(grown_list);
  }
  // Nothing selected means no active state either; clear also resets what belongs to it.
  if (selection.selected.empty()) clear(selection);
}

// Turns the finished drag into one edit, or into nothing when the pointer hardly moved, another
// edit is waiting or the document gives no offset. The selection itself survives all of these, so
// the user can drag again.
std::optional<folium_engine::Edit> release_move(ObjectSelection& selection,
                                                const folium_engine::Document& doc,
                                                const canvas::PageXform& xform, Vec2 end,
                                                bool edit_waiting) {
  if (!selection.drag) return std::nullopt;
  const ObjectDrag drag = *selection.drag;
  selection.drag.reset();
  const float d = std::hypot(end.x - drag.start.x, end.y - drag.start.y);
  if (d <= kDragThreshold || edit_waiting || selection.selected.empty()) return std::nullopt;
  // Both ends are converted before subtracting, so the distance is measured in view units and does
  // not depend on how far the page is scrolled.
  const Vec2 a = xform.screen_to_view(drag.start);
  const Vec2 b = xform.screen_to_view(end);
  const auto offset = doc.object_move_offset(selection.page, static_cast<double>(b.x) - a.x,
                                             static_cast<double>(b.y) - a.y);
  if (!offset) {
    set_notice(selection, i18n::en("These objects could not be moved. Select them again and try a smaller move."));
    return std::nullopt;
  }
  // The page's edges hold the group as a whole: every member moves by the same offset.
  const auto [dx, dy] = doc.group_move_offset(selection.page, selection.selected, offset->first,
                                              offset->second);
  // A group already held at the page edge may have no room left; an edit that moves nothing is not
  // made.
  if (dx == 0 && dy == 0) return std::nullopt;
  std::vector<Object> moved = selection.selected;
  std::vector<folium_edit::objects::ObjectTarget> targets;
  targets.reserve(moved.size());
  for (auto& o : moved) {
    // Both corners shift by the same amount, keeping the size: with dx 5 and dy -2, {10, 20, 30,
    // 40} becomes {15, 18, 35, 38}. These are the positions prepare later looks for.
    o.rect = {o.rect[0] + dx, o.rect[1] + dy, o.rect[2] + dx, o.rect[3] + dy};
    targets.push_back(o.target());
  }
  // The selected list keeps its old rectangles and indices for now; prepare replaces it once the
  // new revision is seen.
  selection.moved = std::move(moved);
  return folium_engine::Edit(folium_engine::Edit::MoveObjects{selection.page, std::move(targets), {dx, dy}});
}

// Brings the selection over to a new document revision. Old listings and an unfinished drag are
// dropped, and after a move each object is looked up again, since its index may differ in the new
// listing.
void prepare(ObjectSelection& selection, const folium_engine::Document& doc,
             std::uint64_t generation) {
  selection.cache.clear();
  selection.generation = generation;
  selection.drag.reset();
  if (!selection.moved || !selection.active) {
    selection.moved.reset();
    return;
  }
  // Taken out before anything can fail, so an expected move is matched against one revision only.
  const std::vector<Object> moved = std::move(*selection.moved);
  selection.moved.reset();
  const Inventory fresh = inventory(selection, doc, selection.page);
  if (!fresh) {
    clear(selection);
    return;
  }
  std::vector<Object> found;
  for (const auto& m : moved) {
    const Object* match = nullptr;
    std::size_t matches = 0;
    for (const auto& o : *fresh) {
      // Indices are not compared; kind, label and text must agree, and the rectangle must lie
      // where the move should have put it.
      if (o.kind != m.kind || o.label != m.label || o.text != m.text) continue;
      bool near = true;
      // Written as a negated comparison so that a NaN coordinate counts as not near. With a
      // tolerance of 0.01, 15.004 matches an expected 15, while 15.02 does not.
      for (std::size_t k = 0; k < 4; ++k)
        if (!(std::fabs(o.rect[k] - m.rect[k]) <= 0.01)) near = false;
      if (near) {
        match = &o;
        ++matches;
      }
    }
    // No match or several matches drops the whole selection: guessing between two identical
    // objects could make the next move act on the wrong one.
    if (matches != 1) {
      clear(selection);
      return;
    }
    if (!contains(found, *match)) found.push_back(*match);
  }
  selection.selected = std::move(found);
}

// Ends single-object editing in all its forms. Callers must read single_object first, because this
// resets the state it looks at.
void leave_single(const canvas::RouteInput& in, edit_text_ui::EditView& edit) {
  if (in.added_items.leave) in.added_items.leave();
  edit.images.pick.reset();
  edit.line_editor.reset();
  edit.text_blocks.drag.reset();
}

// Returns true when the group selection has dealt with this page's turn and false when
// single-object editing may have it. The order matters: typing is checked first, then a running
// gesture, then a new press, and last the resting state.
bool page_step(gui::Ui& ui, const canvas::RouteInput& in, const canvas::PageTurn& turn,
               canvas::DocView& view) {
  if (in.edit_tools == nullptr) return false;
  edit_text_ui::EditView& tools = *in.edit_tools;
  ObjectSelection& sel = tools.objects;
  if (!in.tool.is(canvas::QuickTool::Kind::EditText) || !in.permissions.may_modify) {
    if (sel.active) clear(sel);
    return false;
  }
  if (in.document == nullptr || turn.response == nullptr || in.pages == nullptr ||
      turn.page >= in.pages->size())
    return false;
  // Has to come before any use of the inventory below, which would otherwise answer from listings
  // of the earlier revision.
  if (sel.generation != in.revision) prepare(sel, *in.document, in.revision);
  auto& ctx = ui.ctx();
  const auto& input = ctx.frame_input();
  const bool here = sel.active && sel.page == turn.page;
  // The key is consumed only when there is something to deselect here; otherwise Escape stays
  // available to others.
  if (here && !sel.selected.empty() && ctx.consume_key(gui::Key::Escape)) {
    clear(sel);
    return true;
  }
  const bool pointer_known = input.mouse_known && canvas::known_point(input.mouse);
  const Vec2 pointer = input.mouse;
  // Before the first frame the visible area is unbounded.
  const bool in_view = !std::isfinite(view.drawn.viewport.x0) || canvas::on_rect(view.drawn.viewport, pointer);
  const bool on_page = pointer_known && canvas::on_rect(turn.xform.rect, pointer) && in_view;
  const bool pressed = primary_pressed(input);
  const bool with_modifier = modified(input);

  // Typing waits: a modified press is held back with a notice; the editor keeps its focus.
  if (typing_pending(in, tools)) {
    // Remembers a held-back press until its button is up. The release frame still finds
    // pending_press_down true and is swallowed as well; the frame after that returns false again.
    const bool held = sel.pending_modifier_press == turn.page && sel.pending_press_down;
    if (held || (pressed && with_modifier && on_page)) {
      sel.switching = true;
      sel.pending_modifier_press = turn.page;
      sel.pending_press_down = input.buttons[0];
      if (pressed && with_modifier)
        set_notice(sel, i18n::en("Finish or discard the text being edited before selecting several objects."));
      return true;
    }
    sel.switching = false;
    return false;
  }
  sel.switching = false;
  sel.pending_modifier_press.reset();
  sel.pending_press_down = false;

  // A gesture under way on this page.
  if (here && sel.drag) {
    // Without a known pointer position the last one stands, so the gesture can still end at a
    // sensible place.
    if (pointer_known) sel.drag->current = pointer;
    if (input.buttons[0]) {
      gui::set_shape(ctx, sel.drag->box ? Shape::Crosshair : Shape::Grabbing);
      return true;
    }
    if (sel.drag->box) {
      const Inventory listed = inventory(sel, *in.document, turn.page);
      // If the page can no longer be listed, the band ends over an empty list, which still
      // finishes the drag.
      const std::vector<Object> objects = listed ? *listed : std::vector<Object>{};
      release_box(sel, objects, screen_boxes(turn.xform, *in.pages, turn.page, objects),
                  turn.xform.rect);
      gui::set_shape(ctx, Shape::Crosshair);
      return true;
    }
    const float d = std::hypot(sel.drag->current.x - sel.drag->start.x,
                               sel.drag->current.y - sel.drag->start.y);
    if (d <= kDragThreshold && turn.response->double_clicked) {
      // A double click inside the selection goes back to editing one object.
      clear(sel);
      return false;
    }
    // A waiting edit makes release_move return nothing, so the one in the slot is never
    // overwritten here.
    if (auto edit = release_move(sel, *in.document, turn.xform, sel.drag->current,
                                 view.queued_edit.has_value()))
      view.queued_edit = std::move(*edit);
    gui::set_shape(ctx, Shape::Grabbing);
    return true;
  }

  if (pressed && on_page) {
    const Inventory listed = inventory(sel, *in.document, turn.page);
    if (!listed) {
      // A plain press on a page that cannot be listed goes on to single-object editing; only the
      // modified press needs an explanation.
      if (!with_modifier) return false;
      set_notice(sel, i18n::en("This page contains objects that cannot be selected together."));
      return true;
    }
    const std::vector<Rect> boxes = screen_boxes(turn.xform, *in.pages, turn.page, *listed);
    const auto found = hit(*listed, boxes, pointer);
    if (with_modifier) {
      if (!here) {
        // Looked up before leave_single runs below, so the object being edited becomes the first
        // member of the new group. If the click lands on that same object, toggle takes it out
        // again.
        const auto single = single_object(in, tools, turn.page, *listed);
        clear(sel);
        sel.active = true;
        sel.page = turn.page;
        if (single) sel.selected.push_back(*single);
      }
      // On an object the modified press toggles it at once; on empty space it starts an additive
      // band that keeps what is already selected.
      if (found)
        toggle(sel, (*listed)[*found]);
      else
        sel.drag = ObjectDrag{pointer, pointer, true, true};
      leave_single(in, tools);
      view.page = turn.page;
      return true;
    }
    // The whole rectangle around the group can be grabbed, including gaps between its members. A
    // double click is left out so that it reaches single-object editing.
    if (here && !sel.selected.empty() &&
        inside(bounds(screen_boxes(turn.xform, *in.pages, turn.page, sel.selected)), pointer) &&
        !turn.response->double_clicked) {
      sel.drag = ObjectDrag{pointer, pointer, false, false};
      return true;
    }
    // The group ends before the press is handed on, so a press on an object outside it goes to
    // single-object editing with no group left active.
    clear(sel);
    if (found) return false;
    leave_single(in, tools);
    // Active is set although nothing is selected yet; without it the next frame would not see this
    // page as the one with the drag, and the band would stall.
    sel.active = true;
    sel.page = turn.page;
    view.page = turn.page;
    sel.drag = ObjectDrag{pointer, pointer, true, false};
    return true;
  }

  // While a group is selected here the turn stays claimed even without a press, with the open hand
  // shown only over the area that can be grabbed.
  if (here && !sel.selected.empty()) {
    if (on_page &&
        inside(bounds(screen_boxes(turn.xform, *in.pages, turn.page, sel.selected)), pointer))
      gui::set_shape(ctx, Shape::OpenHand);
    return true;
  }
  return false;
}

void page_overlay(gui::Ui& ui, const canvas::RouteInput& in, const canvas::PageTurn& turn) {
  if (in.edit_tools == nullptr) return;
  const ObjectSelection& sel = in.edit_tools->objects;
  if (!in.tool.is(canvas::QuickTool::Kind::EditText) || in.pages == nullptr || !sel.active ||
      sel.page != turn.page || turn.page >= in.pages->size())
    return;
  auto painter = ui.painter();
  // During a move only the drawn boxes follow the pointer; the objects' rectangles stay unchanged
  // until release.
  Vec2 offset{0, 0};
  if (sel.drag && !sel.drag->box)
    offset = {sel.drag->current.x - sel.drag->start.x, sel.drag->current.y - sel.drag->start.y};
  std::vector<Rect> boxes = screen_boxes(turn.xform, *in.pages, turn.page, sel.selected);
  for (auto& box : boxes) {
    box = moved_by(box, offset);
    painter.rect_filled(box, kObjectFill, 0);
    outline(painter, box, kSelectionBlue, 1.5f);
  }
  // One object needs no second frame; from two on, a frame set off by kGroupGap shows the area
  // that moves together.
  if (boxes.size() > 1) outline(painter, grown(bounds(boxes), kGroupGap), kHoverBlue, 1);
  if (sel.drag && sel.drag->box) {
    const auto& d = *sel.drag;
    const Rect page = turn.xform.rect;
    // Cut to the page in the same way as in release_box, so the band on screen is the area that
    // will select.
    const Rect band{std::max(std::min(d.start.x, d.current.x), page.x0),
                    std::max(std::min(d.start.y, d.current.y), page.y0),
                    std::min(std::max(d.start.x, d.current.x), page.x1),
                    std::min(std::max(d.start.y, d.current.y), page.y1)};
    if (band.x1 > band.x0 && band.y1 > band.y0) {
      painter.rect_filled(band, kBandFill, 0);
      outline(painter, band, kSelectionBlue, 1);
    }
  }
}

std::vector<std::string> hint_lines(const ObjectSelection& selection) {
  std::vector<std::string> out;
  // An active selection may be empty, as during a first band drag, and then still gets the
  // starting hint.
  if (selection.active && !selection.selected.empty()) {
    out.push_back(i18n::trn(i18n::current(), selection.selected.size(), "{n} object selected",
                            "{n} objects selected"));
    out.emplace_back(i18n::t("Drag the selection to move it. Esc clears the selection."));
  } else {
    out.emplace_back(
        i18n::t("Shift-click to select several objects. Drag empty space to select an area."));
  }
  return out;
}

}  // namespace folium_ui::object_ui
