/*
 * Walks a layout and comes back with a list of requested edits, all within one call of
 * `show_customized`. That call checks the layout and style, builds a `Renderer` for the frame,
 * draws the docked tree and then the floating windows, and last settles a window drag and a tab
 * drag. Drawing fills the renderer's list of drop targets, which the tab drag then resolves
 * against, so the drag has to come after the drawing. The renderer lives for a single frame; the
 * drag records, the open menu and the ids of the dock's widgets last longer and sit in the
 * context's memory under keys derived from the dock's id.
 */
#pragma once
// The dock surface: draws a dock layout once per frame through the immediate-mode
// layer and turns what the user does on it (tab clicks and drags, menu commands,
// handle and grip drags, collapse buttons) into docking actions. It never changes the
// layout it is given: the owner applies the returned actions after the frame, so one
// frame's drawing always matches one consistent layout.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "loom/ui/docking/layout.hpp"
#include "loom/ui/docking/model.hpp"
#include "loom/ui/docking/tab_fit.hpp"
#include "loom/ui/docking/targets.hpp"
#include "loom/ui/gui/context.hpp"
#include "loom/ui/layout/resize.hpp"

struct ImFont;

namespace loom_ui::docking::surface {

using gui::Color;
using gui::Id;
using gui::Rect;
using gui::Vec2;
using model::FloatRect;
using model::Permissions;

// Doubles as "no upper limit" in `PanelLimits`, and is the largest width or height `drawable`
// accepts.
inline constexpr float kMaxExtent = 1e6f;
// Bounds both lists kept by `register_interaction`. Ids beyond it are not recorded, and
// `cancel_drag` stops the toolkit's drag only for recorded ids.
inline constexpr std::size_t kMaxOwned = 32768;
// How far right and down of its group a panel floated from the menu is placed, so that the new
// window does not exactly cover the place it came from.
inline constexpr float kFloatOffset = 24.0f;
// The tallest a list of panels gets before it scrolls: with entries 22 high, 16 of them (352) fit
// whole, while 17 (374) scroll by up to 14.
inline constexpr float kMenuListHeight = 360.0f;
inline constexpr float kMenuWidth = 220.0f;
inline constexpr float kMenuItemHeight = 22.0f;
inline constexpr float kGripWidth = 12.0f;
inline constexpr float kResizeGrip = 12.0f;
inline constexpr float kCollapseWidth = 18.0f;
inline constexpr float kTabPadding = 24.0f;
inline constexpr float kMinTabWidth = 40.0f;
inline constexpr float kOverflowWidth = 22.0f;
// A tab released nearer than this to where the button went down is not dropped anywhere.
inline constexpr float kDropDistance = 2.0f;
inline constexpr float kHandleMargin = 3.0f;
inline constexpr float kHandleStep = 8.0f;
inline constexpr float kKeyStep = 8.0f;

struct Stroke {
  float width = 1.0f;
  Color color;
};

struct FontId {
  std::string family = "proportional";
  float size = 12.0f;
};

/// The look of the surface. `from_ui` reads the toolkit's current colours; the owner may
/// replace any field before the style is used.
struct DockStyle {
  FontId font;
  float header_height = 26.0f;
  float gap = 4.0f;        // between the two children of a split, where its handle sits
  // Also a floor under the panels' own minimums: a panel that asks for less is counted as needing
  // this much by `group_limits` and in an open stack entry.
  float min_body = 40.0f;  // the smallest body extent and a stack entry's default weight
  // A width of 0 leaves groups without an outline, but the line on a window's grip is still drawn
  // in this colour, at least 1 wide.
  Stroke outline;
  Color body_fill;
  Color header_fill;
  Color active_fill;
  Color text;
  Color muted_text;
  Color handle;  // resize handles and the keyboard-focus ring of a tab
  Color accent;  // drop previews, the insertion marker, the window resize grip
  // The command labels serve twice: as the visible text, which `DockContent::action_label` may
  // replace, and as the accessible label, which stays as given here.
  std::string float_label = "Float panel";
  std::string close_label = "Close panel";
  // Names the menu command and also the grip of a floating window.
  std::string move_label = "Move to group";
  std::string panels_label = "Panels";
  std::string resize_label = "Resize panels";
  std::string window_resize_label = "Resize panel window";
  // Looks up the font for `font`; without it (or when it answers none yet) tab texts use
  // the toolkit's default font.
  std::function<ImFont*(const FontId&)> font_source;
  // For a renderer that does not shape: writes into `out` the text's characters in the
  // order their glyphs are laid down from the left and answers true; false (or no
  // function) draws the text as it is.
  std::function<bool(std::string_view text, std::string& out)> glyph_order;

  static DockStyle from_ui(const gui::Ui& ui);
  bool valid() const;
};

// What a panel asks for its body; the header is added by `group_limits`. Where a minimum and a
// maximum contradict each other, the code raises the maximum, so the minimum wins.
struct PanelLimits {
  float min_width = 0;
  float min_height = 0;
  float max_width = kMaxExtent;
  float max_height = kMaxExtent;
};

/// Keeps a floating window's rectangle inside `bounds` (shrunk to fit, at least 1 x 1);
/// bounds that are not a valid rectangle leave it unchanged.
Rect clamp_float(Rect rect, Rect bounds);

/// A rectangle with finite corners, width and height above 0 and at most 1e6.
bool drawable(const Rect& r);

// A `FloatRect` holds x, y, width and height, while `Rect` holds two corners; `window_rect` reads
// elements 2 and 3 as the size.
FloatRect to_float_rect(const Rect& r);
Rect from_float_rect(const FloatRect& f);
targets::Rect to_target_rect(const Rect& r);
Rect from_target_rect(const targets::Rect& r);

/// The width of `text` on one line in the toolkit's font.
float text_width(const std::string& text);
Vec2 text_size(const std::string& text);

/// The size of `text` on one line in the style's font.
Vec2 text_size(const DockStyle& style, const std::string& text);
/// Paints `text` in the style's font, clipped to the painter's clip rectangle.
void paint_text(gui::Painter& painter, const DockStyle& style, Vec2 pos, Color colour,
                const std::string& text);

/// A tab being dragged: where the button went down, the group or entry it came from,
/// the press position relative to that rectangle and the panel.
template <class P>
struct Drag {
  Vec2 origin;
  // The whole group or stack entry, not just the tab. Its size is the size the panel gets as a
  // window when the drop floats it.
  Rect rect;
  // Held within the rectangle's width and height when recorded, so a window placed at pointer
  // minus `grab` lies under the pointer until it is clamped to the content rectangle.
  Vec2 grab;
  P panel{};
};

/// A floating window being dragged by its grip: its rectangle at the start and its
/// first panel.
template <class P>
struct GroupDrag {
  // Where Escape or losing the window focus sends the window back to.
  FloatRect start{};
  // Stands for the window, which is found again each frame by looking for this panel; an index
  // could mean another window once the layout has changed.
  P panel{};
};

// What one frame hands to the owner. When `error` is set nothing was drawn and the other fields
// are empty. Otherwise `actions` is in the order the frame produced them, which is also the order
// to apply them in: a window's return to its start follows any move made earlier in the frame.
template <class P>
struct DockOutput {
  std::vector<model::Action<P>> actions;
  // A window whose grip was released this frame, named by the drag's panel, and the point of
  // release. No action is added for the drop itself; what it means is the owner's decision.
  std::optional<std::pair<P, Vec2>> group_drop;
  // Several places may set this in one frame (a body press, a tab click, a focus request, a
  // finished drop); the last one to do so wins.
  std::optional<P> focused;
  // Set while a window drag is held with the pointer known and outside the exclusion rectangles.
  std::optional<P> group_outside;
  std::optional<model::DockError> error;
};

/// Paints one menu entry in the dock's look: the hovered or focused entry on
/// `active_fill`, its text in the style's font and `text` colour, cut at the entry.
void paint_menu_entry(gui::Painter& painter, const DockStyle& style, Rect rect, bool lit,
                      const std::string& text);

/// A popup menu's rows, laid out top to bottom, drawn in the dock style's colours and font.
class Menu {
 public:
  Menu(gui::Ui ui, float width, const DockStyle& style)
      : ui_(std::move(ui)), width_(width), y_(ui_.rect().y0), style_(&style) {}
  /// One command; returns the toolkit's response.
  gui::Response item(const char* salt, const std::string& text, const std::string& accessible_label);
  gui::Ui& ui() { return ui_; }
  // The height at which the next row starts. `tab_menu` reads it before adding the move command,
  // to line the submenu up with that row.
  float bottom() const { return y_; }
  float width() const { return width_; }
  const DockStyle& style() const { return *style_; }

