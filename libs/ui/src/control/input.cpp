/*
 * Turns input requests into batches of events and feeds them to the GUI one batch per pass. A
 * request is checked first, then its batches go to the back of the injected queue, and the
 * AfterFrames it returns says how many passes the reply must wait. At the other end, input_hook
 * takes the front batch for a pass, and output_hook counts the pass, refreshes the widget tree and
 * asks for another pass while batches remain. Both ends meet in FrameShared, which they reach
 * through a SharedGuard.
 */
#include "folium/ui/control/input.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "folium/cos/utf8.hpp"
#include "loom/ui/gui/keys.hpp"
#include "folium/ui/control/wire.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::control {

namespace {

using nlohmann::json;
using namespace loom_ui::gui;

constexpr unsigned bit(Modifier m) { return static_cast<unsigned>(m); }

// The modifiers let go after the last event of a gesture, so that they are not held
// into the input that follows.
void release_modifiers(Batch& batch, unsigned mods) {
  if (mods != 0) batch.push_back(InputEvent{.kind = InputEvent::Kind::Modifiers, .mods = 0});
}

int button_index(PointerButton button) {
  switch (button) {
    case PointerButton::Primary:
      return 0;
    case PointerButton::Secondary:
      return 1;
    case PointerButton::Middle:
      return 2;
  }
  return 0;
}

// Exactly two numbers among the array's members (others skipped) as x and y.
std::optional<Vec2> point_param(const json& params, const char* name) {
  if (!params.is_object()) return std::nullopt;
  const auto it = params.find(name);
  if (it == params.end() || !it->is_array()) return std::nullopt;
  std::vector<float> numbers;
  for (const auto& member : *it) {
    // [10, "a", 20] gives (10, 20), while a third number makes the whole array invalid.
    if (!member.is_number()) continue;
    numbers.push_back(static_cast<float>(member.get<double>()));
    if (numbers.size() > 2) return std::nullopt;
  }
  if (numbers.size() != 2) return std::nullopt;
  return Vec2{numbers[0], numbers[1]};
}

int steps_param(const json& params) {
  if (!params.is_object()) return 8;
  const auto it = params.find("steps");
  if (it == params.end() || !it->is_number_integer()) return 8;
  // Unsigned numbers are read apart so that a huge count is not taken for a negative one. 0 gives
  // 1 and 500 gives 200, while -3, 2.5 or no steps at all give the default 8.
  if (it->is_number_unsigned()) return static_cast<int>(std::clamp<std::uint64_t>(it->get<std::uint64_t>(), 1, 200));
  const std::int64_t n = it->get<std::int64_t>();
  if (n < 0) return 8;
  return static_cast<int>(std::clamp<std::int64_t>(n, 1, 200));
}

json point_json(Vec2 p) { return json::array({measure(p.x), measure(p.y)}); }

}  // namespace

InputEvent pointer_event(PointerButton button, bool down, Vec2 at, unsigned mods) {
  return InputEvent{.kind = InputEvent::Kind::MouseButton,
                    .pos = at,
                    .button = button_index(button),
                    .down = down,
                    .mods = mods};
}

InputEvent pointer_move(Vec2 at) { return InputEvent{.kind = InputEvent::Kind::MouseMove, .pos = at}; }

void ControlPlugin::input_hook(loom_ui::gui::Context& ctx, loom_ui::gui::InputQueue& input) {
  SharedGuard guard(*shared_);
  if (guard.broken() || shared_->injected.empty()) return;
  // Taking one batch a pass keeps a press and its release in different passes. An empty batch uses
  // up its pass too.
  Batch batch = std::move(shared_->injected.front());
  shared_->injected.pop_front();
  for (auto& item : batch) {
    if (auto* event = std::get_if<InputEvent>(&item)) {
      input.push(*event);
    } else {
      // Queued before the pass starts its registry frame, so this pass's widget acts on it.
      ctx.registry().queue(std::move(std::get<loom_ui::gui::Action>(item)));
    }
  }
}

