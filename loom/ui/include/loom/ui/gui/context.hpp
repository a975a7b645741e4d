#pragma once
// The toolkit's context around one Dear ImGui context: input, the widget registry,
// key consumption and focus, typed widget memory, animations, style slots, repaint
// requests, cursors, layers, the current drag and textures. `Ui` is the handle a
// screen draws through; `Response` what one interactive widget reports.

#include <any>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "loom/ui/gui/input.hpp"
#include "loom/ui/gui/plugin.hpp"
#include "loom/ui/gui/registry.hpp"
#include "loom/ui/gui/style.hpp"
#include "loom/ui/gui/textures.hpp"
#include "loom/ui/gui/types.hpp"

struct ImGuiContext;
struct ImDrawList;
struct ImDrawData;
struct ImFont;

namespace loom_ui::gui {

class Context;

struct Response {
  Id id = 0;
  Rect rect;
  bool hovered = false;
  bool clicked = false;
  bool secondary_clicked = false;
  bool double_clicked = false;
  bool drag_started = false;
  bool dragged = false;
  bool drag_stopped = false;
  bool gained_focus = false;
  bool has_focus = false;
  // The primary pointer button went down on this widget and is still held.
  bool pointer_down = false;
  bool changed = false;
  Vec2 drag_delta;
  // A value the registry asked the widget to take this frame, and queued steps
  // (+1 per increment, -1 per decrement); the widget applies them.
  std::optional<std::string> value_set;
  int steps = 0;
};

// The record of a drag in progress.
struct Drag {
  Id id = 0;
  Vec2 origin;
  Vec2 current;
};

// The corners a filled rectangle rounds.
enum class Corners { All, Top };

// Paints into one layer, clipped, taking premultiplied colours.
class Painter {
 public:
  Painter(ImDrawList* list, Rect clip) : list_(list), clip_(clip) {}
  void rect_filled(Rect r, Color c, float rounding = 0);
  void rect_filled(Rect r, Color c, float rounding, Corners corners);
  void rect_stroke(Rect r, Color c, float thickness = 1, float rounding = 0);
  void line(Vec2 a, Vec2 b, Color c, float thickness = 1);
  void text(Vec2 pos, Color c, const std::string& text);
  void image(void* texture, Rect r);
  // The whole texture over `r`, its colours multiplied by `tint`.
  void image(void* texture, Rect r, Color tint);
  // The whole texture over a quadrilateral: its top-left, top-right, bottom-right and
  // bottom-left corners go to `corners` in that order.
  void image_quad(void* texture, const std::array<Vec2, 4>& corners, Color tint);
  // Part of the texture over a quadrilateral: corner i shows the texture at `uv[i]`.
  void image_quad(void* texture, const std::array<Vec2, 4>& corners, const std::array<Vec2, 4>& uv,
                  Color tint);
  // An open (or closed) line through `points`; nothing for fewer than two.
  void polyline(std::span<const Vec2> points, Color c, float thickness, bool closed = false);
  // Text in `font` at `size` points; wrapped at `wrap_width` points when that is positive.
  void text(const ImFont* font, float size, Vec2 pos, Color c, std::string_view text,
            float wrap_width = 0);
  // Circles take Dear ImGui's own segment count when `segments` is 0.
  void circle_filled(Vec2 centre, float radius, Color c, int segments = 0);
  void circle_stroke(Vec2 centre, float radius, Color c, float thickness = 1, int segments = 0);
  void triangle_filled(Vec2 a, Vec2 b, Vec2 c, Color colour);
  // A convex polygon's inside, its corners in order.
  void convex_filled(std::span<const Vec2> points, Color c);
  // The same painter with another clip rectangle.
  Painter with_clip(Rect clip) const { return Painter(list_, clip); }
  // The same layer clipped to the rectangle its drawing is clipped to now (what an
  // enclosing painter or window set), not to this painter's own.
  Painter in_current_clip() const;
  // The current Dear ImGui window's layer in its current clip.
  static Painter current_window();
  // A renderer callback at this point of the layer, and the renderer's state set back.
  void callback(DrawCallback callback);
  void callback(DrawCallback callback, void* data);
  void reset_render_state();
  // Channels: what is painted into a later channel shows above an earlier one once merged,
  // whatever the order it was painted in.
  void split_channels(int count);
  void set_channel(int index);
  void merge_channels();
  // The vertices painted into the layer so far, and a fade of those painted since
  // `start`: their alpha multiplied by `alpha` (0..1).
  int vertex_count() const;
  void fade_since(int start, float alpha);
  // The vertices painted since `start` turned by `radians` about `centre`, counter-clockwise
  // on the screen for a positive angle (turned text, a tilted sketch).
  void turn_since(int start, Vec2 centre, float radians);
  Rect clip() const { return clip_; }
  // The layer's Dear ImGui list, for the toolkit's own drawing.
  ImDrawList* draw_list() const { return list_; }