 private:
  // Has to stay declared before `y_`: members are initialised in declaration order, and `y_` takes
  // its start from this one's rectangle.
  gui::Ui ui_;
  float width_;
  float y_;
  // Not owned; the style must outlive the menu.
  const DockStyle* style_;
};

/// The owner's side of the surface: draws each panel's body and may change the texts,
/// add menu entries and reserve an area of a group's header.
template <class P>
class DockContent {
 public:
  virtual ~DockContent() = default;
  // Called once the background is filled, with a Ui clipped to the body's rectangle. A body
  // without a drawable rectangle gets no call.
  virtual void body(gui::Ui& ui, const P& panel) = 0;
  // Called more than once per frame for a tab: first to measure its width, always with the active
  // text colour, then to draw it in its real colour. The text should therefore not depend on the
  // colour or change between calls, or the tab is sized for a different text.
  virtual std::string label(gui::Ui&, const P&, const std::string& title, const DockStyle&, Color) {
    return title;
  }
  virtual std::string action_label(gui::Ui&, const std::string& text, const DockStyle&, Color) {
    return text;
  }
  // Runs before the built-in commands are added, so the owner's entries stand above them.
  virtual void panel_menu(Menu&, const P&) {}
  // The width to reserve at the right end of the header; the arguments are the group's panels, the
  // active index and whether the group floats. NaN counts as 0, too large a value is cut to what
  // is left beside the grip, and with 0 `group_header` is not called.
  virtual float group_header_width(std::span<const P>, std::size_t, bool) { return 0; }
  virtual void group_header(gui::Ui&, std::span<const P>, std::size_t, bool) {}
};

/// Content made of one drawing function; the texts pass through unchanged.
template <class P>
class BodyContent final : public DockContent<P> {
 public:
  explicit BodyContent(std::function<void(gui::Ui&, const P&)> draw) : draw_(std::move(draw)) {}
  void body(gui::Ui& ui, const P& panel) override {
    // An empty function is allowed and leaves the body with just its background.
    if (draw_) draw_(ui, panel);
  }

 private:
  std::function<void(gui::Ui&, const P&)> draw_;
};

namespace detail {

// The multiplication spreads small neighbouring hashes apart. The + 1 turns a hash of 0 into salt
// 1, distinct from the 0 that `layer_name` has as its default `extra`. Panels with equal hashes
// get equal ids, so `std::hash` for the panel type should tell the panels of a layout apart.
template <class P>
Id panel_salt(const P& p) {
  return static_cast<Id>(std::hash<P>{}(p)) * 0x9E3779B97F4A7C15ull + 1;
}
// Chains the base id, the purpose and the panel, so a panel can have a tab, a collapse button and
// a body under different ids. The panel's position is not part of it, so a widget keeps its id
// when its tab moves elsewhere in the layout.
template <class P>
Id scoped(Id base, const char* what, const P& p) {
  return gui::derive_id(gui::derive_id(base, what), panel_salt(p));
}
Id drag_key(Id dock);
Id group_drag_key(Id dock);
Id owned_key(Id dock);
Id menu_key(Id dock);
std::string layer_name(Id dock, const char* what, Id extra = 0);
float cap(float v);
/// `l` with each of its four extents through `cap`.
PanelLimits capped(PanelLimits l);

/// Makes a widget whose id is `derive_id(scope, "w")` whatever UI it is drawn in.
gui::Response interact_at(gui::Ui& ui, Id scope, Rect rect, gui::Role role, std::string label,
                          gui::Sense sense, gui::WidgetFlags flags = {}, std::string value = {});
// The id `interact_at` gives to a widget made with this scope. It lets `Renderer::tab_id` name a
// tab before the tab has been drawn in the frame.
Id widget_id(Id scope);

bool primary_pressed(const gui::FrameInput& in);
bool primary_released(const gui::FrameInput& in);

/// Which menu is open: the tab (or overflow button) that opened it, where, and whether
/// its submenu is shown.
struct MenuState {
  // The one widget that draws the menu: tabs and overflow buttons compare their own id with this.
  // The menu is therefore not drawn in a frame in which its owner is not.
  Id owner = 0;
  Vec2 pos;
  // Stays set once the move command has been hovered or clicked, so the submenu does not vanish
  // while the pointer travels from that row into it.
  bool sub_open = false;
  float sub_y = 0;
  // Measured in the previous frame, because the background is painted before the entries are laid
  // out; 0 for a menu that was just opened.
  float height = 0;
  float sub_height = 0;
  // How far the list is scrolled, from 0 to the part that does not fit. The overflow menu has no
  // submenu and uses this for its own list.
  float sub_scroll = 0;
  std::uint64_t opened_frame = 0;
};

/// The open menu `st` of the dock `dock` on its own layer, or none when a press outside
/// it or Escape closed it.
std::optional<Menu> open_menu(gui::Context& ctx, Id dock, const DockStyle& style, MenuState& st);
/// Remembers the menu's height for the next frame and outlines it.
void finish_menu(gui::Context& ctx, Id dock, const DockStyle& style, Menu& m, float top);
void close_menu(gui::Context& ctx, Id dock);
/// Limits with NaN replaced by the defaults and every extent in 0..kMaxExtent.
PanelLimits clean_limits(PanelLimits l);

}  // namespace detail

/// Forgets every drag of the dock `dock` and stops the toolkit's drag when one of the
/// dock's own widgets holds it.
template <class P>
void cancel_drag(gui::Context& ctx, Id dock) {
  // Fetched first, to be compared with the dock's widgets after the records are gone.
  std::optional<gui::Drag> current = ctx.drag();
  ctx.forget<std::optional<Drag<P>>>(detail::drag_key(dock));
  ctx.forget<std::optional<GroupDrag<P>>>(detail::group_drag_key(dock));
  // Moved out because the next call drops the slot the list lives in.
  std::vector<Id> owned = std::move(ctx.memory<std::vector<Id>>(detail::owned_key(dock)));
  ctx.forget<std::vector<Id>>(detail::owned_key(dock));
  // A drag held by something else, such as a widget inside a panel's body or another dock, is left
  // running.
  if (current && std::find(owned.begin(), owned.end(), current->id) != owned.end()) ctx.stop_drag();
}

/// The drawer of one frame of one dock area.
template <class P>
class Renderer {
 public:
  using TitleFn = std::function<std::string(const P&)>;
  using PermissionsFn = std::function<Permissions(const P&)>;
  using LimitsFn = std::function<PanelLimits(const P&)>;

  // Takes over the three functions but keeps `style`, `content` and `layout` as references, so
  // these must outlive the renderer.
  Renderer(Id id, const DockStyle& style, TitleFn title, PermissionsFn permissions, LimitsFn limits,
           DockContent<P>& content, const model::Layout<P>& layout)
      : id(id),
        style(style),
        title(std::move(title)),
        permissions(std::move(permissions)),
        limits(std::move(limits)),
        content(content),
        layout(layout) {}

  // Filled while drawing: the docked groups and stack entries first, then the floating windows in
  // layer order. The list is complete only after `floating` has run.
  std::vector<targets::DropTarget<P>> targets;
  // The widgets of this frame. It replaces the remembered list at the end of the frame, which
  // drops the ids of widgets that are no longer drawn.
  std::vector<Id> owned;
  std::vector<model::Action<P>> actions;
  std::optional<P> focused;
  Id id;
  const DockStyle& style;
  TitleFn title;
  PermissionsFn permissions;
  LimitsFn limits;
  DockContent<P>& content;
  const model::Layout<P>& layout;
  std::optional<P> focus_request;
  std::vector<Rect> exclusions;
  std::optional<std::pair<P, Vec2>> group_drop;
  std::optional<P> group_outside;
  bool escape = false;  // Escape was pressed this frame while one of the dock's drags lasted
  // The layer the docked tree is drawn on and the floating windows' rectangles above it:
  // a press inside a window does not focus the docked body beneath.
  gui::Id dock_layer = gui::kBaseLayer;
  // Worked out before the docked tree is drawn, since the docked bodies need them and the windows
  // themselves come later.
  std::vector<Rect> window_rects;

  Id tab_id(const P& p) const { return detail::widget_id(detail::scoped(id, "tab", p)); }

  // ---- bodies and the owned record ----

