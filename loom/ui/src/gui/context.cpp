/*
 * Runs an immediate-mode widget pass on top of Dear ImGui. begin_frame takes the queued input,
 * feeds it to ImGui and applies the focus and layer changes asked for earlier; widgets then go
 * through Ui to Context::interact, which turns input into a Response, and draw through Painter
 * into one draw list per layer. end_frame moves the keyboard focus, puts the layer lists below
 * ImGui's own and returns the combined draw data. Pointer tests between layers use the areas of
 * the previous frame, because higher layers may not have been drawn yet. Repaint deadline,
 * plug-ins and styles each have their own lock.
 */
#include "loom/ui/gui/context.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace loom_ui::gui {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kDoubleClickSeconds = 0.4;
// How far the pointer must move from the press point before a held press becomes a drag; a shorter
// move still ends as a click.
constexpr float kDragThreshold = 3.0f;

ImVec2 im(Vec2 v) { return {v.x, v.y}; }

// The base font size Dear ImGui's windows scroll by, as its next frame will compute it.
float imgui_font_size(const ImGuiIO& io) {
  const ImFont* font = io.FontDefault;
  if (font == nullptr && io.Fonts != nullptr && io.Fonts->Fonts.Size > 0) font = io.Fonts->Fonts[0];
  if (font == nullptr) return 0;
  float size = std::max(1.0f, io.FontGlobalScale * font->FontSize * font->Scale);
  // Zero means the size is unknown, and begin_frame then passes the wheel on unscaled. Otherwise
  // the result is at least 1, which keeps the divisors there above zero.
  return std::isfinite(size) ? size : 0;
}

}  // namespace

Context::Context(ImGuiContext* imgui) : imgui_(imgui), composed_(std::make_unique<ImDrawData>()) {
  // The base layer goes in first and raise requests skip it, so it stays at the bottom of the
  // stack.
  layer_order_.push_back(kBaseLayer);
  // The first frame is always drawn.
  repaint_at_ = 0;
}

// Runs before the members are destroyed, so the textures are released while the rest of the
// context still exists.
Context::~Context() { textures_.clear(); }

void Context::begin_frame(double now, Vec2 display, float scale) {
  ImGui::SetCurrentContext(imgui_);
  ImGuiIO& io = ImGui::GetIO();
  double dt = now - now_.load();
  now_ = now;
  display_ = display;
  io.DisplaySize = im(display);
  io.DisplayFramebufferScale = {scale, scale};
  // ImGui needs a positive time step, so a clock that stands still or runs backwards counts as 0.1
  // ms.
  io.DeltaTime = dt > 1e-4 ? static_cast<float>(dt) : 1e-4f;

  // Plug-ins add their input after the window system's and before the pass reads it.
  const auto hooked = plugins();
  // The hooks run on a copy of the list with no lock held, so a hook may call add_plugin. The copy
  // also keeps a replaced plug-in alive until this frame's calls are done.
  for (const auto& plugin : hooked) plugin->input_hook(*this, input_);
  frame_ = input_.take(frame_);
  wheel_override_.reset();
  for (bool gained : frame_.focus_changes) window_focused_ = gained;
  // ImGui reads -FLT_MAX as having no mouse, so nothing is hovered while the position is unknown.
  io.MousePos = frame_.mouse_known ? im(frame_.mouse) : ImVec2(-FLT_MAX, -FLT_MAX);
  for (int i = 0; i < 5; ++i) io.MouseDown[i] = frame_.buttons[i];
  // Dear ImGui's own scrolled windows move a fixed 5 (vertical) or 2 (horizontal) times
  // the base font size per wheel line; the wheel is scaled so that they too move the
  // style's line distance.
  float line = current_style().wheel_line_points;
  float step = imgui_font_size(io);
  bool scale_wheel = std::isfinite(line) && line > 0 && step > 0;
  // With a line of 40 points and a font size of 13, one wheel line becomes 40 / 65; ImGui
  // multiplies by 65 again and scrolls 40 points.
  io.MouseWheel = scale_wheel ? frame_.wheel.y * line / std::floor(5 * step) : frame_.wheel.y;
  io.MouseWheelH = scale_wheel ? frame_.wheel.x * line / std::floor(2 * step) : frame_.wheel.x;
  // Rebuilt from this frame's key presses alone, so a key without a new press reads as released in
  // ImGui. Key codes outside the array are skipped.
  for (bool& down : io.KeysDown) down = false;
  for (const auto& k : frame_.keys) {
    const int code = static_cast<int>(k.key);
    if (code > 0 && code < static_cast<int>(IM_ARRAYSIZE(io.KeysDown))) io.KeysDown[code] = true;
  }
  // The modifiers held now, not those of the last key press: a Shift let go after
  // Shift+Tab must not turn the next wheel or click into a shifted one.
  io.KeyShift = (frame_.mods & static_cast<unsigned>(Modifier::Shift)) != 0;
  io.KeyCtrl = (frame_.mods & static_cast<unsigned>(Modifier::Control)) != 0;
  io.KeyAlt = (frame_.mods & static_cast<unsigned>(Modifier::Alt)) != 0;
  io.KeySuper = (frame_.mods & static_cast<unsigned>(Modifier::Super)) != 0;
  for (char32_t c : frame_.text) io.AddInputCharacter(static_cast<unsigned>(c));
  ImGui::NewFrame();

  {
    // Other threads may ask for a repaint at the same time. A deadline still in the future is
    // kept, so a repaint due in two seconds survives the frames drawn before then.
    std::lock_guard lock(repaint_lock_);
    if (repaint_at_ <= now) repaint_at_ = kInfinity;  // this frame serves it
    // A click or a key may change what was drawn earlier in this frame (a prompt that
    // opens the document, a field that shows its error): one more frame shows it, as
    // no later event may come to ask for one.
    if (!frame_.button_changes.empty() || !frame_.keys.empty() || !frame_.text.empty())
      repaint_at_ = now;
  }
  registry_.begin_frame();
  cursor_ = Cursor::Arrow;

  // Layers are restacked here, before any widget runs, so that the order stays fixed while the
  // pass tests and draws. Of several requests the last ends on top; ids without a layer are
  // dropped.
  for (Id id : raise_requests_) {
    auto it = std::find(layer_order_.begin(), layer_order_.end(), id);
    if (it != layer_order_.end() && id != kBaseLayer) {
      layer_order_.erase(it);
      layer_order_.push_back(id);
    }
  }
  raise_requests_.clear();
  layer_areas_.clear();
  // Every list is emptied, including those of layers that will not be drawn this time, so an
  // abandoned layer disappears. The two pushes are undone by the pops in end_frame.
  for (auto& [id, list] : layer_lists_) {
    list->_ResetForNewFrame();
    list->PushTextureID(io.Fonts->TexID);
    list->PushClipRect({0, 0}, im(display));
  }

  focus_gained_.reset();
  // An id of 0 asks for no focus at all. Asking for the widget that already has the focus changes
  // nothing and does not report a gain.
  if (focus_next_) {
    if (*focus_next_ == 0) {
      focus_.reset();
    } else if (focus_ != focus_next_) {
      focus_ = focus_next_;
      focus_gained_ = focus_;
    }
    focus_next_.reset();
  }
  // From here until end_frame clears it, a repaint request does not call the waker and
  // run_font_rebuild refuses to run.
  in_frame_ = true;
  for (const auto& plugin : hooked) plugin->on_begin_pass(*this);
}