 private:
  ImDrawList* list_;
  Rect clip_;
};

// What a widget senses.
struct Sense {
  bool click = true;
  bool drag = false;
  bool focusable = true;
};

// A handle on one region of the window: its rectangle, clip, enabled state, direction,
// layer and id. Children derive their ids from it, so ids stay stable across frames.
class Ui {
 public:
  Ui(Context& ctx, Id id, Rect rect, Rect clip, Id layer);

  Id id() const { return id_; }
  Rect rect() const { return rect_; }
  Rect clip() const { return clip_; }
  bool enabled() const { return enabled_; }
  Direction direction() const { return direction_; }
  Id layer() const { return layer_; }
  Context& ctx() const { return *ctx_; }
  Painter painter() const;

  void set_enabled(bool enabled) { enabled_ = enabled_ && enabled; }
  void set_direction(Direction direction) { direction_ = direction; }

  // A child region; its id mixes in `salt`, its clip is this clip cut to `rect`.
  Ui child(const char* salt, Rect rect) const;
  Ui child(std::uint64_t salt, Rect rect) const;

  // Makes `rect` interactive under `salt` and records it in the registry.
  Response interact(const char* salt, Rect rect, Role role, std::string label, Sense sense = {},
                    WidgetFlags flags = {}, std::string value = {});

  // A plain push button: the registry shows it as Button with its label.
  Response button(const char* salt, Rect rect, const std::string& label);

 private:
  Context* ctx_;
  Id id_;
  Rect rect_;
  Rect clip_;
  Id layer_;
  bool enabled_ = true;
  Direction direction_ = Direction::LeftToRight;
};

class Context {
 public:
  // Takes an existing Dear ImGui context (not owned).
  explicit Context(ImGuiContext* imgui);
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  ImGuiContext* imgui() const { return imgui_; }
  InputQueue& input() { return input_; }
  Registry& registry() { return registry_; }
  Textures& textures() { return textures_; }

  // The frame: `now` is the input time in seconds (monotonic); `display` the window's
  // size in points; `scale` its content scale.
  void begin_frame(double now, Vec2 display, float scale = 1.0f);
  // Ends the frame and returns the composed draw data (layers in z-order, then Dear
  // ImGui's own windows); valid until the next frame.
  ImDrawData* end_frame();
  bool in_frame() const { return in_frame_; }
  std::uint64_t frame_number() const { return frame_number_; }
  double time() const { return now_; }

  // The whole window as a Ui on the base layer.
  Ui root();
  // A Ui on another layer, created on first use above the others.
  Ui layer_ui(const char* name, Rect rect);
  // Puts a layer above all others from the next frame on.
  void raise_layer(Id layer);
  const std::vector<Id>& layer_order() const { return layer_order_; }
  Rect content_rect() const { return {0, 0, display_.x, display_.y}; }