  void contents(gui::Ui& ui, const P& panel, Rect rect) {
    if (!drawable(rect)) return;
    ui.painter().rect_filled(rect, style.body_fill);
    // The clip is the part of the body that the parent also shows, so a body cannot paint over the
    // header or a neighbouring pane.
    gui::Ui child(ui.ctx(), detail::scoped(id, "body", panel), rect, ui.clip().intersect(rect),
                  ui.layer());
    // The child is built from the context and not from `ui`, so the enabled state is handed on
    // here.
    child.set_enabled(ui.enabled());
    content.body(child, panel);
    const gui::FrameInput& in = ui.ctx().frame_input();
    // Goes by the pointer's position and not by a widget's response, so a press on a control
    // inside the body focuses the panel as well.
    if (!in.mouse_known || !rect.contains(in.mouse) || !detail::primary_pressed(in)) return;
    // A press at a point covered by a floating window belongs to that window. Bodies inside
    // windows skip this test; where two windows overlap both may set `focused`, and the one drawn
    // later wins.
    if (ui.layer() == dock_layer)
      for (const Rect& w : window_rects)
        if (w.contains(in.mouse)) return;
    focused = panel;
  }

  // Records the widget in two lists. `owned` collects this frame alone; the remembered list still
  // holds the previous frame's ids until `show_customized` replaces it. A `cancel_drag` in the
  // middle of a frame can thus recognise a drag held by a widget from either frame. Both lists
  // skip duplicates.
  void register_interaction(gui::Context& ctx, Id widget) {
    if (owned.size() < kMaxOwned && std::find(owned.begin(), owned.end(), widget) == owned.end())
      owned.push_back(widget);
    auto& list = ctx.memory<std::vector<Id>>(detail::owned_key(id));
    if (list.size() < kMaxOwned && std::find(list.begin(), list.end(), widget) == list.end())
      list.push_back(widget);
  }

  // ---- size limits ----

  PanelLimits node_limits(const model::Node<P>& node) const {
    // Works from the leaves up. The result includes headers and split gaps, so it can be compared
    // directly with the rectangle the node is drawn in.
    PanelLimits out;
    if (const auto* t = node.as_tabs()) {
      out = group_limits(t->panels);
    } else if (const auto* s = node.as_stack()) {
      // An empty stack asks for nothing and accepts any size.
      if (s->entries.empty()) return {0, 0, kMaxExtent, kMaxExtent};
      out.min_width = style.min_body;
      out.max_width = kMaxExtent;
      out.min_height = 0;
      for (const auto& e : s->entries) {
        PanelLimits l = clean(limits(e.panel));
        out.min_width = std::max(out.min_width, l.min_width);
        out.max_width = std::min(out.max_width, l.max_width);
        // Heights add up, whereas widths take the widest minimum and the narrowest maximum. A
        // closed entry counts with its header alone: with the default 26 header, a panel with
        // minimum height 100 adds 126 when open and 26 when closed.
        out.min_height +=
            style.header_height + (e.open ? std::max(l.min_height, style.min_body) : 0.0f);
      }
      out.max_width = std::max(out.max_width, out.min_width);
      out.max_height = kMaxExtent;
    } else if (const auto* sp = node.as_split()) {
      // A missing child counts as having no limits.
      PanelLimits a = sp->first ? node_limits(*sp->first) : PanelLimits{};
      PanelLimits b = sp->second ? node_limits(*sp->second) : PanelLimits{};
      if (sp->axis == model::SplitAxis::Horizontal) {
        // Along the split's axis the children's limits and the gap add up; across it both children
        // share one extent, so the stricter limit holds. Minimum widths 100 and 60 with a gap of 4
        // need 164 side by side, but 100 when stacked.
        out.min_width = a.min_width + b.min_width + style.gap;
        out.max_width = a.max_width + b.max_width + style.gap;
        out.min_height = std::max(a.min_height, b.min_height);
        out.max_height = std::min(a.max_height, b.max_height);
      } else {
        out.min_height = a.min_height + b.min_height + style.gap;
        out.max_height = a.max_height + b.max_height + style.gap;
        out.min_width = std::max(a.min_width, b.min_width);
        out.max_width = std::min(a.max_width, b.max_width);
      }
      // Children can contradict each other across the axis, say one with minimum 300 and one with
      // maximum 200; the maximum then becomes 300.
      out.max_width = std::max(out.max_width, out.min_width);
      out.max_height = std::max(out.max_height, out.min_height);
    }
    // Two unlimited children add up to more than `kMaxExtent`, so the sums go through `capped`.
    return detail::capped(out);
  }

  // The panels of a group share one rectangle, so the largest minimum and the smallest maximum
  // apply. Inactive panels count too, which keeps the limits the same when another tab is chosen.
  // Minimum heights 120 and 80 give 120, and 146 with the default header.
  PanelLimits group_limits(const std::vector<P>& panels) const {
    if (panels.empty()) return {0, 0, kMaxExtent, kMaxExtent};
    PanelLimits out{style.min_body, style.min_body, kMaxExtent, kMaxExtent};
    for (const P& p : panels) {
      PanelLimits l = clean(limits(p));
      out.min_width = std::max(out.min_width, l.min_width);
      out.min_height = std::max(out.min_height, l.min_height);
      out.max_width = std::min(out.max_width, l.max_width);
      out.max_height = std::min(out.max_height, l.max_height);
    }
    // Settled before the header is added, so that the header raises minimum and maximum by the
    // same amount.
    out.max_width = std::max(out.max_width, out.min_width);
    out.max_height = std::max(out.max_height, out.min_height);
    if (!headerless(panels)) {
      out.min_height += style.header_height;
      out.max_height += style.header_height;
    }
    return detail::capped(out);
  }

  // A lone panel that may not move, float or close and takes no tabs has no use for a header, so
  // its body fills the whole rectangle. `group` and `group_limits` both ask here and must agree,
  // or the space reserved would not match what is drawn.
  bool headerless(const std::vector<P>& panels) const {
    if (panels.size() != 1) return false;
    Permissions p = permissions(panels[0]);
    return !p.can_move && !p.can_float && !p.can_close && !p.accepts_tabs;
  }

  // ---- the tree ----

  void node(gui::Ui& ui, const model::Node<P>& n, Rect rect, std::vector<bool>& path) {
    // A node without a drawable rectangle is left out with everything below it: no widgets, no
    // bodies and no drop targets.
    if (!drawable(rect)) return;
    if (const auto* t = n.as_tabs()) {
      group(ui, t->panels, t->active, rect, false);
    } else if (const auto* s = n.as_split()) {
      draw_split(ui, *s, rect, path);
    } else if (const auto* st = n.as_stack()) {
      draw_stack(ui, *st, rect);
    }
  }

  void draw_split(gui::Ui& ui, const model::Split<P>& s, Rect rect, std::vector<bool>& path) {
    namespace g = layout::geometry;
    bool horizontal = s.axis == model::SplitAxis::Horizontal;
    // A first division that ignores the children's limits; it yields the extent the stored size
    // asks for and the extent both panes share.
    auto first_try = g::split_rect(to_target_rect(rect), s.axis, s.size, style.gap, 0);
    if (!first_try || !s.first || !s.second) return;
    float Y = first_try->first_size;
    float Z = first_try->available;
    PanelLimits la = node_limits(*s.first);
    PanelLimits lb = node_limits(*s.second);
    float min1 = horizontal ? la.min_width : la.min_height;
    float max1 = horizontal ? la.max_width : la.max_height;
    float min2 = horizontal ? lb.min_width : lb.min_height;
    float max2 = horizontal ? lb.max_width : lb.max_height;
    // When both minimums do not fit they shrink by the same factor. With 200 available and
    // minimums 150 and 250 the factor is 0.5, giving 75 and 125, which fill the space exactly.
    float scale = Z < min1 + min2 ? Z / std::max(min1 + min2, 1.0f) : 1.0f;
    // The second pane's maximum also pushes the first pane up: with 500 available, a first minimum
    // of 100 and a second maximum of 300, the first pane needs at least 200.
    float lo = std::max(std::min(min1 * scale, Z), Z - max2);
    // The first pane ends at its maximum, at what the second pane's minimum leaves over, or at the
    // whole extent, whichever is smallest.
    float hi = std::min({max1, std::max(Z - min2 * scale, min1 * scale), Z});
    // If the two maximums together cannot fill the split, the range would be reversed, which
    // `std::clamp` does not allow. The lower bound then wins: with 500 available and both maximums
    // 100, the first pane gets 400 and the second its 100.
    hi = std::max(hi, lo);
    Y = std::clamp(Y, lo, hi);
    auto parts =
        g::split_rect(to_target_rect(rect), s.axis, g::SplitSize::fixed_first(Y), style.gap, 0);
    if (!parts) return;
    // The path leads from the root to a node: false for the first child, true for the second.
    path.push_back(false);
    node(ui, *s.first, from_target_rect(parts->first), path);
    path.back() = true;
    node(ui, *s.second, from_target_rect(parts->second), path);
    // From here on the path names this split again, as the handle's id and the resize action need.
    path.pop_back();

    // The id comes from the place in the tree, not from the panels, so a handle can be dragged
    // across frames as long as the tree above it keeps its shape. The path {false, true} mixes in
    // 1, 2 and finally 2 + 7 = 9; the root split mixes in just 7.
    Id hid = gui::derive_id(id, "split");
    for (bool step : path) hid = gui::derive_id(hid, step ? 2ull : 1ull);
    hid = gui::derive_id(hid, static_cast<std::uint64_t>(path.size()) + 7);
    float change = show_handle(ui, hid, from_target_rect(parts->handle), s.axis, Y, lo, hi);
    if (change != 0) {
      float target = std::clamp(Y + change, lo, hi);
      g::SplitLayout base = *first_try;
      // Resizing starts from the extent on screen, not the one the stored size asked for.
      // Otherwise, with a stored size outside the limits, the start of a drag would appear to do
      // nothing.
      base.first_size = Y;
      // The new size keeps the kind of the stored one. For a ratio with 400 available, a first
      // pane of 100 and a change of 20, the result is 120 / 400 = 0.3.
      if (auto size = base.resized(s.size, target - Y, 0)) {
        actions.push_back(model::ResizeSplit{path, *size});
      }
    }
  }