// Call once after each begin_frame. The returned data belongs to the context and points into the
// layer lists and ImGui's lists, so it has to be rendered before the next begin_frame resets them.
ImDrawData* Context::end_frame() {
  // Tab and unlocked arrow keys that no widget took move the focus along the drawing
  // order of this frame's focusable widgets.
  std::vector<Id> order;
  for (const auto& n : registry_.building()) {
    if (n.flags.focusable) order.push_back(n.id);
  }
  auto move_focus = [&](int step) {
    if (order.empty()) return;
    auto it = focus_ ? std::find(order.begin(), order.end(), *focus_) : order.end();
    // Without a focused widget in the order, Tab starts at -1 and lands on the first, while
    // Shift+Tab starts at 0 and wraps to the last. With three widgets, -1 becomes (-1 % 3 + 3) % 3
    // = 2; the added n is needed because the remainder of a negative number is negative.
    std::ptrdiff_t at = it == order.end() ? (step > 0 ? -1 : 0) : it - order.begin();
    std::ptrdiff_t n = static_cast<std::ptrdiff_t>(order.size());
    focus_next_ = order[static_cast<std::size_t>(((at + step) % n + n) % n)];
  };
  // Runs after the widgets so that they have first claim on the keys through the consume methods.
  for (auto& k : frame_.keys) {
    if (k.consumed) continue;
    if (k.key == Key::Tab) {
      k.consumed = true;
      move_focus((k.mods & static_cast<unsigned>(Modifier::Shift)) ? -1 : 1);
    } else if (focus_ && !arrow_keys_locked() && k.mods == 0 &&
               (k.key == Key::Down || k.key == Key::Up || k.key == Key::Left ||
                k.key == Key::Right)) {
      k.consumed = true;
      move_focus(k.key == Key::Down || k.key == Key::Right ? 1 : -1);
    }
  }
  // The widgets have seen the release by now. Clearing pressed_ here also covers a pressed widget
  // that was not drawn this frame; otherwise interact would deny hover to all others.
  if (!frame_.buttons[0]) {
    pressed_.reset();
    if (drag_live_) drag_.reset();
    drag_live_ = false;
  }
  // A focused widget that was not drawn, or was drawn disabled, loses the focus.
  if (focus_ && std::find(order.begin(), order.end(), *focus_) == order.end()) focus_.reset();

  ImGui::Render();
  ImDrawData* own = ImGui::GetDrawData();
  composed_lists_.clear();
  // Lists are gathered from bottom to top, and ImGui's own windows are added after them, so those
  // cover the layers.
  for (Id id : layer_order_) {
    auto it = layer_lists_.find(id);
    if (it == layer_lists_.end()) continue;
    // Undoes the pushes made when the list was reset. Dropping the trailing empty command leaves
    // an untouched layer with an empty CmdBuffer, which keeps it out of the result.
    it->second->PopClipRect();
    it->second->PopTextureID();
    it->second->_PopUnusedDrawCmd();
    if (!it->second->CmdBuffer.empty()) composed_lists_.push_back(it->second.get());
  }
  for (int i = 0; own != nullptr && i < own->CmdListsCount; ++i)
    composed_lists_.push_back(own->CmdLists[i]);
  *composed_ = ImDrawData();
  composed_->Valid = true;
  // Points into composed_lists_, so that vector must not change until the frame has been rendered.
  composed_->CmdLists = composed_lists_.data();
  composed_->CmdListsCount = static_cast<int>(composed_lists_.size());
  for (ImDrawList* list : composed_lists_) {
    composed_->TotalVtxCount += list->VtxBuffer.Size;
    composed_->TotalIdxCount += list->IdxBuffer.Size;
  }
  composed_->DisplayPos = {0, 0};
  composed_->DisplaySize = im(display_);
  composed_->FramebufferScale = ImGui::GetIO().DisplayFramebufferScale;

  const auto hooked = plugins();
  // The lists have already been gathered and counted, so this hook comes too late for drawing.
  for (const auto& plugin : hooked) plugin->on_end_pass(*this);
  registry_.end_frame();
  textures_.end_frame();
  // These areas are what top_layer_at tests during the next frame.
  layer_areas_last_ = std::move(layer_areas_);
  layer_areas_.clear();
  // The new focus takes effect in the next begin_frame, so a further frame is needed even if no
  // input follows.
  if (focus_next_) request_repaint();
  in_frame_ = false;
  ++frame_number_;
  // Comes after registry_.end_frame so that last_frame holds the widgets of this pass. The
  // plug-ins get a pointer into the registry, not a copy, and the widgets are filled in only while
  // accessibility is on.
  if (!hooked.empty()) {
    PassOutput output;
    if (accessibility()) output.widgets = &registry_.last_frame();
    output.focus = focus_;
    for (const auto& plugin : hooked) plugin->output_hook(*this, output);
  }
  return composed_.get();
}