void ControlPlugin::output_hook(loom_ui::gui::Context& ctx,
                                const loom_ui::gui::PassOutput& output) {
  SharedGuard guard(*shared_);
  if (guard.broken()) return;
  // Counted even when there are no widgets to read: frame_step compares this number with the
  // target of each reply waiting on input.
  ++shared_->passes;
  if (output.widgets != nullptr) rebuild_tree(shared_->tree, *output.widgets, output.focus);
  // The window may be idle otherwise: the next batch needs a pass of its own.
  if (!shared_->injected.empty()) ctx.request_repaint();
}

void install_plugin(loom_ui::gui::Context& ctx, const std::shared_ptr<FrameShared>& shared) {
  auto plugin = std::make_shared<ControlPlugin>(shared);
  if (ctx.add_plugin(plugin)) plugin->setup(ctx);
  ctx.set_accessibility(true);
  loom_ui::gui::Context* gui = &ctx;
  std::lock_guard lock(shared->lock);
  // The closure keeps a bare pointer, so ctx must live until Frames::close clears wake. send calls
  // it with shared.lock held, so it must not take that lock itself.
  shared->wake = [gui] { gui->request_repaint(); };
}

std::uint32_t inject(FrameShared& shared, std::vector<Batch> batches) {
  // One pass for each batch and one more: a key's press and release are 2 batches, so the reply
  // waits for 3 passes.
  const auto count = static_cast<std::uint32_t>(batches.size() + 1);
  SharedGuard guard(shared);
  if (guard.broken()) return count;
  for (auto& batch : batches) shared.injected.push_back(std::move(batch));
  return count;
}

std::uint64_t passes(FrameShared& shared) {
  SharedGuard guard(shared);
  return guard.broken() ? 0 : shared.passes;
}

// There are three results: nullopt for an unknown name, a stroke without a key for a known name
// that sends nothing, and a full stroke. Copy, Cut and Paste become C, X and V with Control.
std::optional<KeyStroke> key_stroke(std::string_view name) {
  const unsigned ctrl = bit(Modifier::Control);
  if (name == "Copy") return KeyStroke{Key::C, ctrl};
  if (name == "Cut") return KeyStroke{Key::X, ctrl};
  if (name == "Paste") return KeyStroke{Key::V, ctrl};
  if (name.size() == 4 && name.starts_with("Num") && name[3] >= '0' && name[3] <= '9')
    return KeyStroke{digit_key(name[3] - '0'), 0};
  // F26 to F35 are key names of the toolkit the window system has no key for.
  if (name.size() == 3 && name[0] == 'F' && (name[1] == '2' || name[1] == '3')) {
    // F31 gives 3 * 10 + 1 = 31, which is in the range; F25 gives 25 and goes on to key_from_name.
    const int n = (name[1] - '0') * 10 + (name[2] - '0');
    if (name[2] >= '0' && name[2] <= '9' && n >= 26 && n <= 35) return KeyStroke{};
  }
  if (const auto key = loom_ui::gui::key_from_name(name)) return KeyStroke{*key, 0};
  return std::nullopt;
}

unsigned modifier_bits(const KeyModifiers& m) {
  unsigned bits = 0;
  if (m.shift) bits |= bit(Modifier::Shift);
  // ctrl and command both end as Control, so giving both sets one bit; only mac_cmd gives Super.
  if (m.ctrl || m.command) bits |= bit(Modifier::Control);
  if (m.alt) bits |= bit(Modifier::Alt);
  if (m.mac_cmd) bits |= bit(Modifier::Super);
  return bits;
}

Outcome type_text(FrameShared& shared, const json& params) {
  auto text = string_param(params, "ui.type", "text");
  if (!text) return ErrorNow{text.error()};
  Batch batch;
  for (std::size_t i = 0; i < text->size();) {
    // Tested before each push, so a text of exactly kTypeLimit characters is accepted and one more
    // is refused, with nothing queued yet.
    if (batch.size() == kTypeLimit)
      return ErrorNow{"ui.type: text is longer than " + std::to_string(kTypeLimit) +
                      " characters"};
    batch.push_back(InputEvent{.kind = InputEvent::Kind::Text,
                               .codepoint = folium_cos::utf8::next_char(*text, i)});
  }
  std::vector<Batch> batches;
  batches.push_back(std::move(batch));
  return AfterFrames{json{{"typed", true}}, inject(shared, std::move(batches))};
}