  float show_handle(gui::Ui& ui, Id hid, Rect r, model::SplitAxis axis, float pos, float lo,
                    float hi) {
    // Serves both splits and stacks. The position and its range are in points, and the returned
    // change is a wish: the callers clamp it and turn it into their own action.
    layout::resize::ResizeHandle h;
    h.value = layout::resize::HandleValue{pos, lo, hi};
    h.id = hid;
    h.label = style.resize_label;
    h.rect = r;
    h.hover_color = h.drag_color = h.focus_color = style.handle;
    h.margin = kHandleMargin;
    h.step = kHandleStep;
    h.axis = axis;
    auto [resp, change] = h.show(ui);
    register_interaction(ui.ctx(), resp.id);
    return change;
  }

  void draw_stack(gui::Ui& ui, const model::Stack<P>& st, Rect rect) {
    const std::size_t n = st.entries.size();
    if (n == 0) return;
    auto weight = [&](const model::StackEntry<P>& e) {
      // An entry without a finite height weighs `min_body`. The floor of 1 keeps the total above 0
      // whenever an entry is open, so the shares can be divided by it.
      float w = e.height && std::isfinite(*e.height) ? *e.height : style.min_body;
      return std::max(w, 1.0f);
    };
    float W = 0;
    for (const auto& e : st.entries)
      if (e.open) W += weight(e);
    float H = rect.height();
    // Headers shrink evenly when they do not all fit: ten entries in a height of 130 get 13 each
    // instead of 26.
    float h = std::min(style.header_height, H / static_cast<float>(std::max<std::size_t>(n, 1)));
    // What the headers leave for the open bodies, shared out by weight. With a height of 300 and
    // three headers of 26 that is 222; open entries weighing 40 and 80 get 74 and 148.
    float B = std::max(H - std::min(static_cast<float>(n) * style.header_height, H), 0.0f);
    struct Sep {
      std::size_t entry;
      Rect strip;
    };
    std::vector<Sep> seps;
    float y = rect.y0;
    for (std::size_t i = 0; i < n; ++i) {
      const auto& e = st.entries[i];
      Rect header{rect.x0, y, rect.x1, std::min(y + h, rect.y1)};
      float body_h = (e.open && W > 0) ? weight(e) * B / W : 0.0f;
      Rect body{rect.x0, header.y1, rect.x1, std::min(header.y1 + body_h, rect.y1)};
      // Header and body together: the rectangle a drag of this tab carries along, and the area of
      // the entry's drop target.
      Rect whole{rect.x0, header.y0, rect.x1, body.y1};
      tab(ui, e.panel, header, e.open, whole);
      // The button lies over the right end of the tab, whose rectangle spans the full width, and
      // is made after it.
      Rect cb{std::max(rect.x0, rect.x1 - kCollapseWidth), header.y0, rect.x1, header.y1};
      gui::Response c =
          detail::interact_at(ui, detail::scoped(id, "collapse", e.panel), cb, gui::Role::Button,
                              title(e.panel), gui::Sense{true, false, true});
      if (drawable(cb)) {
        std::string mark = e.open ? "\xE2\x88\x92" : "+";
        Vec2 s = text_size(style, mark);
        auto painter = ui.painter();
        paint_text(painter, style, {(cb.x0 + cb.x1 - s.x) / 2, (cb.y0 + cb.y1 - s.y) / 2},
                   style.text, mark);
      }
      // The layout is not changed here, so the body below is still drawn in the frame whose click
      // closes it.
      if (c.clicked) actions.push_back(model::SetStackOpen<P>{e.panel, !e.open});
      if (e.open) contents(ui, e.panel, body);
      // Each entry is a drop target of its own, closed ones included, with the whole entry as its
      // area and its header as a single tab.
      targets::DropTarget<P> t;
      t.tabs.push_back({e.panel, to_target_rect(header)});
      t.rect = to_target_rect(whole);
      t.header = to_target_rect(header);
      t.docked = true;
      t.accepts_tabs = permissions(e.panel).accepts_tabs;
      t.panel = e.panel;
      targets.push_back(std::move(t));
      // A strip 2 high around the lower edge of an open body, kept inside the stack. The handles
      // are shown after the loop, when each entry has been placed.
      if (B > 0 && e.open)
        seps.push_back({i, Rect{rect.x0, std::max(rect.y0, body.y1 - 1), rect.x1,
                                std::min(body.y1 + 1, rect.y1)}});
      // Continuing from the clamped edge keeps the rows touching each other and inside the
      // rectangle.
      y = body.y1;
    }
    // Points per unit of weight; it converts weights to extents here and changes back to weights
    // below.
    float k = W > 0 ? B / W : 0.0f;
    for (const Sep& sep : seps) {
      std::size_t i = sep.entry;
      // The handle works on this entry and the next open one, passing over closed entries between
      // them. The last open entry has no partner and gets no handle.
      std::size_t j = i + 1;
      while (j < n && !st.entries[j].open) ++j;
      if (j >= n) continue;
      const auto& ei = st.entries[i];
      const auto& ej = st.entries[j];
      float wi = weight(ei), wj = weight(ej);
      // The height both bodies have together. Dragging moves space within it, so the remaining
      // entries keep their sizes.
      float pair = k * (wi + wj);
      PanelLimits li = clean(limits(ei.panel)), lj = clean(limits(ej.panel));
      float mi = std::max(li.min_height, style.min_body),
            mj = std::max(lj.min_height, style.min_body);
      float xi = li.max_height, xj = lj.max_height;
      float smi = mi, smj = mj;
      // As in a split, minimums that do not fit shrink in proportion: 40 and 80 in a pair of 60
      // become 20 and 40.
      if (mi + mj > pair) {
        float f = pair / std::max(mi + mj, 1.0f);
        smi = mi * f;
        smj = mj * f;
      }
      float pos = k * wi;
      // The lower body's maximum limits how small the upper one may get, and the upper one's own
      // maximum limits the other end. Each maximum is first raised to its minimum, and the lower
      // bound wins if the two ends still cross.
      float lo = std::max(smi, pair - std::max(xj, mj));
      float hi = std::max(std::min(std::max(xi, mi), pair - smj), lo);
      float change = show_handle(ui, detail::scoped(id, "stack-resize", ei.panel), sep.strip,
                                 model::SplitAxis::Vertical, pos, lo, hi);
      if (change != 0 && k > 0) {
        float np = std::clamp(pos + change, lo, hi);
        // Turns the change in points back into weight: with 222 points for a total weight of 120,
        // one unit is 1.85 points, so moving by 18.5 adds 10.
        float nw = wi + (np - pos) / k;
        float sum = wi + wj;
        // Leaves both entries a weight of at least 1 and keeps the new one within `kMaxExtent`.
        nw = std::clamp(nw, std::max(sum - kMaxExtent, 1.0f),
                        std::max(std::min(sum - 1.0f, kMaxExtent), 1.0f));
        // The two actions belong together. Their weights add up to the old sum, for example 40 and
        // 80 becoming 50 and 70, so the total is unchanged; applying just one would shift the
        // share of each open entry in the stack.
        actions.push_back(model::ResizeStack<P>{ei.panel, nw});
        actions.push_back(model::ResizeStack<P>{ej.panel, sum - nw});
      }
    }
  }

  // ---- tab groups ----