// True means the plug-in was appended. One with the same debug_name is replaced in its place,
// keeping the calling order, and that returns false, as a null pointer does.
bool Context::add_plugin(std::shared_ptr<Plugin> plugin) {
  if (!plugin) return false;
  std::unique_lock lock(plugin_lock_);
  for (auto& present : plugins_)
    if (present->debug_name() == plugin->debug_name()) {
      present = std::move(plugin);
      return false;
    }
  plugins_.push_back(std::move(plugin));
  return true;
}

// Returns a copy so that callers can run hooks without holding the lock.
std::vector<std::shared_ptr<Plugin>> Context::plugins() const {
  std::shared_lock lock(plugin_lock_);
  return plugins_;
}

void Context::set_accessibility(bool on) {
  std::unique_lock lock(plugin_lock_);
  accessibility_ = on;
}

bool Context::accessibility() const {
  std::shared_lock lock(plugin_lock_);
  return accessibility_;
}

// A list made in the middle of a frame gets the same setup that begin_frame gives the existing
// ones, so the pops in end_frame match. The list is drawn only if its id is also in layer_order_,
// which layer_ui takes care of. The pointer stays valid when the map grows, since the list is a
// separate allocation.
ImDrawList* Context::layer_list(Id layer) {
  auto it = layer_lists_.find(layer);
  if (it != layer_lists_.end()) return it->second.get();
  auto list = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
  list->_ResetForNewFrame();
  list->PushTextureID(ImGui::GetIO().Fonts->TexID);
  list->PushClipRect({0, 0}, im(display_));
  ImDrawList* raw = list.get();
  layer_lists_[layer] = std::move(list);
  return raw;
}

Ui Context::root() {
  Rect all = content_rect();
  return Ui(*this, kBaseLayer, all, all, kBaseLayer);
}

// The id depends on the name alone, so a layer keeps its place in the stack from frame to frame,
// and a new name starts on top. The rectangle may reach beyond the content area; only the clip is
// cut to it.
Ui Context::layer_ui(const char* name, Rect rect) {
  Id id = derive_id(0, name);
  if (std::find(layer_order_.begin(), layer_order_.end(), id) == layer_order_.end())
    layer_order_.push_back(id);
  return Ui(*this, id, rect, rect.intersect(content_rect()), id);
}

// Takes effect in the next begin_frame; the current frame keeps its order.
void Context::raise_layer(Id layer) { raise_requests_.push_back(layer); }

