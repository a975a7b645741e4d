// The image layer of "Edit text & images" on one page: outlines, the hovered and the selected
// picture with its corner grips, moving and proportional resizing, Delete, and opening the
// picture's menu. A gesture ends in at most one edit in the tab's queued slot.

#include "folium/ui/edit_text/images.hpp"

#include <algorithm>
#include <cmath>

#include "folium/ui/page_pointer.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/run_edit_features.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/page_route.hpp"
#include "folium/ui/edit_text/edit_view.hpp"
#include "loom/ui/gui/cursor_images.hpp"

namespace folium_ui::edit_text_ui {
namespace {

using loom_ui::gui::Color;
using loom_ui::gui::Shape;
using Mode = ImagePick::Mode;

// Paints the pictures of one page and turns pointer and key input into a pick, a menu or a queued
// edit, all kept in the tab's ImagesView and the view's edit slot. A pick rests in Selected, goes
// to Moving or Resizing when a drag starts on it, and returns to Selected when the drag ends.
// During the drag only a preview box is computed from the press point and the pointer; the
// document is not touched until the release queues a Move in user space. image_grip tells whether
// the picked picture has first claim on the pointer, and image_layer uses the same answer to
// decide between text and pictures.
constexpr Color kBlue{20, 115, 230, 255};
// The translucent blues are kBlue with all four channels scaled, colour as well as alpha: 70
// percent of 20, 115, 230, 255 rounds to 14, 81, 161, 179. A new shade has to scale the colour
// channels too.
constexpr Color kBlue70{14, 81, 161, 179};
constexpr Color kBlue35{7, 40, 81, 89};
constexpr Color kBlue4{1, 5, 9, 10};
constexpr Color kWhite{255, 255, 255, 255};

float distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A stroke of `width` lying wholly outside the box.
void outline(loom_ui::gui::Painter painter, const Rect& box, Color colour, float width) {
  // Growing the box by half the stroke width puts the inner side of the stroke on the box edge: at
  // width 1.5 an edge at 10 is stroked along 9.25.
  const float h = width / 2;
  painter.rect_stroke({box.x0 - h, box.y0 - h, box.x1 + h, box.y1 + h}, colour, width);
}

void corner_squares(loom_ui::gui::Painter painter, const Rect& box) {
  for (const Vec2 c : corners(box)) {
    const Rect square{c.x - kGrip / 2, c.y - kGrip / 2, c.x + kGrip / 2, c.y + kGrip / 2};
    painter.rect_filled(square, kWhite);
    painter.rect_stroke(square, kBlue, 1);
  }
}

void selected_look(loom_ui::gui::Painter painter, const Rect& box) {
  painter.rect_filled(box, kBlue4);
  outline(painter, box, kBlue, 1.5f);
  corner_squares(painter, box);
}

// The page's pictures for the document state in force, read again only when it moved on.
const std::vector<folium_engine::PageImage>& page_list(const canvas::RouteInput& in,
                                                       ImagesView& view, std::size_t page) {
  auto& cache = view.cache;
  auto it = cache.find(page);
  // An entry from another revision counts as a miss and is overwritten, so each page keeps one
  // list at most. Without a page_images callback an empty list is stored.
  if (it == cache.end() || it->second.first != in.revision) {
    auto listed = std::make_shared<const std::vector<folium_engine::PageImage>>(
        in.page_images ? in.page_images(page) : std::vector<folium_engine::PageImage>{});
    it = cache.insert_or_assign(page, std::pair{in.revision, std::move(listed)}).first;
  }
  // The reference stays good until this page's entry is replaced. Callers may hold it while asking
  // again within the same revision, as that is a cache hit.
  return *it->second.second;
}

// The screen boxes of the pictures: their visible parts; empty for a picture with none.
std::vector<Rect> screen_boxes(const canvas::RouteInput& in, const canvas::PageTurn& turn,
                               const std::vector<folium_engine::PageImage>& images) {
  std::vector<Rect> out;
  out.reserve(images.size());
  for (const auto& image : images) {
    // A picture without a visible part still gets an entry, so that boxes[i] goes with images[i].
    // Leaving it out would shift every later index.
    if (!image.visible || in.pages == nullptr || turn.page >= in.pages->size()) {
      out.push_back({});
      continue;
    }
    const auto& b = image.bbox;
    out.push_back(turn.xform.user_rect(*in.pages, turn.page,
                                       {static_cast<float>(b[0]), static_cast<float>(b[1]),
                                        static_cast<float>(b[2]), static_cast<float>(b[3])}));
  }
  return out;
}

// Whether the screen point lies on the picture itself, through the view's and the page's
// rotation into user space.
bool on_picture(const canvas::RouteInput& in, const canvas::PageTurn& turn,
                const folium_engine::PageImage& image, Vec2 point) {
  if (in.pages == nullptr || turn.page >= in.pages->size() || !canvas::known_point(point))
    return false;
  const auto [x, y] = canvas::screen_to_user(turn.xform, (*in.pages)[turn.page], point);
  return image.covers(x, y);
}

// Text input can come from two places, a focused text field in the registry or ImGui, and either
// one keeps Delete and Backspace away from the picture.
bool keyboard_taken(loom_ui::gui::Context& ctx) {
  if (const auto id = ctx.focused())
    if (const auto node = ctx.registry().node(*id);
        node && node->role == loom_ui::gui::Role::TextField)
      return true;
  return ctx.imgui_wants_text_input();
}

// The pick when it names a picture of this page that the list still has.
ImagePick* pick_here(ImagesView& view, std::size_t page, std::size_t count) {
  // A pick on another page or past the end of the list is ignored, not cleared. The pointer
  // returned leads into view.pick, so it must not be used after that is reset.
  auto& pick = view.pick;
  if (!pick || pick->page != page || pick->index >= count) return nullptr;
  return &*pick;
}

// The box a running gesture shows.
Rect preview(const ImagePick& pick, const Rect& box, Vec2 pointer) {
  if (pick.mode == Mode::Moving)
    return {box.x0 + pointer.x - pick.press.x, box.y0 + pointer.y - pick.press.y,
            box.x1 + pointer.x - pick.press.x, box.y1 + pointer.y - pick.press.y};
  return resized(box, pick.anchor, pick.press, pointer);
}

}  // namespace

// The order is a rule other code leans on: top left, top right, bottom left, bottom right. It
// makes 3 - i the corner opposite i, and puts 0 and 3 on the same diagonal, which decides the
// cursor shape.
std::array<Vec2, 4> corners(const Rect& box) {
  return {Vec2{box.x0, box.y0}, Vec2{box.x1, box.y0}, Vec2{box.x0, box.y1}, Vec2{box.x1, box.y1}};
}

// The reach is a circle of radius kGrip, wider than the painted square, which extends only half of
// that to each side. On a box so small that the circles overlap, the first corner in order wins.
std::optional<std::size_t> grabbed_corner(const Rect& box, Vec2 point) {
  const auto all = corners(box);
  for (std::size_t i = 0; i < all.size(); ++i)
    if (distance(all[i], point) <= kGrip) return i;
  return std::nullopt;
}

Rect resized(const Rect& box, Vec2 anchor, Vec2 press, Vec2 pointer) {
  const float w = std::max(box.x1 - box.x0, 1.0f), h = std::max(box.y1 - box.y0, 1.0f);
  // The signs say on which side of the anchor the grabbed corner lies, so that pulling away from
  // the anchor counts as growth for all four corners.
  const float sx = press.x - anchor.x < 0 ? -1.0f : 1.0f;
  const float sy = press.y - anchor.y < 0 ? -1.0f : 1.0f;
  const float rx = (pointer.x - press.x) * sx / w, ry = (pointer.y - press.y) * sy / h;
  // The axis with the larger movement decides, whatever its sign: -0.3 across and 0.2 down shrink
  // the box to 0.7.
  const float change = std::fabs(rx) > std::fabs(ry) ? rx : ry;
  const float factor = std::max(1 + change, kSmallestScale);
  const float nw = factor * w, nh = factor * h;
  const float x0 = sx < 0 ? anchor.x - nw : anchor.x, y0 = sy < 0 ? anchor.y - nh : anchor.y;
  return {x0, y0, x0 + nw, y0 + nh};
}

// Applies to `inner` the shift and scale that take `from` to `to`. When 0 to 100 becomes 0 to 200,
// an inner span from -50 to 150 becomes -100 to 300.
Rect carried(const Rect& inner, const Rect& from, const Rect& to) {
  const auto scale = [](float old_extent, float new_extent) {
    const float s = new_extent / old_extent;
    // An extent of almost nothing would give a huge or undefined ratio, so that axis is only
    // shifted and keeps its size.
    return old_extent <= 0.001f || !std::isfinite(s) ? 1.0f : s;
  };
  const float sx = scale(from.x1 - from.x0, to.x1 - to.x0);
  const float sy = scale(from.y1 - from.y0, to.y1 - to.y0);
  return {to.x0 + (inner.x0 - from.x0) * sx, to.y0 + (inner.y0 - from.y0) * sy,
          to.x0 + (inner.x1 - from.x0) * sx, to.y0 + (inner.y1 - from.y0) * sy};
}

Rect clipped(const Rect& box, const Rect& bounds) {
  const Rect r{std::max(box.x0, bounds.x0), std::max(box.y0, bounds.y0),
               std::min(box.x1, bounds.x1), std::min(box.y1, bounds.y1)};
  // Boxes that do not meet would leave an inverted rectangle, so the result is the zero one
  // instead.
  return empty(r) ? Rect{} : r;
}

// The comparisons are negated so that a NaN coordinate also counts as empty.
bool empty(const Rect& box) { return !(box.x1 > box.x0) || !(box.y1 > box.y0); }

bool image_grip(loom_ui::gui::Ui& ui, const canvas::RouteInput& in, const canvas::PageTurn& turn) {
  if (!in.tool.is(canvas::QuickTool::Kind::EditText) || !in.permissions.may_modify ||
      in.edit_tools == nullptr)
    return false;
  ImagesView& pictures = in.edit_tools->images;
  const auto& images = page_list(in, pictures, turn.page);
  const ImagePick* pick = pick_here(pictures, turn.page, images.size());
  if (pick == nullptr) return false;
  // A running move or resize keeps its claim wherever the pointer goes. A picture that is merely
  // selected claims it only near a corner.
  if (pick->mode != Mode::Selected) return true;
  auto& ctx = ui.ctx();
  const auto& input = ctx.frame_input();
  Vec2 pointer = input.mouse;
  // While a drag is on, the place where it began is tested, since the pointer may already have
  // left the corner.
  if (input.buttons[0] && ctx.drag()) pointer = ctx.drag()->origin;
  if (!input.mouse_known || !canvas::known_point(pointer)) return false;
  const Rect box = screen_boxes(in, turn, images)[pick->index];
  return !empty(box) && grabbed_corner(box, pointer).has_value();
}

bool image_layer(loom_ui::gui::Ui& ui, const canvas::RouteInput& in, const canvas::PageTurn& turn,
                 canvas::DocView& view, bool text_used) {
  if (!in.tool.is(canvas::QuickTool::Kind::EditText) || !in.permissions.may_modify ||
      turn.response == nullptr || in.edit_tools == nullptr)
    return false;
  ImagesView& pictures = in.edit_tools->images;
  auto& ctx = ui.ctx();
  const auto& input = ctx.frame_input();
  const auto& r = *turn.response;
  const auto& images = page_list(in, pictures, turn.page);
  if (images.empty()) return false;
  const std::vector<Rect> boxes = screen_boxes(in, turn, images);
  // image_grip asks page_list for the same page and revision, so the cached list is not replaced
  // and `images` stays valid across the call.
  const bool grip = image_grip(ui, in, turn);
  const Vec2 pointer = input.mouse;
  const bool pointer_ok = input.mouse_known && canvas::known_point(pointer);
  ImagePick* pick = pick_here(pictures, turn.page, images.size());
  auto painter = ui.painter();

  // Hover: the topmost picture under the pointer, on the picture itself.
  std::optional<std::size_t> hovered;
  if (pointer_ok)
    for (std::size_t i = images.size(); i-- > 0;)
      if (!empty(boxes[i]) && canvas::on_rect(boxes[i], pointer) &&
          on_picture(in, turn, images[i], pointer)) {
        hovered = i;
        break;
      }
  // Beyond kOutlineAll pictures, only the hovered and the picked one get the faint outline.
  const bool all = images.size() <= kOutlineAll;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    if (empty(boxes[i])) continue;
    const bool wanted = all || hovered == i || (pick != nullptr && pick->index == i);
    if (wanted) outline(painter, boxes[i], kBlue35, 0.75f);
  }
  if (hovered && (pick == nullptr || pick->index != *hovered))
    outline(painter, boxes[*hovered], kBlue70, 1.5f);
  const Rect selected_box = pick != nullptr ? boxes[pick->index] : Rect{};
  // During a gesture the selected look is drawn on the preview box instead, so the old position
  // does not show it as well.
  if (pick != nullptr && pick->mode == Mode::Selected && !empty(selected_box))
    selected_look(painter, selected_box);