  void group(gui::Ui& ui, const std::vector<P>& panels, std::size_t active, Rect rect,
             bool floating) {
    // Covers an empty group too, and makes `panels[active]` valid for the rest of the method.
    if (active >= panels.size()) return;
    if (headerless(panels)) {
      contents(ui, panels[0], rect);
      // A panel without a header still occupies its place as a target, but with no tab rectangles
      // and without accepting tabs.
      targets::DropTarget<P> t;
      t.rect = to_target_rect(rect);
      t.docked = !floating;
      t.accepts_tabs = false;
      t.panel = panels[0];
      targets.push_back(std::move(t));
      return;
    }
    gui::Context& ctx = ui.ctx();
    Rect header{rect.x0, rect.y0, rect.x1, std::min(rect.y0 + style.header_height, rect.y1)};
    if (drawable(header)) ui.painter().rect_filled(header, style.header_fill);
    // The left edge of the tabs; `draw_grip` moves it past the grip in a floating window.
    float strip = rect.x0;
    if (floating) draw_grip(ui, panels, rect, header, strip);

    float owner_w = 0;
    float w = content.group_header_width(std::span<const P>(panels), active, floating);
    // A NaN fails this test and leaves the width at 0, while an infinite wish is cut to the space
    // right of the grip.
    if (!std::isnan(w)) owner_w = std::min(rect.x1 - strip, std::max(w, 0.0f));
    if (!std::isfinite(owner_w) || owner_w < 0) owner_w = 0;
    if (owner_w > 0) {
      Rect area{rect.x1 - owner_w, header.y0, rect.x1, header.y1};
      gui::Ui child(ctx, detail::scoped(id, "header", panels[active]), area,
                    ui.clip().intersect(area), ui.layer());
      content.group_header(child, std::span<const P>(panels), active, floating);
    }

    // The full width each tab would like: its label as drawn plus the padding. `tabs::fit` then
    // decides which tabs are shown, how wide, and which go behind the overflow button.
    std::vector<float> widths;
    widths.reserve(panels.size());
    for (const P& p : panels)
      widths.push_back(text_size(style, content.label(ui, p, title(p), style, style.text)).x +
                       kTabPadding);
    float available = std::max(rect.x1 - strip - owner_w, 0.0f);
    tabs::TabFit fit = tabs::fit(widths, active, available, kMinTabWidth, kOverflowWidth);

    targets::DropTarget<P> t;
    float x = strip;
    for (auto [index, width] : fit.visible) {
      if (index >= panels.size()) continue;
      Rect tr{x, header.y0, x + width, header.y1};
      tab(ui, panels[index], tr, index == active, rect);
      t.tabs.push_back({panels[index], to_target_rect(tr)});
      x += width;
    }
    if (!fit.hidden.empty() && fit.overflow > 0) {
      Rect ob{x, header.y0, x + fit.overflow, header.y1};
      Id scope = detail::scoped(id, "overflow", panels[active]);
      gui::Response r = detail::interact_at(ui, scope, ob, gui::Role::Button, style.panels_label,
                                            gui::Sense{true, false, true});
      register_interaction(ctx, r.id);
      std::string dots = "\xE2\x80\xA6";
      Vec2 s = text_size(style, dots);
      auto painter = ui.painter();
      paint_text(painter, style, {(ob.x0 + ob.x1 - s.x) / 2, (ob.y0 + ob.y1 - s.y) / 2}, style.text,
                 dots);
      // The dock has a single menu slot, so opening a menu here replaces one opened from a tab.
      auto& menu = ctx.memory<std::optional<detail::MenuState>>(detail::menu_key(id));
      if (r.clicked) {
        // A second click on the button closes its menu again.
        if (menu && menu->owner == r.id) {
          menu.reset();
        } else {
          menu = detail::MenuState{r.id, {ob.x0, ob.y1}, false, 0, 0, 0, 0, ctx.frame_number()};
        }
      }
      if (menu && menu->owner == r.id) overflow_menu(ctx, panels, fit.hidden);
    }
    // Tabs that were not drawn are added with an empty rectangle, so the target names each panel
    // of the group: the visible ones first, then the rest.
    for (std::size_t i = 0; i < panels.size(); ++i) {
      bool drawn = false;
      for (const auto& tb : t.tabs)
        if (tb.first == panels[i]) drawn = true;
      if (!drawn) t.tabs.push_back({panels[i], targets::kEmptyRect});
    }
    t.rect = to_target_rect(rect);
    // Starts after the grip and runs to the right edge, so the free part of the header and the
    // owner's area count as header for a drop.
    t.header = to_target_rect(Rect{strip, header.y0, rect.x1, header.y1});
    t.docked = !floating;
    // The active panel decides for the whole group whether tabs may be dropped on it.
    t.accepts_tabs = permissions(panels[active]).accepts_tabs;
    t.panel = panels[active];
    targets.push_back(std::move(t));

    contents(ui, panels[active], Rect{rect.x0, header.y1, rect.x1, rect.y1});
    if (drawable(rect) && style.outline.width > 0) {
      // Moved in by half its width, so that a stroke centred on the rectangle does not spill over
      // into the neighbouring pane.
      float half = style.outline.width / 2;
      ui.painter().rect_stroke(Rect{rect.x0 + half, rect.y0 + half, rect.x1 - half, rect.y1 - half},
                               style.outline.color, style.outline.width);
    }
  }

  void draw_grip(gui::Ui& ui, const std::vector<P>& panels, Rect rect, Rect header, float& strip) {
    gui::Context& ctx = ui.ctx();
    Rect grip{rect.x0, header.y0, std::min(rect.x0 + kGripWidth, rect.x1), header.y1};
    // Handed back to `group`, which places the tabs to the right of it.
    strip = grip.x1;
    gui::Response r =
        detail::interact_at(ui, detail::scoped(id, "grip", panels[0]), grip, gui::Role::Button,
                            style.move_label, gui::Sense{true, true, true});
    register_interaction(ctx, r.id);
    // One panel that may not move holds the whole window in place.
    bool all_move = std::all_of(panels.begin(), panels.end(),
                                [&](const P& p) { return permissions(p).can_move; });
    auto& record = ctx.memory<std::optional<GroupDrag<P>>>(detail::group_drag_key(id));
    // Keeps the rectangle from before the first move, for a cancelled drag to return to.
    if (all_move && r.drag_started) record = GroupDrag<P>{to_float_rect(rect), panels[0]};
    // Each move starts from the rectangle shown this frame, not from the recorded start. On
    // Escape, whether already taken or still pending, no move is added, because
    // `finish_group_drag` sends the window back in the same frame.
    if (r.dragged && all_move && record && !escape && !ctx.key_pending(gui::Key::Escape)) {
      Rect moved{rect.x0 + r.drag_delta.x, rect.y0 + r.drag_delta.y, rect.x1 + r.drag_delta.x,
                 rect.y1 + r.drag_delta.y};
      moved = clamp_float(moved, ctx.content_rect());
      // A grip held still adds no action.
      if (r.drag_delta.x != 0 || r.drag_delta.y != 0)
        actions.push_back(model::MoveFloating<P>{panels[0], to_float_rect(moved)});
    }
    float cx = (grip.x0 + grip.x1) / 2, cy = (grip.y0 + grip.y1) / 2;
    ui.painter().line({cx, cy - 5}, {cx, cy + 5}, style.outline.color,
                      std::max(style.outline.width, 1.0f));
  }

  // ---- tabs ----