// Only rectangles that passed through interact cover what lies below; an area that was merely
// painted lets the pointer through. A layer that is not in the order counts as uncovered.
bool Context::top_layer_at(Id layer, Vec2 p) const {
  auto it = std::find(layer_order_.begin(), layer_order_.end(), layer);
  if (it == layer_order_.end()) return true;
  for (++it; it != layer_order_.end(); ++it) {
    auto areas = layer_areas_last_.find(*it);
    if (areas == layer_areas_last_.end()) continue;
    for (const Rect& r : areas->second) {
      if (r.contains(p)) return false;
    }
  }
  return true;
}

Vec2 Context::wheel_points() const {
  if (wheel_override_) return *wheel_override_;
  float line = current_style().wheel_line_points;
  return {frame_.wheel.x * line, frame_.wheel.y * line};
}

// Checks that this context is current first, since GetIO would otherwise answer for another
// context or find none.
bool Context::imgui_wants_keyboard() const {
  return imgui_ != nullptr && ImGui::GetCurrentContext() == imgui_ && ImGui::GetIO().WantCaptureKeyboard;
}

bool Context::imgui_wants_text_input() const {
  return imgui_ != nullptr && ImGui::GetCurrentContext() == imgui_ && ImGui::GetIO().WantTextInput;
}

// Scales below 1, such as 0.5, are raised to 1, which is also the answer without an ImGui context.
float window_pixels_per_point() {
  return ImGui::GetCurrentContext() ? std::max(ImGui::GetIO().DisplayFramebufferScale.x, 1.0f) : 1.0f;
}

// The modifiers must match exactly, so asking for Control+S leaves Control+Shift+S alone. One
// press is taken per call; further presses of the same key in this frame stay available.
bool Context::consume_key(Key key, unsigned mods) {
  for (auto& k : frame_.keys) {
    if (!k.consumed && k.key == key && k.mods == mods) {
      k.consumed = true;
      return true;
    }
  }
  return false;
}

// Takes all matching presses at once, so key repeats that arrive within one frame are not lost.
int Context::count_and_consume(Key key, unsigned mods) {
  int n = 0;
  for (auto& k : frame_.keys) {
    if (!k.consumed && k.key == key && k.mods == mods) {
      k.consumed = true;
      ++n;
    }
  }
  return n;
}

bool Context::key_pending(Key key, unsigned mods) const {
  for (const auto& k : frame_.keys) {
    if (!k.consumed && k.key == key && k.mods == mods) return true;
  }
  return false;
}

namespace {

// Extra Shift or Alt is tolerated, extra Control is not: wanting Shift accepts Shift+Alt but
// refuses Control+Shift.
bool logical_match(unsigned held, unsigned wanted) {
  constexpr auto kControl = static_cast<unsigned>(Modifier::Control);
  return (held & wanted) == wanted && (held & kControl) == (wanted & kControl);
}

}  // namespace

// Because extra modifiers are tolerated, ask for the longer shortcut first: a request for
// Control+Z would also take Control+Shift+Z.
bool Context::consume_key_logical(Key key, unsigned mods) {
  for (auto& k : frame_.keys) {
    if (!k.consumed && k.key == key && logical_match(k.mods, mods)) {
      k.consumed = true;
      return true;
    }
  }
  return false;
}

bool Context::key_pending_logical(Key key, unsigned mods) const {
  for (const auto& k : frame_.keys) {
    if (!k.consumed && k.key == key && logical_match(k.mods, mods)) return true;
  }
  return false;
}

float Context::animate_bool(Id id, bool on) {
  return animate_bool_with_time(id, on, current_style().animation_time);
}

float Context::animate_bool_with_time(Id id, bool on, float seconds) {
  auto [it, fresh] = anims_.try_emplace(id);
  Anim& a = it->second;
  float target = on ? 1.0f : 0.0f;
  // An id seen for the first time starts at its target, so a widget does not animate when it
  // appears. A zero, negative or NaN duration also jumps straight there.
  if (fresh || !(seconds > 0)) {
    a.value = target;
  } else if (a.target != on) {
    // The target changed this frame: the motion starts now.
    request_repaint();
  } else {
    // The time is counted from the last call. The frame in which the target flips moves nothing,
    // because a long idle gap before it would otherwise finish the motion in one step. With 0.2
    // seconds in total, 0.05 elapsed adds 0.25, which is drawn as 1 - 0.75 * 0.75 = 0.4375 on the
    // way in.
    float step = static_cast<float>(now_.load() - a.last) / seconds;
    if (a.value < target) a.value = std::min(target, a.value + step);
    if (a.value > target) a.value = std::max(target, a.value - step);
    if (a.value != target) request_repaint();
  }
  a.target = on;
  a.last = now_;
  // Quadratic ease-out, mirrored for the way back so both directions start fast.
  float t = a.value;
  return on ? 1.0f - (1.0f - t) * (1.0f - t) : t * t;
}

// Hands out a copy, so the caller can read it without the lock while another thread sets a new
// style.
UiStyle Context::style(Theme theme) const {
  std::shared_lock lock(style_lock_);
  return styles_[theme == Theme::Dark ? 1 : 0];
}