  // Text that took the pointer goes before pictures, except at a grip. image_grip also answers
  // true for a running gesture, so text under the moving pointer cannot cut it off. The painting
  // above happens in either case.
  if (text_used && !grip) return false;
  bool used = hovered.has_value() || grip;

  // A running gesture: the preview follows the pointer until the button comes up.
  if (pick != nullptr && pick->mode != Mode::Selected) {
    used = true;
    const Vec2 at = pointer_ok ? pointer : pick->press;
    const Rect shown = preview(*pick, selected_box, at);
    if (!r.drag_stopped && input.buttons[0]) {
      // Only the drawing is cut to the page. The edit below is worked out from the uncut box, so a
      // picture may be dropped partly outside the page.
      const Rect inside = clipped(shown, turn.xform.rect);
      if (!empty(inside)) selected_look(painter, inside);
      if (pick->mode == Mode::Moving) {
        loom_ui::gui::set_shape(ctx, Shape::Grabbing);
      } else {
        // The anchor and the press point span a diagonal. Equal signs mean it runs from top left
        // to bottom right, as from (0,0) to (100,50); opposite signs mean the other one.
        const float dx = pick->press.x - pick->anchor.x, dy = pick->press.y - pick->anchor.y;
        const bool same = dx == 0 || dy == 0 || (dx > 0) == (dy > 0);
        loom_ui::gui::set_shape(ctx, same ? Shape::ResizeNwse : Shape::ResizeNesw);
      }
      return true;
    }
    // The mode is reset before the returns below, so the gesture ends even when no edit comes of
    // it.
    pick->mode = Mode::Selected;
    if (shown == selected_box || in.pages == nullptr || turn.page >= in.pages->size()) return true;
    const auto& image = images[pick->index];
    const auto& p = image.placed_box();
    const Rect placement = turn.xform.user_rect(
        *in.pages, turn.page,
        {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]),
         static_cast<float>(p[3])});
    // The user drags the visible part, while the edit takes the whole placement, which can be
    // larger when the picture is cropped. The same shift and scale are therefore carried over to
    // the placement.
    const Rect moved = carried(placement, selected_box, shown);
    const auto& info = (*in.pages)[turn.page];
    // Turning into user space can swap the order of the corners, as y grows downwards on screen
    // and upwards on the page. The smaller and larger values are therefore sorted out for the
    // edit.
    const auto a = canvas::screen_to_user(turn.xform, info, {moved.x0, moved.y0});
    const auto b = canvas::screen_to_user(turn.xform, info, {moved.x1, moved.y1});
    using Edit = folium_engine::Edit;
    view.queued_edit = Edit{Edit::EditImage{
        turn.page, pick->index,
        folium_engine::ImageEdit::Move{{std::min(a.first, b.first), std::min(a.second, b.second),
                                        std::max(a.first, b.first), std::max(a.second, b.second)}}}};
    return true;
  }

  // The cursor over the pictures.
  if (pointer_ok && pick != nullptr && !empty(selected_box)) {
    if (const auto corner = grabbed_corner(selected_box, pointer))
      loom_ui::gui::set_shape(ctx, *corner == 0 || *corner == 3 ? Shape::ResizeNwse : Shape::ResizeNesw);
    else if (hovered == pick->index)
      loom_ui::gui::set_shape(ctx, Shape::Move);
    else if (hovered)
      loom_ui::gui::set_shape(ctx, Shape::PointingHand);
  } else if (hovered) {
    loom_ui::gui::set_shape(ctx, Shape::PointingHand);
  }

  // A drag starting on the selected picture: a corner resizes, the picture moves.
  if (pick != nullptr && r.drag_started && ctx.drag() && !empty(selected_box)) {
    // The origin is used because the pointer has already travelled by the time the drag is
    // reported.
    const Vec2 origin = ctx.drag()->origin;
    if (const auto corner = grabbed_corner(selected_box, origin)) {
      pick->mode = Mode::Resizing;
      // The opposite corner stays fixed during the resize: grabbing 1, top right, anchors 2,
      // bottom left.
      pick->anchor = corners(selected_box)[3 - *corner];
      pick->press = origin;
      return true;
    }
    if (canvas::on_rect(selected_box, origin) && on_picture(in, turn, images[pick->index], origin)) {
      pick->mode = Mode::Moving;
      pick->press = origin;
      return true;
    }
  }

  // Delete or Backspace removes the selected picture, unless a text field is being typed in.
  if (pick != nullptr && !keyboard_taken(ctx) &&
      (ctx.consume_key(loom_ui::gui::Key::Delete) || ctx.consume_key(loom_ui::gui::Key::Backspace))) {
    // The index is copied first because `pick` points into the value that the next line resets.
    const std::size_t index = pick->index;
    pictures.pick.reset();
    using Edit = folium_engine::Edit;
    view.queued_edit = Edit{Edit::EditImage{turn.page, index, folium_engine::ImageEdit::Delete{}}};
    return true;
  }

  // A click selects the picture under it; the menu opens on the selected one.
  if (hovered && (r.clicked || r.secondary_clicked)) {
    // A secondary click selects as well, so the menu and the selection name the same picture. The
    // menu starts with the current frame number and height 0, which image_menu reads as just
    // opened and not yet measured.
    pictures.pick = ImagePick{turn.page, *hovered, pointer, Mode::Selected, {}};
    // Selected by this very click or before, the picture under the pointer gets its menu.
    if (r.secondary_clicked)
      pictures.menu = ImageMenu{turn.page, *hovered, pointer, ctx.frame_number(), 0};
  }
  // Hovering over a picture is enough to report the pointer as used, even without a click.
  return used;
}

}  // namespace folium_ui::edit_text_ui