  void tab(gui::Ui& ui, const P& panel, Rect rect, bool is_active, Rect outer) {
    gui::Context& ctx = ui.ctx();
    Permissions perm = permissions(panel);
    std::string name = title(panel);
    bool interactive = drawable(rect);
    Color colour = is_active ? style.text : style.muted_text;
    std::string text = content.label(ui, panel, name, style, colour);
    Id scope = detail::scoped(id, "tab", panel);
    gui::WidgetFlags flags;
    flags.selected = is_active;
    gui::Response r;
    if (interactive) {
      r = detail::interact_at(ui, scope, rect, gui::Role::Tab, name,
                              gui::Sense{true, perm.can_move, true}, flags);
    } else {
      // A tab without area keeps its widget under the usual id, but disabled and reacting to
      // nothing.
      flags.disabled = true;
      r = detail::interact_at(ui, scope, Rect{}, gui::Role::Tab, name,
                              gui::Sense{false, false, false}, flags);
    }
    if (interactive) {
      gui::Ui clipped = ui.child("tab-paint", rect);
      auto p = clipped.painter();
      p.rect_filled(rect, (is_active || r.hovered) ? style.active_fill : style.header_fill);
      if (!text.empty()) {
        Vec2 s = text_size(style, text);
        // Centred on the tab, so a text that is too long loses an equal part at both ends to the
        // clip.
        paint_text(p, style, {(rect.x0 + rect.x1) / 2 - s.x / 2, (rect.y0 + rect.y1) / 2 - s.y / 2},
                   colour, text);
      }
      // The ring sits 2 inside each edge, which needs more than 4 in both directions. Its stroke
      // is at most half the shorter inner side, so opposite edges cannot run over each other.
      if (r.has_focus && rect.width() > 4.0f && rect.height() > 4.0f) {
        Rect ring{rect.x0 + 2, rect.y0 + 2, rect.x1 - 2, rect.y1 - 2};
        float wdt = std::min(1.0f, std::min(ring.width(), ring.height()) / 2);
        ring = Rect{ring.x0 + wdt / 2, ring.y0 + wdt / 2, ring.x1 - wdt / 2, ring.y1 - wdt / 2};
        p.rect_stroke(ring, style.handle, wdt);
      }
    }
    register_interaction(ctx, r.id);
    if (!interactive) return;
    if (r.clicked) {
      actions.push_back(model::Activate<P>{panel});
      focused = panel;
    }
    // Starting a drag just records it in the context's memory. `DockArea::tab_drag` follows it
    // from there and makes the action on release.
    if (perm.can_move && r.drag_started && drawable(outer)) {
      if (auto d = ctx.drag(); d && std::isfinite(d->origin.x) && std::isfinite(d->origin.y)) {
        Vec2 grab{std::clamp(d->origin.x - outer.x0, 0.0f, outer.width()),
                  std::clamp(d->origin.y - outer.y0, 0.0f, outer.height())};
        ctx.memory<std::optional<Drag<P>>>(detail::drag_key(id)) =
            Drag<P>{d->origin, outer, grab, panel};
      }
    }
    auto& menu = ctx.memory<std::optional<detail::MenuState>>(detail::menu_key(id));
    if (r.secondary_clicked) {
      // Opens at the pointer, or at the tab's lower left corner when the position of the pointer
      // is not known.
      Vec2 at = ctx.frame_input().mouse_known ? ctx.mouse() : Vec2{rect.x0, rect.y1};
      menu = detail::MenuState{r.id, at, false, 0, 0, 0, 0, ctx.frame_number()};
    }
    if (menu && menu->owner == r.id) tab_menu(ctx, panel, perm, outer);
  }

  // ---- menus ----

  /// The menu's layer at its place, or nothing when it closed this frame (a press
  /// outside it or Escape).
  std::optional<Menu> open_menu(gui::Context& ctx, detail::MenuState& st) {
    return detail::open_menu(ctx, id, style, st);
  }
  void finish_menu(gui::Context& ctx, Menu& m, float top) { detail::finish_menu(ctx, id, style, m, top); }
  void close_menu(gui::Context& ctx) { detail::close_menu(ctx, id); }

  void tab_menu(gui::Context& ctx, const P& panel, Permissions perm, Rect outer) {
    auto& slot = ctx.memory<std::optional<detail::MenuState>>(detail::menu_key(id));
    // The caller has checked that the slot holds this tab's menu. The method works on a copy that
    // is written back at the end, if the menu stays open.
    detail::MenuState st = *slot;
    auto m = open_menu(ctx, st);
    if (!m) return;
    float top = m->ui().rect().y0;
    // Uses the height from the previous frame, as the entries are added after this and would
    // otherwise be painted over.
    m->ui().painter().rect_filled(Rect{m->ui().rect().x0, top, m->ui().rect().x0 + kMenuWidth,
                                       top + std::max(st.height, 0.0f)},
                                  style.body_fill);
    content.panel_menu(*m, panel);
    // Set once a command was chosen; the submenu and the close command are then skipped, and the
    // menu closes at the end.
    bool closed = false;
    if (perm.can_move) {
      if (perm.can_float) {
        std::string text = content.action_label(m->ui(), style.float_label, style, style.text);
        if (m->item("float", text, style.float_label).clicked) {
          Rect moved{outer.x0 + kFloatOffset, outer.y0 + kFloatOffset, outer.x1 + kFloatOffset,
                     outer.y1 + kFloatOffset};
          moved = clamp_float(moved, ctx.content_rect());
          actions.push_back(model::Float<P>{panel, to_float_rect(moved)});
          closed = true;
        }
      }
      std::string text = content.action_label(m->ui(), style.move_label, style, style.text) + "  >";
      float item_y = m->bottom();
      gui::Response mv = m->item("move", text, style.move_label);
      // Hovering is enough to open the submenu.
      if (mv.clicked || mv.hovered) {
        st.sub_open = true;
        st.sub_y = item_y;
      }
      if (st.sub_open && !closed) {
        std::string name = detail::layer_name(id, "submenu");
        Rect content_rect = ctx.content_rect();
        // Placed to the right of the menu, or pulled left where there is no room: with the menu at
        // 700 and the content ending at 1000, 920 becomes 780, so the submenu overlaps the menu.
        float x0 = std::min(m->ui().rect().x0 + kMenuWidth, content_rect.x1 - kMenuWidth);
        std::vector<P> list;
        // Offers the other panels that accept tabs; choosing one sends the panel to the group of
        // that one.
        for (const P* p : layout.panels())
          if (!(*p == panel) && permissions(*p).accepts_tabs) list.push_back(*p);
        float full = static_cast<float>(list.size()) * kMenuItemHeight;
        float shown = std::min(full, kMenuListHeight);
        // Moved up when the list would pass the bottom edge. If it is taller than the content, the
        // top edge wins, so the first entries stay in view.
        float y0 = std::max(content_rect.y0, std::min(st.sub_y, content_rect.y1 - shown));
        Rect area{x0, y0, x0 + kMenuWidth, y0 + shown};
        gui::Ui sub = ctx.layer_ui(name.c_str(), area);
        ctx.raise_layer(sub.id());
        if (ctx.frame_input().mouse_known && area.contains(ctx.mouse()))
          st.sub_scroll -= ctx.wheel_points().y;
        // Clamped each frame, not just after the wheel, since the list may have become shorter.
        st.sub_scroll = std::clamp(st.sub_scroll, 0.0f, std::max(full - shown, 0.0f));
        st.sub_height = shown;
        sub.painter().rect_filled(area, style.body_fill);
        // The child has the full height of the list and is shifted up by the scroll distance; its
        // entries are laid out at the same offset.
        gui::Ui list_ui = sub.child("list", Rect{area.x0, area.y0 - st.sub_scroll, area.x1,
                                                 area.y0 - st.sub_scroll + full});
        float y = area.y0 - st.sub_scroll;
        for (const P& p : list) {
          if (menu_label(list_ui, p, Rect{area.x0, y, area.x1, y + kMenuItemHeight}).clicked) {
            actions.push_back(model::Move<P>{panel, p, model::Placement<P>::tab()});
            closed = true;
          }
          y += kMenuItemHeight;
        }
      }
    }
    if (perm.can_close && !closed) {
      std::string text = content.action_label(m->ui(), style.close_label, style, style.text);
      if (m->item("close", text, style.close_label).clicked) {
        actions.push_back(model::Close<P>{panel});
        closed = true;
      }
    }
    if (closed) {
      close_menu(ctx);
      return;
    }
    // Stored before `finish_menu` records the new height; done afterwards, the copy would bring
    // back the old one.
    slot = st;
    finish_menu(ctx, *m, top);
  }

  void overflow_menu(gui::Context& ctx, const std::vector<P>& panels,
                     const std::vector<std::size_t>& hidden) {
    auto& slot = ctx.memory<std::optional<detail::MenuState>>(detail::menu_key(id));
    // Like `tab_menu`, works on a copy, and relies on the caller having checked that the slot is
    // filled.
    detail::MenuState st = *slot;
    auto m = open_menu(ctx, st);
    if (!m) return;
    float top = m->ui().rect().y0;
    float full = static_cast<float>(hidden.size()) * kMenuItemHeight;
    float shown = std::min(full, kMenuListHeight);
    Rect area{m->ui().rect().x0, top, m->ui().rect().x0 + kMenuWidth, top + shown};
    m->ui().painter().rect_filled(area, style.body_fill);
    if (ctx.frame_input().mouse_known && area.contains(ctx.mouse()))
      st.sub_scroll -= ctx.wheel_points().y;
    st.sub_scroll = std::clamp(st.sub_scroll, 0.0f, std::max(full - shown, 0.0f));
    gui::Ui list_ui = m->ui().child("list", area);
    float y = top - st.sub_scroll;
    for (std::size_t index : hidden) {
      if (index >= panels.size()) continue;
      if (menu_label(list_ui, panels[index], Rect{area.x0, y, area.x1, y + kMenuItemHeight})
              .clicked) {
        // Choosing an entry activates the panel. The return skips the write-back below, which
        // would otherwise put the closed menu back into its slot.
        actions.push_back(model::Activate<P>{panels[index]});
        focused = panels[index];
        close_menu(ctx);
        return;
      }
      y += kMenuItemHeight;
    }
    // The entries are drawn without `Menu::item`, so the height is recorded here instead of
    // through `finish_menu`.
    st.height = shown;
    slot = st;
  }