void Context::set_style(Theme theme, const UiStyle& style) {
  std::unique_lock lock(style_lock_);
  styles_[theme == Theme::Dark ? 1 : 0] = style;
}

Theme Context::theme() const {
  std::shared_lock lock(style_lock_);
  return theme_;
}

void Context::set_theme(Theme theme) {
  std::unique_lock lock(style_lock_);
  theme_ = theme;
}

// Refuses during a frame, because the font atlas is in use between NewFrame and Render. False
// means that there was nothing to do, that a frame is running, or that the rebuild itself returned
// false.
bool Context::run_font_rebuild() {
  if (!font_rebuild_ || in_frame_) return false;
  // Taken out before the call so that the rebuild can schedule another one without overwriting the
  // function being run.
  auto rebuild = std::move(font_rebuild_);
  font_rebuild_ = nullptr;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(imgui_);
  bool rebuilt = rebuild();
  ImGui::SetCurrentContext(previous != nullptr ? previous : imgui_);
  return rebuilt;
}

// The earliest deadline wins: with one due in 1 second, a request for 3 seconds changes nothing,
// while one for 0.2 moves it forward and wakes the loop. Zero, negative and NaN delays mean now.
void Context::request_repaint_after(double seconds) {
  bool wake_now = false;
  {
    std::lock_guard lock(repaint_lock_);
    double at = now_.load() + (seconds > 0 ? seconds : 0);
    if (at < repaint_at_) {
      repaint_at_ = at;
      wake_now = true;
    }
  }
  // Done outside the scope above because wake takes repaint_lock_ itself.
  if (wake_now && !in_frame_) wake();
}

double Context::repaint_deadline() const {
  std::lock_guard lock(repaint_lock_);
  return repaint_at_;
}

// With no repaint asked for the deadline is infinite, so an idle context returns false until
// something is queued.
bool Context::needs_frame(double now) const {
  return !input_.empty() || registry_.has_queued() || repaint_deadline() <= now;
}

void Context::set_waker(std::function<void()> waker) {
  std::lock_guard lock(repaint_lock_);
  waker_ = std::move(waker);
}

void Context::wake() const {
  std::function<void()> waker;
  {
    std::lock_guard lock(repaint_lock_);
    // Copied so that it runs without the lock and may call back into set_waker or
    // request_repaint_after.
    waker = waker_;
  }
  if (waker) waker();
}

// pressed_ has to go as well: while the button is still held, interact would otherwise start a new
// drag from the old press point, and the release would count as a click.
void Context::stop_drag() {
  drag_.reset();
  drag_live_ = false;
  pressed_.reset();
}