  // Input as this frame sees it.
  const FrameInput& frame_input() const { return frame_; }
  Vec2 mouse() const { return frame_.mouse; }
  // Scroll distance of this frame's wheel, in points (lines × the style's line distance),
  // or what `set_wheel_points` put in its place for this frame.
  Vec2 wheel_points() const;
  // Replaces this frame's scroll distance (the application's unsmoothed scrolling).
  void set_wheel_points(Vec2 points) { wheel_override_ = points; }
  // True (once) when `key` was pressed this frame with exactly `mods` and nobody
  // consumed it yet; it is consumed.
  bool consume_key(Key key, unsigned mods = 0);
  // The number of unconsumed presses of `key` with `mods` this frame; all consumed.
  int count_and_consume(Key key, unsigned mods = 0);
  // Whether a press of `key` is waiting unconsumed, without taking it.
  bool key_pending(Key key, unsigned mods = 0) const;
  // The same with the logical modifier match of shortcuts: every modifier in `mods` is
  // held, Control is held exactly when `mods` asks for it, and Shift, Alt and Super are
  // ignored when `mods` does not ask for them.
  bool consume_key_logical(Key key, unsigned mods);
  bool key_pending_logical(Key key, unsigned mods) const;

  // Keyboard focus.
  std::optional<Id> focused() const { return focus_; }
  void request_focus(Id id) { focus_next_ = id; }
  void surrender_focus() { focus_next_ = 0; }
  // While a widget holds the arrow-key lock, arrow keys stay with it.
  void lock_arrow_keys(Id id) { arrow_lock_ = id; }
  bool arrow_keys_locked() const { return arrow_lock_ != 0 && focus_ && *focus_ == arrow_lock_; }
  bool window_focused() const { return window_focused_; }
  // What Dear ImGui's own windows asked for in the previous frame: the keyboard, and text
  // input into one of their fields. False when this context's Dear ImGui context is not
  // the current one.
  bool imgui_wants_keyboard() const;
  bool imgui_wants_text_input() const;

  // Typed memory per widget: one value per (id, type).
  template <class T>
  T& memory(Id id) {
    auto& slot = memory_[{id, std::type_index(typeid(T))}];
    if (!slot.has_value()) slot = T{};
    return std::any_cast<T&>(slot);
  }
  template <class T>
  void forget(Id id) {
    memory_.erase({id, std::type_index(typeid(T))});
  }

  // An eased 0..1 value per id moving towards `on`; jumps when the animation time is 0.
  float animate_bool(Id id, bool on);
  float animate_bool_with_time(Id id, bool on, float seconds);

  // Style slots, read and written under the style lock (the lock other threads also
  // take when they read the options).
  UiStyle style(Theme theme) const;
  void set_style(Theme theme, const UiStyle& style);
  Theme theme() const;
  void set_theme(Theme theme);
  // The desktop's theme as the shell reports it; none when unknown.
  void set_system_theme(std::optional<Theme> theme) { system_theme_ = theme; }
  std::optional<Theme> system_theme() const { return system_theme_; }
  // The style of the current theme.
  UiStyle current_style() const { return style(theme()); }
  template <class F>
  void with_styles(F&& f) {
    std::unique_lock lock(style_lock_);
    f(styles_[0], styles_[1]);
  }

  // Repaint requests (from any thread): the earliest deadline wins; `after` 0 is the
  // next frame.
  void request_repaint_after(double seconds);
  void request_repaint() { request_repaint_after(0); }
  // The time the next frame is due (infinite when nothing asked).
  double repaint_deadline() const;
  // True when a frame must be drawn at `now`: input waiting, an action queued, a
  // repaint due.
  bool needs_frame(double now) const;
  // Called on any thread to wake the loop (the shell installs it).
  void set_waker(std::function<void()> waker);
  void wake() const;