  /// One menu entry showing a panel's label.
  gui::Response menu_label(gui::Ui& ui, const P& panel, Rect rect) {
    std::string name = title(panel);
    std::string text = content.label(ui, panel, name, style, style.text);
    // The id hangs from the menu's own Ui, so the entry does not share an id with the panel's tab.
    gui::Response r = detail::interact_at(ui, detail::scoped(ui.id(), "entry", panel), rect,
                                          gui::Role::MenuItem, name, gui::Sense{true, false, true});
    auto p = ui.painter();
    paint_menu_entry(p, style, rect, r.hovered || r.has_focus, text);
    return r;
  }

  // ---- floating windows ----

  void floating(gui::Ui& ui) {
    gui::Context& ctx = ui.ctx();
    Rect content_rect = ctx.content_rect();
    const auto& order = ctx.layer_order();
    struct Item {
      std::size_t window;
      std::size_t rank;
      Id layer;
    };
    std::vector<Item> items;
    for (std::size_t w = 0; w < layout.floating.size(); ++w) {
      const auto& f = layout.floating[w];
      // A window whose layer is not in the order yet ranks last and is drawn after the others.
      // Windows of equal rank keep their order in the layout, because the sort is stable.
      std::size_t rank = order.size();
      Id layer = 0;
      if (!f.panels.empty()) {
        // A window is known to the toolkit by its first panel. When another panel takes that
        // place, the window continues on a different layer.
        std::string name = detail::layer_name(id, "floating", detail::panel_salt(f.panels[0]));
        layer = gui::derive_id(0, name.c_str());
        auto it = std::find(order.begin(), order.end(), layer);
        if (it != order.end()) rank = static_cast<std::size_t>(it - order.begin());
      }
      items.push_back({w, rank, layer});
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.rank < b.rank; });
    for (const Item& item : items) {
      const auto& f = layout.floating[item.window];
      if (f.panels.empty()) continue;
      PanelLimits l = group_limits(f.panels);
      Rect r = window_rect(f, content_rect);
      std::string name = detail::layer_name(id, "floating", detail::panel_salt(f.panels[0]));
      // Raises the window that holds the requested panel and asks for focus by the tab's computed
      // id, before the tab itself is drawn below.
      if (focus_request &&
          std::find(f.panels.begin(), f.panels.end(), *focus_request) != f.panels.end()) {
        ctx.raise_layer(gui::derive_id(0, name.c_str()));
        ctx.request_focus(tab_id(*focus_request));
        focused = *focus_request;
      }
      gui::Ui area = ctx.layer_ui(name.c_str(), r);
      area.set_enabled(ui.enabled());
      detail::interact_at(area, gui::derive_id(area.id(), "claim"), r, gui::Role::Window, "",
                          gui::Sense{false, false, false});
      group(area, f.panels, f.active, r, true);
      resize_grip(area, f, r, l);
    }
  }

  /// Where a floating window is shown: its size within its panels' limits, kept inside
  /// the content rectangle.
  Rect window_rect(const model::Floating<P>& f, Rect content_rect) const {
    // Called both for `window_rects` and for drawing, so the docked bodies test presses against
    // the rectangle the window really has.
    PanelLimits l = group_limits(f.panels);
    float w = std::isnan(f.rect[2]) ? l.min_width : f.rect[2];
    float h = std::isnan(f.rect[3]) ? l.min_height : f.rect[3];
    // Minimum before maximum; `group_limits` has made sure that the maximum is not the smaller
    // one. A stored width of 90 with a minimum of 120 is shown as 120, while the stored value
    // stays untouched.
    if (!std::isnan(l.min_width)) w = std::max(w, l.min_width);
    if (!std::isnan(l.max_width)) w = std::min(w, l.max_width);
    if (!std::isnan(l.min_height)) h = std::max(h, l.min_height);
    if (!std::isnan(l.max_height)) h = std::min(h, l.max_height);
    // The content rectangle has the last word, so a window may end up smaller than its panels'
    // minimum.
    return clamp_float(Rect{f.rect[0], f.rect[1], f.rect[0] + w, f.rect[1] + h}, content_rect);
  }

  void resize_grip(gui::Ui& area, const model::Floating<P>& f, Rect r, const PanelLimits& l) {
    gui::Context& ctx = area.ctx();
    // The lower right corner, cut to the window if that is smaller than the grip.
    Rect grip{std::max(r.x1 - kResizeGrip, r.x0), std::max(r.y1 - kResizeGrip, r.y0), r.x1, r.y1};
    Id scope = gui::derive_id(area.id(), "resize");
    gui::Response g = detail::interact_at(area, scope, grip, gui::Role::Splitter,
                                          style.window_resize_label, gui::Sense{true, true, true});
    register_interaction(ctx, g.id);
    if (g.hovered) ctx.set_cursor(gui::Cursor::ResizeHorizontal);
    float dw = 0, dh = 0;
    // Takes the focus with the drag, so the arrow keys can continue the resizing afterwards.
    if (g.drag_started) ctx.request_focus(g.id);
    if (g.dragged) {
      dw += g.drag_delta.x;
      dh += g.drag_delta.y;
    }
    if (g.has_focus) {
      ctx.lock_arrow_keys(g.id);
      // One step per frame and direction, however often the key was counted. Consuming the presses
      // keeps them from widgets that are drawn later.
      if (ctx.count_and_consume(gui::Key::Left) > 0) dw -= kKeyStep;
      if (ctx.count_and_consume(gui::Key::Right) > 0) dw += kKeyStep;
      if (ctx.count_and_consume(gui::Key::Up) > 0) dh -= kKeyStep;
      if (ctx.count_and_consume(gui::Key::Down) > 0) dh += kKeyStep;
    }
    if (area.enabled() && (dw != 0 || dh != 0)) {
      Rect bounds = ctx.content_rect();
      float nw = r.width() + dw;
      // The minimum is applied first and the upper bounds after it, so the bounds win: a window at
      // x 900 in content ending at 1000 gets a width of 100 even if its minimum is 120.
      nw = std::max(nw, std::max(l.min_width, 40.0f));
      // The right and bottom edges stay inside the content rectangle.
      nw = std::min({nw, l.max_width, bounds.width(), bounds.x1 - r.x0});
      float nh = r.height() + dh;
      nh = std::max(nh, std::max(l.min_height, style.header_height + 20.0f));
      nh = std::min({nh, l.max_height, bounds.height(), bounds.y1 - r.y0});
      // The upper left corner is kept, so just the right and bottom edges move.
      actions.push_back(model::MoveFloating<P>{f.panels[0], FloatRect{r.x0, r.y0, nw, nh}});
    }
    if (g.hovered || g.dragged || g.has_focus)
      area.painter().line({grip.x0, grip.y1}, {grip.x1, grip.y0}, style.accent, 2);
  }

  bool in_exclusion(Vec2 p) const {
    for (const Rect& e : exclusions)
      if (e.contains(p)) return true;
    return false;
  }

  void finish_group_drag(gui::Context& ctx) {
    auto& record = ctx.memory<std::optional<GroupDrag<P>>>(detail::group_drag_key(id));
    if (!record) return;
    // Looked up anew, as the owner may have changed the layout since the last frame. If the window
    // is gone or one of its panels may no longer move, the drag is forgotten and nothing is moved
    // back.
    const model::Floating<P>* window = nullptr;
    for (const auto& f : layout.floating)
      if (std::find(f.panels.begin(), f.panels.end(), record->panel) != f.panels.end()) window = &f;
    if (window == nullptr || !std::all_of(window->panels.begin(), window->panels.end(),
                                          [&](const P& p) { return permissions(p).can_move; })) {
      record.reset();
      return;
    }
    const gui::FrameInput& in = ctx.frame_input();
    // The dock takes Escape up front only for a drag that is already recorded. One that began in
    // this frame is covered by the second test.
    bool esc = escape || ctx.consume_key(gui::Key::Escape);
    bool released = detail::primary_released(in);
    std::optional<Vec2> pos;
    if (in.mouse_known) pos = in.mouse;
    // Copied, because resetting the record destroys the panel and start rectangle still needed
    // below.
    GroupDrag<P> g = *record;
    if (esc) {
      record.reset();
      actions.push_back(model::MoveFloating<P>{g.panel, g.start});
      return;
    }
    // The drag goes on while the button is down and the application's window has the focus;
    // everything after this block ends it.
    if (in.buttons[0] && ctx.window_focused()) {
      if (pos && !in_exclusion(*pos)) group_outside = g.panel;
      return;
    }
    record.reset();
    // Losing the focus undoes the drag like Escape does. A release over an exclusion, or at an
    // unknown position, leaves the window where it last moved and reports no drop.
    if (!ctx.window_focused()) {
      actions.push_back(model::MoveFloating<P>{g.panel, g.start});
    } else if (released && pos && std::isfinite(pos->x) && std::isfinite(pos->y) &&
               !in_exclusion(*pos)) {
      group_drop = std::pair<P, Vec2>{g.panel, *pos};
    }
  }