// Collects what happened to one widget from the pointer, the registry's queued actions and the
// keyboard, then records the widget. The order of calls matters: it becomes the Tab order in
// end_frame, and the id must stay the same between frames for presses, drags and focus to carry
// over.
Response Context::interact(Ui& ui, Id id, Rect rect, Role role, std::string label, Sense sense,
                           WidgetFlags flags, std::string value) {
  Response r;
  r.id = id;
  r.rect = rect;
  bool enabled = ui.enabled() && !flags.disabled;
  flags.disabled = !enabled;
  flags.focusable = flags.focusable || (sense.focusable && enabled);
  if (!enabled) flags.focusable = false;
  Rect visible = rect.intersect(ui.clip());
  // Disabled widgets are added too, so they still shield what lies in the layers below.
  layer_areas_[ui.layer()].push_back(visible);

  Vec2 m = frame_.mouse;
  bool over = frame_.mouse_known && visible.contains(m) && top_layer_at(ui.layer(), m);
  // While one widget is held down, no other one shows hover.
  r.hovered = enabled && over && (!pressed_ || *pressed_ == id);

  if (enabled) {
    // Changes are handled in order, so a press and release that arrive in the same frame still
    // make a click.
    for (auto [button, down] : frame_.button_changes) {
      if (button == 0 && down && over && sense.click) {
        pressed_ = id;
        press_pos_ = m;
        // A pointer press gives the keyboard only to a text field. Any other press takes
        // it away (unless a field under the same press took it), so after a click on a
        // button the arrows, Space and Enter reach the document again instead of a focus
        // ring that nobody sees; Tab still walks the ring from the keyboard.
        if (flags.focusable && role == Role::TextField)
          focus_next_ = id;
        else if (!focus_next_)
          focus_next_ = 0;
      } else if (button == 0 && !down && pressed_ && *pressed_ == id) {
        // A release that ends a drag is not a click. A release outside the widget without a drag
        // does nothing here, which lets the user cancel a press by moving away.
        if (drag_ && drag_->id == id) {
          r.drag_stopped = true;
          drag_.reset();
          drag_live_ = false;
        } else if (over) {
          r.clicked = true;
          if (last_click_id_ == id && now_.load() - last_click_time_ < kDoubleClickSeconds) {
            r.double_clicked = true;
            // Pushes the time far back so that a third quick click starts over: clicks at 0, 0.2
            // and 0.3 seconds give single, double, single.
            last_click_time_ = -1e9;
          } else {
            last_click_time_ = now_;
            last_click_id_ = id;
          }
        }
      } else if (button == 1 && !down && over && sense.click) {
        r.secondary_clicked = true;
      }
    }
    // pressed_ is set above only with sense.click, so a widget that wants drags has to sense
    // clicks too.
    if (sense.drag && pressed_ && *pressed_ == id && frame_.buttons[0]) {
      if (!drag_ || drag_->id != id) {
        float dx = m.x - press_pos_.x, dy = m.y - press_pos_.y;
        if (std::sqrt(dx * dx + dy * dy) >= kDragThreshold) {
          // The current position starts at the press point, so the first drag_delta includes the
          // distance spent on reaching the threshold: a press at (10, 10) and a move to (13, 10)
          // report (3, 0) at once.
          drag_ = Drag{id, press_pos_, press_pos_};
          drag_live_ = true;
          r.drag_started = true;
        }
      }
      if (drag_ && drag_->id == id) {
        r.dragged = true;
        r.drag_delta = {m.x - drag_->current.x, m.y - drag_->current.y};
        drag_->current = m;
      }
    }

    // Handles everything queued for this widget in one frame; two increments and one decrement
    // leave steps at 1 more than before.
    while (auto action = registry_.take_any(id)) {
      switch (action->kind) {
        case ActionKind::Click:
          r.clicked = true;
          break;
        case ActionKind::Focus:
          if (flags.focusable) focus_next_ = id;
          break;
        case ActionKind::SetValue:
          r.value_set = action->value;
          r.changed = true;
          break;
        case ActionKind::Increment:
          ++r.steps;
          r.changed = true;
          break;
        case ActionKind::Decrement:
          --r.steps;
          r.changed = true;
          break;
      }
    }
  }

  r.pointer_down = enabled && pressed_ && *pressed_ == id && frame_.buttons[0];
  r.has_focus = focus_ && *focus_ == id;
  r.gained_focus = focus_gained_ && *focus_gained_ == id;
  // Enter and Space press a focused button; in a text field they are the field's own keys
  // (Enter submits what was typed, which the screen reads after drawing the field).
  if (r.has_focus && enabled && sense.click && role != Role::TextField &&
      (consume_key(Key::Enter) || consume_key(Key::Space))) {
    r.clicked = true;
  }

  // Sent after all sources are merged, so pointer, keyboard and queued clicks give the same event,
  // at most one per frame.
  if (r.clicked) registry_.emit({id, EventKind::Clicked});
  if (r.changed) registry_.emit({id, EventKind::Changed});
  if (r.gained_focus) registry_.emit({id, EventKind::FocusGained});
  // Must come before record, which would otherwise put the secret text into the registry and so
  // before the plug-ins that read its widgets.
  if (flags.secret) value.clear();
  flags.clickable = sense.click;
  registry_.record({id, ui.id(), role, std::move(label), std::move(value), flags, rect});
  return r;
}

Ui::Ui(Context& ctx, Id id, Rect rect, Rect clip, Id layer)
    : ctx_(&ctx), id_(id), rect_(rect), clip_(clip), layer_(layer) {}

Painter Ui::painter() const { return Painter(ctx_->layer_list(layer_), clip_); }

// The id builds on the parent's, so the same salt can be reused under different parents. The clip
// can only shrink, and the enabled state and direction are passed down.
Ui Ui::child(const char* salt, Rect rect) const {
  Ui c(*ctx_, derive_id(id_, salt), rect, clip_.intersect(rect), layer_);
  c.enabled_ = enabled_;
  c.direction_ = direction_;
  return c;
}

Ui Ui::child(std::uint64_t salt, Rect rect) const {
  Ui c(*ctx_, derive_id(id_, salt), rect, clip_.intersect(rect), layer_);
  c.enabled_ = enabled_;
  c.direction_ = direction_;
  return c;
}

// Derives the id just as child does, so a widget and a child with the same salt under one parent
// would share an id.
Response Ui::interact(const char* salt, Rect rect, Role role, std::string label, Sense sense,
                      WidgetFlags flags, std::string value) {
  return ctx_->interact(*this, derive_id(id_, salt), rect, role, std::move(label), sense, flags,
                        std::move(value));
}

Response Ui::button(const char* salt, Rect rect, const std::string& label) {
  Response r = interact(salt, rect, Role::Button, label);
  float hover = ctx_->animate_bool(r.id, r.hovered);
  auto p = painter();
  // Runs from 60 to 100 as the hover animation goes from 0 to 1; halfway gives 80.
  auto shade = static_cast<std::uint8_t>(60 + 40 * hover);
  p.rect_filled(rect, {shade, shade, shade, 255}, 6);
  if (r.has_focus) p.rect_stroke(rect, {90, 140, 230, 255}, 2, 6);
  ImVec2 size = ImGui::CalcTextSize(label.c_str());
  // A label wider than the button sticks out equally on both sides and is cut by the painter's
  // clip, not by the button.
  p.text({rect.x0 + (rect.width() - size.x) / 2, rect.y0 + (rect.height() - size.y) / 2},
         {235, 235, 235, 255}, label);
  if (r.hovered) ctx_->set_cursor(Cursor::PointingHand);
  return r;
}