Outcome press_key(FrameShared& shared, const json& params) {
  auto name = string_param(params, "ui.key", "key");
  if (!name) return ErrorNow{name.error()};
  const auto stroke = key_stroke(*name);
  if (!stroke)
    return ErrorNow{"ui.key: unknown key " + json_quoted(*name) +
                    " (the toolkit's key names, such as A, Enter, Escape, ArrowDown, F5, …)"};
  static const json kAbsent = nullptr;
  const auto member = params.find("modifiers");
  auto mods = modifiers(member != params.end() ? *member : kAbsent);
  if (!mods) return ErrorNow{mods.error()};
  // The stroke's own modifiers are added to those asked for: Copy with shift is sent as C with
  // Control and Shift.
  const unsigned bits = modifier_bits(*mods) | stroke->mods;
  Batch press, release;
  // Without a key both batches stay empty; they are queued all the same, and the reply reads as it
  // does for a key that was sent.
  if (stroke->key) {
    press.push_back(InputEvent{.kind = InputEvent::Kind::Key, .down = true, .key = *stroke->key, .mods = bits});
    release.push_back(InputEvent{.kind = InputEvent::Kind::Key, .down = false, .key = *stroke->key, .mods = bits});
    release_modifiers(release, bits);
  }
  std::vector<Batch> batches;
  batches.push_back(std::move(press));
  batches.push_back(std::move(release));
  return AfterFrames{json{{"key", *name}}, inject(shared, std::move(batches))};
}

Outcome move_pointer(FrameShared& shared, const json& params) {
  auto x = coordinate_param(params, "x");
  if (!x) return ErrorNow{x.error()};
  auto y = coordinate_param(params, "y");
  if (!y) return ErrorNow{y.error()};
  std::vector<Batch> batches;
  batches.push_back({pointer_move({*x, *y})});
  return AfterFrames{json{{"moved", point_json({*x, *y})}}, inject(shared, std::move(batches))};
}

Outcome drag(FrameShared& shared, const json& params) {
  const auto from = point_param(params, "from");
  if (!from) return ErrorNow{"ui.drag: from must be [x, y] in points"};
  const auto to = point_param(params, "to");
  if (!to) return ErrorNow{"ui.drag: to must be [x, y] in points"};
  const int steps = steps_param(params);
  static const json kAbsent = nullptr;
  const auto member = params.find("modifiers");
  auto mods = modifiers(member != params.end() ? *member : kAbsent);
  if (!mods) return ErrorNow{mods.error()};
  auto button = pointer_button(params, "ui.drag");
  if (!button) return ErrorNow{button.error()};
  const unsigned bits = modifier_bits(*mods);

  std::vector<Batch> batches;
  // The first move, the press and the release come on top of the steps: 8 steps make 11 batches,
  // and inject returns 12.
  batches.reserve(static_cast<std::size_t>(steps) + 3);
  // The pointer reaches the start one pass before the button goes down.
  batches.push_back({pointer_move(*from)});
  batches.push_back({pointer_event(*button, true, *from, bits)});
  for (int i = 1; i <= steps; ++i) {
    // t runs from 1/steps to 1: from (0, 0) to (80, 40) in 8 steps, the first move goes to (10, 5)
    // and the last to (80, 40).
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    batches.push_back({pointer_move({from->x + (to->x - from->x) * t, from->y + (to->y - from->y) * t})});
  }
  Batch release{pointer_event(*button, false, *to, bits)};
  release_modifiers(release, bits);
  batches.push_back(std::move(release));
  return AfterFrames{json{{"dragged", json::array({point_json(*from), point_json(*to)})}},
                     inject(shared, std::move(batches))};
}

}  // namespace folium_ui::control