  // Dear ImGui locks its font atlas during a frame: a change of fonts asked for in a
  // frame runs before the next frame begins. `rebuild` returns whether it rebuilt the
  // atlas; the latest request wins. The window's loop calls `run_font_rebuild` outside
  // a frame and, when it returns true, uploads the atlas again.
  void rebuild_fonts_before_next_frame(std::function<bool()> rebuild) {
    font_rebuild_ = std::move(rebuild);
    request_repaint();
  }
  bool run_font_rebuild();

  // The pointer shape this frame asked for.
  void set_cursor(Cursor cursor) { cursor_ = cursor; }
  Cursor cursor() const { return cursor_; }

  // The current drag.
  std::optional<Drag> drag() const { return drag_; }
  void stop_drag();

  // Takes a plug-in; one of the same name is replaced. True when no plug-in of that name
  // was there (the caller then runs its `setup`). Safe from any thread.
  bool add_plugin(std::shared_ptr<Plugin> plugin);
  // Whether every pass hands its widget tree to the plug-ins' output hooks.
  void set_accessibility(bool on);
  bool accessibility() const;

 private:
  friend class Ui;
  Response interact(Ui& ui, Id id, Rect rect, Role role, std::string label, Sense sense,
                    WidgetFlags flags, std::string value);
  ImDrawList* layer_list(Id layer);
  bool top_layer_at(Id layer, Vec2 p) const;

  ImGuiContext* imgui_;
  InputQueue input_;
  FrameInput frame_;
  std::optional<Vec2> wheel_override_;
  Registry registry_;
  Textures textures_;
  // Read by other threads that ask for a repaint.
  std::atomic<double> now_ = 0;
  Vec2 display_;
  std::atomic<bool> in_frame_ = false;
  std::uint64_t frame_number_ = 0;

  // Pointer state.
  std::optional<Id> pressed_;  // the widget the primary button went down on
  Vec2 press_pos_;
  double last_click_time_ = -1e9;
  Id last_click_id_ = 0;
  std::optional<Drag> drag_;
  bool drag_live_ = false;
  bool secondary_down_on_ = false;

  // Focus.
  std::optional<Id> focus_;
  std::optional<Id> focus_next_;  // 0 = none
  std::optional<Id> focus_gained_;
  Id arrow_lock_ = 0;
  std::vector<Id> focus_order_last_;
  bool window_focused_ = true;

  std::map<std::pair<Id, std::type_index>, std::any> memory_;
  struct Anim {
    float value = 0;
    bool target = false;
    double last = 0;
  };
  std::map<Id, Anim> anims_;

  mutable std::shared_mutex style_lock_;
  UiStyle styles_[2];
  Theme theme_ = Theme::Light;
  std::optional<Theme> system_theme_;

  mutable std::mutex repaint_lock_;
  double repaint_at_ = 1.0 / 0.0;
  std::function<void()> waker_;
  std::function<bool()> font_rebuild_;

  Cursor cursor_ = Cursor::Arrow;

  // The plug-ins, taken and read under their own lock; the hooks run outside it.
  mutable std::shared_mutex plugin_lock_;
  std::vector<std::shared_ptr<Plugin>> plugins_;
  bool accessibility_ = false;
  std::vector<std::shared_ptr<Plugin>> plugins() const;

  // Layers: base first, the last drawn on top.
  std::vector<Id> layer_order_;
  std::vector<Id> raise_requests_;
  std::map<Id, std::unique_ptr<ImDrawList>> layer_lists_;
  std::map<Id, std::vector<Rect>> layer_areas_;       // this frame's rectangles per layer
  std::map<Id, std::vector<Rect>> layer_areas_last_;  // last frame's, for hit testing
  std::unique_ptr<ImDrawData> composed_;
  std::vector<ImDrawList*> composed_lists_;
};

// Pixels per point of the window being drawn (at least 1); 1 without a current Dear
// ImGui context.
float window_pixels_per_point();

// The base layer's id.
inline constexpr Id kBaseLayer = 1;

}  // namespace loom_ui::gui