void Painter::rect_filled(Rect r, Color c, float rounding) {
  // The last argument intersects this clip with the one already on the list, so an enclosing clip
  // still holds. The pop restores the list's clip for whoever draws next.
  list_->PushClipRect({clip_.x0, clip_.y0}, {clip_.x1, clip_.y1}, true);
  list_->AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, to_straight(c), rounding);
  list_->PopClipRect();
}

void Painter::rect_stroke(Rect r, Color c, float thickness, float rounding) {
  list_->PushClipRect({clip_.x0, clip_.y0}, {clip_.x1, clip_.y1}, true);
  list_->AddRect({r.x0, r.y0}, {r.x1, r.y1}, to_straight(c), rounding, 0, thickness);
  list_->PopClipRect();
}

void Painter::line(Vec2 a, Vec2 b, Color c, float thickness) {
  list_->PushClipRect({clip_.x0, clip_.y0}, {clip_.x1, clip_.y1}, true);
  list_->AddLine({a.x, a.y}, {b.x, b.y}, to_straight(c), thickness);
  list_->PopClipRect();
}

void Painter::text(Vec2 pos, Color c, const std::string& text) {
  list_->PushClipRect({clip_.x0, clip_.y0}, {clip_.x1, clip_.y1}, true);
  list_->AddText({pos.x, pos.y}, to_straight(c), text.data(), text.data() + text.size());
  list_->PopClipRect();
}

void Painter::circle_filled(Vec2 centre, float radius, Color c, int segments) {
  list_->PushClipRect({clip_.x0, clip_.y0}, {clip_.x1, clip_.y1}, true);
  list_->AddCircleFilled({centre.x, centre.y}, radius, to_straight(c), segments);
  list_->PopClipRect();
}

void Painter::circle_stroke(Vec2 centre, float radius, Color c, float thickness, int segments) {
  list_->PushClipRect({clip_.x0, clip_.y0}, {clip_.x1, clip_.y1}, true);
  list_->AddCircle({centre.x, centre.y}, radius, to_straight(c), segments, thickness);
  list_->PopClipRect();
}

void Painter::triangle_filled(Vec2 a, Vec2 b, Vec2 c, Color colour) {
  list_->PushClipRect({clip_.x0, clip_.y0}, {clip_.x1, clip_.y1}, true);
  list_->AddTriangleFilled({a.x, a.y}, {b.x, b.y}, {c.x, c.y}, to_straight(colour));
  list_->PopClipRect();
}

void Painter::convex_filled(std::span<const Vec2> points, Color c) {
  if (points.size() < 3) return;
  std::vector<ImVec2> corners;
  corners.reserve(points.size());
  for (const Vec2& p : points) corners.push_back({p.x, p.y});
  list_->PushClipRect({clip_.x0, clip_.y0}, {clip_.x1, clip_.y1}, true);
  list_->AddConvexPolyFilled(corners.data(), static_cast<int>(corners.size()), to_straight(c));
  list_->PopClipRect();
}

// Read this before drawing and pass it to fade_since or turn_since afterwards to change just the
// vertices added in between.
int Painter::vertex_count() const { return list_->VtxBuffer.Size; }

// Multiplies the alpha already there: 200 faded by 0.5 becomes 100, and transparent edge vertices
// stay transparent. A second call on the same vertices fades them further.
void Painter::fade_since(int start, float alpha) {
  const float k = std::clamp(alpha, 0.0f, 1.0f);
  for (int i = std::max(start, 0); i < list_->VtxBuffer.Size; ++i) {
    ImU32& c = list_->VtxBuffer[i].col;
    const ImU32 a = (c >> IM_COL32_A_SHIFT) & 0xFF;
    const auto faded = static_cast<ImU32>(static_cast<float>(a) * k);
    c = (c & ~IM_COL32_A_MASK) | (faded << IM_COL32_A_SHIFT);
  }
}

// A quarter turn moves a point 10 to the right of the centre to 10 above it. Only vertices turn;
// the clip rectangles they were drawn with stay upright.
void Painter::turn_since(int start, Vec2 centre, float radians) {
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  for (int i = std::max(start, 0); i < list_->VtxBuffer.Size; ++i) {
    ImVec2& p = list_->VtxBuffer[i].pos;
    const float dx = p.x - centre.x;
    const float dy = p.y - centre.y;
    // The screen's y grows downwards, so the turn that looks counter-clockwise lifts +x.
    p = ImVec2(centre.x + dx * c + dy * s, centre.y - dx * s + dy * c);
  }
}

void Painter::image(void* texture, Rect r) {
  if (texture == nullptr) return;  // no texture: nothing the renderer could bind
  list_->PushClipRect({clip_.x0, clip_.y0}, {clip_.x1, clip_.y1}, true);
  list_->AddImage(reinterpret_cast<ImTextureID>(texture), {r.x0, r.y0}, {r.x1, r.y1});
  list_->PopClipRect();
}