 private:
  static PanelLimits clean(PanelLimits l) { return detail::clean_limits(l); }
};

/// One dock area: its id, the rectangles where its drags ignore the pointer and an
/// optional panel to focus this frame.
template <class P>
struct DockArea {
  // The root of the dock's widget ids and memory keys. It has to stay the same between frames and
  // differ between docks, which would otherwise share one drag and one menu.
  Id id = 0;
  std::vector<Rect> exclusions;
  std::optional<P> focus;

  DockOutput<P> show_customized(gui::Ui& ui, const model::Layout<P>& layout, const DockStyle& style,
                                typename Renderer<P>::TitleFn title,
                                typename Renderer<P>::PermissionsFn permissions,
                                typename Renderer<P>::LimitsFn limits, DockContent<P>& content) {
    gui::Context& ctx = ui.ctx();
    DockOutput<P> out;
    Rect dock = ui.rect();
    // Escape during a drag belongs to the drag: take it before any body sees it.
    bool drag_escape = false;
    if (ctx.memory<std::optional<Drag<P>>>(detail::drag_key(id)) ||
        ctx.memory<std::optional<GroupDrag<P>>>(detail::group_drag_key(id)))
      drag_escape = ctx.count_and_consume(gui::Key::Escape) > 0;
    // Neither failure draws anything. The drag is dropped as well, since its record may refer to
    // panels or rectangles that no longer hold.
    if (auto v = layout.validate(); !v) {
      cancel_drag<P>(ctx, id);
      out.error = v.error();
      return out;
    }
    if (!style.valid() || !drawable(dock)) {
      cancel_drag<P>(ctx, id);
      out.error = model::DockError::InvalidGeometry;
      return out;
    }
    Renderer<P> r(id, style, std::move(title), std::move(permissions), std::move(limits), content,
                  layout);
    r.focus_request = focus;
    r.exclusions = exclusions;
    r.escape = drag_escape;
    r.dock_layer = ui.layer();
    if (drawable(ctx.content_rect()))
      for (const auto& f : layout.floating)
        if (!f.panels.empty()) r.window_rects.push_back(r.window_rect(f, ctx.content_rect()));
    // Without a docked tree the floating windows are still drawn.
    if (layout.root) {
      std::vector<bool> path;
      r.node(ui, *layout.root, dock, path);
      detail::interact_at(ui, gui::derive_id(id, "claim"), dock, gui::Role::Group, "",
                          gui::Sense{false, false, false});
    }
    if (drawable(ctx.content_rect())) r.floating(ui);
    r.finish_group_drag(ctx);
    tab_drag(ctx, r, layout, drag_escape);
    // Written after both drag steps, because a cancelled drag forgets the remembered list.
    ctx.memory<std::vector<Id>>(detail::owned_key(id)) = r.owned;
    // Taken after `finish_group_drag` and `tab_drag`, which may still append actions.
    out.actions = std::move(r.actions);
    if (r.focused) out.focused = r.focused;
    out.group_drop = r.group_drop;
    out.group_outside = r.group_outside;
    return out;
  }

 private:
  void tab_drag(gui::Context& ctx, Renderer<P>& r, const model::Layout<P>& layout, bool escape) {
    auto& slot = ctx.memory<std::optional<Drag<P>>>(detail::drag_key(id));
    if (!slot) {
      ctx.forget<std::optional<Drag<P>>>(detail::drag_key(id));
      return;
    }
    Drag<P> d = *slot;
    const gui::FrameInput& in = ctx.frame_input();
    bool released = detail::primary_released(in);
    bool held = in.buttons[0];
    // Catches an Escape in the frame in which the drag began, when there was no record yet to
    // claim it earlier.
    escape = escape || ctx.count_and_consume(gui::Key::Escape) > 0;
    bool present = false;
    for (const P* p : layout.panels())
      if (*p == d.panel) present = true;
    // Also ends a drag whose panel has left the layout, or whose button is up without a release in
    // this frame, as when the release was not seen.
    if (escape || !ctx.window_focused() || !present || (!held && !released)) {
      cancel_drag<P>(ctx, id);
      return;
    }
    Vec2 pos = in.mouse;
    // Over an exclusion or at an unknown position the drag pauses without a preview while the
    // button is held; a release there drops nothing.
    if (!in.mouse_known || !std::isfinite(pos.x) || !std::isfinite(pos.y) || r.in_exclusion(pos)) {
      if (released) cancel_drag<P>(ctx, id);
      return;
    }
    auto drop = targets::resolve_drop<P>(r.targets, d.panel, targets::Point{pos.x, pos.y});
    Permissions perm = r.permissions(d.panel);
    // Keeps the size of the original group and the pointer's place in it. A 300 x 200 group
    // grabbed at (50, 10) with the pointer at (400, 300) gives (350, 290) to (650, 490), which is
    // then fitted into the content rectangle.
    Rect float_rect =
        clamp_float(Rect{pos.x - d.grab.x, pos.y - d.grab.y, pos.x - d.grab.x + d.rect.width(),
                         pos.y - d.grab.y + d.rect.height()},
                    ctx.content_rect());
    if (held && !released) {
      std::string name = detail::layer_name(id, "drop-preview");
      gui::Ui layer = ctx.layer_ui(name.c_str(), ctx.content_rect());
      ctx.raise_layer(layer.id());
      auto p = layer.painter();
      // A target shows where the panel would go. Without one, the outline shows the window that a
      // release would make, if the panel may float.
      if (drop) {
        Rect pr = from_target_rect(drop->preview);
        pr = Rect{pr.x0 + 1, pr.y0 + 1, pr.x1 - 1, pr.y1 - 1};
        p.rect_filled(pr, faded(r.style.accent, 0.15f));
        p.rect_stroke(pr, r.style.accent, 2);
        if (drop->marker) p.rect_filled(from_target_rect(*drop->marker), r.style.accent);
      } else if (perm.can_float) {
        p.rect_stroke(float_rect, r.style.accent, 2);
      }
      return;
    }
    // The drag is over whatever the release leads to. `d` and `pos` are copies, so they stay valid
    // after the record is gone.
    cancel_drag<P>(ctx, id);
    float dx = pos.x - d.origin.x, dy = pos.y - d.origin.y;
    // The straight distance counts: a release 1 right and 1 down (about 1.41) does nothing, one 2
    // to the right is a drop.
    if (std::sqrt(dx * dx + dy * dy) < kDropDistance) return;
    std::optional<model::Action<P>> candidate;
    if (drop) {
      candidate = model::Move<P>{d.panel, drop->panel, drop->placement};
    } else if (perm.can_float) {
      bool docked = true;
      for (const auto& f : layout.floating)
        if (std::find(f.panels.begin(), f.panels.end(), d.panel) != f.panels.end()) docked = false;
      // A docked panel let go inside its own group without a target stays there. A panel from a
      // floating window has no such rule and gets its own window.
      if (docked && d.rect.contains(pos)) return;
      candidate = model::Float<P>{d.panel, to_float_rect(float_rect)};
    }
    if (!candidate) return;
    // Tried out on a copy first, so the owner gets only a drop that the layout and the permissions
    // accept. A refused one changes neither the actions nor the focus.
    model::Layout<P> copy = layout;
    if (copy.apply_with_permissions(*candidate, r.permissions)) {
      r.actions.push_back(*candidate);
      r.focused = d.panel;
    }
  }

  // Scales alpha along with the colour channels, rounding to the nearest value: at 0.15 a channel
  // of 200 becomes 30.
  static Color faded(Color c, float f) {
    auto ch = [f](std::uint8_t v) {
      return static_cast<std::uint8_t>(
          std::clamp(std::lround(static_cast<float>(v) * f), 0l, 255l));
    };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
  }
};

}  // namespace loom_ui::docking::surface
