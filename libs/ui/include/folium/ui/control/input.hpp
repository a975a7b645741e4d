#pragma once
// How a script's input reaches the real window: the plug-in that feeds one queued batch
// into each pass (so that a press and its release, or the steps of a drag, land in
// different frames as they would from a person), counts the passes and keeps each pass's
// widget tree; and the methods that queue pointer, key and text input.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "folium/ui/control/frames.hpp"
#include "folium/ui/control/params.hpp"
#include "loom/ui/gui/keys.hpp"
#include "loom/ui/gui/plugin.hpp"

namespace folium_ui::control {

class ControlPlugin final : public loom_ui::gui::Plugin {
 public:
  explicit ControlPlugin(std::shared_ptr<FrameShared> shared) : shared_(std::move(shared)) {}
  std::string_view debug_name() const override { return "folium-control"; }
  // Feeds the first queued batch, if any, into this pass.
  void input_hook(loom_ui::gui::Context& ctx, loom_ui::gui::InputQueue& input) override;
  // Counts the pass, keeps its tree and asks for another pass while batches wait.
  void output_hook(loom_ui::gui::Context& ctx, const loom_ui::gui::PassOutput& output) override;

 private:
  std::shared_ptr<FrameShared> shared_;
};

// Installs the plug-in for `shared` in `ctx`, turns the context's widget tree output on
// and lets the channel's threads wake the window.
void install_plugin(loom_ui::gui::Context& ctx, const std::shared_ptr<FrameShared>& shared);

// Appends `batches` to the queue (dropped when the record is broken) and gives the number
// of passes a reply waits for: one per batch and one more that shows their effect.
std::uint32_t inject(FrameShared& shared, std::vector<Batch> batches);
// The passes seen so far; 0 when the record is broken.
std::uint64_t passes(FrameShared& shared);

// The toolkit's key of a key name ("A", "Num5", "Enter", "ArrowDown", "F5",
// "Comma", …). Names the window system has no key for (F26 to F35) give a key of none;
// Copy, Cut and Paste give their Ctrl shortcut.
struct KeyStroke {
  std::optional<loom_ui::gui::Key> key;
  unsigned mods = 0;
};
std::optional<KeyStroke> key_stroke(std::string_view name);
// The toolkit's modifier bits of the modifier names.
unsigned modifier_bits(const KeyModifiers& modifiers);

// The most characters one ui.type request types.
inline constexpr std::size_t kTypeLimit = 65536;

// The input methods: ui.type, ui.key, ui.move and ui.drag.
Outcome type_text(FrameShared& shared, const nlohmann::json& params);
Outcome press_key(FrameShared& shared, const nlohmann::json& params);
Outcome move_pointer(FrameShared& shared, const nlohmann::json& params);
Outcome drag(FrameShared& shared, const nlohmann::json& params);

// The pointer event of a press or release of `button` at `at`.
loom_ui::gui::InputEvent pointer_event(PointerButton button, bool down, loom_ui::gui::Vec2 at,
                                       unsigned mods);
loom_ui::gui::InputEvent pointer_move(loom_ui::gui::Vec2 at);

}  // namespace folium_ui::control