void Painter::rect_filled(Rect r, Color c, float rounding, Corners corners) {
  // ImGui rounds all four corners when it gets 0 here.
  const ImDrawFlags flags = corners == Corners::Top ? ImDrawFlags_RoundCornersTop : 0;
  list_->PushClipRect({clip_.x0, clip_.y0}, {clip_.x1, clip_.y1}, true);
  list_->AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, to_straight(c), rounding, flags);
  list_->PopClipRect();
}

void Painter::image(void* texture, Rect r, Color tint) {
  if (texture == nullptr) return;
  list_->PushClipRect({clip_.x0, clip_.y0}, {clip_.x1, clip_.y1}, true);
  list_->AddImage(reinterpret_cast<ImTextureID>(texture), {r.x0, r.y0}, {r.x1, r.y1}, {0, 0},
                  {1, 1}, to_straight(tint));
  list_->PopClipRect();
}

// The corners go top left, top right, bottom right, bottom left as seen in the texture, matching
// the fixed coordinates below.
void Painter::image_quad(void* texture, const std::array<Vec2, 4>& corners, Color tint) {
  if (list_ == nullptr || texture == nullptr) return;
  list_->PushClipRect({clip_.x0, clip_.y0}, {clip_.x1, clip_.y1}, true);
  list_->AddImageQuad(reinterpret_cast<ImTextureID>(texture), im(corners[0]), im(corners[1]),
                      im(corners[2]), im(corners[3]), {0, 0}, {1, 0}, {1, 1}, {0, 1},
                      to_straight(tint));
  list_->PopClipRect();
}

void Painter::image_quad(void* texture, const std::array<Vec2, 4>& corners,
                         const std::array<Vec2, 4>& uv, Color tint) {
  if (list_ == nullptr || texture == nullptr) return;
  list_->PushClipRect({clip_.x0, clip_.y0}, {clip_.x1, clip_.y1}, true);
  list_->AddImageQuad(reinterpret_cast<ImTextureID>(texture), im(corners[0]), im(corners[1]),
                      im(corners[2]), im(corners[3]), im(uv[0]), im(uv[1]), im(uv[2]), im(uv[3]),
                      to_straight(tint));
  list_->PopClipRect();
}

void Painter::polyline(std::span<const Vec2> points, Color c, float thickness, bool closed) {
  if (points.size() < 2) return;
  std::vector<ImVec2> at;
  at.reserve(points.size());
  for (const Vec2& p : points) at.push_back(im(p));
  list_->PushClipRect({clip_.x0, clip_.y0}, {clip_.x1, clip_.y1}, true);
  list_->AddPolyline(at.data(), static_cast<int>(at.size()), to_straight(c),
                     closed ? ImDrawFlags_Closed : ImDrawFlags_None, thickness);
  list_->PopClipRect();
}

// The end pointer is passed along, so the text need not be null-terminated.
void Painter::text(const ImFont* font, float size, Vec2 pos, Color c, std::string_view text,
                   float wrap_width) {
  if (font == nullptr) return;
  list_->PushClipRect({clip_.x0, clip_.y0}, {clip_.x1, clip_.y1}, true);
  list_->AddText(font, size, im(pos), to_straight(c), text.data(), text.data() + text.size(),
                 wrap_width);
  list_->PopClipRect();
}

// Uses the clip now on the list in place of this painter's own, which suits drawing inside a clip
// that someone else has pushed.
Painter Painter::in_current_clip() const {
  const ImVec2 a = list_->GetClipRectMin();
  const ImVec2 b = list_->GetClipRectMax();
  return Painter(list_, Rect{a.x, a.y, b.x, b.y});
}

Painter Painter::current_window() {
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 a = list->GetClipRectMin();
  const ImVec2 b = list->GetClipRectMax();
  return Painter(list, Rect{a.x, a.y, b.x, b.y});
}

void Painter::callback(DrawCallback callback) { list_->AddCallback(callback, nullptr); }
// Within the painter's clip, so that the callback's command tells the renderer where the
// painter draws.
void Painter::callback(DrawCallback callback, void* data) {
  list_->PushClipRect({clip_.x0, clip_.y0}, {clip_.x1, clip_.y1}, true);
  list_->AddCallback(callback, data);
  list_->PopClipRect();
}

// Renderer backends recognise this special value and restore their own state, which is needed
// after a callback that changed it.
void Painter::reset_render_state() { list_->AddCallback(ImDrawCallback_ResetRenderState, nullptr); }

// Lets later calls draw underneath earlier ones: split into 2, draw the content in channel 1, then
// its background in channel 0, and merge. Merge before the frame ends.
void Painter::split_channels(int count) { list_->ChannelsSplit(count); }

void Painter::set_channel(int index) { list_->ChannelsSetCurrent(index); }

void Painter::merge_channels() { list_->ChannelsMerge(); }

}  // namespace loom_ui::gui
